/*
 * Returns the fixed prompt texts, with \r\n line breaks, shown before locating a vehicle.
 */
#include "windows/editor/LocateQuestions.h"

namespace editor {

QString ChargeQuestion() {
  return QStringLiteral(
      "定位成功将消费0.2元!\r\n定位失败时不会产生任何消费!\r\n\r\n"
      "定位服务优先使用套餐优惠\r\n套餐余量不足时扣除账户余额!");
}

QString MembershipReminder() { return QStringLiteral("现在使用新版客户端\r\n普通会员全面开放增值服务!"); }

}  // namespace editor
