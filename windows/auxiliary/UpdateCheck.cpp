/*
 * Fetches the update information file and its signature, each under its own size limit, and turns
 * every outcome into a TPublishedInfo instead of an exception. The steps run in a fixed order:
 * fetch the file, fetch the signature, verify, check the development key against the address,
 * parse, then compare publication time and version. The parser and the judge therefore see signed
 * text only.
 */
#include "windows/auxiliary/UpdateCheck.h"

#include <exception>
#include <string_view>

#include "Korvane/Deployment.h"
#include "Korvane/Failures.h"
#include "Korvane/HttpClient.h"
#include "shell/Version.h"
#include "windows/auxiliary/UpdateSignature.h"

namespace {

// The most the information file and its signature may hold; a larger answer is refused unread.
constexpr std::size_t kInfoFileLimit = 64 * 1024;
constexpr std::size_t kSignatureLimit = 1024;

// The failure of the request being handled, as "<kind>: <message>".
std::string CurrentFailure() {
  // Rethrows the exception being handled, so it is only called from inside a catch block.
  try {
    throw;
  } catch (const Korvane::ECallFailure& failure) {
    return failure.kind() + ": " + failure.what();
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "unknown failure";
  }
}

TPublishedInfo Failed(TPublishedInfo::TVerdict verdict, std::string problem) {
  TPublishedInfo published;
  published.verdict = verdict;
  published.problem = std::move(problem);
  return published;
}

// Why a file published before the one accepted last is refused; empty when it is not.
std::string ReplayOf(const TUpdateInfo& info, const std::string& accepted) {
  // Times compare as strings. An empty accepted time turns the check off. An empty published time
  // is refused once any time was accepted, since it sorts before it, while an equal time passes.
  if (accepted.empty() || info.published >= accepted) return {};
  return "the information file was published " +
         (info.published.empty() ? std::string("without a time") : "at " + info.published) + ", before " + accepted +
         " of a file accepted earlier: a replayed release is refused";
}

TPublishedInfo Judge(const TUpdateInfo& info, const std::string& accepted) {
  const std::string replay = ReplayOf(info, accepted);
  if (!replay.empty()) return Failed(TPublishedInfo::Refused, replay);
  TPublishedInfo published;
  // A newer version without an entry for this client's file name counts as NothingNewer; the info
  // is kept with either verdict.
  const bool newer = IsNewerVersion(info.version, kVersionText) && info.files.count(UpdateFileName()) != 0;
  published.verdict = newer ? TPublishedInfo::Newer : TPublishedInfo::NothingNewer;
  published.info = info;
  return published;
}

}  // namespace

bool DevelopmentKeyTrustedFrom(const std::string& baseUrl) {
  // Any other key is trusted from every address.
  return std::string_view(Korvane::kUpdatePublicKey) != Korvane::kDevelopmentUpdatePublicKey ||
         Korvane::IsLoopbackUrl(baseUrl);
}

TPublishedInfo ReadPublishedInfo(const std::string& baseUrl, const std::string& acceptedPublication) {
  std::string text;
  try {
    text = Korvane::Http::Get(baseUrl + kUpdateInfoPath, kInfoFileLimit);
  } catch (...) {
    return Failed(TPublishedInfo::Unreachable, "the information file cannot be read, " + CurrentFailure());
  }
  std::string signature;
  try {
    signature = Korvane::Http::Get(baseUrl + kUpdateSignaturePath, kSignatureLimit);
  } catch (...) {
    // A signature that cannot be fetched gives Refused, not Unreachable, though the server
    // answered nothing.
    return Failed(TPublishedInfo::Refused, "the information file has no signature, " + CurrentFailure());
  }
  // Verified before parsing, so malformed unsigned text never reaches ParseUpdateInfo.
  if (!VerifyUpdateSignature(text, signature))
    return Failed(TPublishedInfo::Refused, "the information file's signature does not verify");
  if (!DevelopmentKeyTrustedFrom(baseUrl)) {
    return Failed(TPublishedInfo::Refused,
                  "the information file is signed with the development key, which is trusted "
                  "from a loopback update address only, not from " +
                      baseUrl);
  }
  const std::optional<TUpdateInfo> info = ParseUpdateInfo(text);
  if (!info) return Failed(TPublishedInfo::Refused, "the signed information file is malformed");
  return Judge(*info, acceptedPublication);
}
