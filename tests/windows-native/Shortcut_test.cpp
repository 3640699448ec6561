// The desktop shortcut on Windows: a shell link in the shell's desktop folder, read back
// through IShellLink: target, working folder, and no run-as-administrator flag.
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

#include "WindowsFiles.h"
#include "platform/platform.h"
#include "settings/Shortcut.h"
#include "platform/WideText_win32.h"

namespace {

const std::string kTitle = "KorvaneVandrel - 传统版";
constexpr DWORD kRunAsAdministrator = 0x2000;

struct LinkContents {
  std::string target;
  std::string workingDirectory;
  DWORD flags = 0;
};

// The link file read through the shell; false when it cannot be loaded.
bool ReadLink(const std::string& path, LinkContents& contents) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return false;
  IPersistFile* file = nullptr;
  IShellLinkDataList* data = nullptr;
  bool ok = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
            SUCCEEDED(file->Load(WideFromUtf8(path).c_str(), STGM_READ));
  wchar_t text[MAX_PATH] = {};
  ok = ok && SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH));
  contents.target = Utf8FromWide(text);
  ok = ok && SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH));
  contents.workingDirectory = Utf8FromWide(text);
  ok = ok && SUCCEEDED(link->QueryInterface(IID_IShellLinkDataList, reinterpret_cast<void**>(&data))) &&
       SUCCEEDED(data->GetFlags(&contents.flags));
  if (data) data->Release();
  if (file) file->Release();
  link->Release();
  return ok;
}

// Whether this system's shell link keeps the data flags it is given. Wine's does not: its
// SetFlags succeeds and changes nothing, so there the flag cannot be seen.
bool ShellLinkKeepsFlags() {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return false;
  IShellLinkDataList* data = nullptr;
  DWORD flags = 0;
  const bool kept = SUCCEEDED(link->QueryInterface(IID_IShellLinkDataList, reinterpret_cast<void**>(&data))) &&
                    SUCCEEDED(data->SetFlags(kRunAsAdministrator)) && SUCCEEDED(data->GetFlags(&flags)) &&
                    (flags & kRunAsAdministrator) != 0;
  if (data) data->Release();
  link->Release();
  return kept;
}

class ShortcutOnWindows : public testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    target = folder.path() + "车辆定位\\vandrel.exe";
    CreateDirectoryW(WideFromUtf8(folder.path() + "车辆定位").c_str(), nullptr);
    wintest::WriteBytes(target, "MZ");
  }
  void TearDown() override {
    wintest::RemoveFile(linkPath);
    CoUninitialize();
  }

  wintest::TempFolder folder;
  std::string target;
  const std::string linkPath = platform::DesktopDirectory() + kTitle + ".lnk";
};

TEST_F(ShortcutOnWindows, TheLinkStartsTheTargetInItsFolder) {
  ASSERT_TRUE(CreateShortcut(target, kTitle));
  LinkContents link;
  ASSERT_TRUE(ReadLink(linkPath, link)) << linkPath;
  EXPECT_EQ(link.target, target);
  EXPECT_EQ(link.workingDirectory, platform::FolderOf(target));
}

// An older client's link asked to run as administrator; the link made now replaces it
// without the flag.
TEST_F(ShortcutOnWindows, TheLinkNoLongerRunsAsAdministrator) {
  if (!ShellLinkKeepsFlags()) GTEST_SKIP() << "this system's shell link keeps no data flags";
  ASSERT_TRUE(CreateShortcut(target, kTitle));
  LinkContents link;
  ASSERT_TRUE(ReadLink(linkPath, link)) << linkPath;
  EXPECT_EQ(link.flags & kRunAsAdministrator, 0u);
}

TEST_F(ShortcutOnWindows, ALaterLinkReplacesTheEarlierOne) {
  const std::string other = folder.path() + "other.exe";
  wintest::WriteBytes(other, "MZ");
  ASSERT_TRUE(CreateShortcut(other, kTitle));
  ASSERT_TRUE(CreateShortcut(target, kTitle));
  LinkContents link;
  ASSERT_TRUE(ReadLink(linkPath, link));
  EXPECT_EQ(link.target, target);
}

TEST_F(ShortcutOnWindows, NoLinkForAMissingTarget) {
  EXPECT_FALSE(CreateShortcut(folder.path() + "missing.exe", kTitle));
  EXPECT_FALSE(platform::FileExists(linkPath));
}

TEST_F(ShortcutOnWindows, NoLinkForAnExecutableOnTheDesktop) {
  const std::string onDesktop = platform::DesktopDirectory() + "vandrel-test.exe";
  wintest::WriteBytes(onDesktop, "MZ");
  EXPECT_FALSE(CreateShortcut(onDesktop, kTitle));
  EXPECT_FALSE(platform::FileExists(linkPath));
  wintest::RemoveFile(onDesktop);
}

}  // namespace
