// The texts of locating several vehicles at once: the question before it, the progress line
// and the summary after it, in the words of the single locate.
#pragma once

#include <QString>

#include <string>

#include "windows/fleet/LocateSummary.h"

namespace fleet {

// What one successful locate costs, in yuan, as the single locate's question says.
inline constexpr double kLocateCharge = 0.2;

// A refusal that holds for every further vehicle: the balance is too low or the membership has
// expired.
bool StopsLocating(const std::string& code);

// The question before locating `toLocate` vehicles, `notOpened` more selected being left out:
// the count, the charge per vehicle and at most in all, and the balance now.
QString BatchChargeQuestion(int toLocate, int notOpened, double balance);
// None of the selected vehicles can be located: locating is opened for none.
QString NoneOpenedText(int selected);
// "正在定位选中的车辆:已完成 3 / 50 辆" while the answers come in.
QString BatchProgressText(int answered, int total);
// The box after the last answer: how many were located, which failed and why, and what was
// not sent.
QString BatchSummaryText(const TLocateSummary& summary);

}  // namespace fleet
