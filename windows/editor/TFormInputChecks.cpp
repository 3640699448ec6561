// The vehicle editor's checks before a save: each field in a fixed order, the first failure
// shown with the focus on its field.
#include "Korvane/FieldRules.h"
#include "Korvane/FleetList.h"
#include "app/Forms.h"
#include "app/TFormMsg.h"
#include "platform/platform.h"
#include "windows/editor/TFormInput.h"
#include "app/TrimBlanks.h"

namespace {

// The 31 province abbreviations a plate may begin with.
const QString kProvinces = QStringLiteral("京津沪渝冀晋辽吉黑苏浙皖闽赣鲁豫鄂湘粤琼川贵云陕甘青藏桂蒙宁新");
constexpr std::size_t kPlateBytes = 8;

const QString kIllegalCharacters = QStringLiteral("\r\n\r\n~!#&%^&*()=+|\\[]{};':\",?/<>");

std::string Utf8(const QString& text) { return text.toStdString(); }
bool Blank(const QString& text) { return TrimBlanks(text).isEmpty(); }
bool IsLatinLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsLatinLetterOrDigit(char c) { return IsLatinLetter(c) || (c >= '0' && c <= '9'); }

// Blank or a plain decimal number.
bool ValidDimension(const QString& text) {
  return Blank(text) || Korvane::CheckPattern(Utf8(text), "Float");
}

}  // namespace

bool TFormInput::checkPlate(const QString& plate) {
  const std::string bytes = platform::Utf8ToCp936(Utf8(plate));
  if (bytes.size() != kPlateBytes || plate.isEmpty() || !kProvinces.contains(plate.at(0))) return false;
  // The abbreviation takes the first two bytes.
  if (!IsLatinLetter(bytes[2])) return false;
  for (std::size_t i = 3; i < kPlateBytes; ++i)
    if (!IsLatinLetterOrDigit(bytes[i])) return false;
  return true;
}

bool TFormInput::checkModel(const QString& codes) {
  const QStringList items = codes.split(QLatin1Char(','));
  return items.size() == 4 && !items[0].isEmpty() && !items[1].isEmpty();
}

bool TFormInput::refuse(bool failed, const QString& message, QWidget* focus) {
  if (!failed) return false;
  FormMsg->showInfo(QStringLiteral("提示"), message, QStringLiteral("确认"));
  focus->setFocus();
  return true;
}

bool TFormInput::checkInput() {
  const std::string ownPlate = Utf8(txt_code->hiddenValue());
  const bool editing = inputMode == kEdit;
  const bool failed =
      refuse(Blank(txt_mobile->text()), QStringLiteral("请输入随车手机!"), txt_mobile) ||
      refuse(!Korvane::CheckPattern(Utf8(txt_mobile->text()), "Phone"), QStringLiteral("手机号码无效!"), txt_mobile) ||
      refuse(Korvane::IsTaken(2, ownPlate, Utf8(txt_mobile->text())), QStringLiteral("随车手机已经添加!"), txt_mobile) ||
      refuse(Blank(txt_code->text()), QStringLiteral("请输入车牌号码!"), txt_code) ||
      refuse(!checkPlate(txt_code->text()), QStringLiteral("车牌号码格式不正确!"), txt_code) ||
      refuse(Korvane::IsTaken(1, ownPlate, Utf8(txt_code->text())), QStringLiteral("车牌号码已经添加!"), txt_code) ||
      (editing && (refuse(Blank(txt_driver->text()), QStringLiteral("请输入随车司机!"), txt_driver) ||
                   refuse(Blank(txt_flow->text()), QStringLiteral("请选择期望流向!"), txt_flow) ||
                   refuse(Blank(txt_model->text()) || !checkModel(txt_model->hiddenValue()),
                          QStringLiteral("请选择车型!\r\n\r\n拖挂轮轴和货厢结构为必填项!"), txt_model) ||
                   refuse(Blank(txt_length->text()), QStringLiteral("请选择车长!"), txt_length) ||
                   refuse(Blank(txt_tonnage->text()), QStringLiteral("请选择吨位!"), txt_tonnage))) ||
      refuse(Korvane::CheckPattern(Utf8(txt_driver->text()), "IllegalChar"),
             QStringLiteral("随车司机不能包含以下字符:") + kIllegalCharacters, txt_driver) ||
      refuse(!ValidDimension(txt_width->text()), QStringLiteral("车宽数据无效!"), txt_width) ||
      refuse(!ValidDimension(txt_height->text()), QStringLiteral("车高数据无效!"), txt_height) ||
      refuse(!ValidDimension(txt_volume->text()), QStringLiteral("容积数据无效!"), txt_volume) ||
      refuse(Korvane::CheckPattern(Utf8(txt_memo->toPlainText()), "IllegalChar"),
             QStringLiteral("备注不能包含以下字符:") + kIllegalCharacters, txt_memo);
  return !failed;
}
