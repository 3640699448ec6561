// Reading the update server's description of the newest client and deciding whether it is
// offered. The information file counts only with a valid signature (UpdateSignature.h); an
// unsigned, wrongly signed or unreadable file is refused and treated like an unreachable
// server, never as "nothing newer".
//
// A signed file can be served again long after it was published, to hold the client at an
// older release (a replayed release). The client remembers the latest time of publication it
// accepted (UpdatePublished.h) and refuses a file published before it. A file without a time
// of publication (published by earlier tools) is accepted only while no file with one has
// been accepted: every release since carries one, so once one was seen, a file without is
// older than it.
//
// A client built with the development key trusts it from a loopback update address only.
#pragma once

#include <optional>
#include <string>

#include "windows/auxiliary/UpdateInfo.h"

struct TPublishedInfo {
  enum TVerdict {
    Unreachable,   // the information file could not be fetched
    Refused,       // no valid signature, a signed file that cannot be read, or a replay
    NothingNewer,  // nothing newer for this client's file
    Newer,         // a newer version for this client's file: `info` holds it
  };
  TVerdict verdict = Unreachable;
  std::optional<TUpdateInfo> info;
  // For Unreachable and Refused: what went wrong, for the log.
  std::string problem;
};

// False when this client trusts the development key (its private half is public) and
// `baseUrl` is not a loopback address: a release signed with that key is only ever published
// on this machine, for tests and demonstrations.
bool DevelopmentKeyTrustedFrom(const std::string& baseUrl);

// Fetches "/client/update/vandrel.inf" and its signature from the update server at `baseUrl`
// and judges them against this client's version and file name and `acceptedPublication`, the
// latest time of publication accepted before (empty: none). Blocking; never throws.
TPublishedInfo ReadPublishedInfo(const std::string& baseUrl, const std::string& acceptedPublication);
