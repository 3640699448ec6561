// The columns of an import file: a heading row names them with the export's headings or the
// vehicle editor's field captions, in any order; other columns are passed over. "车辆信息" as
// the export writes it (type captions, length + "米", tonnage + "吨", joined by ",") fills the
// type, length and tonnage where their own columns leave them empty.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "windows/fleet/import/SheetRows.h"

namespace fleetimport {

enum TImportField {
  kMobile,
  kPlate,
  kDriver,
  kGender,
  kIdNumber,
  kFlow,
  kModel,
  kLength,
  kTonnage,
  kWidth,
  kHeight,
  kVolume,
  kMemo,
  kFieldCount
};

// One vehicle of the file, its texts trimmed of surrounding blanks.
struct TImportRow {
  int line = 0;  // where it stands in the file
  std::array<std::string, kFieldCount> fields;
  const std::string& operator[](TImportField field) const { return fields[field]; }
};

// The headings of the template, one per field, in the field order.
const std::array<const char*, kFieldCount>& FieldHeadings();

// The vehicles below the heading row (the first of the first five rows that names "车牌号码" or
// "随车手机"); an error when there is none, or when no vehicle follows it.
std::vector<TImportRow> ImportRowsOf(const TSheetRows& sheet, std::string& error);

// Splits a "车辆信息" text into the type captions (joined by ","), the length and the tonnage.
void SplitVehicleInfo(const std::string& info, std::string& captions, std::string& length, std::string& tonnage);

}  // namespace fleetimport
