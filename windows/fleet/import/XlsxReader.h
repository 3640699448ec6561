// The first sheet a workbook (.xlsx) shows, read for an import: the cells' texts as Excel shows
// them. Shared and inline strings, numbers (General, with every digit of a whole number), dates
// in date formats, the cached values of formulas, merged ranges (each cell of the range takes
// the text of its first cell); hidden sheets are passed over. The archive may unpack to at
// most 64 MiB.
#pragma once

#include <cstddef>
#include <string>

#include "windows/fleet/import/ReadProgress.h"
#include "windows/fleet/import/SheetRows.h"
#include "windows/fleet/import/ZipArchive.h"

namespace fleetimport {

TSheetRows ReadXlsxFile(const std::string& path, TReadProgress* progress = nullptr);
TSheetRows ReadXlsxBytes(std::string bytes, std::size_t unpackLimit = TZipArchive::kDefaultLimit,
                         TReadProgress* progress = nullptr);

}  // namespace fleetimport
