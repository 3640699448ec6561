// The desktop section of the platform layer on Linux: the XDG folders, the URL handler and the
// LC_TIME date format.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "TempHome.h"

namespace fs = std::filesystem;
using testsupport::SavedVariable;
using testsupport::TempHome;

namespace {

// TempHome sets XDG_CONFIG_HOME to HOME + ".config/", so the first two checks give the same result
// whether the variable or the fallback is used. The checks after them tell the two apart.
TEST(DesktopFoldersTest, SettingsAndConfigFoldersFollowXdgConfigHome) {
  TempHome home;
  EXPECT_EQ(platform::UserConfigDirectory(), home.configHome());
  EXPECT_EQ(platform::SettingsDirectory(), home.configHome() + "KorvaneVandrel/");

  // A relative XDG_CONFIG_HOME is ignored, so the folder falls back to HOME + ".config/". The
  // settings folder is built on the same fallback once the variable is unset.
  setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(platform::UserConfigDirectory(), home.home() + ".config/");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(platform::SettingsDirectory(), home.home() + ".config/KorvaneVandrel/");
}

TEST(DesktopFoldersTest, TheDesktopFolderComesFromTheFirstSourceThatNamesOne) {
  struct Case {
    const char* label;
    const char* variable;  // XDG_DESKTOP_DIR, nullptr for unset
    const char* userDirs;  // contents of user-dirs.dirs, nullptr for no file
    std::string expected;  // below HOME
  };
  // The rows give the order of sources. XDG_DESKTOP_DIR comes first, then the XDG_DESKTOP_DIR line
  // of user-dirs.dirs, then HOME + "Desktop/". That line may be indented and may follow comments
  // and other keys. A relative path in it is ignored, so that row falls back to "Desktop/".
  const Case cases[] = {
      {"nothing configured", nullptr, nullptr, "Desktop/"},
      {"user-dirs.dirs with $HOME", nullptr, "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n", "桌面/"},
      {"user-dirs.dirs among other lines", nullptr,
       "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n  XDG_DESKTOP_DIR=\"$HOME/Desk\"\n", "Desk/"},
      {"user-dirs.dirs with a relative path", nullptr, "XDG_DESKTOP_DIR=\"Desk\"\n", "Desktop/"},
      {"the variable wins", "/ABS/", "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n", "/ABS/"},
  };
  for (const Case& c : cases) {
    // Each case gets its own TempHome, which unsets XDG_DESKTOP_DIR and starts with an empty
    // config home. Neither the variable nor the user-dirs.dirs of one case reaches the next.
    TempHome home;
    if (c.variable) setenv("XDG_DESKTOP_DIR", c.variable, 1);
    if (c.userDirs) TempHome::WriteBytes(home.configHome() + "user-dirs.dirs", c.userDirs);
    // Example: "桌面/" becomes HOME + "桌面/", while "/ABS/" stays "/ABS/". Every expected folder ends
    // in '/'.
    const std::string expected = c.expected[0] == '/' ? c.expected : home.home() + c.expected;
    EXPECT_EQ(platform::DesktopDirectory(), expected) << c.label;
  }
}

TEST(DesktopDatesTest, TheCLocaleWritesYearMonthDayWithASlash) {
  // SavedVariable puts LC_ALL back when the test ends, so forcing the C locale here does not
  // change the date format seen by later tests.
  SavedVariable all("LC_ALL");
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(platform::DateSeparator(), '/');
  // Month and day are padded to two digits, so 5 and 4 become "05" and "04".
  EXPECT_EQ(platform::FormatShortDate(platform::LocalTime{2024, 5, 4}), "2024/05/04");
  EXPECT_EQ(platform::FormatShortDate(platform::LocalTime{1999, 12, 31}), "1999/12/31");
}

TEST(OpenUrlTest, HandsTheAddressToXdgOpenAsOneArgument) {
  TempHome home;
  const std::string bin = home.home() + "bin/";
  const std::string record = home.home() + "opened";
  // The script writes "argument count|first argument" to a .part file and then renames it. The
  // record therefore appears only once complete, and the polling loop cannot read it half written.
  TempHome::WriteBytes(bin + "xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > " + record + ".part && mv " +
                                             record + ".part " + record + "\n");
  // Without owner execute permission the script found on PATH could not be run.
  fs::permissions(bin + "xdg-open", fs::perms::owner_all);
  SavedVariable path("PATH");
  // Putting bin/ before the old PATH makes this script the xdg-open found first. SavedVariable
  // restores PATH afterwards.
  setenv("PATH", (bin + ":" + std::getenv("PATH")).c_str(), 1);

  const std::string url = "http://127.0.0.1:8610/user/login_by_api?token=a b&url_for=x";
  ASSERT_TRUE(platform::OpenUrl(url));
  // The record can appear after OpenUrl has returned, so the test polls every 20 ms for up to 10
  // seconds before reading it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(TempHome::ReadBytes(record), "1|" + url);
}

TEST(OpenUrlTest, FailsWhenNoHandlerCanBeStarted) {
  TempHome home;
  SavedVariable path("PATH");
  // PATH names only a folder that does not exist, so no xdg-open can be found and OpenUrl must
  // return false.
  setenv("PATH", (home.home() + "empty-bin").c_str(), 1);
  EXPECT_FALSE(platform::OpenUrl("http://127.0.0.1/"));
}

}  // namespace
