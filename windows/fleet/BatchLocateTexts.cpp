#include "windows/fleet/BatchLocateTexts.h"

#include <QStringList>

#include <algorithm>

#include "shell/FailureTexts.h"
#include "windows/fleet/CompanyPanels.h"

namespace fleet {
namespace {

// The plates a summary names for one reason, and how many on a line of the box.
constexpr int kListedPlates = 9;
constexpr int kPlatesPerLine = 3;

QString Count(int vehicles) { return QString::number(vehicles) + QStringLiteral("辆"); }

// The reason of a failure with its code, as the single locate names it: "尚未开通定位[代码:604]".
QString Reason(const Korvane::TMYResult& result) {
  const QString message =
      failure::IsNotOpened(result.code) ? QStringLiteral("尚未开通定位") : QString::fromStdString(result.message);
  return message + QStringLiteral("[代码:") + QString::fromStdString(result.code) + QStringLiteral("]");
}

// The failed vehicles by reason, each reason once, in the order they came.
QString FailedByReason(const std::vector<std::pair<QString, Korvane::TMYResult>>& failed) {
  std::vector<std::pair<QString, QStringList>> reasons;
  for (const auto& [plate, result] : failed) {
    const QString reason = Reason(result);
    auto it = std::find_if(reasons.begin(), reasons.end(), [&](const auto& entry) { return entry.first == reason; });
    if (it == reasons.end()) it = reasons.insert(reasons.end(), {reason, {}});
    it->second << plate;
  }
  QString text;
  for (const auto& [reason, plates] : reasons) {
    text += QStringLiteral("\r\n") + reason;
    const int listed = std::min<int>(kListedPlates, static_cast<int>(plates.size()));
    for (int i = 0; i < listed; ++i)
      text += (i % kPlatesPerLine == 0 ? QStringLiteral("\r\n") : QStringLiteral(" ")) + plates[i];
    if (plates.size() > listed) text += QStringLiteral("\r\n等") + Count(static_cast<int>(plates.size()));
  }
  return text;
}

}  // namespace

// "605" and "606" are the service's answers for a balance below one locate's charge and for an
// expired membership.
bool StopsLocating(const std::string& code) { return code == "605" || code == "606"; }

// Lines short enough for the message box, which does not widen for a long one.
QString BatchChargeQuestion(int toLocate, int notOpened, double balance) {
  QString text = QStringLiteral("将定位选中的") + Count(toLocate) + QStringLiteral("车!");
  if (notOpened > 0) text += QStringLiteral("\r\n另有") + Count(notOpened) + QStringLiteral("尚未开通定位,不定位!");
  return text + QStringLiteral("\r\n\r\n每辆定位成功将消费") + GeneralNumber(kLocateCharge) +
         QStringLiteral("元!\r\n共计最多") + GeneralNumber(kLocateCharge * toLocate) + QStringLiteral("元,当前余额") +
         GeneralNumber(balance) +
         QStringLiteral(
             "元!\r\n定位失败时不会产生任何消费!\r\n\r\n定位服务优先使用套餐优惠\r\n套餐余量不足时扣除账户余额!");
}

QString NoneOpenedText(int selected) {
  return QStringLiteral("选中的") + Count(selected) + QStringLiteral("车都尚未开通定位\r\n\r\n请先执行开通定位操作!");
}

QString BatchProgressText(int answered, int total) {
  return QStringLiteral("正在定位选中的车辆:已完成 %1 / %2 辆").arg(answered).arg(total);
}

QString BatchSummaryText(const TLocateSummary& summary) {
  QString text = QStringLiteral("定位成功:") + Count(static_cast<int>(summary.located.size())) +
                 QStringLiteral("\r\n定位失败:") + Count(static_cast<int>(summary.failed.size()));
  if (summary.notSent() > 0) text += QStringLiteral("\r\n未定位:") + Count(summary.notSent());
  if (summary.stoppedBy)
    text += QStringLiteral("\r\n\r\n") + failure::ServiceReport(*summary.stoppedBy) +
            QStringLiteral("\r\n其余车辆没有发送定位请求!");
  else if (summary.cancelled && summary.notSent() > 0)
    text += QStringLiteral("\r\n\r\n定位已取消,其余车辆没有发送定位请求!");
  if (!summary.failed.empty()) text += QStringLiteral("\r\n\r\n定位失败的车辆:") + FailedByReason(summary.failed);
  return text;
}

}  // namespace fleet
