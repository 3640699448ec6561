// The vehicle search of the fleet window: the search panel shown and hidden, its hint, the
// search run over the rows of the grid (the grid's filter hides the rows that do not match,
// without a service call), and the search box filled from the plate keyboard, the
// vehicle-type picker or the area picker.
#include "app/Forms.h"
#include "windows/editor/TFormArea.h"
#include "windows/editor/TFormCarType.h"
#include "windows/editor/TFormKey.h"
#include "windows/fleet/search/SearchQuery.h"
#include "windows/fleet/TFormMain.h"

namespace {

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

// ---- The panel -------------------------------------------------------------------------------------

void TFormMain::btn_searchClick() {
  const bool show = pan_Search->isHidden();
  pan_Search->setVisible(show);
  if (!show) {
    if (Showing(FormKey)) FormKey->close();
    return;
  }
  // From now on the rows' search texts are made while the user is busy choosing words.
  grid->cells()->setSearchTextsPrepared(true);
  txt_search->setFocus();
  lb_search->move(txt_search->x(), lb_search->y());
  rb_search_and->move(txt_search->x() + kAllWordsOffset, rb_search_and->y());
  rb_search_or->move(txt_search->x() + kAnyWordOffset, rb_search_or->y());
}

void TFormMain::cb_searchSelect() {
  const int field = cb_search->currentIndex();
  if (field < 0 || field >= fleet::kSearchFields) return;
  const THint& hint = kHints[field];
  lb_search->setText(QString::fromUtf8(rb_search_or->isChecked() ? hint.anyWord : hint.allWords));
}

// ---- Running the search --------------------------------------------------------------------------

void TFormMain::AdvGlowButton2Click() {
  if (busy) {
    showBusyNotice();
    return;
  }
  fleet::TFleetGridModel* cells = grid->cells();
  const fleet::TSearchQuery query(txt_search->text().toStdString(), cb_search->currentIndex(),
                                  rb_search_and->isChecked());
  // Every row shows again before the words are applied; no words leave it at that.
  if (query.empty())
    cells->removeFilter();
  else
    cells->setFilter(query);
}

void TFormMain::txt_searchKeyUp(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) AdvGlowButton2Click();
}

void TFormMain::AdvGlowButton1Click() { txt_search->clear(); }

// ---- Filling the box from the pickers ------------------------------------------------------------

void TFormMain::txt_searchClick() {
  // The click that follows a picker's filling leaves the picker closed.
  if (pickerFilled && !txt_search->text().isEmpty()) {
    pickerFilled = false;
    return;
  }
  bool filled = false;
  switch (cb_search->currentIndex()) {
    case fleet::kPlateField:
      filled = TogglePlateKeyboard(txt_search);
      break;
    case fleet::kInfoField:
      filled = PickTypesInto(txt_search);
      break;
    case fleet::kPositionField:
    case fleet::kFlowField:
      filled = PickAreasInto(txt_search);
      break;
    default:
      break;
  }
  if (filled) pickerFilled = true;
}

void TFormMain::txt_searchExit() {
  if (Showing(FormKey)) FormKey->close();
  if (Showing(FormCarType)) FormCarType->close();
}
