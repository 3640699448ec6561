// Deployment settings: where the service, its web portal and the update server are, and the
// key releases are signed with. The compiled-in values come from the deployment file the build
// was configured with (DeploymentValues.h, generated; the development build points at the
// local development service); start-up may override the addresses.
#pragma once

#include <string>
#include <string_view>

#include "Korvane/DeploymentValues.h"

namespace Korvane {

// The operator of the service and its customer-service numbers, as the windows name them.
inline constexpr const char* kOperatorName = "科瓦内车联网络科技有限公司";
inline constexpr const char* kServicePhone = "400-826-6610";
inline constexpr const char* kServiceQQ = "800066100";
inline constexpr const char* kDutyPhone = "0571-86610099";

// The numbers a driver texts "Y" to, to authorise locating: one of China Mobile, two of China
// Unicom (China Telecom numbers authorise through customer service).
inline constexpr const char* kChinaMobileAuthNumber = "106575266100";
inline constexpr const char* kChinaUnicomAuthNumber1 = "106550266101";
inline constexpr const char* kChinaUnicomAuthNumber2 = "106550266102";

// The development update key (64 hex digits). Its private half,
// devservice/development-update-key.pem, is in the repository and signs the releases that
// tests and demos publish: a release it signed is trusted from a loopback update address only,
// whatever key the client was built with.
inline constexpr const char* kDevelopmentUpdatePublicKey =
    "0156ea71b53b376199a63c2177338997160193def1fa73291fb49c05993b773b";

// True when `url` ("scheme://[user@]host[:port]/...") names this machine: localhost (and
// names under .localhost), 127.0.0.0/8, ::1, or 0.0.0.0.
bool IsLoopbackUrl(std::string_view url);

// Scheme and host, no trailing slash. Thread-safe.
std::string ApiBaseUrl();
void SetApiBaseUrl(const std::string& url);
std::string PortalBaseUrl();
void SetPortalBaseUrl(const std::string& url);
std::string UpdateBaseUrl();
void SetUpdateBaseUrl(const std::string& url);

}  // namespace Korvane
