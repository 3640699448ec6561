// Hidden processes on Windows: started through CreateProcess, waited for, exit code read.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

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
  EXPECT_EQ(platform::RunHidden("cmd.exe /c ping -n 2 127.0.0.1 >nul & echo x> \"" + marker +
                                "\" & exit 6"),
            6);
  EXPECT_TRUE(platform::FileExists(marker));
}

}  // namespace
