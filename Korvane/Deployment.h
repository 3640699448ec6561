// Deployment settings: where the service, its web portal and the update server are.
// Compiled-in defaults point at the local development service; start-up may override them.
#pragma once

#include <string>

namespace Korvane {

inline constexpr const char* kDefaultServiceUrl = "http://127.0.0.1:8610";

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

// The Ed25519 public key that every release on the update server must be signed with, as 64
// hex digits (the raw 32-byte key). This is the development key: its private half,
// devservice/development-update-key.pem, signs the releases that tests and demos publish.
// A real deployment builds the client with the public key of its own signing key instead
// (scripts/sign-update keygen prints it) and keeps that private key off the update server.
inline constexpr const char* kUpdatePublicKey =
    "0156ea71b53b376199a63c2177338997160193def1fa73291fb49c05993b773b";

// Scheme and host, no trailing slash. Thread-safe.
std::string ApiBaseUrl();
void SetApiBaseUrl(const std::string& url);
std::string PortalBaseUrl();
void SetPortalBaseUrl(const std::string& url);
std::string UpdateBaseUrl();
void SetUpdateBaseUrl(const std::string& url);

}  // namespace Korvane
