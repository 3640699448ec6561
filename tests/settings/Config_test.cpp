// The sign-in settings: loadConfig and saveConfig against config.ini in a temporary HOME.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/Config.h"
#include "settings/IniFile.h"
#include "settings/SettingsError.h"
#include "settings/SettingsFile.h"
#include "TempHome.h"

namespace fs = std::filesystem;
using testsupport::TempHome;

namespace {

// TempHome gives each test its own HOME, so config.ini starts out absent.
class ConfigTest : public testing::Test {
 protected:
  TempHome home;
};

// With no config.ini at all, the strings load empty and both flags load false.
TEST_F(ConfigTest, FirstStartGivesEmptyBoxesAndUncheckedChoices) {
  const TConfig config = loadConfig();
  EXPECT_EQ(config.user, "");
  EXPECT_EQ(config.password, "");
  EXPECT_FALSE(config.remember);
  EXPECT_FALSE(config.autologin);
}

// " pass word " comes back as "pass word": blanks around the value are stripped, inner ones kept.
TEST_F(ConfigTest, SavedSettingsLoadBack) {
  saveConfig(TConfig{"13800138000", " pass word ", true, true});
  const TConfig config = loadConfig();
  EXPECT_EQ(config.user, "13800138000");
  EXPECT_EQ(config.password, "pass word");  // the format strips blanks around values
  EXPECT_TRUE(config.remember);
  EXPECT_TRUE(config.autologin);
}

// Pins the file's exact bytes: the section header, the key order user, password, remember,
// autologin, CRLF line ends and flags written as 0 or 1; the user value is given as raw bytes, so
// its encoding in the file is pinned too.
TEST_F(ConfigTest, KeysAreWrittenInTheirOrder) {
  saveConfig(TConfig{"物流公司", "pw", false, true});
  EXPECT_EQ(TempHome::ReadBytes(home.settingsFile()),
            "[KORVANE]\r\nuser=\xCE\xEF\xC1\xF7\xB9\xAB\xCB\xBE\r\npassword=pw\r\n"
            "remember=0\r\nautologin=1\r\n");
}

// The password key stays, with an empty value (the "missing" default is not returned), and the old
// secret no longer appears anywhere in the file's bytes.
TEST_F(ConfigTest, SavingWithoutRememberErasesTheSavedPassword) {
  saveConfig(TConfig{"user1", "secret", true, false});
  // The login window fills the record with an empty password when "记住密码" is unchecked.
  saveConfig(TConfig{"user1", "", false, false});
  EXPECT_EQ(TIniFile(SettingsFilePath()).ReadString("KORVANE", "password", "missing"), "");
  EXPECT_EQ(TempHome::ReadBytes(home.settingsFile())->find("secret"), std::string::npos);
}

// Section and key names match in any case, and "0x1" reads as true for a flag.
TEST_F(ConfigTest, SectionAndKeyNamesMatchWithoutCase) {
  TempHome::WriteBytes(home.settingsFile(), "[Korvane]\r\nUSER=abc\r\nPassWord=x\r\nRemember=1\r\nAUTOLOGIN=0x1\r\n");
  const TConfig config = loadConfig();
  EXPECT_EQ(config.user, "abc");
  EXPECT_EQ(config.password, "x");
  EXPECT_TRUE(config.remember);
  EXPECT_TRUE(config.autologin);
}

// The file is made owner-read-only, so the first write throws ESettingsWrite; the old user,
// password and remember values all load back unchanged.
TEST_F(ConfigTest, AFailedWriteLeavesTheFollowingKeysUnwritten) {
  saveConfig(TConfig{"old", "old-pw", true, true});
  fs::permissions(home.settingsFile(), fs::perms::owner_read);
  EXPECT_THROW(saveConfig(TConfig{"new", "", false, false}), ESettingsWrite);
  const TConfig config = loadConfig();
  EXPECT_EQ(config.user, "old");
  EXPECT_EQ(config.password, "old-pw");
  EXPECT_TRUE(config.remember);
}

}  // namespace
