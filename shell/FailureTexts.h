// The texts with which every window reports a failed service call, composed here once: the
// service report ("message\r\n\r\n[代码:code]"), the network and clock hints, the text for a
// vehicle whose locating is not opened, and the box that the common codes get. A window names
// only its captions and the texts of its own.
#pragma once

#include <QString>

#include "Korvane/TMYResult.h"

namespace failure {

// The result's message, "\r\n\r\n[代码:", its code, "]".
QString ServiceReport(const Korvane::TMYResult& result);

// "\r\n\r\n请检查本机网络连接是否正常!\r\n或者请联系客服协助解决!", after a "000" report.
QString NetworkHint();
// "\r\n\r\n请检查本机系统时间是否正确!", after a "102" report.
QString ClockHint();

// Codes "204" and "604": locating is not opened for the vehicle.
bool IsNotOpened(const std::string& code);
// "尚未开通定位\r\n\r\n[代码:code]\r\n\r\n请先执行开通定位操作!"
QString NotOpenedText(const Korvane::TMYResult& result);

// A message box's caption and text.
struct Box {
  QString caption;
  QString text;
};

// "000": 提示, the report and the network hint; "102": 提示, the report and the clock hint;
// any other code: 错误 and the report. `prefix` goes before the text in every case.
Box CommonBox(const Korvane::TMYResult& result, const QString& prefix = QString());

// Shows CommonBox with the button "确认".
void ShowCommonFailure(const Korvane::TMYResult& result);

// A failed locate: "204"/"604" as NotOpenedText under 提示, other codes as CommonBox.
void ShowLocateFailure(const Korvane::TMYResult& result);

}  // namespace failure
