#include "windows/fleet/TFleetSearchPanel.h"

#include <QHBoxLayout>
#include <QPalette>

#include "shell/Colours.h"
#include "shell/Fonts.h"
#include "shell/Forms.h"
#include "shell/Panels.h"
#include "windows/editor/TFormArea.h"
#include "windows/editor/TFormCarType.h"
#include "windows/editor/TFormKey.h"
#include "windows/fleet/grid/TFleetGridModel.h"
#include "windows/fleet/search/SearchQuery.h"

namespace {

// The panel's height, and the fleet area's designed width (the window's designed 1259 pixels less
// its two strips) with the designed left edge of the leftmost control: the controls are placed
// from the panel's right edge as they were designed in a panel of that width.
constexpr int kPanelHeight = 64;
constexpr int kDesignAreaWidth = 1259 - 2 * 11;
constexpr int kPlaceLeft = 576;
constexpr int kButtonHeight = 21;

QRadioButton* NewRadio(QWidget* parent, const char* name, const char* caption, const QRect& place) {
  auto* radio = new QRadioButton(QString::fromUtf8(caption), parent);
  radio->setObjectName(QString::fromLatin1(name));
  radio->setFont(SimSunFont(12));
  radio->setGeometry(place);
  return radio;
}

// Where the radio buttons stand right of the search box's left edge.
constexpr int kAllWordsOffset = 215;
constexpr int kAnyWordOffset = 288;
constexpr int kKeyboardWidth = 428;
constexpr int kKeyboardHeight = 220;

// The hint of each search field with "全部符合" and with "部分符合" checked.
struct THint {
  const char* allWords;
  const char* anyWord;
};
constexpr THint kHints[fleet::kSearchFields] = {
    {"输入\"杭州 广州 9.6\"能匹配到在杭州且希望去广州的9.6米的车辆", "输入条件满足一项(包括备注内容)就能匹配到的车辆"},
    {"输入条件同时满足才能匹配到的车辆", "输入\"浙 苏\"能匹配到浙江或江苏牌照的车辆"},
    {"输入\"9.6 30\"能匹配到9.6米且是30吨的车辆", "输入\"9.6 30\"能匹配到9.6米或30吨的车辆"},
    {"输入条件同时满足才能匹配到的车辆", "输入\"赵 王\"能匹配到司机姓赵或王的车辆"},
    {"输入条件同时满足才能匹配到的车辆", "输入\"130 139\"能匹配到随车手机以130或139开头的车辆"},
    {"输入条件同时满足才能匹配到的车辆", "输入\"杭州 广州\"能匹配到在杭州或广州的车辆"},
    {"输入\"杭州 广州\"能匹配到希望去杭州和广州的车辆", "输入\"杭州 广州\"能匹配到希望去杭州或广州的车辆"},
};

// The area names a picker gives, as search words: blanks between them, without "市" and "省".
QString AreaWords(QString names) {
  return names.replace(QLatin1Char(','), QLatin1Char(' ')).remove(QStringLiteral("市")).remove(QStringLiteral("省"));
}

bool Showing(const QWidget* window) { return window != nullptr && window->isVisible(); }

// Closes the plate keyboard when it shows; otherwise shows it for the box, at its size for the
// search, centred over the application's main window. True when it was shown.
bool TogglePlateKeyboard(QLineEdit* box) {
  if (FormKey == nullptr) return false;
  if (FormKey->isVisible()) {
    FormKey->close();
    return false;
  }
  FormKey->resize(kKeyboardWidth, kKeyboardHeight);
  FormKey->setPosition(TFormBase::TPosition::poMainFormCenter);
  FormKey->showForm(box);
  return true;
}

// Closes the vehicle-type picker when it shows; otherwise lets the user pick types, which fill
// the box: their names between blanks, their codes as its hidden value. True when filled.
bool PickTypesInto(THiddenEdit* box) {
  if (FormCarType == nullptr) return false;
  if (FormCarType->isVisible()) {
    FormCarType->close();
    return false;
  }
  // No codes: the shared picker opens with the boxes of its last use.
  if (FormCarType->showCarType(TCarType{}) != TFormBase::mrOk) return false;
  const TCarType picked = FormCarType->getCarType();
  box->setText(QString(picked.names).replace(QLatin1Char(','), QLatin1Char(' ')));
  box->setHiddenValue(picked.codes);
  return true;
}

// Closes the area picker when it shows; otherwise lets the user pick areas, starting from the
// box's names and codes, which fill the box as search words with their codes as its hidden
// value. True when filled.
bool PickAreasInto(THiddenEdit* box) {
  if (FormArea == nullptr) return false;
  if (FormArea->isVisible()) {
    FormArea->close();
    return false;
  }
  FormArea->txt_area->setText(box->text());
  FormArea->txt_area->setHiddenValue(box->hiddenValue());
  if (FormArea->exec() != TFormBase::mrOk) return false;
  box->setText(AreaWords(FormArea->txt_area->text()));
  box->setHiddenValue(FormArea->txt_area->hiddenValue());
  return true;
}

}  // namespace

