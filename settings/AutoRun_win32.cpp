// The user's own Run value: value VandrelClient = the executable's full path, under the key
// Software\Microsoft\Windows\CurrentVersion\Run of HKEY_CURRENT_USER. Every user may write
// it: starting with Windows needs no administrator.
#include "settings/AutoRun.h"

#include <system_error>

#include "settings/SettingsError.h"
#include "platform/WideText_win32.h"

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::string RegistryValueName() {
  return std::string("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\") + kAutoRunName;
}

std::string SystemMessage(LONG code) { return std::system_category().message(static_cast<int>(code)); }

void WriteRunValue(HKEY key, const std::string& executablePath) {
  const std::wstring name = WideFromUtf8(kAutoRunName);
  const std::wstring data = WideFromUtf8(executablePath);
  const LONG rc = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  if (rc != ERROR_SUCCESS) throw ESettingsWrite("注册表值", RegistryValueName(), SystemMessage(rc));
}

}  // namespace

void SetAutoRun(const std::string& executablePath, bool remove) {
  HKEY key = nullptr;
  if (remove) {
    // Nothing to delete when the key is missing.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, WideFromUtf8(kAutoRunName).c_str());
    RegCloseKey(key);
    return;
  }
  // A new profile may lack the key: it is made.
  const LONG opened = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  if (opened != ERROR_SUCCESS) throw ESettingsWrite("注册表值", RegistryValueName(), SystemMessage(opened));
  try {
    WriteRunValue(key, executablePath);
  } catch (...) {
    RegCloseKey(key);
    throw;
  }
  RegCloseKey(key);
}
