// The workbooks the import writes, with the export's writer (every cell text, so that a mobile
// typed into them stays its digits): the empty template with the headings the import knows,
// and the rows the check or the service refused, with their reason, to correct and import again.
#pragma once

#include <string>
#include <vector>

#include "windows/fleet/import/ImportColumns.h"

namespace fleetimport {

// The heading of the reason column of refused rows.
inline constexpr const char* kReasonHeading = "失败原因";
// The column of the failed rows' workbook with the line each row stood on in the imported file.
inline constexpr const char* kLineHeading = "原行号";

struct TRefusedRow {
  TImportRow row;
  std::string reason;
};

// Each answers an empty text when the file was written, otherwise why not.
std::string WriteImportTemplate(const std::string& path);
std::string WriteRefusedRows(const std::vector<TRefusedRow>& rows, const std::string& path);

}  // namespace fleetimport
