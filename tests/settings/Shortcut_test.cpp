// The desktop shortcut as an executable XDG desktop entry in a temporary HOME, and the Exec
// quoting of desktop entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/DesktopEntry.h"
#include "settings/Shortcut.h"
#include "TempHome.h"

namespace fs = std::filesystem;
using testsupport::TempHome;

namespace {

// The title holds non-ASCII characters and becomes both the Name= value and the entry's file name.
constexpr const char* kTitle = "KorvaneVandrel - 传统版";

class ShortcutTest : public testing::Test {
 protected:
  // Each test starts with a Desktop folder and a file at the executable path. That file is written
  // without execute permission, and CreateShortcut still accepts it.
  ShortcutTest() {
    fs::create_directories(home.desktop());
    TempHome::WriteBytes(Executable(), "#!/bin/sh\n");
  }
  std::string Executable() const { return home.home() + "apps/vandrel"; }
  std::string LinkPath() const { return home.desktop() + kTitle + ".desktop"; }

  TempHome home;
};

// Exec holds the quoted path, and Path holds the executable's folder with its trailing '/'. Lines
// end in LF, and the entry file itself must carry owner execute permission.
TEST_F(ShortcutTest, CreatesAnExecutableEntryForTheTarget) {
  ASSERT_TRUE(CreateShortcut(Executable(), kTitle));
  EXPECT_EQ(TempHome::ReadBytes(LinkPath()),
            "[Desktop Entry]\nType=Application\nName=KorvaneVandrel - 传统版\n"
            "Exec=\"" +
                Executable() + "\"\nPath=" + home.home() + "apps/\nTerminal=false\n");
  const fs::perms mode = fs::status(LinkPath()).permissions();
  EXPECT_NE(mode & fs::perms::owner_exec, fs::perms::none);
}

// An entry of the same name is overwritten whole, so nothing of the old Exec line remains.
TEST_F(ShortcutTest, ReplacesAnExistingLink) {
  TempHome::WriteBytes(LinkPath(), "[Desktop Entry]\nExec=/somewhere/else\n");
  ASSERT_TRUE(CreateShortcut(Executable(), kTitle));
  const std::string entry = TempHome::ReadBytes(LinkPath()).value();
  EXPECT_EQ(entry.find("/somewhere/else"), std::string::npos);
  EXPECT_NE(entry.find("Exec=\"" + Executable() + "\""), std::string::npos);
}

TEST_F(ShortcutTest, NoLinkForAMissingTarget) {
  // A missing path and a folder are both refused, and neither leaves an entry behind.
  EXPECT_FALSE(CreateShortcut(home.home() + "apps/missing", kTitle));
  EXPECT_FALSE(CreateShortcut(home.home() + "apps", kTitle)) << "a folder is no executable";
  EXPECT_FALSE(fs::exists(LinkPath()));
}

TEST_F(ShortcutTest, NoLinkForAnExecutableOnTheDesktop) {
  const std::string onDesktop = home.desktop() + "vandrel";
  TempHome::WriteBytes(onDesktop, "#!/bin/sh\n");
  // An executable that is already inside the desktop folder gets no entry.
  EXPECT_FALSE(CreateShortcut(onDesktop, kTitle));
  EXPECT_FALSE(fs::exists(LinkPath()));
}

TEST_F(ShortcutTest, NoLinkWithoutADesktopFolder) {
  fs::remove_all(home.desktop());
  // CreateShortcut fails without a desktop folder and does not create one.
  EXPECT_FALSE(CreateShortcut(Executable(), kTitle));
  EXPECT_FALSE(fs::exists(home.desktop()));
}

TEST_F(ShortcutTest, TheLinkGoesToTheDesktopOfUserDirs) {
  const std::string desk = home.home() + "Schreibtisch/";
  fs::create_directories(desk);
  // user-dirs.dirs names a different desktop folder; the entry goes there and not to HOME +
  // "Desktop/".
  TempHome::WriteBytes(home.configHome() + "user-dirs.dirs",
                       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  ASSERT_TRUE(CreateShortcut(Executable(), kTitle));
  EXPECT_TRUE(fs::exists(desk + kTitle + ".desktop"));
  EXPECT_FALSE(fs::exists(LinkPath()));
}

TEST(DesktopEntryTest, ExecQuotesTheProgramAsOneArgument) {
  struct Case {
    const char* program;
    const char* exec;
  };
  // The path goes in double quotes. '"', '$', '`' and '\' each get a backslash, which the string
  // escaping of the entry then doubles. So '"' ends as \\" in the file and one backslash ends as
  // four. '%' is doubled because Exec uses it for field codes, and non-ASCII bytes pass unchanged.
  const Case cases[] = {
      {"/opt/vandrel", R"("/opt/vandrel")"}, {"/home/a b/vandrel", R"("/home/a b/vandrel")"},
      {"/x/\"q\"", R"("/x/\\"q\\"")"},       {"/x/$HOME/`id`", R"("/x/\\$HOME/\\`id\\`")"},
      {"/x/100%", R"("/x/100%%")"},          {"/x/back\\slash", R"("/x/back\\\\slash")"},
      {"/桌面/车队", R"("/桌面/车队")"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExecValue(c.program), c.exec) << c.program;
}

TEST(DesktopEntryTest, StringValuesEscapeControlCharacters) {
  // Backslash, newline, tab and CR become \\, \n, \t and \r.
  EXPECT_EQ(EscapeEntryString("a\\b\nc\td\re"), R"(a\\b\nc\td\re)");
  // The newline in Name is escaped, so each key keeps one line. With an empty third field no Path
  // line is written.
  EXPECT_EQ(DesktopEntryText({"two\nlines", "/p", ""}),
            "[Desktop Entry]\nType=Application\nName=two\\nlines\nExec=\"/p\"\nTerminal=false\n");
}

}  // namespace
