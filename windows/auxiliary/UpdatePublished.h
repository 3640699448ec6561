// The latest time of publication of an information file this client accepted, kept in the
// settings file (config.ini, section [UPDATE], key "published"), so that a replayed older
// release is refused across runs (UpdateCheck.h).
#pragma once

#include <string>

inline constexpr const char* kSectionUpdate = "UPDATE";

// "YYYY-MM-DDThh:mm:ssZ"; empty when no file with a time of publication was accepted yet.
std::string AcceptedPublication();

// Remembers `published` when it is later than the one remembered; an earlier or empty one
// changes nothing. False, with the reason in `problem`, when the settings file cannot be
// written.
bool RememberPublication(const std::string& published, std::string& problem);
