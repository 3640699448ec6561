// The desktop session on Windows: the user's folders, the Windows directory of older clients,
// the shell verb "open" and the user's locale.
#include "platform/platform.h"

#include <cstdio>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include "platform/WideText_win32.h"

namespace platform {

namespace {

std::string WithTrailingSeparator(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

// A folder of the shell; `create` makes it when a new profile lacks it.
std::string ShellFolder(int folder, bool create = false) {
  wchar_t path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, folder, create ? TRUE : FALSE)) return {};
  return WithTrailingSeparator(Utf8FromWide(path));
}

std::string WindowsDirectory() {
  wchar_t path[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "C:\\Windows\\";
  return WithTrailingSeparator(Utf8FromWide(path));
}

// The user's local (not roaming) application-data folder.
std::string LocalApplicationDataDirectory() { return ShellFolder(CSIDL_LOCAL_APPDATA, true); }

}  // namespace

std::string UserConfigDirectory() { return ShellFolder(CSIDL_APPDATA, true); }

std::string SettingsDirectory() { return UserConfigDirectory() + "KorvaneVandrel\\"; }

std::string DefaultLogDirectory() { return LocalApplicationDataDirectory() + "KorvaneVandrel\\"; }

// Windows kept the writes of a 32-bit program without a manifest to a protected folder under
// VirtualStore, at the folder's path without its drive.
std::vector<std::string> OlderSettingsFiles() {
  const std::string windows = WindowsDirectory();
  std::vector<std::string> files;
  const std::size_t drive = windows.find(":\\");
  const std::string local = LocalApplicationDataDirectory();
  if (drive != std::string::npos && local.size() > 1)
    files.push_back(local + "VirtualStore\\" + windows.substr(drive + 2) + "config.ini");
  files.push_back(windows + "config.ini");
  return files;
}

// Special folder number 0: the desktop.
std::string DesktopDirectory() { return ShellFolder(CSIDL_DESKTOP); }

bool OpenUrl(const std::string& url) {
  const std::wstring wide = WideFromUtf8(url);
  const HINSTANCE rc = ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(rc) > 32;
}

char DateSeparator() {
  wchar_t separator[8] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator, 8) == 0 || separator[0] == L'\0' ||
      separator[0] > 0x7F)
    return '/';
  return static_cast<char>(separator[0]);
}

// Year, month and day in that order whatever order the locale's short date uses, so that the
// date reads back as the reminders expect ("5/20/2024" would not).
}  // namespace platform
