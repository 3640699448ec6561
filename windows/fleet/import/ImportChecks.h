// The checks of every row of an import before anything is sent: the vehicle editor's own checks
// of a new vehicle (with its texts), the driver's gender, the type captions and area names
// looked up in the pickers' tables, the length and tonnage in the editor's menus, and plates
// and mobiles that an earlier ready row of the file already holds. No window and no fleet
// list: runs on any thread with the tables copied beforehand.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "windows/fleet/import/ImportColumns.h"

namespace fleetimport {

struct TLookupTables {
  // Caption and code of each box of the type picker's four groups, in display order.
  std::array<std::vector<std::pair<std::string, std::string>>, 4> typeGroups;
  // The area picker's name and codes text of each area name ("全国" gives no codes), also of
  // each city's name without its "市" (as the fleet grid and its export show it).
  struct TArea {
    std::string name;
    std::string codes;
  };
  std::unordered_map<std::string, TArea> areas;
  // The editor's length and tonnage menus.
  std::vector<std::string> lengths, tonnages;
  // Plates and mobiles the fleet list holds.
  std::unordered_set<std::string> fleetPlates, fleetMobiles;
};

struct TCheckedRow {
  TImportRow row;
  std::string modelCodes;  // four type codes joined by ",", or empty without types
  std::string flowCodes;   // the destinations' area codes joined by ","
  int faultField = -1;     // the TImportField of the first failed check; -1 when ready
  std::string fault;       // its text
  bool ready() const { return faultField < 0; }
};

// Checks the rows in their order. `stop`, when set meanwhile, ends the work early with the rows
// checked so far; `checkedCount`, when given, follows how many are checked.
std::vector<TCheckedRow> CheckImportRows(std::vector<TImportRow> rows, const TLookupTables& tables,
                                         const std::atomic<bool>* stop = nullptr,
                                         std::atomic<int>* checkedCount = nullptr);

}  // namespace fleetimport
