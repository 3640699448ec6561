// What the vehicle editor does with its input: the key filters and the key pads, the menus and
// the pickers, saving the vehicle and locating it.
#include <QCursor>
#include <QKeyEvent>

#include "Korvane/CallLayer.h"
#include "Korvane/DateTime.h"
#include "Korvane/FleetList.h"
#include "Korvane/Session.h"
#include "Korvane/VehicleCalls.h"
#include "shell/FailureTexts.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "shell/WaitingCall.h"
#include "windows/editor/FleetEdits.h"
#include "windows/editor/KeyFilter.h"
#include "windows/editor/LocateQuestions.h"
#include "windows/editor/TFormArea.h"
#include "windows/editor/TFormCarType.h"
#include "windows/editor/TFormInput.h"
#include "windows/editor/TFormMobile.h"
#include "windows/editor/TKeyPads.h"

namespace {

const QString kNotice = QStringLiteral("提示");
const QString kConfirm = QStringLiteral("确认");
// savedCar leaves the location text alone when it equals this text.
const QString kMembershipExpired = QStringLiteral("高级会员已过期");
// Menus open 10 pixels right of the pointer, so the pointer does not sit on the first item.
constexpr int kMenuOffset = 10;

std::string Utf8(const QString& text) { return text.toStdString(); }

}  // namespace

// ---- Key filters and key pads ------------------------------------------------------------------

bool TFormInput::eventFilter(QObject* watched, QEvent* event) {
  // Returning true swallows a refused key on txt_mobile. Focus-in or a mouse press opens a pad,
  // and focus-out hides it. Every other event goes on to the base class.
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (watched == txt_mobile && !mobileKeyAccepted(key)) return true;
  }
  // A mouse press counts as well as focus-in, so clicking a box that already has the focus reopens
  // a pad closed through closeRequested.
  const bool entered = type == QEvent::FocusIn || type == QEvent::MouseButtonPress;
  if (entered && watched == txt_code) txt_codeEnter();
  for (QLineEdit* box : {txt_width, txt_height, txt_volume})
    if (entered && watched == box) txt_widthEnter(box);
  if (type == QEvent::FocusOut) {
    if (watched == txt_code) pan_code->hide();
    if (watched == txt_width || watched == txt_height || watched == txt_volume) pan_num->hide();
  }
  return TFormBase::eventFilter(watched, event);
}

// Digits, the editing keys (backspace, copy, paste, cut) and the window's Enter and Esc only.
bool TFormInput::mobileKeyAccepted(const QKeyEvent& event) const {
  // Keys that type nothing, such as arrows, pass, and so do keys the editor's key filters pass.
  // Anything else must be one ASCII digit; a full-width digit is a digit but is at 0x80 or above,
  // so it is refused.
  const QString typed = editor::TypedCharacter(event);
  if (typed.isEmpty() || editor::PassesEveryKeyFilter(typed)) return true;
  return typed.size() == 1 && typed.at(0).isDigit() && typed.at(0).unicode() < 0x80;
}

void TFormInput::txt_codeEnter() {
  // In edit and view modes the plate is locked, so no pad opens.
  if (txt_code->isReadOnly()) return;
  pan_code->setKeyTarget(txt_code);
  keyTarget = txt_code;
  pan_code->raise();
  pan_code->show();
}

void TFormInput::txt_widthEnter(QLineEdit* box) {
  if (box->isReadOnly()) return;
  pan_num->setKeyTarget(box);
  keyTarget = box;
  // Opens the pad just under its box: txt_width at (312,147), 21 high, puts the pad at (312,168).
  pan_num->move(box->x(), box->y() + box->height());
  pan_num->raise();
  pan_num->show();
}

void TFormInput::hidePads() {
  pan_code->hide();
  pan_num->hide();
}

void TFormInput::keyPressEvent(QKeyEvent* event) {
  // Esc goes through the same path as the cancel button.
  if (event->key() == Qt::Key_Escape) {
    btn_cancelClick();
    return;
  }
  TFormBase::keyPressEvent(event);
}

