// The short date of the user's settings, the same on every system once the separator is known
// (DateSeparator, per system).
#include <cstdio>

#include "platform/platform.h"

namespace platform {

std::string FormatShortDate(const LocalTime& date) {
  const char separator = DateSeparator();
  char text[32];
  std::snprintf(text, sizeof text, "%04d%c%02d%c%02d", date.year, separator, date.month, separator, date.day);
  return text;
}

}  // namespace platform
