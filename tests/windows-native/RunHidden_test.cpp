// Hidden processes on Windows: started through CreateProcess, waited for, exit code read.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>

#include "platform/WideText_win32.h"

#include "WindowsFiles.h"
#include "platform/platform.h"

namespace {

struct RunCase {
  const char* name;
  std::string commandLine;
  int exitCode;
};

const RunCase kRunCases[] = {
    {"ExitCodeOfCmd", "cmd.exe /c exit 3", 3},
    {"ZeroExitCode", "cmd.exe /c exit 0", 0},
    {"LargeExitCode", "cmd.exe /c exit 300", 300},
    {"ChineseArgument", "cmd.exe /c if \"定位\"==\"定位\" exit 4", 4},
    {"MissingProgram", "vandrel-no-such-program-4711.exe --x", -1},
    {"EmptyLine", "", -1},
    {"OnlyBlanks", "   ", -1},
    {"TrailingBlanks", "cmd.exe /c exit 5  ", 5},
};

std::ostream& operator<<(std::ostream& out, const RunCase& c) { return out << c.name; }

class RunHiddenOnWindows : public testing::TestWithParam<RunCase> {};

TEST_P(RunHiddenOnWindows, ReturnsTheExitCode) {
  EXPECT_EQ(platform::RunHidden(GetParam().commandLine), GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, RunHiddenOnWindows, testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunHiddenOnWindowsWaits, TheProcessHasEndedWhenTheCallReturns) {
  const wintest::TempFolder folder;
  const std::string marker = folder.path() + "marker.txt";
  // The child waits about a second before it writes the marker and ends.
  EXPECT_EQ(platform::RunHidden("cmd.exe /c ping -n 2 127.0.0.1 >nul & echo x> \"" + marker + "\" & exit 6"), 6);
  EXPECT_TRUE(platform::FileExists(marker));
}

// An ipconfig.exe in the current folder (or the program's) is never the one that flushes the
// cache: the command names the system folder's.
TEST(FlushDnsOnWindows, TheCommandNamesTheSystemFoldersIpconfig) {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  const std::string expected = "\"" + Utf8FromWide(std::wstring(folder, length)) + "\\ipconfig.exe\" /flushdns";
  EXPECT_EQ(platform::FlushDnsCommand(), expected);
  const wintest::TempFolder planted;
  wintest::WriteBytes(planted.path() + "ipconfig.exe", "MZ");
  SetCurrentDirectoryW(WideFromUtf8(planted.path()).c_str());
  // The planted file is no program: starting it would fail (-1).
  EXPECT_NE(platform::RunHidden(platform::FlushDnsCommand()), -1);
  SetCurrentDirectoryW(L"C:\\");
}

// A handle the client holds open, even one marked inheritable, does not reach the child: once
// the client closes it, the file can be deleted while the child still runs (an inherited copy
// would hold it open without sharing).
TEST(RunHiddenOnWindowsHandles, TheChildInheritsNoHandle) {
  const wintest::TempFolder folder;
  const std::string path = folder.path() + "held.txt";
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE held =
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, &inheritable, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::string marker = folder.path() + "done.txt";
  std::thread child([&] { platform::RunHidden("cmd.exe /c ping -n 3 127.0.0.1 >nul & echo x> \"" + marker + "\""); });
  Sleep(300);
  CloseHandle(held);
  EXPECT_TRUE(DeleteFileW(WideFromUtf8(path).c_str())) << GetLastError();
  child.join();
  EXPECT_TRUE(platform::FileExists(marker));
}

}  // namespace
