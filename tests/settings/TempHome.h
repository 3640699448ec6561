// A fresh HOME for one test: XDG_CONFIG_HOME inside it, no XDG_DESKTOP_DIR, so every settings
// file, autostart entry and shortcut of the test lands in a folder of its own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "../support/Environment.h"

namespace testsupport {

// An environment variable put back as it was when the scope ends.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) value_ = value;
  }
  ~SavedVariable() {
    if (value_)
      SetVariable(name_, *value_);
    else
      UnsetVariable(name_);
  }
  SavedVariable(const SavedVariable&) = delete;
  SavedVariable& operator=(const SavedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> value_;
};

class TempHome {
 public:
  TempHome() {
    const std::string folder = MakeTempFolder("vandrel-home-");
    home_ = folder + "/";
    SetVariable("HOME", folder);
    SetVariable("XDG_CONFIG_HOME", configHome());
    UnsetVariable("XDG_DESKTOP_DIR");
#if defined(_WIN32)
    // config.ini lives in the user's roaming application data, which no variable of the test
    // moves: a file already there is set aside for the test and put back afterwards.
    savedSettings_ = ReadBytes(settingsFile());
    std::error_code ignored;
    std::filesystem::remove(settingsFile(), ignored);
#endif
  }
  ~TempHome() {
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
#if defined(_WIN32)
    std::filesystem::remove(settingsFile(), ignored);
    if (savedSettings_) WriteBytes(settingsFile(), *savedSettings_);
#endif
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  // The home folder, ending in "/".
  const std::string& home() const { return home_; }
  std::string configHome() const { return home_ + ".config/"; }
#if defined(_WIN32)
  std::string settingsFile() const { return std::string(std::getenv("APPDATA")) + "\\KorvaneVandrel\\config.ini"; }
#else
  std::string settingsFile() const { return configHome() + "KorvaneVandrel/config.ini"; }
#endif
  std::string desktop() const { return home_ + "Desktop/"; }

  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::optional<std::string> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }

 private:
  SavedVariable home_variable_{"HOME"};
  SavedVariable config_variable_{"XDG_CONFIG_HOME"};
  SavedVariable desktop_variable_{"XDG_DESKTOP_DIR"};
  std::string home_;
#if defined(_WIN32)
  std::optional<std::string> savedSettings_;
#endif
};

}  // namespace testsupport
