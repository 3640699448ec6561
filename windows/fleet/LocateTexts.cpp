/*
 * Composes the message texts shown after an open-locate request and while locating is still
 * unopened. Each outcome opens with the vehicle's plate and mobile number, then gives either the
 * SMS-sent notice with the carrier's steps for a driver who got no SMS, or a text chosen by the
 * failure code. The carrier comes from the vehicle's mobile number, and the carrier "Invalid"
 * yields no text.
 */
#include "windows/fleet/LocateTexts.h"

#include "Korvane/Deployment.h"
#include "Korvane/FieldRules.h"
#include "shell/FailureTexts.h"

namespace fleet {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kSent = QStringLiteral("定位授权短信已发送,请司机回复字母Y");
const QString kNoSms = QStringLiteral("\r\n\r\n如果没有收到授权短信:\r\n\r\n");

QString UnicomNumbers() {
  return Text(Korvane::kChinaUnicomAuthNumber1) + QStringLiteral("或") + Text(Korvane::kChinaUnicomAuthNumber2);
}

// What the driver does without the SMS, by carrier: text Y to a number, or call service.
QString WithoutTheSms(const std::string& carrier) {
  const QString service = Text(Korvane::kServicePhone);
  if (carrier == "CM")
    return QStringLiteral("请编辑短信字母Y发送到") + Text(Korvane::kChinaMobileAuthNumber) +
           QStringLiteral("\r\n或者请联系客服") + service;
  if (carrier == "CU")
    return QStringLiteral("请编辑短信字母Y发送到") + UnicomNumbers() + QStringLiteral("\r\n或者请联系客服") + service;
  if (carrier == "CT") return QStringLiteral("请联系客服") + service;
  // An unrecognised carrier gets the steps for all three carriers, one line each.
  return QStringLiteral("移动号码请主动发送Y到") + Text(Korvane::kChinaMobileAuthNumber) +
         QStringLiteral("\r\n联通号码请主动发送Y到") + UnicomNumbers() + QStringLiteral("\r\n电信号码请联系客服") +
         service;
}

std::optional<QString> SuccessText(const Korvane::TCar& car, int requestTimes) {
  const QString header = OpenLocateHeader(car);
  // The second request gets only the sent notice, and this is checked before the carrier, so even
  // an "Invalid" number gets a text here.
  if (requestTimes == 2) return header + kSent;
  const std::string carrier = Korvane::GetCarrier(car.locate_number);
  if (carrier == "Invalid") return std::nullopt;
  return header + kSent + kNoSms + WithoutTheSms(carrier);
}

}  // namespace

QString OpenLocateHeader(const Korvane::TCar& car) {
  return QStringLiteral("车辆[") + QString::fromStdString(car.plate_number) + QLatin1Char(' ') +
         QString::fromStdString(car.locate_number) + QStringLiteral("]\r\n");
}

std::optional<QString> OpenLocateOutcome(const Korvane::TCar& car, int requestTimes, const Korvane::TMYResult& result) {
  if (result.success) return SuccessText(car, requestTimes);
  const QString header = OpenLocateHeader(car);
  const QString code = QStringLiteral("\r\n\r\n[代码:") + QString::fromStdString(result.code) + QLatin1Char(']');
  // An unsuccessful answer with code 206 is still worded as opened, with its code appended.
  if (result.code == "206") return header + QStringLiteral("开通定位成功") + code;
  if (result.code == "207")
    return header + failure::ServiceReport(result) +
           QStringLiteral("\r\n\r\n限制每天发送开通定位请求次数\r\n是为了避免恶意骚扰并引起司机投诉");
  // Code 213 always gets the China Mobile steps, whatever the vehicle's carrier.
  if (result.code == "213")
    return header + QStringLiteral("您的操作过于频繁,请稍候再试!") + code + kNoSms + WithoutTheSms("CM");
  // Any other code uses the common failure box's text, with the header passed in to lead it.
  return failure::CommonBox(result, header).text;
}

std::optional<QString> NotOpenedYetText(const std::string& carrier) {
  if (carrier == "Invalid") return std::nullopt;
  return QStringLiteral("尚未开通定位,请稍候") + kNoSms + WithoutTheSms(carrier);
}

}  // namespace fleet
