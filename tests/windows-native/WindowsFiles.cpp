/*
 * Implements the helpers declared in the header with std::filesystem and file streams, turning
 * each UTF-8 path into a native path through PathFromUtf8 before touching the disk. A TempFolder
 * builds its name once from the temporary root, the process id and a per-process counter, creates
 * the folder, and removes the whole tree in its destructor, so files written inside it need no
 * removal of their own. WriteBytes throws when the write fails, while ReadBytes and RemoveFile
 * report failure through their results.
 */
#include "WindowsFiles.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/platform.h"
#include "settings/Utf8Path.h"
#include "platform/WideText_win32.h"

namespace wintest {

namespace {

std::string TemporaryRoot() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  // GetTempPathW returns 0 on failure and the size it would need when the buffer is too small, so
  // either case means no usable path; a good length excludes the terminator, so the string stops
  // right after the path.
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary folder");
  return Utf8FromWide(std::wstring(buffer, length));
}

}  // namespace

TempFolder::TempFolder() {
  // The atomic counter gives two folders made in one process, even on different threads, different
  // names; the process id keeps parallel test processes apart.
  static std::atomic<unsigned> counter{0};
  path_ = TemporaryRoot() + "vandrel-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(counter.fetch_add(1)) + "\\";
  std::filesystem::create_directories(PathFromUtf8(path_));
}

TempFolder::~TempFolder() {
  // Errors are swallowed so that the destructor never throws, even when a file inside is still
  // open.
  std::error_code ignored;
  std::filesystem::remove_all(PathFromUtf8(path_), ignored);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  file << bytes;
  if (!file) throw std::runtime_error("cannot write " + path);
}

std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream file(PathFromUtf8(path), std::ios::binary);
  if (!file) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool RemoveFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::remove(PathFromUtf8(path), error);
}

std::string TodayStamp() {
  const platform::LocalTime t = platform::ToLocalTime(std::chrono::system_clock::now());
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d", t.year, t.month, t.day);
  return stamp;
}

}  // namespace wintest
