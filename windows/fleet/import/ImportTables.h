// The tables the import's checks look names up in, copied on the GUI thread from the type
// picker, the area picker, the editor's menus and the fleet list, for the checking thread. The
// fleet's plates and mobiles are copied as plain lists (a few milliseconds for 100 000
// vehicles) and indexed on the checking thread.
#pragma once

#include "Korvane/FleetList.h"
#include "windows/fleet/import/ImportChecks.h"

class TFormArea;
class TFormCarType;

namespace fleetimport {

struct TFleetKeys {
  std::vector<std::string> plates, mobiles;  // of the vehicles with a plate
};

TLookupTables LookupTablesOf(const TFormCarType& types, const TFormArea& areas);
TFleetKeys FleetKeysOf(const Korvane::TCars* fleet);
// On any thread.
void AddFleetKeys(TLookupTables& tables, const TFleetKeys& keys);

}  // namespace fleetimport
