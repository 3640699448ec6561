#include "windows/auxiliary/ReminderDates.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "Korvane/DateTime.h"

namespace advice {
namespace {

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
constexpr std::int64_t kReminderPause = 6;  // whole days after a reminder before the next
constexpr std::int64_t kEndingNotice = 7;   // days before the deadline that count as ending

// The local time as seconds on the local calendar, days counted from 1970-01-01.
std::int64_t CalendarSeconds(const platform::LocalTime& t) {
  using namespace std::chrono;
  const sys_days day = year_month_day(year(t.year), month(static_cast<unsigned>(t.month)),
                                      std::chrono::day(static_cast<unsigned>(t.day)));
  return std::int64_t(day.time_since_epoch().count()) * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
}

}  // namespace

std::optional<platform::LocalTime> ParseStoredDate(std::string text, char localeSeparator) {
  // In the date part (up to the first blank) "/", "-" and the locale's own separator all
  // read as the "-" of the service's form.
  const std::size_t dateEnd = std::min(text.find(' '), text.size());
  for (std::size_t i = 0; i < dateEnd; ++i)
    if (text[i] == '/' || text[i] == localeSeparator) text[i] = '-';
  return Korvane::ParseDateTime(text);
}

long long WholeDaysBetween(const platform::LocalTime& a, const platform::LocalTime& b) {
  const std::int64_t seconds = CalendarSeconds(a) - CalendarSeconds(b);
  return (seconds < 0 ? -seconds : seconds) / kSecondsPerDay;
}

bool ReminderDue(const std::optional<platform::LocalTime>& lastGiven, const platform::LocalTime& now) {
  return !lastGiven || WholeDaysBetween(*lastGiven, now) > kReminderPause;
}

bool MembershipEndsWithinAWeek(const platform::LocalTime& deadline, const platform::LocalTime& now) {
  const std::int64_t at = CalendarSeconds(now);
  const std::int64_t end = CalendarSeconds(deadline);
  return at < end && at >= end - kEndingNotice * kSecondsPerDay;
}

bool MembershipEnded(const platform::LocalTime& deadline, const platform::LocalTime& now) {
  return CalendarSeconds(now) > CalendarSeconds(deadline);
}

}  // namespace advice
