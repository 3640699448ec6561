// Numbers of a workbook's cells as the text a spreadsheet shows for them, for an import: whole
// numbers with all their digits (an 11-digit mobile stored as a number is its 11 digits, never
// 1.39E+10), fractions without the noise of binary floating point, dates as dates.
#pragma once

#include <string>
#include <string_view>

namespace fleetimport {

// The stored number text (as in <v>) as shown in the General format; the text itself when it
// is no number.
std::string NumberText(std::string_view stored);

// A date serial number of the 1900 (or, `date1904`, the 1904) date system as "yyyy-MM-dd",
// with " hh:mm:ss" when it has a time of day; the stored text when it is no date.
std::string DateText(std::string_view stored, bool date1904);

// Whether a number format shows its number as a date or time: the built-in date formats and
// custom codes with date or time letters outside quotes, brackets and escapes.
bool IsDateFormat(int formatId, std::string_view formatCode);

}  // namespace fleetimport
