// The vehicle record of a ready import row, as the editor builds it for a save: texts unchanged,
// the destinations as area codes, the four type codes, "男" when the file names no gender.
#pragma once

#include <string>

#include "Korvane/FleetList.h"
#include "windows/fleet/import/ImportChecks.h"

namespace fleetimport {

Korvane::CarPtr CarOfRow(const TCheckedRow& row, const std::string& registerContactNumber);

}  // namespace fleetimport