// ---- Menus and pickers ---------------------------------------------------------------------------

void TFormInput::openMenuNearPointer(QMenu* menu) { menu->popup(QCursor::pos() + QPoint(kMenuOffset, 0)); }

void TFormInput::btn_lengthClick() { openMenuNearPointer(pm_length); }

void TFormInput::btn_tonnageClick() { openMenuNearPointer(pm_tonnage); }

// Clears both the names and the codes, so carFromInput sends an empty destination.
void TFormInput::btn_flow_delClick() {
  txt_flow->clear();
  txt_flow->setHiddenValue(QString());
}

void TFormInput::btn_flow_chooseClick() { pickAreas(txt_flow); }

// The modal picker starts from the current names and codes. The box changes only on mrOk; any
// other answer keeps what was there.
int TFormInput::pickAreas(THiddenEdit* names) {
  TFormArea picker;
  picker.onlyOneCity = false;
  picker.txt_area->setText(names->text());
  picker.txt_area->setHiddenValue(names->hiddenValue());
  const int answer = picker.exec();
  if (answer != mrOk) return answer;
  names->setText(picker.txt_area->text());
  names->setHiddenValue(picker.txt_area->hiddenValue());
  return answer;
}

void TFormInput::btn_modelClick() { pickTypes(txt_model); }

// Same pattern as pickAreas: the captions and codes change only when the picker closes with mrOk.
int TFormInput::pickTypes(THiddenEdit* captions) {
  TFormCarType picker;
  const int answer = picker.showCarType(TCarType{captions->text(), captions->hiddenValue()});
  if (answer != mrOk) return answer;
  const TCarType picked = picker.getCarType();
  captions->setText(picked.names);
  captions->setHiddenValue(picked.codes);
  return answer;
}

// A number that differs from the record's checks the open-locating box, so the next save opens
// locating for the new mobile. In new mode there is no record, so the box is left as it is.
void TFormInput::btn_mobileClick() {
  QString number = txt_mobile->text();
  if (changeMobile(number) != mrOk) return;
  txt_mobile->setText(number);
  if (currentCar && Utf8(number) != currentCar->locate_number) chb_open->setChecked(true);
}

int TFormInput::changeMobile(QString& number) {
  TFormMobile window;
  window.txt_mobile->setText(number);
  const int answer = window.exec();
  if (answer == mrOk) number = window.txt_newmobile->text();
  return answer;
}

void TFormInput::btn_cancelClick() { close(); }

// ---- Saving ----------------------------------------------------------------------------------------

Korvane::CarPtr TFormInput::carFromInput() const {
  // Builds a new record on each call. The service gets the destination codes (the hidden value),
  // not the names. Type codes are copied only when there are exactly four parts; otherwise they
  // keep the record's defaults.
  auto car = std::make_shared<Korvane::TCar>();
  car->register_contact_number = Korvane::RegisterContactNumber();
  car->locate_number = Utf8(txt_mobile->text());
  car->plate_number = Utf8(txt_code->text());
  car->driver_name = Utf8(txt_driver->text());
  car->driver_gender = rb_f->isChecked() ? "女" : "男";
  car->driver_id_number = Utf8(txt_driverCode->text());
  car->expected_flow = Utf8(txt_flow->hiddenValue());
  if (const QStringList codes = txt_model->hiddenValue().split(QLatin1Char(',')); codes.size() == 4) {
    car->model_1 = Utf8(codes[0]);
    car->model_2 = Utf8(codes[1]);
    car->model_3 = Utf8(codes[2]);
    car->model_4 = Utf8(codes[3]);
  }
  car->length = Utf8(txt_length->text());
  car->width = Utf8(txt_width->text());
  car->height = Utf8(txt_height->text());
  car->tonnage = Utf8(txt_tonnage->text());
  car->volume = Utf8(txt_volume->text());
  car->description = Utf8(txt_memo->toPlainText());
  return car;
}

