/*
 * Creates an empty sibling file of the target under a free numbered name, failing at once on any
 * error other than an existing name. ReplaceTarget writes and syncs the bytes, closes the handle
 * and renames the file over the target. The destructor closes a handle still open and deletes the
 * temporary file unless that rename succeeded.
 */
#include "settings/TemporaryFile.h"

#include <system_error>

#include "settings/SettingsError.h"
#include "settings/Utf8Path.h"

namespace {

// Names tried before giving up: leftovers of crashed writers with this process's id, and
// writers of this process at the same moment, take a few at most.
constexpr int kNamesTried = 100;

std::string TemporaryName(const std::string& target, int n) {
  // Target "a.ini", process id 42 and n 3 give "a.ini.tmp-42-3".
  return target + ".tmp-" + std::to_string(systemfile::ProcessId()) + "-" + std::to_string(n);
}

}  // namespace

TTemporaryFile::TTemporaryFile(std::string target, std::filesystem::perms mode) : target_(std::move(target)) {
  std::error_code error;
  for (int n = 0; n < kNamesTried; ++n) {
    path_ = TemporaryName(target_, n);
    error.clear();
    file_ = systemfile::CreateExclusive(path_, mode, error);
    if (file_ != systemfile::kNoHandle) return;
    // Any other error ends the search at once; after kNamesTried existing names, the last
    // file_exists error is what gets thrown.
    if (error != std::errc::file_exists) break;
  }
  path_.clear();
  throw FileWriteError(target_, error.message());
}

TTemporaryFile::~TTemporaryFile() {
  if (file_ != systemfile::kNoHandle) systemfile::Close(file_);
  if (renamed_ || path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(PathFromUtf8(path_), ignored);
}

void TTemporaryFile::ReplaceTarget(std::string_view bytes) {
  std::error_code error;
  const bool written = systemfile::WriteAndSync(file_, bytes, error);
  // The handle is closed even when the write failed, and reset to kNoHandle so the destructor does
  // not close it a second time.
  systemfile::Close(file_);
  file_ = systemfile::kNoHandle;
  if (!written) throw FileWriteError(target_, error.message());
  std::filesystem::rename(PathFromUtf8(path_), PathFromUtf8(target_), error);
  if (error) throw FileWriteError(target_, error.message());
  renamed_ = true;
}
