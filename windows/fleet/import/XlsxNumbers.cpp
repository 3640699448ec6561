#include "windows/fleet/import/XlsxNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace fleetimport {
namespace {

bool ParseNumber(std::string_view text, double& value) {
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc() && end == text.data() + text.size();
}

// Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
void CivilFromDays(long long days, int& year, int& month, int& day) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long monthPlace = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthPlace + 2) / 5 + 1);
  month = static_cast<int>(monthPlace < 10 ? monthPlace + 3 : monthPlace - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// The built-in formats that show dates or times (the CJK ones among them).
bool IsBuiltInDate(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

}  // namespace

std::string NumberText(std::string_view stored) {
  double value = 0;
  if (!ParseNumber(stored, value) || !std::isfinite(value)) return std::string(stored);
  // Whole numbers up to 15 digits (what a double holds exactly) keep every digit.
  if (std::floor(value) == value && std::fabs(value) < 1e15) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.0f", value);
    return digits;
  }
  // Other numbers with 15 significant digits, the precision a spreadsheet shows.
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string DateText(std::string_view stored, bool date1904) {
  double serial = 0;
  if (!ParseNumber(stored, serial) || serial < 0 || serial > 2958465.0) return std::string(stored);
  // Serial 0 is 1899-12-31 and 60 the 29th of February 1900 that never was: from 61 on the
  // serials count from 1899-12-30; the 1904 system counts from 1904-01-01.
  const double start = date1904 ? 1462.0 : (serial < 61 ? 1.0 : 0.0);
  const long long wholeDays = static_cast<long long>(std::floor(serial));
  long long seconds = std::llround((serial - static_cast<double>(wholeDays)) * 86400.0);
  long long days = wholeDays + static_cast<long long>(start) - 25569;  // 25569: 1970-01-01
  if (seconds >= 86400) {
    seconds -= 86400;
    ++days;
  }
  int year = 0, month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  // Room for the widest fields snprintf may print (int year, long long parts).
  char text[80];
  if (seconds == 0) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  } else {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02lld:%02lld:%02lld", year, month, day, seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
  }
  return text;
}

bool IsDateFormat(int formatId, std::string_view code) {
  if (IsBuiltInDate(formatId)) return true;
  bool quoted = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // an escaped or padding character
    } else if (c == '[') {
      // [h], [mm] and [ss] are elapsed times; colours and conditions are not.
      const std::size_t close = code.find(']', i);
      if (close == std::string_view::npos) return false;
      const std::string_view inside = code.substr(i + 1, close - i - 1);
      if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) return true;
      i = close;
    } else if (code.substr(i, 7) == "General" || code.substr(i, 7) == "general") {
      i += 6;
    } else if (std::string_view("yYmMdDhHsS").find(c) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace fleetimport
