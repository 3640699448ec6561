// The client's places on Windows: config.ini in the Windows directory, the log folder "C:\\"
// and the day's file yyyymmdd.log, the log folder beside the executable.
#include <gtest/gtest.h>

#include <string>

#include "WindowsFiles.h"
#include "platform/platform.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"
#include "settings/WideText_win32.h"
#include "uLogger/uLogger.h"

namespace {

std::string WindowsDirectory() {
  wchar_t path[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(path, MAX_PATH);
  return Utf8FromWide(std::wstring(path, length));
}

TEST(SettingsPlace, ConfigIniLiesInTheWindowsDirectory) {
  EXPECT_EQ(SettingsFilePath(), WindowsDirectory() + "\\config.ini");
  EXPECT_EQ(platform::SettingsDirectory(), WindowsDirectory() + "\\");
}

// The sign-in settings go to the Windows directory's config.ini and come back.
TEST(SettingsPlace, SavedSignInSettingsReadBack) {
  const std::string path = WindowsDirectory() + "\\config.ini";
  const std::optional<std::string> before = wintest::ReadBytes(path);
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
  EXPECT_EQ(wintest::ReadBytes(path).value_or(""),
            "[KORVANE]\r\nuser=\xD5\xC5\xC8\xFD\r\npassword=pw 1\r\nremember=1\r\nautologin=0\r\n");
  if (before)
    wintest::WriteBytes(path, *before);
  else
    wintest::RemoveFile(path);
}

TEST(LogPlace, TheDefaultFolderIsTheRootOfDriveCWrittenWithTwoSeparators) {
  EXPECT_EQ(platform::DefaultLogDirectory(), "C:\\\\");
  EXPECT_TRUE(platform::DirectoryExists(platform::DefaultLogDirectory()));
}

// LogError writes the day's file in the root of drive C: "C:\\" + yyyymmdd.log reaches the
// same file as "C:\" + yyyymmdd.log.
TEST(LogPlace, LogErrorWritesTheDaysFileInTheRootOfDriveC) {
  FreeLogger();
  const std::string stampBefore = wintest::TodayStamp();
  LogError("定位失败 [代码:001]");
  ASSERT_NE(Logger, nullptr);
  const std::string name = Logger->fileName();
  FreeLogger();
  const std::string stampAfter = wintest::TodayStamp();
  EXPECT_TRUE(name == stampBefore + ".log" || name == stampAfter + ".log") << name;

  const std::string path = "C:\\" + name;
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
  TLogger logger(directory, [] {
    return platform::FromLocalTime(platform::LocalTime{2024, 3, 5, 23, 59, 58, 7});
  });
  logger.Write("第一行", 3);
  logger.Write("第二行", 2);
  EXPECT_EQ(logger.fileName(), "20240305.log");
  EXPECT_EQ(wintest::ReadBytes(directory + "20240305.log").value_or(""),
            "23:59:58.007 [Error] " + platform::Utf8ToCp936("第一行") + "\r\n" +
                "23:59:58.007 [Warning] " + platform::Utf8ToCp936("第二行") +
                "\r\n");
}

}  // namespace
