// config.ini through TIniFile in a temporary HOME: defaults, value encodings, code page 936,
// the file's permissions and atomic replacement, and writes that must fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "settings/IniFile.h"
#include "settings/SettingsError.h"
#include "settings/SettingsFile.h"
#include "TempHome.h"

namespace fs = std::filesystem;
using testsupport::TempHome;

namespace {

// One row: the text to parse, the default handed to ParseProfileInteger, and the expected result.
struct IntegerCase {
  const char* text;
  int defaultValue;
  int expected;
};

TEST(ParseProfileIntegerTest, ReadsDecimalAndHexadecimalAndFallsBackOnAnythingElse) {
  // The rows fix the rules. The text may be an optional sign with decimal digits, or "0x"/"0X"
  // with hex digits, and the whole text must be used. So "12abc", "1 2", "1.5" and "0x-5" give the
  // default. Hex is taken as 32 unsigned bits, so "0xFFFFFFFF" is -1. Decimal beyond the int range
  // and hex beyond 32 bits give the default. The lowest int is written -2147483647 - 1 because the
  // literal 2147483648 does not fit an int.
  const IntegerCase cases[] = {
      {"12", 11, 12},
      {"0", 11, 0},
      {"-3", 11, -3},
      {"+7", 11, 7},
      {"0x10", 11, 16},
      {"0X1f", 11, 31},
      {"0xFFFFFFFF", 0, -1},
      {"0x7FFFFFFF", 0, 2147483647},
      {"2147483647", 0, 2147483647},
      {"-2147483648", 0, -2147483647 - 1},
      {"2147483648", 5, 5},
      {"0x100000000", 5, 5},
      {"abc", 11, 11},
      {"", 11, 11},
      {"12abc", 11, 11},
      {"1.5", 11, 11},
      {"0x", 11, 11},
      {"0xG", 11, 11},
      {"0x-5", 11, 11},
      {"--1", 11, 11},
      {"-", 11, 11},
      {"1 2", 11, 11},
  };
  for (const IntegerCase& c : cases)
    EXPECT_EQ(ParseProfileInteger(c.text, c.defaultValue), c.expected) << '"' << c.text << '"';
}

// Each test gets its own TempHome, so SettingsFilePath resolves to a file inside a fresh temporary
// HOME.
class IniFileTest : public testing::Test {
 protected:
  void WriteSettings(const std::string& text) { TempHome::WriteBytes(home.settingsFile(), text); }
  // value() throws std::bad_optional_access when the file is missing, so a test calling this also
  // requires that the file exists.
  std::string SettingsBytes() const { return TempHome::ReadBytes(home.settingsFile()).value(); }

