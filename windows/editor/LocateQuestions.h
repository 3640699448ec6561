// What the fleet window and the vehicle editor say before locating a vehicle: the question
// before a charged locate, and the reminder that locating needs a valid membership.
#pragma once

#include <QString>

namespace editor {

// The question before a charged locate.
QString ChargeQuestion();
// The reminder that locating and the vehicle pages need a valid membership.
QString MembershipReminder();

}  // namespace editor
