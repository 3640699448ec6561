/*
 * Builds a new shared vehicle record from a checked import row, copying the row's texts and the
 * destination and type codes the checks worked out; the register contact number comes from the
 * caller.
 */
#include "windows/fleet/import/ImportCars.h"

#include <array>

namespace fleetimport {
namespace {

// The four items of a type codes text; all empty unless it has exactly four.
std::array<std::string, 4> TypeCodes(const std::string& codes) {
  std::array<std::string, 4> items;
  std::size_t start = 0, item = 0;
  for (; item < items.size(); ++item) {
    const std::size_t end = codes.find(',', start);
    items[item] = codes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Four items means the loop broke at the last slot with no comma left: "a,b,c,d" gives four,
  // while "a,b,c" breaks early and "a,b,c,d,e" never breaks, and both give four empty strings.
  const bool four = item == items.size() - 1 && codes.find(',', start) == std::string::npos;
  return four ? items : std::array<std::string, 4>{};
}

}  // namespace

Korvane::CarPtr CarOfRow(const TCheckedRow& checked, const std::string& registerContactNumber) {
  const TImportRow& row = checked.row;
  auto car = std::make_shared<Korvane::TCar>();
  car->register_contact_number = registerContactNumber;
  car->locate_number = row[kMobile];
  car->plate_number = row[kPlate];
  car->driver_name = row[kDriver];
  // An empty gender, let through by the checks, takes the default here.
  car->driver_gender = row[kGender].empty() ? std::string("男") : row[kGender];
  car->driver_id_number = row[kIdNumber];
  car->expected_flow = checked.flowCodes;
  const std::array<std::string, 4> types = TypeCodes(checked.modelCodes);
  car->model_1 = types[0];
  car->model_2 = types[1];
  car->model_3 = types[2];
  car->model_4 = types[3];
  car->length = row[kLength];
  car->width = row[kWidth];
  car->height = row[kHeight];
  car->tonnage = row[kTonnage];
  car->volume = row[kVolume];
  car->description = row[kMemo];
  return car;
}

}  // namespace fleetimport
