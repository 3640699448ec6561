#include "settings/Config.h"

#include <optional>

#include "platform/platform.h"
#include "settings/IniFile.h"
#include "settings/SettingsError.h"
#include "settings/SettingsFile.h"

TConfig Config;

namespace {

// Marks a password kept protected (platform::ProtectSecret's hex digits follow).
constexpr std::string_view kProtectedMark = "dpapi:";

bool IsProtected(std::string_view stored) { return stored.substr(0, kProtectedMark.size()) == kProtectedMark; }

}  // namespace

std::string StoredPassword(const std::string& password) {
  if (password.empty()) return {};
  const std::optional<std::string> protectedHex = platform::ProtectSecret(password);
  return protectedHex ? std::string(kProtectedMark) + *protectedHex : password;
}

std::string PasswordFromStored(const std::string& stored) {
  if (!platform::ProtectsSecrets() || !IsProtected(stored)) return stored;
  // Another user's or another machine's password cannot be read: none is filled in.
  return platform::UnprotectSecret(std::string_view(stored).substr(kProtectedMark.size())).value_or(std::string());
}

bool NeedsProtection(const std::string& stored) {
  return platform::ProtectsSecrets() && !stored.empty() && !IsProtected(stored);
}

TConfig loadConfig() {
  const TIniFile ini(SettingsFilePath());
  TConfig config;
  config.user = ini.ReadString(kSectionKorvane, "user", "");
  const std::string stored = ini.ReadString(kSectionKorvane, "password", "");
  config.password = PasswordFromStored(stored);
  config.remember = ini.ReadBool(kSectionKorvane, "remember", false);
  config.autologin = ini.ReadBool(kSectionKorvane, "autologin", false);
  // A plain password of an older client is read this once and kept protected from now on. A
  // file that cannot be written keeps it as it was; the next sign-in writes it again.
  if (NeedsProtection(stored)) {
    try {
      TIniFile(ini.FileName()).WriteString(kSectionKorvane, "password", StoredPassword(config.password));
    } catch (const ESettingsWrite&) {
    }
  }
  return config;
}

void saveConfig(const TConfig& config) {
  TIniFile ini(SettingsFilePath());
  ini.WriteString(kSectionKorvane, "user", config.user);
  ini.WriteString(kSectionKorvane, "password", StoredPassword(config.password));
  ini.WriteBool(kSectionKorvane, "remember", config.remember);
  ini.WriteBool(kSectionKorvane, "autologin", config.autologin);
}
