// Stored reminder dates under three locales of Windows' own: the locale's short date may put
// the day or the month first, but the date is written as year, month and day with the locale's
// separator, and reads back as the day it was written.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "windows/auxiliary/ReminderDates.h"

namespace {

// Sets the user's short date format and date separator for the life of the object.
class UserDateFormat {
 public:
  UserDateFormat(const wchar_t* shortDate, const wchar_t* separator) {
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, shortDate_, 80);
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator_, 8);
    set_ = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, shortDate) != 0 &&
           SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator) != 0;
  }
  ~UserDateFormat() {
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, shortDate_);
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator_);
  }
  bool set() const { return set_; }

 private:
  wchar_t shortDate_[80] = {};
  wchar_t separator_[8] = {};
  bool set_ = false;
};

TEST(ShortDate, WrittenYearFirstWithTheLocalesSeparatorAndReadBack) {
  const struct {
    const char* name;
    const wchar_t* shortDate;
    const wchar_t* separator;
    const char* written;
  } cases[] = {
      {"United States, month first", L"M/d/yyyy", L"/", "2024/05/04"},
      {"Germany, day first", L"dd.MM.yyyy", L".", "2024.05.04"},
      {"China, year first", L"yyyy/M/d", L"/", "2024/05/04"},
  };
  const platform::LocalTime day{2024, 5, 4};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const UserDateFormat format(c.shortDate, c.separator);
    ASSERT_TRUE(format.set());
    // The locale's own short date is another text (another order, no leading zeros).
    wchar_t localeText[64] = {};
    SYSTEMTIME when = {};
    when.wYear = 2024;
    when.wMonth = 5;
    when.wDay = 4;
    ASSERT_NE(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &when, nullptr, localeText, 64), 0);
    const std::string written = platform::FormatShortDate(day);
    EXPECT_EQ(written, c.written);
    EXPECT_NE(std::wstring(localeText), std::wstring(written.begin(), written.end()));
    const auto read = advice::ParseStoredDate(written, platform::DateSeparator());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->year, 2024);
    EXPECT_EQ(read->month, 5);
    EXPECT_EQ(read->day, 4);
  }
}

}  // namespace
