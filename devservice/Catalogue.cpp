/*
 * Exposes fixed vehicle catalogues: plate-province abbreviations paired with area codes, vehicle
 * type codes by group, and length and tonnage choices. Each list is built into a function-local
 * static on first use, copying the client's string_view tables into owned strings. The returned
 * references therefore stay valid for the rest of the program.
 */
#include "devservice/Catalogue.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "Korvane/VehicleSizes.h"
#include "Korvane/VehicleTypes.h"

namespace devservice {
namespace {

std::vector<std::string> Texts(std::span<const std::string_view> items) {
  return std::vector<std::string>(items.begin(), items.end());
}

}  // namespace

const std::vector<PlateProvince>& PlateProvinces() {
  static const std::vector<PlateProvince> provinces = {
      {"京", "110000"}, {"津", "120000"}, {"沪", "310000"}, {"渝", "500000"}, {"冀", "130000"}, {"晋", "140000"},
      {"辽", "210000"}, {"吉", "220000"}, {"黑", "230000"}, {"苏", "320000"}, {"浙", "330000"}, {"皖", "340000"},
      {"闽", "350000"}, {"赣", "360000"}, {"鲁", "370000"}, {"豫", "410000"}, {"鄂", "420000"}, {"湘", "430000"},
      {"粤", "440000"}, {"琼", "460000"}, {"川", "510000"}, {"贵", "520000"}, {"云", "530000"}, {"陕", "610000"},
      {"甘", "620000"}, {"青", "630000"}, {"藏", "540000"}, {"桂", "450000"}, {"蒙", "150000"}, {"宁", "640000"},
      {"新", "650000"},
  };
  return provinces;
}

// A linear search over the 31 pairs. An unknown abbreviation yields nullptr.
const PlateProvince* FindPlateProvince(const std::string& abbreviation) {
  for (const PlateProvince& province : PlateProvinces()) {
    if (province.abbreviation == abbreviation) return &province;
  }
  return nullptr;
}

const std::vector<std::string>& TypeCodes(int group) {
  // The client's catalogue.
  static const std::vector<std::vector<std::string>> groups = [] {
    std::vector<std::vector<std::string>> all;
    for (int number = 1; number <= Korvane::kTypeGroups; ++number) {
      std::vector<std::string> codes;
      for (const Korvane::TTypeEntry& type : Korvane::TypeGroup(number)) codes.emplace_back(type.code);
      all.push_back(std::move(codes));
    }
    return all;
  }();
  static const std::vector<std::string> none;
  // Only groups 1 to 4 select an entry, indexed from one, e.g. group 2 reads groups[1]. Any other
  // number gets the shared empty list, so IsTypeCode is then false.
  return group >= 1 && group <= 4 ? groups[group - 1] : none;
}

bool IsTypeCode(int group, const std::string& code) {
  const auto& codes = TypeCodes(group);
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

const std::vector<std::string>& LengthChoices() {
  static const std::vector<std::string> lengths = Texts(Korvane::LengthChoices());
  return lengths;
}

const std::vector<std::string>& TonnageChoices() {
  static const std::vector<std::string> tonnages = Texts(Korvane::TonnageChoices());
  return tonnages;
}

}  // namespace devservice
