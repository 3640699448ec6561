// The rows of a file read for an import, before their columns mean anything: every cell as the
// text a spreadsheet shows, UTF-8.
#pragma once

#include <string>
#include <vector>

namespace fleetimport {

struct TSheetRow {
  int line = 0;  // the row number in the sheet, or the line a CSV record starts on (from 1)
  std::vector<std::string> cells;
};

struct TSheetRows {
  std::vector<TSheetRow> rows;  // rows without any text are left out
  std::string error;            // why the file could not be read; empty when it was
};

// The text of a cell; empty past the row's end.
inline const std::string& CellAt(const TSheetRow& row, int column) {
  static const std::string none;
  return column >= 0 && column < static_cast<int>(row.cells.size()) ? row.cells[static_cast<std::size_t>(column)]
                                                                    : none;
}

// Reads a whole file; false with the reason when it cannot be read (missing, locked by another
// program, a folder).
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

}  // namespace fleetimport