TFleetSearchPanel::TFleetSearchPanel(fleet::TFleetGridModel& rows, bool& filledByPicker, QWidget* parent)
    : QWidget(parent), pickerFilled(filledByPicker), rows_(rows) {
  setObjectName(QStringLiteral("pan_Search"));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kWindowColour);
  setPalette(colours);
  setFixedHeight(kPanelHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  auto* place = new QWidget(this);
  place->setObjectName(QStringLiteral("searchPlace"));
  place->setFixedSize(kDesignAreaWidth - kPlaceLeft, kPanelHeight);
  row->addWidget(place);
  const auto at = [](int left, int top, int width, int height) { return QRect(left - kPlaceLeft, top, width, height); };

  cb_search = new QComboBox(place);
  cb_search->setObjectName(QStringLiteral("cb_search"));
  cb_search->setFont(SimSunFont(12));
  cb_search->addItems({QStringLiteral("所有信息"), QStringLiteral("车牌号码"), QStringLiteral("车辆信息"),
                       QStringLiteral("司机姓名"), QStringLiteral("随车手机"), QStringLiteral("当前位置"),
                       QStringLiteral("期望流向")});
  cb_search->setCurrentIndex(0);
  cb_search->setGeometry(at(576, 27, 113, 22));

  txt_search = new TSearchEdit(place);
  txt_search->setObjectName(QStringLiteral("txt_search"));
  txt_search->setFont(SimSunFont(14));
  txt_search->setToolTip(QStringLiteral("多个条件时请使用空格分隔"));
  txt_search->setGeometry(at(691, 27, 355, 22));

  lb_search = new QLabel(place);
  lb_search->setObjectName(QStringLiteral("lb_search"));
  lb_search->setFont(SimSunFont(12));
  lb_search->setGeometry(at(691, 10, 348, 15));

  AdvGlowButton2 = NewButton(place, "AdvGlowButton2", QStringLiteral("执行搜索"), at(1050, 28, 70, kButtonHeight));
  AdvGlowButton1 = NewButton(place, "AdvGlowButton1", QStringLiteral("清除条件"), at(1123, 28, 70, kButtonHeight));

  rb_search_and = NewRadio(place, "rb_search_and", "全部符合", at(906, 50, 67, 14));
  rb_search_or = NewRadio(place, "rb_search_or", "部分符合", at(979, 50, 67, 14));
  rb_search_and->setChecked(true);

  connect(cb_search, &QComboBox::currentIndexChanged, this, &TFleetSearchPanel::showHint);
  connect(rb_search_and, &QRadioButton::toggled, this, &TFleetSearchPanel::showHint);
  connect(rb_search_or, &QRadioButton::toggled, this, &TFleetSearchPanel::showHint);
  connect(AdvGlowButton2, &QPushButton::clicked, this, &TFleetSearchPanel::search);
  connect(AdvGlowButton1, &QPushButton::clicked, this, &TFleetSearchPanel::clearWords);
  connect(txt_search, &TSearchEdit::clicked, this, &TFleetSearchPanel::wordsClicked);
  connect(txt_search, &TSearchEdit::keyReleased, this, &TFleetSearchPanel::wordsKeyUp);
  connect(txt_search, &TSearchEdit::left, this, &TFleetSearchPanel::wordsLeft);
  showHint();
  hide();
}

void TFleetSearchPanel::toggle() {
  const bool show = isHidden();
  setVisible(show);
  if (!show) {
    if (Showing(FormKey)) FormKey->close();
    return;
  }
  // From now on the rows' search texts are made while the user is busy choosing words.
  rows_.setSearchTextsPrepared(true);
  txt_search->setFocus();
  lb_search->move(txt_search->x(), lb_search->y());
  rb_search_and->move(txt_search->x() + kAllWordsOffset, rb_search_and->y());
  rb_search_or->move(txt_search->x() + kAnyWordOffset, rb_search_or->y());
}

void TFleetSearchPanel::showHint() {
  const int field = cb_search->currentIndex();
  if (field < 0 || field >= fleet::kSearchFields) return;
  const THint& hint = kHints[field];
  lb_search->setText(QString::fromUtf8(rb_search_or->isChecked() ? hint.anyWord : hint.allWords));
}

void TFleetSearchPanel::search() {
  if (searchRefused && searchRefused()) return;
  const fleet::TSearchQuery query(txt_search->text().toStdString(), cb_search->currentIndex(),
                                  rb_search_and->isChecked());
  // Every row shows again before the words are applied; no words leave it at that.
  if (query.empty())
    rows_.removeFilter();
  else
    rows_.setFilter(query);
}

void TFleetSearchPanel::wordsKeyUp(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) search();
}

void TFleetSearchPanel::clearWords() { txt_search->clear(); }

void TFleetSearchPanel::wordsClicked() {
  // The click that follows a picker's filling leaves the picker closed.
  if (pickerFilled && !txt_search->text().isEmpty()) {
    pickerFilled = false;
    return;
  }
  bool filled = false;
  switch (cb_search->currentIndex()) {
    case fleet::kPlateField: filled = TogglePlateKeyboard(txt_search); break;
    case fleet::kInfoField: filled = PickTypesInto(txt_search); break;
    case fleet::kPositionField:
    case fleet::kFlowField: filled = PickAreasInto(txt_search); break;
    default: break;
  }
  if (filled) pickerFilled = true;
}

void TFleetSearchPanel::wordsLeft() {
  if (Showing(FormKey)) FormKey->close();
  if (Showing(FormCarType)) FormCarType->close();
}
