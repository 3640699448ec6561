// Local time fields and points in time, in fixed time zones.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

#include "support/TempDir.h"
#include "platform/platform.h"

namespace {

using namespace std::chrono;

// Sets TZ for one test and calls tzset after every change, so the C library rereads the zone;
// TearDown restores the previous TZ and calls tzset again, so no later test inherits the zone.
class LocalTimeTest : public ::testing::Test {
 protected:
  // emplace destroys any earlier ScopedEnv first, which restores the old TZ before the new value
  // is set.
  void UseZone(const char* zone) {
    tz_.emplace("TZ", zone);
    tzset();
  }
  void TearDown() override {
    tz_.reset();
    tzset();
  }
  // Builds a time point from whole seconds plus milliseconds; At(-1, 250) is 750 ms before the
  // epoch.
  static system_clock::time_point At(long long secondsSinceEpoch, int millis = 0) {
    return system_clock::time_point(seconds(secondsSinceEpoch) + milliseconds(millis));
  }

 private:
  std::optional<ScopedEnv> tz_;
};

// Windows takes the time zone from its own settings, never from TZ.
#if defined(_WIN32)
#define SKIP_WITHOUT_TZ() GTEST_SKIP() << "the time zone comes from the Windows settings, not from TZ"
#else
// Elsewhere the macro does nothing, and the test runs.
#define SKIP_WITHOUT_TZ() static_cast<void>(0)
#endif

// Checks the fields one by one, so a failure names the field that differs.
void ExpectFields(const platform::LocalTime& t, int y, int mo, int d, int h, int mi, int s, int ms) {
  EXPECT_EQ(t.year, y);
  EXPECT_EQ(t.month, mo);
  EXPECT_EQ(t.day, d);
  EXPECT_EQ(t.hour, h);
  EXPECT_EQ(t.minute, mi);
  EXPECT_EQ(t.second, s);
  EXPECT_EQ(t.millisecond, ms);
}

// In POSIX TZ syntax "CST-8" lies 8 hours ahead of UTC, so 04:04:05 UTC reads as 12:04:05 there;
// FromLocalTime must map that back to the same point.
TEST_F(LocalTimeTest, FieldsFollowTheTimeZone) {
  SKIP_WITHOUT_TZ();
  const auto when = At(1709611445, 67);  // 2024-03-05 04:04:05.067 UTC
  UseZone("UTC0");
  ExpectFields(platform::ToLocalTime(when), 2024, 3, 5, 4, 4, 5, 67);
  UseZone("CST-8");
  ExpectFields(platform::ToLocalTime(when), 2024, 3, 5, 12, 4, 5, 67);
  EXPECT_EQ(platform::FromLocalTime({2024, 3, 5, 12, 4, 5, 67}), when);
}

// -750 ms must floor to second -1 with 250 ms, i.e. 23:59:59.250; truncating toward zero would
// give second 0 and a negative millisecond.
TEST_F(LocalTimeTest, MillisecondsBeforeTheEpochRoundDown) {
  UseZone("UTC0");
  ExpectFields(platform::ToLocalTime(At(-1, 250)), 1969, 12, 31, 23, 59, 59, 250);
}

// The 2038 row lies beyond the range of 32-bit seconds, so the round trip needs wider time values.
TEST_F(LocalTimeTest, RoundTripKeepsEveryField) {
  UseZone("CST-8");
  const platform::LocalTime table[] = {
      {2024, 2, 29, 23, 59, 59, 999},  // leap day, last millisecond
      {2023, 12, 31, 0, 0, 0, 0},     {2024, 1, 1, 0, 0, 0, 1}, {2038, 1, 19, 11, 14, 8, 500},  // past 32-bit seconds
      {2000, 6, 15, 12, 30, 45, 123},
  };
  for (const platform::LocalTime& local : table) {
    const auto when = platform::FromLocalTime(local);
    const platform::LocalTime back = platform::ToLocalTime(when);
    SCOPED_TRACE(testing::Message() << local.year << "-" << local.month << "-" << local.day);
    ExpectFields(back, local.year, local.month, local.day, local.hour, local.minute, local.second, local.millisecond);
  }
}

// Impossible fields are not normalized (2023-02-29 does not become March 1); FromLocalTime returns
// one second before the epoch as its failure value.
TEST_F(LocalTimeTest, InvalidFieldsGiveMinusOneSecond) {
  UseZone("UTC0");
  const auto invalid = system_clock::time_point{} - seconds(1);
  const platform::LocalTime table[] = {
      {2023, 2, 29, 0, 0, 0, 0},    // no leap year
      {2024, 13, 1, 0, 0, 0, 0},    // month 13
      {2024, 4, 31, 0, 0, 0, 0},    // April has 30 days
      {2024, 1, 1, 24, 0, 0, 0},    // hour 24
      {2024, 1, 1, 0, 60, 0, 0},    // minute 60
      {2024, 1, 1, 0, 0, 0, 1000},  // millisecond 1000
      {2024, 1, 0, 0, 0, 0, 0},     // day 0
  };
  for (const platform::LocalTime& local : table) {
    SCOPED_TRACE(testing::Message() << local.year << "-" << local.month << "-" << local.day << " " << local.hour << ":"
                                    << local.minute << " ." << local.millisecond);
    EXPECT_EQ(platform::FromLocalTime(local), invalid);
  }
}

// 02:30 on 2024-03-31 does not exist in this zone and so is refused; 03:30 CEST is UTC+2, i.e.
// 01:30 UTC, which is 1711848600.
TEST_F(LocalTimeTest, ATimeSkippedByAClockChangeIsInvalid) {
  SKIP_WITHOUT_TZ();
  UseZone("CET-1CEST,M3.5.0,M10.5.0/3");  // 2024-03-31 02:00 jumps to 03:00
  EXPECT_EQ(platform::FromLocalTime({2024, 3, 31, 2, 30, 0, 0}), system_clock::time_point{} - seconds(1));
  EXPECT_EQ(platform::FromLocalTime({2024, 3, 31, 3, 30, 0, 0}), At(1711848600));
}

}  // namespace