  TempHome home;
};

TEST_F(IniFileTest, TheSettingsFileLivesInTheConfigHome) { EXPECT_EQ(SettingsFilePath(), home.settingsFile()); }

TEST_F(IniFileTest, AMissingFileGivesEveryDefault) {
  const TIniFile ini(SettingsFilePath());
  EXPECT_EQ(ini.ReadString("KORVANE", "user", ""), "");
  EXPECT_EQ(ini.ReadString("KORVANE", "membershipnotify", "0"), "0");
  EXPECT_EQ(ini.ReadInteger("GRID", "fontsize", 11), 11);
  EXPECT_EQ(ini.ReadInteger("GRID", "sortby", 1), 1);
  EXPECT_EQ(ini.ReadInteger("GRID", "col0", 0), 0);
  EXPECT_FALSE(ini.ReadBool("GRID", "autocolwidth", false));
  EXPECT_TRUE(ini.ReadBool("GRID", "autocolwidth", true));
  // Reading leaves the disk untouched: a missing file answers each default and is not created.
  EXPECT_FALSE(fs::exists(home.settingsFile())) << "reading must not create the file";
}

struct StoredCase {
  const char* stored;  // the line in section GRID
  int integer;         // ReadInteger("GRID", "v", 11)
  bool boolean;        // ReadBool("GRID", "v", true)
};

// The header is "[grid]" while reads ask for GRID, and "V=9" is found by "v", so names match
// without case. Blanks around the value are trimmed ("v = 14 "). Text that is no number gives the
// default 11, and ReadBool keeps its default true. A value reading as 0 ("0", "0x0") is false and
// any other number is true, -1 included. A key "x" does not answer "v".
TEST_F(IniFileTest, StoredTextsReadAsIntegersAndBooleans) {
  const StoredCase cases[] = {
      {"v=12", 12, true},   {"v = 14 ", 14, true}, {"v=abc", 11, true}, {"v=", 11, true},
      {"v=0x10", 16, true}, {"v=0", 0, false},     {"v=0x0", 0, false}, {"v=2", 2, true},
      {"v=-1", -1, true},   {"V=9", 9, true},      {"x=5", 11, true},
  };
  for (const StoredCase& c : cases) {
    // Each case replaces the whole file and builds a new TIniFile over it.
    WriteSettings(std::string("[grid]\r\n") + c.stored + "\r\n");
    const TIniFile ini(SettingsFilePath());
    EXPECT_EQ(ini.ReadInteger("GRID", "v", 11), c.integer) << c.stored;
    EXPECT_EQ(ini.ReadBool("GRID", "v", true), c.boolean) << c.stored;
  }
}

TEST_F(IniFileTest, BlanksAroundAPasswordAreStripped) {
  TIniFile ini(SettingsFilePath());
  // Leading and trailing spaces and tabs are dropped on reading; the inner space stays.
  ini.WriteString("KORVANE", "password", "  secret word \t");
  EXPECT_EQ(ini.ReadString("KORVANE", "password", ""), "secret word");
}

TEST_F(IniFileTest, ChineseValuesAreCodePage936BytesInTheFile) {
  TIniFile ini(SettingsFilePath());
  // The value reaches the file as code page 936 bytes, and ReadString converts those bytes back to
  // the same text.
  ini.WriteString("KORVANE", "user", "张三");
  EXPECT_NE(SettingsBytes().find("user=\xD5\xC5\xC8\xFD\r\n"), std::string::npos);
  EXPECT_EQ(ini.ReadString("KORVANE", "user", ""), "张三");

  // The file is replaced behind the existing TIniFile, and the next read sees the new value. Reads
  // go to the file rather than to what was read before.
  WriteSettings("[KORVANE]\r\nuser=\xD5\xE3\xBD\xAD\r\n");  // 浙江 written by another program
  EXPECT_EQ(ini.ReadString("KORVANE", "user", ""), "浙江");
}

TEST_F(IniFileTest, EncodingsOfTheWrittenValues) {
  TIniFile ini(SettingsFilePath());
  // Booleans are written as 1 and 0 and integers in decimal. A date is written as year, two-digit
  // month and two-digit day joined by the date separator. Sections follow in the order first
  // written, and every line ends in CRLF. The separator comes from platform::DateSeparator, so the
  // expected text matches under any LC_TIME.
  ini.WriteBool("GRID", "autocolwidth", true);
  ini.WriteBool("GRID", "autorowheigth", false);
  ini.WriteInteger("GRID", "col4", -25);
  ini.WriteDate("KORVANE", "rebatenotify", platform::LocalTime{2024, 5, 4});
  const std::string sep(1, platform::DateSeparator());
  EXPECT_EQ(SettingsBytes(),
            "[GRID]\r\nautocolwidth=1\r\nautorowheigth=0\r\ncol4=-25\r\n"
            "[KORVANE]\r\nrebatenotify=2024" +
                sep + "05" + sep + "04\r\n");
}

TEST_F(IniFileTest, WritesKeepTheOtherKeysAndLeaveNoFileBeside) {
  WriteSettings("[KORVANE]\r\nuser=a\r\n[GRID]\r\nfontsize=14\r\n");
  TIniFile ini(SettingsFilePath());
  for (int i = 0; i < 9; ++i) ini.WriteInteger("GRID", "col" + std::to_string(i), 60 + i);
  ini.WriteString("korvane", "USER", "b");
  EXPECT_EQ(ini.ReadString("KORVANE", "user", ""), "b");
  EXPECT_EQ(ini.ReadInteger("GRID", "fontsize", 11), 14);
  EXPECT_EQ(ini.ReadInteger("GRID", "col8", 0), 68);

  // The writers' lock file stays beside the file; no temporary does.
  std::vector<std::string> names;
  // Only names starting with "config" are collected. Exactly config.ini and config.ini.lock must
  // remain: none of the ten writes left a temporary beside them.
  for (const auto& entry : fs::directory_iterator(fs::path(home.settingsFile()).parent_path()))
    if (entry.path().filename().string().rfind("config", 0) == 0) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"config.ini", "config.ini.lock"}));
}

// Section and key names are code page 936 in the file, as the values are.
TEST_F(IniFileTest, ChineseKeyNamesAreCodePage936BytesInTheFile) {
  WriteSettings("[KORVANE]\r\n\xD3\xC3\xBB\xA7=abc\r\n");  // 用户=abc
  TIniFile ini(SettingsFilePath());
  EXPECT_EQ(ini.ReadString("KORVANE", "用户", "-"), "abc");
  ini.WriteString("KORVANE", "用户", "x");
  ini.WriteString("车辆", "用户", "y");
  EXPECT_EQ(SettingsBytes(), "[KORVANE]\r\n\xD3\xC3\xBB\xA7=x\r\n[\xB3\xB5\xC1\xBE]\r\n\xD3\xC3\xBB\xA7=y\r\n");
  EXPECT_EQ(ini.ReadString("车辆", "用户", "-"), "y");
}

