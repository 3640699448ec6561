// The vehicle editor's controls at their places, the two menus and the key pads, and opening
// the editor in one of its modes with a vehicle loaded.
#include "windows/editor/TFormInput.h"

#include <QKeyEvent>

#include <memory>
#include <span>
#include <string_view>

#include "Korvane/VehicleSizes.h"
#include "shell/Colours.h"
#include "shell/Fonts.h"
#include "shell/Forms.h"
#include "shell/Panels.h"
#include "windows/editor/TFormArea.h"
#include "windows/editor/TFormCarType.h"
#include "windows/editor/TKeyPads.h"
#include "windows/editor/TPlateValidator.h"
#include "windows/editor/EditLook.h"

namespace {

// Passed to editor::StyleEditBox for each box that setMode locks, so locked boxes look different
// from the editable ones.
const QColor kReadOnlyColour(230, 237, 243);
// Height of every single-line box and of the small buttons beside them. setMode's resizes keep
// this height, so the rows stay aligned.
constexpr int kBoxHeight = 21;
// Labels stand left of their box, on its text line; the unit and the "*" right of it.
constexpr int kLabelWidth = 64;
// Added to a row's top to put its labels, units and required marks on the text line. For example,
// the row at 19 gets its labels at 23.
constexpr int kTextOffset = 4;
// Width of txt_mobile when btn_mobile is hidden (new and view modes): from 80 it reaches 218, over
// the button's room and just short of the required mark at 222.
constexpr int kWideMobile = 138;
// The plate pad always opens at this fixed spot, unlike the number pad, which txt_widthEnter moves
// under its box.
constexpr int kPlatePadLeft = 225;
constexpr int kPlatePadTop = 40;

}  // namespace

