// The administrative areas the service knows: the provinces and their prefecture-level cities.
#include "devservice/AreaTable.h"

#include <unordered_map>

#include "Korvane/AreaTable.h"

namespace devservice {
namespace {

// The client's own table, as the service's areas.
const std::vector<Area> kAreas = [] {
  // Built once at static initialisation, in the client's table order. CodeIndex and every lookup
  // below hand out pointers into this const vector.
  std::vector<Area> areas;
  for (const Korvane::TAreaEntry& entry : Korvane::AreaTable())
    areas.push_back(Area{std::string(entry.code), std::string(entry.name)});
  return areas;
}();

// Built lazily on first call, so kAreas is already initialised. With duplicate codes, emplace
// keeps the first area.
const std::unordered_map<std::string, const Area*>& CodeIndex() {
  static const std::unordered_map<std::string, const Area*> index = [] {
    std::unordered_map<std::string, const Area*> map;
    for (const Area& area : kAreas) map.emplace(area.code, &area);
    return map;
  }();
  return index;
}

}  // namespace

// A code is a province when its last four of six digits are zero, e.g. 330000 is one but 330200 is
// not.
bool Area::isProvince() const { return code.compare(2, 4, "0000") == 0; }

bool Area::isMunicipality() const {
  return code == "110000" || code == "120000" || code == "310000" || code == "500000";
}

// Places are the non-province codes plus the municipalities, which are province-level codes that
// also count as a city.
bool Area::isPlace() const { return !isProvince() || isMunicipality(); }

std::string Area::provinceCode() const { return code.substr(0, 2) + "0000"; }

const std::vector<Area>& Areas() { return kAreas; }

const Area* FindArea(const std::string& code) {
  const auto& index = CodeIndex();
  const auto it = index.find(code);
  return it == index.end() ? nullptr : it->second;
}

const Area* FindPlaceByName(const std::string& name) {
  for (const Area& area : kAreas) {
    if (area.isPlace() && area.name == name) return &area;
  }
  return nullptr;
}

// An unknown code gives an empty list, and a municipality is its own single place. Otherwise the
// result is every non-province code sharing the first two digits, e.g. 330200 for 330000.
std::vector<const Area*> PlacesOfProvince(const std::string& provinceCode) {
  std::vector<const Area*> places;
  const Area* province = FindArea(provinceCode);
  if (province == nullptr) return places;
  if (province->isMunicipality()) {
    places.push_back(province);
    return places;
  }
  for (const Area& area : kAreas) {
    if (!area.isProvince() && area.code.compare(0, 2, provinceCode, 0, 2) == 0) places.push_back(&area);
  }
  return places;
}

std::vector<const Area*> AllPlaces() {
  std::vector<const Area*> places;
  for (const Area& area : kAreas) {
    if (area.isPlace()) places.push_back(&area);
  }
  return places;
}

// Groups places by the first digit of the code only, so 330200 and 320500 fall in one region while
// 110000 does not.
std::vector<const Area*> PlacesOfRegion(const Area& area) {
  std::vector<const Area*> region;
  for (const Area& candidate : kAreas) {
    if (candidate.isPlace() && candidate.code[0] == area.code[0]) region.push_back(&candidate);
  }
  return region;
}

std::string LocationText(const Area& place) {
  const Area* province = FindArea(place.provinceCode());
  // A municipality is its own province, so its text repeats the name, e.g. "X,X". An unknown
  // province prefix also repeats the place name.
  const std::string provinceName = province != nullptr ? province->name : place.name;
  return provinceName + "," + place.name;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // When no comma remains, comma is npos and substr takes the rest. So "a,,b" gives an empty
    // middle item, and a trailing comma gives an empty last item.
    items.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

std::string AreaNamesOfCodes(const std::string& codes) {
  std::string names;
  for (const std::string& code : SplitList(codes)) {
    const Area* area = FindArea(code);
    // Codes with no known area are dropped rather than kept as blanks, so no double commas appear.
    if (area == nullptr) continue;
    if (!names.empty()) names += ',';
    names += area->name;
  }
  return names;
}

}  // namespace devservice
