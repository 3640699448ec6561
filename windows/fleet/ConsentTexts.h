// The texts of the watch for drivers' consent: the mark of a vehicle waiting for its driver's
// reply, the notice when consent arrived, and the line when a watch was given up.
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

#include "Korvane/TMYResult.h"

namespace fleet {

// "等待10:32" for a watch since today, "等待12-13" for one since an earlier day: short, for the
// narrow service-state column beside "未注册".
QString WaitingMark(std::chrono::system_clock::time_point since, std::chrono::system_clock::time_point now);
// "等待司机回复开通定位,自 26-12-14 10:32 起".
QString WaitingDescription(std::chrono::system_clock::time_point since);
// "司机已同意定位:浙A12345、浙B12345,现在可以定位!"
QString ConsentNoticeText(const QStringList& plates);
// "浙A12345 查询开通状态失败,已停止等待司机回复:message[代码:code]"
QString WatchGaveUpText(const QString& plate, const Korvane::TMYResult& result);

}  // namespace fleet
