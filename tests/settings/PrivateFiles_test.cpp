// The settings file, its lock file and the client's folders are private to their owner from
// the moment they exist: the new file that replaces config.ini, whatever the umask, the folders
// the client makes for its settings and its logs, and leftovers of a writer that crashed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "settings/FileContents.h"
#include "settings/IniFile.h"
#include "settings/SettingsError.h"
#include "settings/SettingsFile.h"
#include "settings/SystemFile.h"
#include "settings/TemporaryFile.h"
#include "uLogger/uLogger.h"
#include "TempHome.h"

namespace fs = std::filesystem;
using testsupport::SavedVariable;
using testsupport::TempHome;

namespace {

// The process's umask for one scope.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : saved_(umask(mask)) {}
  ~UmaskScope() { umask(saved_); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  mode_t saved_;
};

// The permission bits in octal, as ls and chmod write them: "600".
std::string ModeOf(const std::string& path) {
  std::ostringstream octal;
  octal << std::oct << static_cast<unsigned>(fs::status(path).permissions() & fs::perms::all);
  return octal.str();
}

// Names in `folder` that start with `prefix`, in order.
std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class PrivateFilesTest : public testing::Test {
 protected:
  std::string SettingsFolder() const { return home.configHome() + "KorvaneVandrel/"; }

  TempHome home;
};

struct ModeCase {
  mode_t umask;
  fs::perms mode;
  const char* octal;
};

// The temporary has its mode while it is still open and empty, before any byte is written; a
// file created with the default mode and restricted afterwards shows 0666 less the umask here.
TEST_F(PrivateFilesTest, TheReplacingFileHasItsModeFromItsFirstMoment) {
  const ModeCase cases[] = {{0, fs::perms(0600), "600"}, {022, fs::perms(0600), "600"}, {077, fs::perms(0755), "755"}};
  const std::string target = home.home() + "target";
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << c.umask << ", mode " << c.octal);
    const UmaskScope mask(c.umask);
    TTemporaryFile temporary(target, c.mode);
    EXPECT_EQ(ModeOf(temporary.path()), c.octal) << "while open";
    temporary.ReplaceTarget("secret");
    EXPECT_EQ(ModeOf(target), c.octal);
    EXPECT_EQ(TempHome::ReadBytes(target), "secret");
    EXPECT_FALSE(fs::exists(temporary.path()));
  }
}

// The new file is made, never opened: a name that exists, a link included, is refused, so that
// nothing written for config.ini can land in a file someone else prepared.
TEST_F(PrivateFilesTest, ANameThatExistsIsNeverOpened) {
  const std::string elsewhere = home.home() + "elsewhere";
  TempHome::WriteBytes(home.home() + "file", "kept");
  fs::create_symlink(elsewhere, home.home() + "dangling link");
  fs::create_symlink(home.home() + "file", home.home() + "link to a file");
  for (const char* name : {"file", "dangling link", "link to a file"}) {
    SCOPED_TRACE(name);
    std::error_code error;
    const systemfile::Handle file = systemfile::CreateExclusive(home.home() + name, fs::perms(0600), error);
    if (file != systemfile::kNoHandle) systemfile::Close(file);
    EXPECT_EQ(file, systemfile::kNoHandle);
    EXPECT_EQ(error, std::errc::file_exists) << error.message();
  }
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_EQ(TempHome::ReadBytes(home.home() + "file"), "kept");
}

TEST_F(PrivateFilesTest, TheSettingsFileAndItsLockFileArePrivateUnderAnOpenUmask) {
  const UmaskScope mask(0);
  TIniFile(SettingsFilePath()).WriteString("KORVANE", "password", "pw");
  EXPECT_EQ(ModeOf(home.settingsFile()), "600");
  EXPECT_EQ(ModeOf(home.settingsFile() + kLockSuffix), "600");
}