// Another tool may end lines with a lone CR, the last one too: every key, those written
// after it included, still reads.
TEST_F(IniFileTest, ALoneCrEndsALine) {
  // The first three files end lines in a lone CR, the last line included; the fourth uses CRLF.
  // The key read first and the keys appended after a CR-terminated line must all read back. sortby
  // gets default 2 and, in the third file, stored 2, so that read only shows GRID still parses.
  const char* const files[] = {
      "[KORVANE]\r\nuser=a\r",
      "[KORVANE]\ruser=a\r",
      "[KORVANE]\ruser=a\r[GRID]\rsortby=2\r",
      "[KORVANE]\r\nuser=a\r\n",
  };
  for (const char* file : files) {
    // Any failure in the loop is reported with the file text, its CR and LF escaped.
    SCOPED_TRACE(testing::PrintToString(std::string(file)));
    WriteSettings(file);
    TIniFile ini(SettingsFilePath());
    EXPECT_EQ(ini.ReadString("KORVANE", "user", "-"), "a");
    ini.WriteString("KORVANE", "password", "b");
    ini.WriteBool("KORVANE", "remember", true);
    EXPECT_EQ(ini.ReadString("KORVANE", "user", "-"), "a");
    EXPECT_EQ(ini.ReadString("KORVANE", "password", "-"), "b");
    EXPECT_TRUE(ini.ReadBool("KORVANE", "remember", false));
    EXPECT_EQ(ini.ReadInteger("GRID", "sortby", 2), 2);
  }
}

TEST_F(IniFileTest, TheFileIsPrivateToItsOwner) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows keeps no owner/group/other bits: the profile folder's access list decides";
#endif
  WriteSettings("[GRID]\r\nsortby=2\r\n");
  // The old file is opened up to 0644 first. After one write it must be 0600, so the mode comes
  // from the write and is not copied from the old file.
  fs::permissions(home.settingsFile(), fs::perms(0644));
  TIniFile ini(SettingsFilePath());
  ini.WriteString("KORVANE", "password", "pw");
  // Masking with perms::all leaves only the nine read, write and execute bits for the comparison.
  EXPECT_EQ(fs::status(home.settingsFile()).permissions() & fs::perms::all, fs::perms(0600));
}

TEST_F(IniFileTest, AWriteReplacesTheFileRatherThanRewritingIt) {
  WriteSettings("[GRID]\r\nsortby=2\r\n");
  const std::string copy = home.home() + "hard-link-to-old-contents";
  // The hard link shares the old file's data. A rewrite in place would show the new text through
  // the link. A replacement puts a new file under the name config.ini and leaves the link with the
  // old bytes.
  fs::create_hard_link(home.settingsFile(), copy);
  TIniFile ini(SettingsFilePath());
  ini.WriteInteger("GRID", "sortby", 3);
  // The old file was never opened for writing: a crash could not have cut it short.
  EXPECT_EQ(TempHome::ReadBytes(copy), "[GRID]\r\nsortby=2\r\n");
  EXPECT_EQ(ini.ReadInteger("GRID", "sortby", 1), 3);
}

TEST_F(IniFileTest, AReadOnlyFileIsNotWrittenAndTheErrorNamesIt) {
  WriteSettings("[KORVANE]\r\nuser=a\r\n");
  // With only owner read, the write must throw ESettingsWrite. Its target() and its message must
  // both name the settings file, and the file must keep its bytes. Only ESettingsWrite is caught;
  // any other exception escapes and fails the test.
  fs::permissions(home.settingsFile(), fs::perms::owner_read);
  TIniFile ini(SettingsFilePath());
  try {
    ini.WriteString("KORVANE", "user", "b");
    FAIL() << "a read-only settings file was written";
  } catch (const ESettingsWrite& error) {
    EXPECT_EQ(error.target(), home.settingsFile());
    EXPECT_NE(std::string(error.what()).find(home.settingsFile()), std::string::npos);
  }
  EXPECT_EQ(SettingsBytes(), "[KORVANE]\r\nuser=a\r\n");
}

TEST_F(IniFileTest, AFolderThatCannotBeMadeFailsTheWrite) {
  // A regular file where the settings folder belongs makes the folder impossible to create. The
  // write must report that as ESettingsWrite.
  TempHome::WriteBytes(home.configHome() + "KorvaneVandrel", "a file where the folder belongs");
  TIniFile ini(SettingsFilePath());
  EXPECT_THROW(ini.WriteString("KORVANE", "user", "b"), ESettingsWrite);
}

}  // namespace
