#include "windows/fleet/export/FleetExport.h"

#include <QDateTime>

#include <xlsxwriter.h>

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/platform.h"
#include "settings/Utf8Path.h"
#include "windows/fleet/grid/TFleetGrid.h"
#include "windows/fleet/VehicleCells.h"

namespace fleet {
namespace {

constexpr int kProgressEvery = 2000;
// Excel's column width unit is about one digit of the default font: 7 pixels.
constexpr double kPixelsPerCharacter = 7.0;

// Renames the written part file over the target; on failure removes it and says why.
std::string PutInPlace(const std::string& part, const std::string& path) {
  std::error_code failure;
  std::filesystem::rename(PathFromUtf8(part), PathFromUtf8(path), failure);
  if (!failure) return {};
  std::filesystem::remove(PathFromUtf8(part), failure);
  return "无法替换文件: " + path;
}

void RemovePart(const std::string& part) {
  std::error_code ignored;
  std::filesystem::remove(PathFromUtf8(part), ignored);
}

// A spreadsheet takes a cell that starts with one of these for a formula.
bool StartsAFormula(const std::string& field) {
  return !field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
}

// A field as RFC 4180 wants it: quoted, with its quotes doubled, when it holds a comma, a
// quote or a line break. A field that would start a formula starts with a single quote, so
// that the spreadsheet shows it as the text it is and never computes it.
void AppendCsvField(std::string& line, const std::string& field) {
  const std::string_view quote = StartsAFormula(field) ? "'" : "";
  if (field.find_first_of(",\"\r\n") == std::string::npos) {
    line += quote;
    line += field;
    return;
  }
  line += '"';
  line += quote;
  for (const char c : field) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

void AppendCsvRecord(std::string& out, const std::string* fields, int count) {
  for (int column = 0; column < count; ++column) {
    if (column > 0) out += ',';
    AppendCsvField(out, fields[column]);
  }
  out += "\r\n";
}

// A line break inside a cell is LF to a spreadsheet; a CR would be stored escaped and shown
// as a stray character.
const std::string& CellText(const std::string& text, std::string& scratch) {
  if (text.find('\r') == std::string::npos) return text;
  scratch.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      scratch += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      scratch += '\n';
    }
  }
  return scratch;
}

std::string XlsxError(lxw_error error) { return std::string("Excel 文件写入失败: ") + lxw_strerror(error); }

}  // namespace

TExportTable ExportHeadingsOf(const TFleetGrid& grid) {
  TExportTable table;
  for (int column = 0; column < kColumns; ++column) {
    table.headings.push_back(TFleetGridModel::heading(column).toStdString());
    table.widths.push_back(grid.columnWidth(column));
  }
  return table;
}

std::vector<int> ShownStoreRows(const TFleetGrid& grid) {
  const TFleetGridModel& cells = *grid.cells();
  // The blank row of an empty grid is no vehicle.
  if (cells.rows() == 1 && cells.cell(0, kPlateColumn).isEmpty()) return {};
  std::vector<int> stores(static_cast<std::size_t>(cells.rows()));
  for (int row = 0; row < cells.rows(); ++row) stores[static_cast<std::size_t>(row)] = cells.storeIndex(row);
  return stores;
}

void AppendRowTexts(const TFleetGrid& grid, const std::vector<int>& stores, std::size_t from, std::size_t to,
                    TExportTable& table) {
  const TFleetGridModel& cells = *grid.cells();
  table.cells.reserve(stores.size() * kColumns);
  std::string scratch;
  for (std::size_t i = from; i < to && i < stores.size(); ++i)
    for (int column = 0; column < kColumns; ++column) {
      // The vehicle information names each type so that the import reads it into its group.
      const Korvane::CarPtr& car = cells.storeCar(stores[i]);
      if (column == kInfoColumn && car && cells.storeCellUtf8(stores[i], column, scratch) == VehicleInfoText(*car))
        table.cells.emplace_back(VehicleInfoTextForFile(*car));
      else
        table.cells.emplace_back(cells.storeCellUtf8(stores[i], column, scratch));
    }
}

