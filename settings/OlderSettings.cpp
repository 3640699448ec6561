/*
 * Copies an older settings file into the place of the settings file when none exists yet. It does
 * so under the same lock file that TIniFile writers take, and returns which file it copied.
 */
#include "settings/OlderSettings.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/platform.h"
#include "settings/FileContents.h"
#include "settings/FileLock.h"
#include "settings/IniFile.h"
#include "settings/SettingsError.h"
#include "settings/SettingsFile.h"
#include "settings/Utf8Path.h"

namespace {

constexpr auto kPrivateFile = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(PathFromUtf8(path), error);
}

}  // namespace

std::string TakeOverOlderSettings(const std::string& settingsFile, const std::vector<std::string>& olderFiles) {
  // An existing settings file, even an unreadable one, ends the take-over before any older file is
  // read.
  if (Exists(settingsFile)) return {};
  for (const std::string& older : olderFiles) {
    const std::optional<std::string> bytes = ReadFileContents(older);
    if (!bytes) continue;
    const std::string folder = platform::FolderOf(settingsFile);
    if (!folder.empty() && !platform::CreatePrivateDirectories(folder))
      throw FileWriteError(settingsFile, "无法创建文件夹 " + folder);
    // Under the writers' lock: a window that writes a key meanwhile is not overwritten.
    const TFileLock lock(settingsFile + kLockSuffix, settingsFile);
    // Checked again under the lock, because another process or thread may have made the file
    // between the first check and the lock.
    if (Exists(settingsFile)) return {};
    ReplaceFile(settingsFile, *bytes, kPrivateFile);
    return older;
  }
  return {};
}

std::string TakeOverOlderSettings() {
  return TakeOverOlderSettings(SettingsFilePath(), platform::OlderSettingsFiles());
}
