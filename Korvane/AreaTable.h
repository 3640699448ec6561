// The administrative divisions of the mainland the service and the client know: the 31
// province-level divisions and their prefecture-level divisions, each a six-digit division code
// and a name, in ascending code order. The one copy, read by the area picker, the import and
// the development service.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace Korvane {

struct TAreaEntry {
  std::string_view code;
  std::string_view name;
};

// All 364 areas in ascending code order.
std::span<const TAreaEntry> AreaTable();

// A province-level division's code: its two last pairs of digits are "00" ("330000").
bool IsProvinceCode(std::string_view code);

// The codes the area picker sends for an area: a city's own code; a province's cities' codes
// joined by ",", or its own code where it has no cities (the municipalities). Empty for a
// name the table lacks; the first line of a name counts.
std::string AreaCodesOf(std::string_view name);

}  // namespace Korvane
