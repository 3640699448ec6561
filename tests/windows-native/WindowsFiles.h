// Files for the tests on Windows: a temporary folder of the test's own and whole-file bytes.
// Paths are UTF-8, as the client holds them.
#pragma once

#include <optional>
#include <string>

namespace wintest {

// A new empty folder below the user's temporary folder, removed with everything in it at the
// end of the scope.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path, ending in a backslash.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void WriteBytes(const std::string& path, const std::string& bytes);
// nullopt when the file is missing.
std::optional<std::string> ReadBytes(const std::string& path);
bool RemoveFile(const std::string& path);

// The local date as yyyymmdd.
std::string TodayStamp();

}  // namespace wintest
