// The client's places on Windows, all the user's own: config.ini in the roaming profile (an
// older client's taken over), the logs in the local application data, the password protected.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <shlobj.h>

#include "WindowsFiles.h"
#include "platform/platform.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "settings/OlderSettings.h"
#include "settings/SettingsFile.h"
#include "platform/WideText_win32.h"
#include "uLogger/uLogger.h"

namespace {

std::string WindowsDirectory() {
  wchar_t path[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(path, MAX_PATH);
  return Utf8FromWide(std::wstring(path, length));
}

std::string ShellFolder(int folder) {
  wchar_t path[MAX_PATH] = {};
  SHGetSpecialFolderPathW(nullptr, path, folder, TRUE);
  return Utf8FromWide(path);
}

std::string RoamingAppData() { return ShellFolder(CSIDL_APPDATA); }
std::string LocalAppData() { return ShellFolder(CSIDL_LOCAL_APPDATA); }

// The settings file of this user, removed before and after each test, with the older places
// restored as they were.
class SettingsPlace : public testing::Test {
 protected:
  void SetUp() override {
    wintest::RemoveFile(settings);
    for (const std::string& path : platform::OlderSettingsFiles()) older.emplace_back(path, wintest::ReadBytes(path));
  }
  void TearDown() override {
    wintest::RemoveFile(settings);
    for (const auto& [path, bytes] : older) {
      if (bytes)
        wintest::WriteBytes(path, *bytes);
      else
        wintest::RemoveFile(path);
    }
  }
  const std::string settings = RoamingAppData() + "\\KorvaneVandrel\\config.ini";
  std::vector<std::pair<std::string, std::optional<std::string>>> older;
};

TEST_F(SettingsPlace, ConfigIniLiesInTheUsersRoamingProfile) {
  EXPECT_EQ(SettingsFilePath(), settings);
  EXPECT_EQ(platform::SettingsDirectory(), RoamingAppData() + "\\KorvaneVandrel\\");
}

// The sign-in settings go to the profile's config.ini and come back; the password is kept
// protected, not as typed.
TEST_F(SettingsPlace, SavedSignInSettingsReadBack) {
  TConfig config;
  config.user = "张三";
  config.password = "pw 1";
  config.remember = true;
  saveConfig(config);
  const TConfig loaded = loadConfig();
  EXPECT_EQ(loaded.user, "张三");
  EXPECT_EQ(loaded.password, "pw 1");
  EXPECT_TRUE(loaded.remember);
  EXPECT_FALSE(loaded.autologin);
  const std::string bytes = wintest::ReadBytes(settings).value_or("");
  EXPECT_EQ(bytes.find("pw 1"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("[KORVANE]\r\nuser=\xD5\xC5\xC8\xFD\r\npassword=dpapi:"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\r\nremember=1\r\nautologin=0\r\n"), std::string::npos) << bytes;
}

// An older client wrote the password as typed: it is read, and written back protected.
TEST_F(SettingsPlace, APlainPasswordIsReadOnceAndWrittenBackProtected) {
  wintest::RemoveFile(settings);
  platform::CreateDirectories(platform::SettingsDirectory());
  wintest::WriteBytes(settings, "[KORVANE]\r\nuser=demo\r\npassword=demo1234\r\nremember=1\r\n");
  EXPECT_EQ(loadConfig().password, "demo1234");
  const std::string bytes = wintest::ReadBytes(settings).value_or("");
  EXPECT_EQ(bytes.find("demo1234"), std::string::npos) << bytes;
  EXPECT_EQ(loadConfig().password, "demo1234");
}

// A protected value this user cannot read (cut short, or no hex digits) gives an empty box, not
// the digits.
TEST(Secrets, AProtectedValueThatCannotBeReadGivesNoPassword) {
  const std::optional<std::string> hex = platform::ProtectSecret("秘密 1");
  ASSERT_TRUE(hex.has_value());
  EXPECT_EQ(platform::UnprotectSecret(*hex), "秘密 1");
  EXPECT_EQ(PasswordFromStored("dpapi:" + *hex), "秘密 1");
  const std::string cut = hex->substr(0, hex->size() / 2);
  EXPECT_EQ(platform::UnprotectSecret(cut), std::nullopt);
  EXPECT_EQ(PasswordFromStored("dpapi:" + cut), "");
  EXPECT_EQ(PasswordFromStored("dpapi:zz"), "");
}

// The first start without a settings file takes over an older client's: the VirtualStore copy
// first, then the Windows directory's; the older file stays as it was.
TEST_F(SettingsPlace, TheFirstStartTakesOverAnOlderClientsSettings) {
  const std::vector<std::string> places = platform::OlderSettingsFiles();
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0], LocalAppData() + "\\VirtualStore\\" + WindowsDirectory().substr(3) + "\\config.ini");
  EXPECT_EQ(places[1], WindowsDirectory() + "\\config.ini");

  struct Case {
    const char* name;
    bool virtualStore, windows;
    const char* expectedUser;
  };
  const Case cases[] = {
      {"both: the VirtualStore copy", true, true, "virtual"},
      {"the Windows directory only", false, true, "windows"},
      {"none: defaults", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wintest::RemoveFile(settings);
    wintest::RemoveFile(places[0]);
    wintest::RemoveFile(places[1]);
    if (c.virtualStore) {
      platform::CreateDirectories(platform::FolderOf(places[0]));
      wintest::WriteBytes(places[0], "[KORVANE]\r\nuser=virtual\r\n[GRID]\r\nsortby=3\r\n");
    }
    if (c.windows) wintest::WriteBytes(places[1], "[KORVANE]\r\nuser=windows\r\n");
    const std::string from = TakeOverOlderSettings();
    EXPECT_EQ(from, c.virtualStore ? places[0] : c.windows ? places[1] : "");
    EXPECT_EQ(loadConfig().user, c.expectedUser);
    if (c.windows) {
      EXPECT_EQ(wintest::ReadBytes(places[1]), "[KORVANE]\r\nuser=windows\r\n");
    }
  }
  // A settings file of its own is never replaced.
  wintest::WriteBytes(places[1], "[KORVANE]\r\nuser=windows\r\n");
  TIniFile(SettingsFilePath()).WriteString("KORVANE", "user", "mine");
  EXPECT_EQ(TakeOverOlderSettings(), "");
  EXPECT_EQ(loadConfig().user, "mine");
}

TEST(LogPlace, TheDefaultFolderIsTheUsersLocalApplicationData) {
  EXPECT_EQ(platform::DefaultLogDirectory(), LocalAppData() + "\\KorvaneVandrel\\");
}

// LogError writes the day's file in the user's folder, made when missing.
TEST(LogPlace, LogErrorWritesTheDaysFileInTheUsersFolder) {
  FreeLogger();
  const std::string stampBefore = wintest::TodayStamp();
  LogError("定位失败 [代码:001]");
  ASSERT_NE(Logger, nullptr);
  const std::string name = Logger->fileName();
  FreeLogger();
  const std::string stampAfter = wintest::TodayStamp();
  EXPECT_TRUE(name == stampBefore + ".log" || name == stampAfter + ".log") << name;

  const std::string path = LocalAppData() + "\\KorvaneVandrel\\" + name;
  const std::optional<std::string> bytes = wintest::ReadBytes(path);
  ASSERT_TRUE(bytes.has_value()) << path;
  const std::string line = "[Error] " + platform::Utf8ToCp936("定位失败 [代码:001]") + "\r\n";
  ASSERT_GE(bytes->size(), line.size());
  EXPECT_EQ(bytes->substr(bytes->size() - line.size()), line);
  EXPECT_TRUE(wintest::RemoveFile(path));
}

TEST(LogPlace, ABlankFolderMeansTheLogFolderBesideTheExecutable) {
  const TLogger logger(" ");
  EXPECT_EQ(logger.directory(), platform::ExecutableDirectory() + "log\\");
  EXPECT_TRUE(platform::DirectoryExists(logger.directory()));
  RemoveDirectoryW(WideFromUtf8(logger.directory()).c_str());
}

TEST(LogPlace, LinesOfOneDayGoToOneFileInAChineseFolder) {
  const wintest::TempFolder folder;
  const std::string directory = folder.path() + "日志\\";
  TLogger logger(directory, [] { return platform::FromLocalTime(platform::LocalTime{2024, 3, 5, 23, 59, 58, 7}); });
  logger.Write("第一行", 3);
  logger.Write("第二行", 2);
  EXPECT_EQ(logger.fileName(), "20240305.log");
  EXPECT_EQ(wintest::ReadBytes(directory + "20240305.log").value_or(""),
            "23:59:58.007 [Error] " + platform::Utf8ToCp936("第一行") + "\r\n" + "23:59:58.007 [Warning] " +
                platform::Utf8ToCp936("第二行") + "\r\n");
}

}  // namespace
