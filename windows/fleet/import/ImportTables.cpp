#include "windows/fleet/import/ImportTables.h"

#include <QCheckBox>

#include "windows/editor/TFormArea.h"
#include "windows/editor/TFormCarType.h"
#include "windows/editor/TFormInput.h"
#include "windows/editor/TPlateValidator.h"

namespace fleetimport {
namespace {

std::vector<std::string> Utf8Items(const QStringList& items) {
  std::vector<std::string> texts;
  for (const QString& item : items) texts.push_back(item.toStdString());
  return texts;
}

}  // namespace

TLookupTables LookupTablesOf(const TFormCarType& types, const TFormArea& areas) {
  TLookupTables tables;
  for (int group = 1; group <= TFormCarType::kGroups; ++group)
    for (const QCheckBox* box : types.groupBoxes(group)) {
      auto& entries = tables.typeGroups[static_cast<std::size_t>(group - 1)];
      const std::string caption = box->text().toStdString(), code = box->objectName().toStdString();
      entries.emplace_back(caption, code);
      // "其他(货厢结构)", as the export names a caption that several groups show.
      if (TFormCarType::CaptionInSeveralGroups(caption))
        entries.emplace_back(TFormCarType::QualifiedCaption(caption, group), code);
    }
  tables.areas.emplace("全国", TLookupTables::TArea{"全国", ""});
  const QString city = QStringLiteral("市");
  const QHash<QString, QString> codes = areas.getAllAreaCodes();
  for (const QString& line : areas.areaList) {
    const QString name = line.section(QLatin1Char(' '), 1);
    tables.areas.emplace(name.toStdString(), TLookupTables::TArea{name.toStdString(), codes.value(name).toStdString()});
  }
  // The short names after all full names: a full name always means its own area.
  for (const QString& line : areas.areaList) {
    const QString name = line.section(QLatin1Char(' '), 1);
    if (name.endsWith(city) && name.size() > 2)
      tables.areas.emplace(name.chopped(1).toStdString(), tables.areas.at(name.toStdString()));
  }
  tables.lengths = Utf8Items(TFormInput::lengthItems());
  tables.tonnages = Utf8Items(TFormInput::tonnageItems());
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
    // Compared as the import's plates are: normalised as the editor's box does.
    keys.plates.push_back(
        TPlateValidator::Normalised(QString::fromUtf8(car->plate_number.view())).toStdString());
    keys.mobiles.emplace_back(car->locate_number.view());
  }
  return keys;
}

void AddFleetKeys(TLookupTables& tables, const TFleetKeys& keys) {
  tables.fleetPlates.insert(keys.plates.begin(), keys.plates.end());
  tables.fleetMobiles.insert(keys.mobiles.begin(), keys.mobiles.end());
}

}  // namespace fleetimport
