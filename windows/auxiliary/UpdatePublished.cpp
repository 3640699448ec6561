#include "windows/auxiliary/UpdatePublished.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "settings/IniFile.h"
#include "settings/SettingsError.h"
#include "settings/SettingsFile.h"
#include "windows/auxiliary/UpdateInfo.h"

namespace {

constexpr const char* kPublishedKey = "published";

}  // namespace

std::string LatestBelievablePublication() {
  const std::time_t later =
      std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + std::chrono::hours(24));
  std::tm utc{};
#if defined(_WIN32)
  gmtime_s(&utc, &later);
#else
  gmtime_r(&later, &utc);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string AcceptedPublication() {
  const std::string remembered = TIniFile(SettingsFilePath()).ReadString(kSectionUpdate, kPublishedKey, "");
  // A value that is no time of publication (edited by hand) holds nothing back, and one beyond
  // the clock plus a day holds back no more than that.
  if (!IsPublicationTime(remembered)) return {};
  return std::min(remembered, LatestBelievablePublication());
}

bool RememberPublication(const std::string& published, std::string& problem) {
  // A file "published" in the future would refuse every real release after it as a replay.
  if (published.empty() || published > LatestBelievablePublication() || published <= AcceptedPublication()) return true;
  try {
    TIniFile(SettingsFilePath()).WriteString(kSectionUpdate, kPublishedKey, published);
    return true;
  } catch (const ESettingsWrite& failure) {
    problem = failure.what();
    return false;
  }
}
