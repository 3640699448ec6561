// Paths and folders: folder parts, the executable, the log folder and folder creation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <ostream>
#include <string>

#include "support/TempDir.h"
#include "platform/platform.h"

namespace {

// One row of the FolderOf table: the input path and the folder expected back, trailing separator
// included.
struct FolderCase {
  const char* path;
  const char* folder;
};

// Lets gtest print a failing row as "path" -> "folder" in the test's name and message instead of
// as raw struct bytes.
std::ostream& operator<<(std::ostream& out, const FolderCase& c) {
  return out << "\"" << c.path << "\" -> \"" << c.folder << "\"";
}

class FolderOfTable : public ::testing::TestWithParam<FolderCase> {};

// FolderOf keeps everything up to and including the last '/': "/usr/bin/vandrel" gives
// "/usr/bin/", a path already ending in '/' comes back whole, a name without any '/' or an empty
// path gives "", and doubled separators are kept as they are, so "a/b//c" gives "a/b//".
TEST_P(FolderOfTable, KeepsEverythingUpToTheLastSeparator) {
  EXPECT_EQ(platform::FolderOf(GetParam().path), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Paths, FolderOfTable,
                         ::testing::Values(FolderCase{"/usr/bin/vandrel", "/usr/bin/"},
                                           FolderCase{"/usr/bin/", "/usr/bin/"}, FolderCase{"/vandrel", "/"},
                                           FolderCase{"vandrel", ""}, FolderCase{"", ""},
                                           FolderCase{"a/b//c", "a/b//"}));

// The path must be absolute and its last part must be "platform_test", so the test binary has to
// be built under that name; ExecutableDirectory is expected to equal FolderOf of that path, and so
// ends in '/'.
TEST(ExecutablePath, NamesThisTestProgram) {
  const std::string path = platform::ExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "platform_test");
  EXPECT_TRUE(platform::FileExists(path));
  EXPECT_EQ(platform::ExecutableDirectory(), platform::FolderOf(path));
  EXPECT_TRUE(platform::DirectoryExists(platform::ExecutableDirectory()));
}

// An absolute XDG_STATE_HOME wins over HOME and gets "KorvaneVandrel/" appended; HOME points at a
// temporary folder, so a result built from HOME would differ.
TEST(DefaultLogDirectory, UsesXdgStateHome) {
  TempDir home;
  ScopedEnv homeVar("HOME", home.path().c_str());
  ScopedEnv state("XDG_STATE_HOME", "/var/tmp/state");
  EXPECT_EQ(platform::DefaultLogDirectory(), "/var/tmp/state/KorvaneVandrel/");
}

// Each loop pass sets XDG_STATE_HOME to one of three unusable values (the nullptr case is reported
// as unset), and each must give the same HOME-based folder; the ScopedEnv of a pass is destroyed
// before the next one is made.
TEST(DefaultLogDirectory, FallsBackToHomeWhenXdgStateHomeIsUnsetEmptyOrRelative) {
  TempDir home;  // ends in "/": the result must not double it
  ScopedEnv homeVar("HOME", home.path().c_str());
  const std::string expected = home.path() + ".local/state/KorvaneVandrel/";
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative/state"}) {
    ScopedEnv state("XDG_STATE_HOME", value);
    EXPECT_EQ(platform::DefaultLogDirectory(), expected) << (value ? value : "(unset)");
  }
}

// With HOME "/home/dispatcher" and no trailing '/', one separator is inserted before
// ".local/state/KorvaneVandrel/".
TEST(DefaultLogDirectory, HomeWithoutTrailingSeparator) {
  ScopedEnv homeVar("HOME", "/home/dispatcher");
  ScopedEnv state("XDG_STATE_HOME", nullptr);
  EXPECT_EQ(platform::DefaultLogDirectory(), "/home/dispatcher/.local/state/KorvaneVandrel/");
}

// Each test gets a fresh TempDir; MakeFile writes a one-byte regular file at the given path.
class FolderFixture : public ::testing::Test {
 protected:
  void MakeFile(const std::string& path) { std::ofstream(path) << "x"; }
  TempDir dir;
};

// The precondition that "a" does not exist yet makes sure the call really creates all three
// levels.
TEST_F(FolderFixture, CreatesNestedFolders) {
  const std::string nested = dir.path() + "a/b/c/";
  ASSERT_FALSE(platform::DirectoryExists(dir.path() + "a"));
  EXPECT_TRUE(platform::CreateDirectories(nested));
  EXPECT_TRUE(platform::DirectoryExists(dir.path() + "a/b"));
  EXPECT_TRUE(platform::DirectoryExists(nested));
  // Existing folders are fine, with or without the trailing separator.
  EXPECT_TRUE(platform::CreateDirectories(nested));
  EXPECT_TRUE(platform::CreateDirectories(dir.path() + "a/b/c"));
}

// Folder names in multi-byte UTF-8 must be created and found like ASCII ones.
TEST_F(FolderFixture, CreatesFolderNamesWithChineseText) {
  const std::string nested = dir.path() + "日志/文件夹/";
  EXPECT_TRUE(platform::CreateDirectories(nested));
  EXPECT_TRUE(platform::DirectoryExists(nested));
}

// Creation fails when a path goes through a regular file, when the target itself is a regular
// file, and for an empty path.
TEST_F(FolderFixture, FailsBelowARegularFile) {
  MakeFile(dir.path() + "file");
  EXPECT_FALSE(platform::CreateDirectories(dir.path() + "file/sub/"));
  EXPECT_FALSE(platform::CreateDirectories(dir.path() + "file"));
  EXPECT_FALSE(platform::CreateDirectories(""));
}

// FileExists is false for a folder and DirectoryExists is false for a file; both are false for a
// missing path.
TEST_F(FolderFixture, FileAndDirectoryExistTellTheKindsApart) {
  MakeFile(dir.path() + "file");
  EXPECT_TRUE(platform::FileExists(dir.path() + "file"));
  EXPECT_FALSE(platform::DirectoryExists(dir.path() + "file"));
  EXPECT_TRUE(platform::DirectoryExists(dir.path()));
  EXPECT_FALSE(platform::FileExists(dir.path()));
  EXPECT_FALSE(platform::FileExists(dir.path() + "missing"));
  EXPECT_FALSE(platform::DirectoryExists(dir.path() + "missing"));
}

// The second argument is FileExists(path): false on the first pass, so the file is created, and
// true on the second, so the file is appended to.
TEST_F(FolderFixture, OpenAppendCreatesThenAppends) {
  const std::string path = dir.path() + "20240305.log";
  for (const char* part : {"one\r\n", "two\r\n"}) {
    std::FILE* f = platform::OpenAppend(path, platform::FileExists(path));
    ASSERT_NE(f, nullptr);
    std::fputs(part, f);
    std::fclose(f);
  }
  // Read in binary mode so the "\r\n" line ends are compared exactly as they were written.
  std::ifstream in(path, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "one\r\ntwo\r\n");
  // A missing parent folder is not created: the open fails with nullptr.
  EXPECT_EQ(platform::OpenAppend(dir.path() + "missing/x.log", false), nullptr);
}

}  // namespace
