// Taking over the settings of an older client. Older Windows clients kept config.ini in the
// Windows directory (or, for a 32-bit client, in its VirtualStore copy); this client keeps it in
// the user's profile. At the first start without a settings file the first older file that can
// be read is copied there, section and key names as they are. The older file is never moved or
// changed.
#pragma once

#include <string>
#include <vector>

// Copies the first readable file of `olderFiles` to `settingsFile` when `settingsFile` does not
// exist; returns the path copied from, empty when nothing was copied. Throws ESettingsWrite
// when the copy cannot be written.
std::string TakeOverOlderSettings(const std::string& settingsFile, const std::vector<std::string>& olderFiles);

// The same for this user's settings file and the places of older clients on this system.
std::string TakeOverOlderSettings();
