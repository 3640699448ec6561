// Export of the fleet grid: the rows it shows, in the order it shows them, with the nine
// headings, to an Excel workbook or to a CSV file that Excel opens correctly. The texts are
// copied from the grid first, so the file is written on another thread while the grid goes on.
// A file is written beside its target and renamed over it: a failed export leaves neither half
// a file nor a damaged old one.
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

class TFleetGrid;

namespace fleet {

// The shown texts of a grid, as UTF-8: the headings, the column widths in pixels, and the
// data rows' cells, row after row.
struct TExportTable {
  std::vector<std::string> headings;
  std::vector<int> widths;
  std::vector<std::string> cells;  // columns() texts per row
  int columns() const { return static_cast<int>(headings.size()); }
  int rows() const { return columns() == 0 ? 0 : static_cast<int>(cells.size()) / columns(); }
};

// The rows the grid shows (hidden rows of a filter left out, the blank row of an empty grid
// too), in its order.
TExportTable ExportTableOf(const TFleetGrid& grid);

// The same in steps short enough for the GUI thread: the headings and widths with no rows,
// the store rows shown in their order, then the texts of some of those rows at a time.
TExportTable ExportHeadingsOf(const TFleetGrid& grid);
std::vector<int> ShownStoreRows(const TFleetGrid& grid);
void AppendRowTexts(const TFleetGrid& grid, const std::vector<int>& stores, std::size_t from, std::size_t to,
                    TExportTable& table);

// Called now and then with the rows written so far; on the writing thread.
using TExportProgress = std::function<void(int rowsWritten)>;

// Each answers an empty text when the file was written, otherwise why it was not.
std::string WriteCsv(const TExportTable& table, const std::string& path, const TExportProgress& progress = {});
std::string WriteXlsx(const TExportTable& table, const std::string& path, const TExportProgress& progress = {});

// Where a file is written before it is renamed over `path`: beside it, hidden.
std::string PartFileOf(const std::string& path);

// "车辆列表-yyyyMMdd-hhmm" of the local time now.
QString DefaultExportName();

}  // namespace fleet
