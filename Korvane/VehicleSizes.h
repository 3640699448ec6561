// The vehicle editor's menus of lengths (metres) and tonnages (tonnes), as their captions. The
// one copy, read by the editor, the import and the development service.
#pragma once

#include <span>
#include <string_view>

namespace Korvane {

std::span<const std::string_view> LengthChoices();
std::span<const std::string_view> TonnageChoices();

}  // namespace Korvane
