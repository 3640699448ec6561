/*
 * Builds report texts from a TMYResult's message and code. CommonBox picks the caption and the
 * hint by code, and the Show functions pass the result to the global FormMsg with a 确认 button, so
 * FormMsg must be set before they run.
 */
#include "shell/FailureTexts.h"

#include "shell/Forms.h"
#include "shell/TFormMsg.h"

namespace failure {

QString ServiceReport(const Korvane::TMYResult& result) {
  return QString::fromStdString(result.message) + QStringLiteral("\r\n\r\n[代码:") +
         QString::fromStdString(result.code) + QStringLiteral("]");
}

QString NetworkHint() { return QStringLiteral("\r\n\r\n请检查本机网络连接是否正常!\r\n或者请联系客服协助解决!"); }

QString ClockHint() { return QStringLiteral("\r\n\r\n请检查本机系统时间是否正确!"); }

bool IsNotOpened(const std::string& code) { return code == "204" || code == "604"; }

QString NotOpenedText(const Korvane::TMYResult& result) {
  return QStringLiteral("尚未开通定位\r\n\r\n[代码:") + QString::fromStdString(result.code) +
         QStringLiteral("]\r\n\r\n请先执行开通定位操作!");
}

Box CommonBox(const Korvane::TMYResult& result, const QString& prefix) {
  // With message "m", code "000" and no prefix: caption 提示 and "m\r\n\r\n[代码:000]" followed by the
  // network hint.
  if (result.code == "000") return {QStringLiteral("提示"), prefix + ServiceReport(result) + NetworkHint()};
  if (result.code == "102") return {QStringLiteral("提示"), prefix + ServiceReport(result) + ClockHint()};
  return {QStringLiteral("错误"), prefix + ServiceReport(result)};
}

void ShowCommonFailure(const Korvane::TMYResult& result) {
  // No prefix here; CommonBox's default is an empty string.
  const Box box = CommonBox(result);
  FormMsg->showInfo(box.caption, box.text, QStringLiteral("确认"));
}

void ShowLocateFailure(const Korvane::TMYResult& result) {
  // The not-opened codes are checked before the common codes, so "204" never gets the 错误 caption.
  if (IsNotOpened(result.code))
    FormMsg->showInfo(QStringLiteral("提示"), NotOpenedText(result), QStringLiteral("确认"));
  else
    ShowCommonFailure(result);
}

}  // namespace failure
