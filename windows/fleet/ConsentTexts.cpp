/*
 * Formats the times and plates of waiting for a driver's consent to locating.
 */
#include "windows/fleet/ConsentTexts.h"

#include "Korvane/DateTime.h"

namespace fleet {
namespace {

// "yyyy-mm-dd hh:nn:ss" of the client's local time.
QString LocalTimeText(std::chrono::system_clock::time_point at) {
  return QString::fromStdString(Korvane::FormatDateTime(at));
}

}  // namespace

QString WaitingMark(std::chrono::system_clock::time_point since, std::chrono::system_clock::time_point now) {
  const QString at = LocalTimeText(since);
  // The first ten characters, the date, decide the format: a wait begun today shows "hh:nn", an
  // older one "mm-dd".
  const bool today = at.left(10) == LocalTimeText(now).left(10);
  return QStringLiteral("等待") + (today ? at.mid(11, 5) : at.mid(5, 5));
}

QString WaitingDescription(std::chrono::system_clock::time_point since) {
  // Characters 2 to 15 give "yy-mm-dd hh:nn": the time without the year's first two digits and
  // without seconds.
  return QStringLiteral("等待司机回复开通定位,自 ") + LocalTimeText(since).mid(2, 14) + QStringLiteral(" 起");
}

QString ConsentNoticeText(const QStringList& plates) {
  return QStringLiteral("司机已同意定位:") + plates.join(QStringLiteral("、")) + QStringLiteral(",现在可以定位!");
}

QString WatchGaveUpText(const QString& plate, const Korvane::TMYResult& result) {
  return plate + QStringLiteral(" 查询开通状态失败,已停止等待司机回复:") + QString::fromStdString(result.message) +
         QStringLiteral("[代码:") + QString::fromStdString(result.code) + QStringLiteral("]");
}

}  // namespace fleet