void TFormInput::btn_saveClick() {
  // View mode never saves; the checks show their own message and move the focus on failure.
  if (inputMode == kView || !checkInput()) return;
  const Korvane::CarPtr car = carFromInput();
  const Korvane::TMYResult result =
      CallWhileWaiting([record = *car, mode = inputMode] { return Korvane::SaveCar(record, mode); });
  if (!result.success) {
    // On failure the window stays open with the input as typed.
    showSaveFailure(result);
    return;
  }
  savedCar(car);
}

// The locate status is reset before locating is started. The destinations go back to names only
// after the service call. Location fields are copied only when editing. The row is replaced by the
// original plate, so a changed plate still finds it. The window closes last.
void TFormInput::savedCar(const Korvane::CarPtr& car) {
  const bool openLocating = chb_open->isChecked();
  if (openLocating && txt_local->text() != kMembershipExpired) {
    txt_local->clear();
    txt_local_status->setText(QStringLiteral("0"));
  }
  FormMsg->showInfo(kNotice, QStringLiteral("车辆数据保存成功!"), kConfirm);
  if (openLocating && FleetEdits != nullptr) FleetEdits->startOpenLocate(car);
  // The fleet list keeps the destinations' names; the service was sent their codes.
  car->expected_flow = Utf8(txt_flow->text());
  if (inputMode != kNew) {
    car->location = Utf8(txt_local->text());
    car->located_time = Utf8(txt_local->hiddenValue());
    car->locate_status = Utf8(txt_local_status->text());
  }
  if (FleetEdits != nullptr) {
    if (inputMode == kNew)
      FleetEdits->addVehicle(car);
    else
      FleetEdits->replaceVehicle(txt_code->hiddenValue(), car);
  }
  close();
}

void TFormInput::showSaveFailure(const Korvane::TMYResult& result) {
  failure::Box box = failure::CommonBox(result);
  // For the two codes tested here only the common text is shown; for any other code the service's
  // detail is appended.
  if (result.code != "000" && result.code != "102") box.text += QString::fromStdString(result.detail);
  FormMsg->showInfo(box.caption, box.text, kConfirm);
}

// ---- Locating ---------------------------------------------------------------------------------------

void TFormInput::btn_checkClick() {
  // Refused while the fleet list is downloading, then without a valid membership, then if the
  // charge question is cancelled; only after all three is the call made.
  if (FleetEdits != nullptr && FleetEdits->downloading()) {
    FormMsg->showInfo(kNotice, QStringLiteral("系统正在处理数据，请稍候!"), kConfirm);
    return;
  }
  const auto company = Korvane::Company();
  if (!company || !company->membership_valid) {
    FormMsg->showInfo(QStringLiteral("提醒"), editor::MembershipReminder(), QStringLiteral("体验新版"));
    return;
  }
  if (FormMsg->showConfirm(kNotice, editor::ChargeQuestion()) == mrCancel) return;
  // The call only reads the answer; the fleet list and the session take it on this thread.
  const std::string plate = Utf8(txt_code->text());
  Korvane::TLocateAnswer answer;
  // The answer is filled by the call and read only after CallWhileWaiting returns.
  const Korvane::TMYResult result = CallWhileWaiting([number = Korvane::RegisterContactNumber(), plate, &answer] {
    return Korvane::LocateCar(number, plate, answer);
  });
  if (!result.success) {
    failure::ShowLocateFailure(result);
    return;
  }
  if (FleetEdits != nullptr) FleetEdits->takeLocateAnswer(QString::fromStdString(plate), result, answer);
  locatedCar(result);
}

void TFormInput::locatedCar(const Korvane::TMYResult& result) {
  // The result's detail is shown as the location. The time is stamped here, and the row is
  // refreshed under the original plate.
  txt_local->setText(QString::fromStdString(result.detail));
  if (currentCar) {
    currentCar->location = result.detail;
    currentCar->located_time = Korvane::FormatDateTime(Korvane::Now());
  }
  if (FleetEdits != nullptr && currentCar) FleetEdits->showVehicle(txt_code->hiddenValue(), currentCar);
}
