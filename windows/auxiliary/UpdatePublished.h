// The latest time of publication of an information file this client accepted, kept in the
// settings file (config.ini, section [UPDATE], key "published"), so that a replayed older
// release is refused across runs (UpdateCheck.h).
#pragma once

#include <string>

inline constexpr const char* kSectionUpdate = "UPDATE";

// The latest time of publication the client believes: its own clock (UTC) plus a day.
std::string LatestBelievablePublication();

// "YYYY-MM-DDThh:mm:ssZ"; empty when no file with a time of publication was accepted yet.
// Never later than LatestBelievablePublication().
std::string AcceptedPublication();

// Remembers `published` when it is later than the one remembered and not beyond
// LatestBelievablePublication(); an earlier, empty or future one changes nothing. False, with the reason in `problem`, when the settings file cannot be
// written.
bool RememberPublication(const std::string& published, std::string& problem);
