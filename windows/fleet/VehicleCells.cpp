#include "windows/fleet/VehicleCells.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "Korvane/FieldRules.h"
#include "Korvane/VehicleTypes.h"

namespace fleet {
namespace {

// The expected destinations without "市".
void FlowText(std::string_view flow, std::string& text) {
  static constexpr std::string_view kCity = "市";
  text.clear();
  for (std::size_t at = 0; at < flow.size();) {
    const std::size_t city = flow.find(kCity, at);
    const std::size_t end = city == std::string::npos ? flow.size() : city;
    text.append(flow, at, end - at);
    at = city == std::string::npos ? end : city + kCity.size();
  }
}

// The byte offset of each character of a UTF-8 text, and the text's length at the end.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size(); ++at)
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) starts.push_back(at);
  starts.push_back(text.size());
  return starts;
}

// Of the last 17 characters of a located time, the first 14: "13-03-13 20:40" of
// "2013-03-13 20:40:12".
std::string_view LocatedTimeText(std::string_view located_time) {
  if (std::all_of(located_time.begin(), located_time.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    const std::size_t first = located_time.size() > 17 ? located_time.size() - 17 : 0;
    return located_time.substr(first, 14);
  }
  const std::vector<std::size_t> starts = CharacterStarts(located_time);
  const std::size_t characters = starts.size() - 1;
  const std::size_t first = characters > 17 ? characters - 17 : 0;
  const std::size_t last = std::min(characters, first + 14);
  return located_time.substr(starts[first], starts[last] - starts[first]);
}

// The vehicle information text, written over `text`: the grid makes it for every row when it
// sorts by it, so it reuses the room the text of the row before left.
// `qualified`: a caption that several groups show with its group, as a file names it.
void WriteInfoText(const Korvane::TCar& car, std::string& text, bool qualified = false) {
  text.clear();
  const auto add = [&text](std::string_view part) {
    if (!text.empty()) text += ',';
    text += part;
  };
  for (const std::string_view model : {car.model_1.view(), car.model_2.view(), car.model_3.view(), car.model_4.view()})
    if (!model.empty())
      add(qualified ? Korvane::QualifiedTypeCaptionOfCode(model) : std::string(Korvane::TypeCaption(model)));
  for (const auto& [value, unit] :
       {std::pair{car.length.view(), std::string_view("米")}, std::pair{car.tonnage.view(), std::string_view("吨")}}) {
    if (value.empty()) continue;
    add(value);
    text += unit;
  }
}

}  // namespace

void CompleteFlow(Korvane::TCar& car) {
  if (car.expected_flow.empty()) car.expected_flow = "全国";
}

std::string VehicleInfoTextForFile(const Korvane::TCar& car) {
  std::string text;
  WriteInfoText(car, text, true);
  return text;
}

std::string VehicleInfoText(const Korvane::TCar& car) {
  std::string text;
  WriteInfoText(car, text);
  return text;
}

std::string_view CarStatusText(const Korvane::TCar& car) {
  return car.text(Korvane::TCar::kLocateStatus) == "1" ? kRegistered : kUnregistered;
}

std::string_view CarCellUtf8(const Korvane::TCar& car, int column, bool membershipValid, std::string& scratch) {
  switch (column) {
    case kPlateColumn: return car.plate_number;
    case kInfoColumn: WriteInfoText(car, scratch); return scratch;
    case kDriverColumn: return car.driver_name;
    case kMobileColumn: return car.locate_number;
    case kPositionColumn:
      if (!membershipValid) return "新版客户端可以继续使用定位功能";
      Korvane::WriteShortLocation(car.location, scratch);
      return scratch;
    case kTimeColumn: return membershipValid ? LocatedTimeText(car.located_time) : "高级会员已过期";
    case kFlowColumn: FlowText(car.expected_flow, scratch); return scratch;
    case kStatusColumn: return CarStatusText(car);
    case kRemarkColumn: return car.description;
    default: return {};
  }
}

QString CarCellText(const Korvane::TCar& car, int column, bool membershipValid) {
  std::string scratch;
  const std::string_view text = CarCellUtf8(car, column, membershipValid, scratch);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace fleet
