/*
 * Builds one-line company texts: the service contact line, the membership, the dealer line and
 * numbers in short form.
 */
#include "windows/fleet/CompanyPanels.h"

#include "Korvane/Deployment.h"

namespace fleet {

QString DefaultContactLine() {
  return QStringLiteral("客服电话:") + QString::fromUtf8(Korvane::kServicePhone) + QStringLiteral(" | 客服QQ:") +
         QString::fromUtf8(Korvane::kServiceQQ) + QStringLiteral(" | 值班电话:") +
         QString::fromUtf8(Korvane::kDutyPhone);
}

QString MembershipText(const QString& deadline) {
  // Year 9999 reads as VIP. Any other deadline keeps its first ten characters, then their last
  // eight, which is the date without the year's first two digits.
  if (deadline.left(4) == QStringLiteral("9999")) return QStringLiteral("会员:VIP");
  return QStringLiteral("会员:") + deadline.left(10).right(8);
}

// Fifteen significant digits hide a double's rounding error, so 0.2 × 3 prints as 0.6.
QString GeneralNumber(double value) { return QString::number(value, 'g', 15); }

QString DealerLine(const Korvane::TCompany& company) {
  // Without a contact number there is no dealer line at all.
  if (company.partner_contact_number.empty()) return {};
  QString line;
  if (!company.partner_name.empty())
    line += QStringLiteral("经销商:") + QString::fromStdString(company.partner_name) + QStringLiteral(" | ");
  line += QStringLiteral("电话:") + QString::fromStdString(company.partner_contact_number) + QStringLiteral(" | ");
  if (!company.partner_contact_person.empty())
    line += QStringLiteral("联系人:") + QString::fromStdString(company.partner_contact_person) + QStringLiteral(" | ");
  if (!company.partner_address.empty())
    line += QStringLiteral("地址:") + QString::fromStdString(company.partner_address) + QStringLiteral(" | ");
  // Every part ends in " | ", so the last three characters are dropped.
  line.chop(3);
  return line;
}

}  // namespace fleet
