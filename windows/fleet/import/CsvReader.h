// A CSV file read for an import (RFC 4180): fields separated by commas, quoted fields with
// doubled quotes and line breaks inside, records ended by CR LF, LF or CR. The encoding is
// detected (TextEncoding.h); a field the client's export began with a single quote to keep a
// spreadsheet from computing it comes back without that quote.
#pragma once

#include <string>
#include <string_view>

#include "windows/fleet/import/ReadProgress.h"
#include "windows/fleet/import/SheetRows.h"

namespace fleetimport {

TSheetRows ReadCsvFile(const std::string& path, TReadProgress* progress = nullptr);
TSheetRows ReadCsvBytes(std::string_view bytes, TReadProgress* progress = nullptr);

// The records of a UTF-8 text, each with the line it starts on.
TSheetRows ParseCsv(std::string_view text);

}  // namespace fleetimport
