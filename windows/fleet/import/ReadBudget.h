// What one file may hand the import, whatever it claims: a sheet's own limits (columns A to
// XFD, 1 048 576 rows, 32 767 characters in a cell), no control characters in a cell, and a
// budget of cells and text tied to the size of the file's unpacked content, so that a crafted
// file of a few KB cannot make the client take gigabytes (one merged range over a whole sheet,
// one long shared string referenced from every cell, a row of millions of commas).
#pragma once

#include <cstddef>

#include "windows/fleet/import/ReadProgress.h"
#include <string>
#include <string_view>

namespace fleetimport {

inline constexpr int kSheetColumns = 16384;  // A to XFD
inline constexpr int kSheetRows = 1048576;
inline constexpr std::size_t kCellCharacters = 32767;

class TReadBudget {
 public:
  // `unpackedBytes`: the size of what the file unpacks to (a CSV file: its own size).
  // `progress`, when given, counts the rows read and stops the reading when asked to.
  explicit TReadBudget(std::size_t unpackedBytes, TReadProgress* progress = nullptr);

  // A row begins; false (error() is kReadCancelled) when the user has cancelled.
  bool nextRow();

  // Takes one cell of `text` at `line` (the sheet's row, or the CSV line), counting also the
  // `emptyBefore` empty cells a row grows by to reach it; false with error() set when the cell
  // passes a limit.
  bool take(int line, std::string_view text, std::size_t emptyBefore = 0);
  // A row of more columns than a sheet holds.
  bool takeColumns(int line, std::size_t columns);

  const std::string& error() const { return error_; }

 private:
  bool fail(std::string error);

  std::size_t cells_ = 0, textBytes_ = 0, maxCells_ = 0, maxTextBytes_ = 0;
  TReadProgress* progress_ = nullptr;
  std::string error_;
};

}  // namespace fleetimport