TEST_F(PrivateFilesTest, AnUnfinishedOrFailedReplacementLeavesNoTemporary) {
  const std::string target = home.home() + "target";
  std::string path;
  {
    const TTemporaryFile abandoned(target, fs::perms(0600));
    path = abandoned.path();
    EXPECT_TRUE(fs::exists(path));
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(target));

  // A folder in the target's place cannot be renamed over.
  fs::create_directories(target + "/inside");
  EXPECT_THROW(ReplaceFile(target, "x", fs::perms(0600)), ESettingsWrite);
  EXPECT_EQ(NamesStartingWith(home.home(), "target"), std::vector<std::string>{"target"});
}

// A writer that crashed left its temporaries under names this process would pick (process ids
// come round again): they are neither opened nor reused, and they block no write.
TEST_F(PrivateFilesTest, TemporariesLeftByACrashAreLeftAloneAndBlockNothing) {
  const std::string stale = "left by a crash";
  const std::string prefix = home.settingsFile() + ".tmp-" + std::to_string(getpid()) + "-";
  for (int n = 0; n < 3; ++n) TempHome::WriteBytes(prefix + std::to_string(n), stale);

  TIniFile ini(SettingsFilePath());
  ini.WriteString("KORVANE", "user", "a");
  ini.WriteString("KORVANE", "password", "b");
  EXPECT_EQ(ini.ReadString("KORVANE", "user", ""), "a");
  EXPECT_EQ(ini.ReadString("KORVANE", "password", ""), "b");
  for (int n = 0; n < 3; ++n) EXPECT_EQ(TempHome::ReadBytes(prefix + std::to_string(n)), stale);
  EXPECT_EQ(NamesStartingWith(SettingsFolder(), "config.ini").size(), 2u + 3u)
      << "config.ini, its lock file and the three leftovers, no temporary of these writes";
}

struct FolderCase {
  const char* label;
  std::vector<std::string> existing;  // folders below HOME made 0755 before the write
};

// The folders a write makes are 0700 under the usual umask 022; folders that exist keep their
// mode: the user or the administrator chose it, and config.ini itself is 0600 in any case.
TEST_F(PrivateFilesTest, TheSettingsFolderIsMadePrivateAndExistingFoldersAreLeftAlone) {
  const FolderCase cases[] = {
      {"nothing exists", {}},
      {"the config home exists", {".config"}},
      {"the settings folder exists", {".config", ".config/KorvaneVandrel"}},
  };
  const UmaskScope mask(022);
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(home.configHome());
    for (const std::string& folder : c.existing) {
      fs::create_directory(home.home() + folder);
      fs::permissions(home.home() + folder, fs::perms(0755));
    }
    TIniFile(SettingsFilePath()).WriteString("KORVANE", "password", "pw");
    for (const std::string folder : {".config", ".config/KorvaneVandrel"}) {
      const bool existed = std::find(c.existing.begin(), c.existing.end(), folder) != c.existing.end();
      EXPECT_EQ(ModeOf(home.home() + folder), existed ? "755" : "700") << folder;
    }
    EXPECT_EQ(ModeOf(home.settingsFile()), "600");
  }
}

// The client's state folder holds the log files: made like the settings folder.
TEST_F(PrivateFilesTest, TheLogFolderIsMadePrivate) {
  const SavedVariable savedState("XDG_STATE_HOME");
  testsupport::UnsetVariable("XDG_STATE_HOME");
  const UmaskScope mask(022);
  fs::create_directory(home.home() + ".local");
  fs::permissions(home.home() + ".local", fs::perms(0755));
  CreateLogger();
  FreeLogger();
  EXPECT_EQ(ModeOf(home.home() + ".local"), "755") << "existed before";
  EXPECT_EQ(ModeOf(home.home() + ".local/state"), "700");
  EXPECT_EQ(ModeOf(home.home() + ".local/state/KorvaneVandrel"), "700");
}

}  // namespace
