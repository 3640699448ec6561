// The start-up registration on Windows: the value VandrelClient under the user's own Run key,
// read back through the registry.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/platform.h"
#include "settings/AutoRun.h"
#include "platform/WideText_win32.h"

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kNeighbour = L"VandrelNeighbourValue";

// A string value under the Run key; nullopt when it is missing.
std::optional<std::string> RunValue(const wchar_t* name) {
  wchar_t data[1024] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  const LONG rc = RegGetValueW(HKEY_CURRENT_USER, kRunKey, name, RRF_RT_ANY, &type, data, &size);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  return Utf8FromWide(data);
}

void SetNeighbour(const std::wstring& data) {
  RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kNeighbour, REG_SZ, data.c_str(),
                  static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

class AutoRunOnWindows : public testing::Test {
 protected:
  void SetUp() override { SetNeighbour(L"C:\\other.exe"); }
  void TearDown() override {
    SetAutoRun("", true);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kNeighbour);
  }
  const std::wstring valueName = WideFromUtf8(kAutoRunName);
};

TEST_F(AutoRunOnWindows, WritesTheExecutablesPathUnderItsName) {
  SetAutoRun("C:\\Program Files\\车辆\\vandrel.exe", false);
  EXPECT_EQ(RunValue(valueName.c_str()), "C:\\Program Files\\车辆\\vandrel.exe");
  EXPECT_EQ(RunValue(L"VandrelClient"), "C:\\Program Files\\车辆\\vandrel.exe");
}

TEST_F(AutoRunOnWindows, WritingAgainReplacesThePath) {
  SetAutoRun("C:\\a\\vandrel.exe", false);
  SetAutoRun("D:\\b\\vandrel.exe", false);
  EXPECT_EQ(RunValue(L"VandrelClient"), "D:\\b\\vandrel.exe");
}

TEST_F(AutoRunOnWindows, RemovingDeletesOnlyItsValue) {
  SetAutoRun("C:\\a\\vandrel.exe", false);
  SetAutoRun("C:\\a\\vandrel.exe", true);
  EXPECT_EQ(RunValue(L"VandrelClient"), std::nullopt);
  EXPECT_EQ(RunValue(kNeighbour), "C:\\other.exe");
}

// A new profile has no Run key: it is made, and the machine's Run key is left alone.
TEST_F(AutoRunOnWindows, AMissingRunKeyIsMadeAndTheMachinesKeyLeftAlone) {
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kNeighbour);
  RegDeleteKeyW(HKEY_CURRENT_USER, kRunKey);
  SetAutoRun("C:\\a\\vandrel.exe", false);
  EXPECT_EQ(RunValue(L"VandrelClient"), "C:\\a\\vandrel.exe");
  wchar_t data[1024] = {};
  DWORD size = sizeof data;
  EXPECT_NE(RegGetValueW(HKEY_LOCAL_MACHINE, kRunKey, L"VandrelClient", RRF_RT_ANY, nullptr, data, &size),
            ERROR_SUCCESS);
}

TEST_F(AutoRunOnWindows, RemovingAMissingValueChangesNothing) {
  EXPECT_NO_THROW(SetAutoRun("", true));
  EXPECT_EQ(RunValue(L"VandrelClient"), std::nullopt);
  EXPECT_EQ(RunValue(kNeighbour), "C:\\other.exe");
}

}  // namespace

namespace {

// The managed PC's policy that turns the client's own updates off: a DWORD other than 0 under
// the machine's Software\Policies\KorvaneVandrel.
TEST(UpdatePolicyOnWindows, DisableUpdateTurnsTheCheckOff) {
  constexpr const wchar_t* kPolicyKey = L"Software\\Policies\\KorvaneVandrel";
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPolicyKey);
  EXPECT_FALSE(platform::UpdatesTurnedOffByPolicy());
  for (const DWORD value : {DWORD{1}, DWORD{0}, DWORD{2}}) {
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, kPolicyKey, L"DisableUpdate", REG_DWORD, &value, sizeof value);
    EXPECT_EQ(platform::UpdatesTurnedOffByPolicy(), value != 0) << value;
  }
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPolicyKey);
  EXPECT_FALSE(platform::UpdatesTurnedOffByPolicy());
}

}  // namespace
