// The tables the import's checks look names up in: the vehicle types, the areas and the
// editor's menus from the core's reference tables, and the fleet list's plates and mobiles,
// copied on the GUI thread as plain lists (a few milliseconds for 100 000 vehicles) and
// indexed on the checking thread.
#pragma once

#include "Korvane/FleetList.h"
#include "windows/fleet/import/ImportChecks.h"

namespace fleetimport {

struct TFleetKeys {
  std::vector<std::string> plates, mobiles;  // of the vehicles with a plate
};

// The reference tables; on any thread.
TLookupTables LookupTablesOf();
TFleetKeys FleetKeysOf(const Korvane::TCars* fleet);
// On any thread.
void AddFleetKeys(TLookupTables& tables, const TFleetKeys& keys);

}  // namespace fleetimport
