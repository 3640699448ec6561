// The parts of a workbook around its sheets: which sheet is shown first, the shared strings
// and the cell styles that show numbers as dates.
#pragma once

#include <string>
#include <vector>

namespace fleetimport {

struct TWorkbookInfo {
  std::string firstSheetPath;  // the archive member of the first sheet that is not hidden
  bool date1904 = false;
};

// From xl/workbook.xml and its relationships; false with the reason in `error`.
bool ReadWorkbookInfo(const std::string& workbookXml, const std::string& relationshipsXml, TWorkbookInfo& info,
                      std::string& error);

// The texts of xl/sharedStrings.xml in their order (phonetic runs left out).
std::vector<std::string> ReadSharedStrings(const std::string& xml);

// For each cell format (the cells' "s" attribute) of xl/styles.xml: whether it shows a date.
std::vector<bool> ReadDateStyles(const std::string& xml);

}  // namespace fleetimport