TExportTable ExportTableOf(const TFleetGrid& grid) {
  TExportTable table = ExportHeadingsOf(grid);
  const std::vector<int> stores = ShownStoreRows(grid);
  AppendRowTexts(grid, stores, 0, stores.size(), table);
  return table;
}

std::string WriteCsv(const TExportTable& table, const std::string& path, const TExportProgress& progress) {
  const std::string part = PartFileOf(path);
  {
    std::ofstream file(PathFromUtf8(part), std::ios::binary | std::ios::trunc);
    if (!file) return "无法写入文件: " + path;
    std::string out = "\xEF\xBB\xBF";  // the byte-order mark Excel needs to read UTF-8
    AppendCsvRecord(out, table.headings.data(), table.columns());
    for (int row = 0; row < table.rows(); ++row) {
      AppendCsvRecord(out, &table.cells[static_cast<std::size_t>(row) * table.columns()], table.columns());
      if (progress && (row + 1) % kProgressEvery == 0) progress(row + 1);
    }
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file) {
      RemovePart(part);
      return "文件写入失败(磁盘已满?): " + path;
    }
  }
  return PutInPlace(part, path);
}

std::string WriteXlsx(const TExportTable& table, const std::string& path, const TExportProgress& progress) {
  const std::string part = PartFileOf(path);
  // The library opens its files by the C runtime's narrow names, which on Windows are in the
  // ANSI code page: the part file is made first so that a name the code page cannot spell
  // (C:\Users\张伟\... on a Western system) has a short form to reach it by. Its row files go
  // beside it rather than to the C runtime's temporary folder, the drive's root on Windows.
  { std::ofstream made(PathFromUtf8(part), std::ios::binary); }
  const std::string narrowPart = platform::NarrowPathOf(part);
  const std::string folder = platform::FolderOf(part);
  std::string narrowFolder = platform::NarrowPathOf(folder.empty() ? std::string(".") : folder);
  if (narrowPart.empty() || narrowFolder.empty()) {
    RemovePart(part);
    return "无法写入文件: " + path;
  }
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;  // rows go out in order, a 100 000-row sheet in little memory
  options.tmpdir = narrowFolder.data();
  lxw_workbook* workbook = workbook_new_opt(narrowPart.c_str(), &options);
  if (workbook == nullptr) {
    RemovePart(part);
    return "无法写入文件: " + path;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "车辆列表");
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  for (int column = 0; column < table.columns(); ++column)
    worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                         table.widths[column] / kPixelsPerCharacter, nullptr);
  worksheet_freeze_panes(sheet, 1, 0);
  // Every cell is text: a mobile number must never become 1.39E+10.
  for (int column = 0; column < table.columns(); ++column)
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column), table.headings[column].c_str(), bold);
  std::string scratch;
  for (int row = 0; row < table.rows(); ++row) {
    for (int column = 0; column < table.columns(); ++column) {
      const std::string& text =
          CellText(table.cells[static_cast<std::size_t>(row) * table.columns() + column], scratch);
      if (!text.empty())
        worksheet_write_string(sheet, static_cast<lxw_row_t>(row + 1), static_cast<lxw_col_t>(column), text.c_str(),
                               nullptr);
    }
    if (progress && (row + 1) % kProgressEvery == 0) progress(row + 1);
  }
  if (const lxw_error error = workbook_close(workbook); error != LXW_NO_ERROR) {
    RemovePart(part);
    return XlsxError(error);
  }
  return PutInPlace(part, path);
}

std::string PartFileOf(const std::string& path) {
  const std::filesystem::path target = PathFromUtf8(path);
  const std::u8string name = u8"." + target.filename().u8string() + u8".part";
  const std::u8string whole = (target.parent_path() / std::filesystem::path(name)).u8string();
  return std::string(whole.begin(), whole.end());
}

QString DefaultExportName() {
  return QStringLiteral("车辆列表-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmm"));
}

}  // namespace fleet
