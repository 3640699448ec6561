// The client's settings file config.ini and its two sections.
#pragma once

#include <string>

inline constexpr const char* kSectionKorvane = "KORVANE";
inline constexpr const char* kSectionGrid = "GRID";

// The settings folder of the platform layer followed by "config.ini": on Windows in
// %APPDATA%\KorvaneVandrel, on Linux in $XDG_CONFIG_HOME/KorvaneVandrel.
std::string SettingsFilePath();
