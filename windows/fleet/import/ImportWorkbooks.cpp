#include "windows/fleet/import/ImportWorkbooks.h"

#include "windows/fleet/export/FleetExport.h"

namespace fleetimport {
namespace {

constexpr int kColumnPixels = 100;

fleet::TExportTable TableWithHeadings() {
  fleet::TExportTable table;
  for (const char* heading : FieldHeadings()) table.headings.emplace_back(heading);
  table.widths.assign(table.headings.size(), kColumnPixels);
  return table;
}

}  // namespace

std::string WriteImportTemplate(const std::string& path) { return fleet::WriteXlsx(TableWithHeadings(), path); }

std::string WriteRefusedRows(const std::vector<TRefusedRow>& rows, const std::string& path) {
  // The template's columns, then where each row stood in the imported file and why it failed
  // (an import of this file again reads the template's columns and passes over the others).
  fleet::TExportTable table = TableWithHeadings();
  table.headings.emplace_back(kLineHeading);
  table.widths.push_back(kColumnPixels);
  table.headings.emplace_back(kReasonHeading);
  table.widths.push_back(kColumnPixels * 3);
  for (const TRefusedRow& refused : rows) {
    table.cells.insert(table.cells.end(), refused.row.fields.begin(), refused.row.fields.end());
    table.cells.push_back(std::to_string(refused.row.line));
    table.cells.push_back(refused.reason);
  }
  return fleet::WriteXlsx(table, path);
}

}  // namespace fleetimport