// Each opening is a window of its own: it stays on top and is deleted when closed.
TFormInput::TFormInput(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FormInput"));
  setWindowTitle(QStringLiteral("车辆资料"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_DeleteOnClose);
  resize(726, 359);
  setPosition(TPosition::poMainFormCenter);
  // Must come before FormCreate, which hands Panel1 to placeContent; in the other order Panel1
  // would not be set yet.
  buildContent();
  FormCreate();
}

// Base setup runs first, then the title bar changes, then the panel with every control is placed
// into the form.
void TFormInput::FormCreate() {
  TFormBase::FormCreate();
  compactTitleBar();
  hideMinButton();
  placeContent(Panel1);
}

namespace {

// Uses data and size because a string_view need not end in a null. The choices keep their order,
// which is the menus' order.
QStringList Items(std::span<const std::string_view> choices) {
  QStringList items;
  for (const std::string_view choice : choices)
    items.append(QString::fromUtf8(choice.data(), static_cast<qsizetype>(choice.size())));
  return items;
}

}  // namespace

// Each call builds a new list, in the order of Korvane::LengthChoices.
QStringList TFormInput::lengthItems() { return Items(Korvane::LengthChoices()); }

QStringList TFormInput::tonnageItems() { return Items(Korvane::TonnageChoices()); }

// ---- Layout -------------------------------------------------------------------------------

void TFormInput::buildContent() {
  // Panel1 is made first because it parents every control. The pads are made last, and they are
  // also raised when shown, so they stay above the boxes they cover.
  Panel1 = NewPanel(this, "Panel1", kWindowColour);
  buildFirstRows();
  buildTypeRows();
  buildBottomRow();
  buildMenus();
  buildPads();
}

// Shared setup of each single-line box. Installing this form as event filter is what lets
// eventFilter screen mobile keys and open the pads. A label ends 4 pixels left of its box: a box
// at 80 gets its label at 80-64-4 = 12. An empty label makes none. The box is returned so callers
// can assign it in one line.
QLineEdit* TFormInput::addBox(QLineEdit* box, const char* name, const QString& label, int left, int top, int width) {
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(left, top, width, kBoxHeight);
  box->setFont(SimSunFont(14));
  editor::StyleEditBox(box);
  box->installEventFilter(this);
  if (!label.isEmpty()) NewLabel(Panel1, label, left - kLabelWidth - 4, top + kTextOffset);
  return box;
}

void TFormInput::buildFirstRows() {
  // At most 11 characters; eventFilter lets only ASCII digits and editing keys through.
  txt_mobile = addBox(new QLineEdit(Panel1), "txt_mobile", QStringLiteral("随车手机"), 80, 19, 98);
  txt_mobile->setMaxLength(11);
  btn_mobile = NewButton(Panel1, "btn_mobile", QStringLiteral("修改"), QRect(182, 19, 38, kBoxHeight));
  NewRequiredMark(Panel1, 222, 19 + kTextOffset);
  // The hidden value keeps the plate as loaded, and savedCar and locatedCar use it as the fleet
  // row's key even after the text is edited.
  txt_code = new THiddenEdit(Panel1);
  addBox(txt_code, "txt_code", QStringLiteral("车牌号码"), 312, 19, 106);
  txt_code->setValidator(new TPlateValidator(txt_code));
  NewRequiredMark(Panel1, 421, 19 + kTextOffset);
  txt_local = new THiddenEdit(Panel1);
  // No label through addBox: lb_local is made on its own so setMode can hide it together with the
  // box in new mode.
  addBox(txt_local, "txt_local", QString(), 504, 19, 185);
  txt_local->setReadOnly(true);
  lb_local = NewLabel(Panel1, QStringLiteral("当前位置"), 504 - kLabelWidth - 4, 19 + kTextOffset);
  lb_local->setObjectName(QStringLiteral("lb_local"));
  // Carries the record's locate status from loadCar to savedCar, which resets it to "0" when
  // locating is opened.
  txt_local_status = new QLineEdit(Panel1);
  txt_local_status->setObjectName(QStringLiteral("txt_local_status"));
  txt_local_status->hide();

  txt_driver = addBox(new QLineEdit(Panel1), "txt_driver", QStringLiteral("随车司机"), 80, 51, 138);
  NewRequiredMark(Panel1, 222, 51 + kTextOffset);
  NewLabel(Panel1, QStringLiteral("司机性别"), 312 - kLabelWidth - 4, 51 + kTextOffset);
  rb_m = new QRadioButton(QStringLiteral("男"), Panel1);
  rb_m->setObjectName(QStringLiteral("rb_m"));
  rb_m->move(312, 56 - 4);
  rb_f = new QRadioButton(QStringLiteral("女"), Panel1);
  rb_f->setObjectName(QStringLiteral("rb_f"));
  rb_f->move(360, 56 - 4);
  for (QRadioButton* radio : {rb_m, rb_f}) {
    radio->setFont(SimSunFont(14));
    radio->adjustSize();
  }
  // Male is the default so that one of the two is always checked; loadCar checks the record's
  // gender.
  rb_m->setChecked(true);
  txt_driverCode = addBox(new QLineEdit(Panel1), "txt_driverCode", QStringLiteral("身份证号"), 504, 51, 185);

  // Read-only: the text holds the destination names and the hidden value their codes, both set
  // only by the area picker and cleared by btn_flow_del.
  txt_flow = new THiddenEdit(Panel1);
  addBox(txt_flow, "txt_flow", QStringLiteral("期望流向"), 80, 83, 521);
  txt_flow->setReadOnly(true);
  btn_flow_choose = NewButton(Panel1, "btn_flow_choose", QStringLiteral("选择"), QRect(606, 83, 38, kBoxHeight));
  btn_flow_del = NewButton(Panel1, "btn_flow_del", QStringLiteral("清除"), QRect(646, 83, 38, kBoxHeight));
  NewRequiredMark(Panel1, 690, 83 + kTextOffset);
  connect(btn_mobile, &QPushButton::clicked, this, &TFormInput::btn_mobileClick);
  connect(btn_flow_choose, &QPushButton::clicked, this, &TFormInput::btn_flow_chooseClick);
  connect(btn_flow_del, &QPushButton::clicked, this, &TFormInput::btn_flow_delClick);
}

void TFormInput::buildTypeRows() {
  // Read-only: the text holds the type captions and the hidden value the four type codes joined by
  // ",", both set by the type picker.
  txt_model = new THiddenEdit(Panel1);
  addBox(txt_model, "txt_model", QStringLiteral("车    型"), 80, 115, 297);
  txt_model->setReadOnly(true);
  btn_model = NewButton(Panel1, "btn_model", QStringLiteral("选择"), QRect(382, 115, 38, kBoxHeight));
  NewRequiredMark(Panel1, 424, 115 + kTextOffset);

  // Read-only: filled only from the pm_length menu.
  txt_length = addBox(new QLineEdit(Panel1), "txt_length", QStringLiteral("车    长"), 80, 147, 80);
  txt_length->setReadOnly(true);
  lb_length = NewLabel(Panel1, QStringLiteral("米"), 164, 147 + kTextOffset);
  lb_length->setObjectName(QStringLiteral("lb_length"));
  btn_length = NewButton(Panel1, "btn_length", QStringLiteral("选择"), QRect(182, 147, 38, kBoxHeight));
  NewRequiredMark(Panel1, 222, 147 + kTextOffset);
  // Width, height and volume stay editable by typing or through the number pad that opens under
  // them.
  txt_width = addBox(new QLineEdit(Panel1), "txt_width", QStringLiteral("车    宽"), 312, 147, 105);
  NewLabel(Panel1, QStringLiteral("米"), 421, 147 + kTextOffset);
  txt_height = addBox(new QLineEdit(Panel1), "txt_height", QStringLiteral("车    高"), 504, 147, 185);
  NewLabel(Panel1, QStringLiteral("米"), 692, 147 + kTextOffset);

  txt_tonnage = addBox(new QLineEdit(Panel1), "txt_tonnage", QStringLiteral("吨    位"), 80, 179, 81);
  txt_tonnage->setReadOnly(true);
  lb_tonnage = NewLabel(Panel1, QStringLiteral("吨"), 164, 179 + kTextOffset);
  lb_tonnage->setObjectName(QStringLiteral("lb_tonnage"));
  btn_tonnage = NewButton(Panel1, "btn_tonnage", QStringLiteral("选择"), QRect(182, 179, 38, kBoxHeight));
  NewRequiredMark(Panel1, 222, 179 + kTextOffset);
  txt_volume = addBox(new QLineEdit(Panel1), "txt_volume", QStringLiteral("容    积"), 312, 179, 105);
  NewLabel(Panel1, QStringLiteral("方"), 421, 179 + kTextOffset);

  txt_memo = new QPlainTextEdit(Panel1);
  txt_memo->setObjectName(QStringLiteral("txt_memo"));
  txt_memo->setGeometry(80, 208, 609, 42);
  txt_memo->setFont(SimSunFont(14));
  // Tab moves the focus on instead of putting a tab into the note.
  txt_memo->setTabChangesFocus(true);
  NewLabel(Panel1, QStringLiteral("备    注"), 80 - kLabelWidth - 4, 208 + kTextOffset);
  connect(btn_model, &QPushButton::clicked, this, &TFormInput::btn_modelClick);
  connect(btn_length, &QPushButton::clicked, this, &TFormInput::btn_lengthClick);
  connect(btn_tonnage, &QPushButton::clicked, this, &TFormInput::btn_tonnageClick);
}

void TFormInput::buildBottomRow() {
  chb_open = new QCheckBox(QStringLiteral("立即开通车辆定位"), Panel1);
  chb_open->setObjectName(QStringLiteral("chb_open"));
  chb_open->setFont(SimSunFont(14));
  chb_open->move(16, 288);
  chb_open->adjustSize();
  // Checked by default; loadCar unchecks it in edit mode when the record's locate status is "1".
  chb_open->setChecked(true);
  btn_check = NewButton(Panel1, "btn_check", QStringLiteral("车辆定位"), QRect(492, 287, 64, 23));
  btn_save = NewButton(Panel1, "btn_save", QStringLiteral("保存"), QRect(564, 287, 60, 23));
  btn_cancel = NewButton(Panel1, "btn_cancel", QStringLiteral("放弃"), QRect(632, 287, 60, 23));
  connect(btn_check, &QPushButton::clicked, this, &TFormInput::btn_checkClick);
  connect(btn_save, &QPushButton::clicked, this, &TFormInput::btn_saveClick);
  connect(btn_cancel, &QPushButton::clicked, this, &TFormInput::btn_cancelClick);
}

void TFormInput::buildMenus() {
  // Each action captures its item by value and writes it into the box, so the box can only get one
  // of the fixed choices.
  pm_length = new QMenu(this);
  pm_length->setObjectName(QStringLiteral("pm_length"));
  for (const QString& item : lengthItems())
    pm_length->addAction(item, this, [this, item] { txt_length->setText(item); });
  pm_tonnage = new QMenu(this);
  pm_tonnage->setObjectName(QStringLiteral("pm_tonnage"));
  for (const QString& item : tonnageItems())
    pm_tonnage->addAction(item, this, [this, item] { txt_tonnage->setText(item); });
}

void TFormInput::buildPads() {
  // Both pads stay hidden until eventFilter sees their box entered.
  pan_code = new TPlatePad(Panel1);
  pan_code->setObjectName(QStringLiteral("pan_code"));
  pan_code->move(kPlatePadLeft, kPlatePadTop);
  pan_code->hide();
  pan_num = new TNumberPad(Panel1);
  pan_num->setObjectName(QStringLiteral("pan_num"));
  pan_num->hide();
  // A close request from either pad hides both.
  connect(pan_code, &TPlatePad::closeRequested, this, &TFormInput::hidePads);
  connect(pan_num, &TNumberPad::closeRequested, this, &TFormInput::hidePads);
}

// ---- Opening --------------------------------------------------------------------------------

void TFormInput::openCar(const QString& title, int mode, Korvane::CarPtr car) {
  // inputMode is set before loadCar, which reads it to decide on chb_open. With no car, as in new
  // mode, the boxes keep their defaults. The pointer is moved into currentCar after loading, so
  // the record loaded is the one kept.
  Label_title->setText(title);
  setWindowTitle(title);
  inputMode = mode;
  setMode(mode);
  if (car) loadCar(*car);
  currentCar = std::move(car);
  show();
}

// New mode widens the mobile box and hides the mobile button, the location and the locate button,
// leaving the plate editable. Every other mode locks mobile, location and plate; only view mode
// goes on to lock the rest and hide the pickers and the save button.
void TFormInput::setMode(int mode) {
  const auto readOnly = [](QLineEdit* box) {
    box->setReadOnly(true);
    editor::StyleEditBox(box, kReadOnlyColour);
  };
  if (mode == kNew) {
    txt_mobile->resize(kWideMobile, kBoxHeight);
    btn_mobile->hide();
    lb_local->hide();
    txt_local->hide();
    btn_check->hide();
    txt_code->setReadOnly(false);
    return;
  }
  // The casts give the initializer list the single element type QLineEdit*.
  for (QLineEdit* box :
       {static_cast<QLineEdit*>(txt_mobile), static_cast<QLineEdit*>(txt_local), static_cast<QLineEdit*>(txt_code)})
    readOnly(box);
  if (mode != kView) return;
  txt_mobile->resize(kWideMobile, kBoxHeight);
  btn_mobile->hide();
  for (QLineEdit* box :
       {txt_driver, txt_driverCode, static_cast<QLineEdit*>(txt_flow), static_cast<QLineEdit*>(txt_model), txt_length,
        txt_tonnage, txt_width, txt_height, txt_volume})
    readOnly(box);
  rb_m->setEnabled(false);
  rb_f->setEnabled(false);
  // With their buttons hidden, boxes grow into the buttons' room. Flow reaches 80+600 = 680;
  // length and tonnage reach 80+120 = 200, and their units move to 204 to stay beside them.
  txt_flow->resize(600, kBoxHeight);
  btn_flow_choose->hide();
  btn_flow_del->hide();
  txt_model->resize(337, kBoxHeight);
  btn_model->hide();
  txt_length->resize(120, kBoxHeight);
  txt_tonnage->resize(120, kBoxHeight);
  lb_length->move(204, lb_length->y());
  lb_tonnage->move(204, lb_tonnage->y());
  btn_length->hide();
  btn_tonnage->hide();
  txt_memo->setReadOnly(true);
  btn_save->hide();
  chb_open->hide();
  // Moves the locate button 68 pixels right, from 492 to 560, near where the hidden save button
  // stood.
  btn_check->move(btn_check->x() + 68, btn_check->y());
}

// The plate goes into both the text and the hidden value, so the hidden value keeps the original
// plate. Any gender other than "女" checks male. Destinations are stored as names, so their codes
// are looked up again. The type box shows captions and hides the codes. The located time rides in
// txt_local's hidden value until savedCar reads it back.
void TFormInput::loadCar(const Korvane::TCar& car) {
  const auto text = [](const std::string& value) { return QString::fromStdString(value); };
  txt_mobile->setText(text(car.locate_number));
  txt_code->setText(text(car.plate_number));
  txt_code->setHiddenValue(text(car.plate_number));
  txt_local->setText(text(car.location));
  txt_driver->setText(text(car.driver_name));
  (car.driver_gender == "女" ? rb_f : rb_m)->setChecked(true);
  txt_driverCode->setText(text(car.driver_id_number));
  txt_flow->setText(text(car.expected_flow));
  txt_flow->setHiddenValue(areaCodes(txt_flow->text()));
  txt_model->setText(typeCaptions(car));
  txt_model->setHiddenValue(
      QStringList{text(car.model_1), text(car.model_2), text(car.model_3), text(car.model_4)}.join(QLatin1Char(',')));
  txt_local->setHiddenValue(text(car.located_time));
  txt_length->setText(text(car.length));
  txt_width->setText(text(car.width));
  txt_height->setText(text(car.height));
  txt_tonnage->setText(text(car.tonnage));
  txt_volume->setText(text(car.volume));
  txt_memo->setPlainText(text(car.description));
  txt_local_status->setText(text(car.locate_status));
  // Only edit mode with status "1" unchecks it; any other status or mode keeps it as built.
  if (inputMode == kEdit && car.locate_status == "1") chb_open->setChecked(false);
}

// The area codes of area names, from the area picker of the window set (or one of its own).
QString TFormInput::areaCodes(const QString& names) const {
  // Uses the shared area picker when one exists; otherwise a temporary one is built just for this
  // lookup.
  if (FormArea != nullptr) return FormArea->getAreaCodes(names);
  return TFormArea().getAreaCodes(names);
}

// The captions of the four type codes that have one, joined by ",".
QString TFormInput::typeCaptions(const Korvane::TCar& car) const {
  // The catalogue is built only when FormCarType is null, and freed on return. Codes without a
  // caption are skipped: captions "A", "", "C", "" give "A,C".
  std::unique_ptr<TFormCarType> own;
  const TFormCarType* catalogue = FormCarType;
  if (catalogue == nullptr) catalogue = (own = std::make_unique<TFormCarType>()).get();
  QStringList captions;
  for (const std::string& code : {car.model_1.str(), car.model_2.str(), car.model_3.str(), car.model_4.str()}) {
    const QString caption = catalogue->getCaption(QString::fromStdString(code));
    if (!caption.isEmpty()) captions << caption;
  }
  return captions.join(QLatin1Char(','));
}
