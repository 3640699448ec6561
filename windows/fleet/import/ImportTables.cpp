#include "windows/fleet/import/ImportTables.h"

#include <QString>

#include <algorithm>

#include "Korvane/AreaTable.h"
#include "Korvane/VehicleSizes.h"
#include "Korvane/VehicleTypes.h"
#include "windows/editor/TPlateValidator.h"

namespace fleetimport {

TLookupTables LookupTablesOf() {
  TLookupTables tables;
  for (int group = 1; group <= Korvane::kTypeGroups; ++group)
    for (const Korvane::TTypeEntry& type : Korvane::TypeGroup(group)) {
      auto& entries = tables.typeGroups[static_cast<std::size_t>(group - 1)];
      const std::string caption(type.caption), code(type.code);
      entries.emplace_back(caption, code);
      // "其他(货厢结构)", as the export names a caption that several groups show.
      if (Korvane::CaptionInSeveralGroups(caption))
        entries.emplace_back(Korvane::QualifiedTypeCaption(caption, group), code);
    }
  tables.areas.emplace("全国", TLookupTables::TArea{"全国", ""});
  for (const Korvane::TAreaEntry& area : Korvane::AreaTable()) {
    const std::string name(area.name);
    tables.areas.emplace(name, TLookupTables::TArea{name, Korvane::AreaCodesOf(name)});
  }
  // The short names after all full names: a full name always means its own area.
  constexpr std::string_view kCity = "市";
  for (const Korvane::TAreaEntry& area : Korvane::AreaTable()) {
    const std::string_view name = area.name;
    if (name.size() > kCity.size() + 3 && name.substr(name.size() - kCity.size()) == kCity)
      tables.areas.emplace(std::string(name.substr(0, name.size() - kCity.size())), tables.areas.at(std::string(name)));
  }
  tables.lengths.assign(Korvane::LengthChoices().begin(), Korvane::LengthChoices().end());
  tables.tonnages.assign(Korvane::TonnageChoices().begin(), Korvane::TonnageChoices().end());
  return tables;
}

TFleetKeys FleetKeysOf(const Korvane::TCars* fleet) {
  TFleetKeys keys;
  if (fleet == nullptr || !fleet->cars) return keys;
  keys.plates.reserve(fleet->cars->size());
  keys.mobiles.reserve(fleet->cars->size());
  for (const Korvane::CarPtr& car : *fleet->cars) {
    // Korvane::IsTaken spares the vehicle whose plate is the new vehicle's own, empty: a
    // vehicle without a plate holds neither.
    if (car->plate_number.empty()) continue;
    keys.plates.emplace_back(car->plate_number.view());
    keys.mobiles.emplace_back(car->locate_number.view());
  }
  return keys;
}

void AddFleetKeys(TLookupTables& tables, const TFleetKeys& keys) {
  // Compared as the import's plates are, normalised as the editor's box does; here, on the
  // checking thread, and only for a plate with a lower-case letter (those the box wrote have
  // none), so that the GUI thread copies the keys and nothing more.
  tables.fleetPlates.reserve(keys.plates.size());
  for (const std::string& plate : keys.plates) {
    const bool lower = std::any_of(plate.begin(), plate.end(), [](unsigned char c) { return c >= 'a' && c <= 'z'; });
    tables.fleetPlates.insert(lower ? TPlateValidator::Normalised(QString::fromStdString(plate)).toStdString() : plate);
  }
  tables.fleetMobiles.insert(keys.mobiles.begin(), keys.mobiles.end());
}

}  // namespace fleetimport
