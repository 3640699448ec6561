#include "windows/fleet/import/ImportColumns.h"

#include <algorithm>
#include <string_view>

#include "Korvane/FieldRules.h"

namespace fleetimport {
namespace {

constexpr int kInfoColumn = kFieldCount;
constexpr std::size_t kHeadingRowsSearched = 5;  // "车辆信息", split into three fields

struct THeading {
  std::string_view text;
  int field;
};

// The export's headings and the editor's captions (blanks inside left out).
constexpr THeading kHeadings[] = {
    {"随车手机", kMobile}, {"车牌号码", kPlate},  {"随车司机", kDriver},   {"司机姓名", kDriver},
    {"性别", kGender},     {"司机性别", kGender}, {"身份证号", kIdNumber}, {"期望流向", kFlow},
    {"车型", kModel},      {"车长", kLength},     {"吨位", kTonnage},      {"车宽", kWidth},
    {"车高", kHeight},     {"容积", kVolume},     {"备注", kMemo},         {"车辆信息", kInfoColumn},
};

constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// A heading without its blanks (half and full width) and the required mark "*".
std::string HeadingKey(std::string_view text) {
  std::string key;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, kFullWidthSpace.size()) == kFullWidthSpace) {
      i += kFullWidthSpace.size() - 1;
    } else if (text[i] != ' ' && text[i] != '\t' && text[i] != '*' && text[i] != '\r' && text[i] != '\n') {
      key += text[i];
    }
  }
  return key;
}

// The length of the blank (as Korvane::IsBlank counts blanks) that starts or ends the text.
std::size_t LeadingBlank(std::string_view text) {
  if (text.empty()) return 0;
  if (static_cast<unsigned char>(text.front()) <= 0x20 || text.front() == 0x7F) return 1;
  for (const std::string_view blank : {kFullWidthSpace, kNoBreakSpace})
    if (text.substr(0, blank.size()) == blank) return blank.size();
  return 0;
}

std::size_t TrailingBlank(std::string_view text) {
  if (text.empty()) return 0;
  if (static_cast<unsigned char>(text.back()) <= 0x20 || text.back() == 0x7F) return 1;
  for (const std::string_view blank : {kFullWidthSpace, kNoBreakSpace})
    if (text.size() >= blank.size() && text.substr(text.size() - blank.size()) == blank) return blank.size();
  return 0;
}

std::string Trimmed(std::string_view text) {
  while (const std::size_t blank = LeadingBlank(text)) text.remove_prefix(blank);
  while (const std::size_t blank = TrailingBlank(text)) text.remove_suffix(blank);
  return std::string(text);
}

// Column of each field and of "车辆信息"; -1 where the file has none. The first column of a
// heading counts.
std::array<int, kFieldCount + 1> ColumnsOf(const TSheetRow& headings) {
  std::array<int, kFieldCount + 1> columns;
  columns.fill(-1);
  for (int column = 0; column < static_cast<int>(headings.cells.size()); ++column) {
    const std::string key = HeadingKey(CellAt(headings, column));
    for (const THeading& heading : kHeadings)
      if (key == heading.text && columns[static_cast<std::size_t>(heading.field)] < 0)
        columns[static_cast<std::size_t>(heading.field)] = column;
  }
  return columns;
}

// Whether a row names a column of the template: a heading row, not a vehicle.
bool NamesAColumn(const TSheetRow& row) {
  for (const std::string& cell : row.cells) {
    const std::string key = HeadingKey(cell);
    for (const THeading& heading : kHeadings)
      if (key == heading.text) return true;
  }
  return false;
}

// The columns a further heading row names that the rows above it did not.
void AddColumns(std::array<int, kFieldCount + 1>& columns, const TSheetRow& headings) {
  const std::array<int, kFieldCount + 1> more = ColumnsOf(headings);
  for (std::size_t field = 0; field < columns.size(); ++field)
    if (columns[field] < 0) columns[field] = more[field];
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

bool IsDecimal(std::string_view text) { return Korvane::CheckPattern(std::string(text), "Float"); }

}  // namespace

const std::array<const char*, kFieldCount>& FieldHeadings() {
  static const std::array<const char*, kFieldCount> headings = {"随车手机", "车牌号码", "随车司机", "性别", "身份证号",
                                                                "期望流向", "车型",     "车长",     "吨位", "车宽",
                                                                "车高",     "容积",     "备注"};
  return headings;
}

void SplitVehicleInfo(const std::string& info, std::string& captions, std::string& length, std::string& tonnage) {
  std::size_t start = 0;
  while (start <= info.size()) {
    std::size_t end = info.find(',', start);
    if (end == std::string::npos) end = info.size();
    const std::string item = Trimmed(std::string_view(info).substr(start, end - start));
    const std::string_view number = std::string_view(item).substr(0, item.size() >= 3 ? item.size() - 3 : 0);
    if (EndsWith(item, "米") && IsDecimal(number)) {
      length = number;
    } else if (EndsWith(item, "吨") && IsDecimal(number)) {
      tonnage = number;
    } else if (!item.empty()) {
      if (!captions.empty()) captions += ',';
      captions += item;
    }
    start = end + 1;
  }
}

std::vector<TImportRow> ImportRowsOf(const TSheetRows& sheet, std::string& error) {
  std::vector<TImportRow> rows;
  if (sheet.rows.empty()) {
    error = "文件中没有内容";
    return rows;
  }
  // The heading row: the first that names the plate or the mobile column, among the first few
  // (a title may stand above it).
  std::size_t heading = 0;
  std::array<int, kFieldCount + 1> columns = ColumnsOf(sheet.rows.front());
  while (columns[kPlate] < 0 && columns[kMobile] < 0) {
    if (++heading >= std::min(sheet.rows.size(), kHeadingRowsSearched)) {
      error = "未找到表头:没有\"车牌号码\"或\"随车手机\"列";
      return rows;
    }
    columns = ColumnsOf(sheet.rows[heading]);
  }
  // Headings on more rows (a group heading such as "司机信息" merged over "随车司机", "随车手机"
  // and "性别", the merged cells repeated on every row they cover): every row below that still
  // names a column is a heading row too.
  while (heading + 1 < sheet.rows.size() && NamesAColumn(sheet.rows[heading + 1]))
    AddColumns(columns, sheet.rows[++heading]);
  rows.reserve(sheet.rows.size() - heading - 1);
  for (std::size_t i = heading + 1; i < sheet.rows.size(); ++i) {
    TImportRow row;
    row.line = sheet.rows[i].line;
    for (int field = 0; field < kFieldCount; ++field)
      row.fields[static_cast<std::size_t>(field)] =
          Trimmed(CellAt(sheet.rows[i], columns[static_cast<std::size_t>(field)]));
    std::string captions, length, tonnage;
    SplitVehicleInfo(CellAt(sheet.rows[i], columns[kInfoColumn]), captions, length, tonnage);
    if (row.fields[kModel].empty()) row.fields[kModel] = captions;
    if (row.fields[kLength].empty()) row.fields[kLength] = length;
    if (row.fields[kTonnage].empty()) row.fields[kTonnage] = tonnage;
    rows.push_back(std::move(row));
  }
  if (rows.empty()) error = "文件中只有表头,没有车辆";
  return rows;
}

}  // namespace fleetimport
