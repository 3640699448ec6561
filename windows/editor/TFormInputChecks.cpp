// The vehicle editor's checks before a save: each field in a fixed order, the first failure
// shown with the focus on its field.
#include "Korvane/FieldRules.h"
#include "Korvane/FleetList.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "platform/platform.h"
#include "windows/editor/TFormInput.h"
#include "windows/editor/TFormInputChecks.h"
#include "shell/TrimBlanks.h"

namespace {

// The 31 province abbreviations a plate may begin with.
const QString kProvinces = QStringLiteral("京津沪渝冀晋辽吉黑苏浙皖闽赣鲁豫鄂湘粤琼川贵云陕甘青藏桂蒙宁新");
// A plate in CP936 is a two-byte province abbreviation plus six single-byte characters: 京 + A +
// 12345 is 2+1+5 = 8 bytes.
constexpr std::size_t kPlateBytes = 8;

// Only shown in the messages; the actual test is the "IllegalChar" pattern.
const QString kIllegalCharacters = QStringLiteral("\r\n\r\n~!#&%^&*()=+|\\[]{};':\",?/<>");

std::string Utf8(const QString& text) { return text.toStdString(); }
// A field holding only blanks counts as empty.
bool Blank(const QString& text) { return TrimBlanks(text).isEmpty(); }
bool IsLatinLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsLatinLetterOrDigit(char c) { return IsLatinLetter(c) || (c >= '0' && c <= '9'); }

// Blank or a plain decimal number.
bool ValidDimension(const QString& text) { return Blank(text) || Korvane::CheckPattern(Utf8(text), "Float"); }

}  // namespace

// The byte count is checked before any indexing, so bytes 2 to 7 exist. "京A1234" is 7 bytes and is
// refused. Lower-case letters pass.
bool TFormInput::checkPlate(const QString& plate) {
  const std::string bytes = platform::Utf8ToCp936(Utf8(plate));
  if (bytes.size() != kPlateBytes || plate.isEmpty() || !kProvinces.contains(plate.at(0))) return false;
  // The abbreviation takes the first two bytes.
  if (!IsLatinLetter(bytes[2])) return false;
  for (std::size_t i = 3; i < kPlateBytes; ++i)
    if (!IsLatinLetterOrDigit(bytes[i])) return false;
  return true;
}

// "a,b,," passes; ",b,c,d" and a three-part list fail.
bool TFormInput::checkModel(const QString& codes) {
  const QStringList items = codes.split(QLatin1Char(','));
  return items.size() == 4 && !items[0].isEmpty() && !items[1].isEmpty();
}

// Returns whether it failed, so the checks can be chained and stop at the first failure.
bool TFormInput::refuse(bool failed, const QString& message, QWidget* focus) {
  if (!failed) return false;
  FormMsg->showInfo(QStringLiteral("提示"), message, QStringLiteral("确认"));
  focus->setFocus();
  return true;
}

// The || chain stops at the first refusal, and the lambda records only that one. The driver,
// destination, type, length and tonnage group is required only in edit mode. The driver's
// character test runs in every mode, even when the driver is blank.
std::optional<TInputFault> CheckVehicleInput(const TVehicleInput& in, int inputMode, const TTakenTest& isTaken) {
  using F = TInputField;
  const std::string ownPlate = Utf8(in.ownPlate);
  const bool editing = inputMode == TFormInput::kEdit;
  std::optional<TInputFault> fault;
  const auto refuse = [&fault](bool failed, F field, const QString& message) {
    if (failed) fault = TInputFault{field, message};
    return failed;
  };
  refuse(Blank(in.mobile), F::kMobile, QStringLiteral("请输入随车手机!")) ||
      refuse(!Korvane::CheckPattern(Utf8(in.mobile), "Phone"), F::kMobile, QStringLiteral("手机号码无效!")) ||
      refuse(isTaken(2, ownPlate, Utf8(in.mobile)), F::kMobile, QStringLiteral("随车手机已经添加!")) ||
      refuse(Blank(in.plate), F::kPlate, QStringLiteral("请输入车牌号码!")) ||
      refuse(!TFormInput::checkPlate(in.plate), F::kPlate, QStringLiteral("车牌号码格式不正确!")) ||
      refuse(isTaken(1, ownPlate, Utf8(in.plate)), F::kPlate, QStringLiteral("车牌号码已经添加!")) ||
      (editing && (refuse(Blank(in.driver), F::kDriver, QStringLiteral("请输入随车司机!")) ||
                   refuse(Blank(in.flow), F::kFlow, QStringLiteral("请选择期望流向!")) ||
                   refuse(Blank(in.model) || !TFormInput::checkModel(in.modelCodes), F::kModel,
                          QStringLiteral("请选择车型!\r\n\r\n拖挂轮轴和货厢结构为必填项!")) ||
                   refuse(Blank(in.length), F::kLength, QStringLiteral("请选择车长!")) ||
                   refuse(Blank(in.tonnage), F::kTonnage, QStringLiteral("请选择吨位!")))) ||
      refuse(Korvane::CheckPattern(Utf8(in.driver), "IllegalChar"), F::kDriver,
             QStringLiteral("随车司机不能包含以下字符:") + kIllegalCharacters) ||
      refuse(!ValidDimension(in.width), F::kWidth, QStringLiteral("车宽数据无效!")) ||
      refuse(!ValidDimension(in.height), F::kHeight, QStringLiteral("车高数据无效!")) ||
      refuse(!ValidDimension(in.volume), F::kVolume, QStringLiteral("容积数据无效!")) ||
      refuse(Korvane::CheckPattern(Utf8(in.memo), "IllegalChar"), F::kMemo,
             QStringLiteral("备注不能包含以下字符:") + kIllegalCharacters);
  return fault;
}

// The control of the editor that shows a field.
static QWidget* ControlOf(TFormInput& editor, TInputField field) {
  switch (field) {
    case TInputField::kMobile: return editor.txt_mobile;
    case TInputField::kPlate: return editor.txt_code;
    case TInputField::kDriver: return editor.txt_driver;
    case TInputField::kFlow: return editor.txt_flow;
    case TInputField::kModel: return editor.txt_model;
    case TInputField::kLength: return editor.txt_length;
    case TInputField::kTonnage: return editor.txt_tonnage;
    case TInputField::kWidth: return editor.txt_width;
    case TInputField::kHeight: return editor.txt_height;
    case TInputField::kVolume: return editor.txt_volume;
    case TInputField::kMemo: return editor.txt_memo;
  }
  return editor.txt_mobile;
}

bool TFormInput::checkInput() {
  // The type is passed both as captions and as codes: the captions must not be blank, and the
  // codes must pass checkModel.
  const TVehicleInput input{txt_mobile->text(),     txt_code->text(),  txt_code->hiddenValue(),  txt_driver->text(),
                            txt_flow->text(),       txt_model->text(), txt_model->hiddenValue(), txt_length->text(),
                            txt_tonnage->text(),    txt_width->text(), txt_height->text(),       txt_volume->text(),
                            txt_memo->toPlainText()};
  const std::optional<TInputFault> fault = CheckVehicleInput(input, inputMode, Korvane::IsTaken);
  // Returns true only when no fault was found; otherwise the message is shown and the focus goes
  // to the failing field.
  return !(fault && refuse(true, fault->message, ControlOf(*this, fault->field)));
}
