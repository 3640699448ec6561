// The texts of locating: the outcome of an open-locate request and the reminder that a
// vehicle's locating is not opened yet, both by the carrier of the driver's mobile number,
// naming the authorisation numbers and the customer-service telephone.
#pragma once

#include <QString>

#include <optional>
#include <string>

#include "Korvane/FleetList.h"
#include "Korvane/TMYResult.h"

namespace fleet {

// "车辆[plate mobile]\r\n", the first line of every open-locate outcome.
QString OpenLocateHeader(const Korvane::TCar& car);

// The text an open-locate answer shows for the vehicle; nothing for a success when the
// vehicle's mobile number is not a mobile number at all.
std::optional<QString> OpenLocateOutcome(const Korvane::TCar& car, int requestTimes, const Korvane::TMYResult& result);

// "尚未开通定位,请稍候..." with what the driver of a mobile number of this carrier can do;
// nothing for the carrier "Invalid".
std::optional<QString> NotOpenedYetText(const std::string& carrier);

}  // namespace fleet
