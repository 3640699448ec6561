#include "windows/fleet/BatchLocateTexts.h"

#include "app/FailureTexts.h"
#include "windows/fleet/CompanyPanels.h"

namespace fleet {
namespace {

// The failures a summary lists one by one; more are counted.
constexpr int kListedFailures = 10;

QString Count(int vehicles) { return QString::number(vehicles) + QStringLiteral("辆"); }

// "浙A12345:账户余额不足,请充值[代码:605]", as the single locate names a refusal.
QString FailureLine(const QString& plate, const Korvane::TMYResult& result) {
  const QString message = failure::IsNotOpened(result.code) ? QStringLiteral("尚未开通定位")
                                                             : QString::fromStdString(result.message);
  return plate + QStringLiteral(":") + message + QStringLiteral("[代码:") + QString::fromStdString(result.code) +
         QStringLiteral("]");
}

}  // namespace

// "605" and "606" are the service's answers for a balance below one locate's charge and for an
// expired membership.
bool StopsLocating(const std::string& code) { return code == "605" || code == "606"; }

QString BatchChargeQuestion(int toLocate, int notOpened, double balance) {
  QString text = QStringLiteral("将定位选中的") + Count(toLocate) + QStringLiteral("车");
  if (notOpened > 0) text += QStringLiteral("(另有") + Count(notOpened) + QStringLiteral("尚未开通定位,不定位)");
  text += QStringLiteral("!\r\n\r\n每辆定位成功将消费") + GeneralNumber(kLocateCharge) + QStringLiteral("元,共计最多") +
          GeneralNumber(kLocateCharge * toLocate) + QStringLiteral("元!\r\n定位失败时不会产生任何消费!\r\n\r\n") +
          QStringLiteral("定位服务优先使用套餐优惠\r\n套餐余量不足时扣除账户余额!\r\n\r\n当前余额:") +
          GeneralNumber(balance) + QStringLiteral("元");
  return text;
}

QString NoneOpenedText(int selected) {
  return QStringLiteral("选中的") + Count(selected) + QStringLiteral("车都尚未开通定位\r\n\r\n请先执行开通定位操作!");
}

QString BatchProgressText(int answered, int total) {
  return QStringLiteral("正在定位选中的车辆:已完成 %1 / %2 辆").arg(answered).arg(total);
}

QString BatchSummaryText(const TLocateSummary& summary) {
  QString text = QStringLiteral("定位成功") + Count(static_cast<int>(summary.located.size())) +
                 QStringLiteral(",定位失败") + Count(static_cast<int>(summary.failed.size()));
  if (summary.notSent() > 0) text += QStringLiteral(",未定位") + Count(summary.notSent());
  text += QStringLiteral("!");
  if (summary.stoppedBy)
    text += QStringLiteral("\r\n\r\n") + failure::ServiceReport(*summary.stoppedBy) +
            QStringLiteral("\r\n其余车辆没有发送定位请求!");
  else if (summary.cancelled && summary.notSent() > 0)
    text += QStringLiteral("\r\n\r\n定位已取消,其余车辆没有发送定位请求!");
  if (!summary.failed.empty()) {
    text += QStringLiteral("\r\n\r\n定位失败的车辆:");
    const int listed = std::min<int>(kListedFailures, static_cast<int>(summary.failed.size()));
    for (int i = 0; i < listed; ++i) {
      const auto& [plate, result] = summary.failed[static_cast<std::size_t>(i)];
      text += QStringLiteral("\r\n") + FailureLine(plate, result);
    }
    if (static_cast<int>(summary.failed.size()) > listed)
      text += QStringLiteral("\r\n……等") + Count(static_cast<int>(summary.failed.size())) + QStringLiteral("车");
  }
  return text;
}

}  // namespace fleet
