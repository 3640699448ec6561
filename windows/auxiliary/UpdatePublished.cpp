#include "windows/auxiliary/UpdatePublished.h"

#include "settings/IniFile.h"
#include "settings/SettingsError.h"
#include "settings/SettingsFile.h"
#include "windows/auxiliary/UpdateInfo.h"

namespace {

constexpr const char* kPublishedKey = "published";

}  // namespace

std::string AcceptedPublication() {
  const std::string remembered =
      TIniFile(SettingsFilePath()).ReadString(kSectionUpdate, kPublishedKey, "");
  // A value that is no time of publication (edited by hand) holds nothing back.
  return IsPublicationTime(remembered) ? remembered : std::string();
}

bool RememberPublication(const std::string& published, std::string& problem) {
  if (published.empty() || published <= AcceptedPublication()) return true;
  try {
    TIniFile(SettingsFilePath()).WriteString(kSectionUpdate, kPublishedKey, published);
    return true;
  } catch (const ESettingsWrite& failure) {
    problem = failure.what();
    return false;
  }
}
