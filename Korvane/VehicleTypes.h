// The vehicle-type catalogue: four groups of types, each a code ("CM1_01") and the caption the
// type picker's box shows, in display order, and each group's header. The one copy, read by
// the type picker, the grid, the search, the import and the development service.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace Korvane {

inline constexpr int kTypeGroups = 4;

struct TTypeEntry {
  std::string_view code;
  std::string_view caption;
};

// The types of a group (1 to 4) in display order; empty for another number.
std::span<const TTypeEntry> TypeGroup(int group);
// The header of a group (1 to 4): "拖挂及轮轴", "货厢结构", "特殊功能", "厂商品牌".
std::string_view TypeGroupHeader(int group);

// The caption of a type code, UTF-8; empty when unknown.
std::string_view TypeCaption(std::string_view code);

// A caption that types of several groups show ("其他") followed by its group's header in
// brackets, "其他(货厢结构)"; any other caption as it stands. What a file names a type by, so
// that it is read back into its own group.
bool CaptionInSeveralGroups(std::string_view caption);
std::string QualifiedTypeCaption(std::string_view caption, int group);
std::string QualifiedTypeCaptionOfCode(std::string_view code);

}  // namespace Korvane
