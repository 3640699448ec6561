/*
 * Reads a whole file into a string, and replaces a whole file through a temporary file after
 * refusing a target whose owner-write bit is cleared.
 */
#include "settings/FileContents.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "settings/SettingsError.h"
#include "settings/TemporaryFile.h"
#include "settings/Utf8Path.h"

namespace fs = std::filesystem;

namespace {

bool DeniesOwnerWrite(const fs::path& target) {
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  // A missing file, or one whose status cannot be read, counts as not denying writing, so
  // ReplaceFile goes on and creates or replaces it.
  return !error && fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

}  // namespace

std::optional<std::string> ReadFileContents(const std::string& path) {
  std::ifstream stream(PathFromUtf8(path), std::ios::binary);
  if (!stream) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad()) return std::nullopt;
  return bytes;
}

void ReplaceFile(const std::string& path, std::string_view bytes, fs::perms mode) {
  if (DeniesOwnerWrite(PathFromUtf8(path))) throw FileWriteError(path, "文件只读");
  TTemporaryFile(path, mode).ReplaceTarget(bytes);
}
