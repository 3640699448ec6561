/*
 * Keeps the three base addresses in one process-wide record, starting from the compiled-in
 * defaults. Each read and write takes its mutex, and writes strip trailing slashes first. Read and
 * Write pick the field by pointer-to-member, so all six accessors share one locked path.
 */
#include "Korvane/Deployment.h"

#include <mutex>

#include "platform/ProxyList.h"

namespace Korvane {
namespace {

struct Urls {
  std::mutex lock;
  std::string api = kDefaultServiceUrl;
  std::string portal = kDefaultPortalUrl;
  std::string update = kDefaultUpdateUrl;
};

Urls& Deployment() {
  // A function-local static is initialised once, even when the first calls come from several
  // threads at the same time.
  static Urls urls;
  return urls;
}

// Base URLs are kept without a trailing slash: paths are appended to them as they stand.
std::string WithoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string Read(std::string Urls::*member) {
  std::lock_guard guard(Deployment().lock);
  // Returns a copy made under the lock, so a later Set cannot change a text a caller holds.
  return Deployment().*member;
}

void Write(std::string Urls::*member, const std::string& url) {
  std::lock_guard guard(Deployment().lock);
  Deployment().*member = WithoutTrailingSlash(url);
}

}  // namespace

bool IsLoopbackUrl(std::string_view url) {
  platform::UrlParts parts;
  return platform::SplitUrl(url, parts) && platform::IsLoopbackHost(parts.host);
}

std::string ApiBaseUrl() { return Read(&Urls::api); }
void SetApiBaseUrl(const std::string& url) { Write(&Urls::api, url); }
std::string PortalBaseUrl() { return Read(&Urls::portal); }
void SetPortalBaseUrl(const std::string& url) { Write(&Urls::portal, url); }
std::string UpdateBaseUrl() { return Read(&Urls::update); }
void SetUpdateBaseUrl(const std::string& url) { Write(&Urls::update, url); }

}  // namespace Korvane
