/*
 * Reads and writes single keys of an INI file by going through the whole file each time. A read
 * loads the file and looks the key up in its text. A write locks, reads the current bytes, sets
 * the key in them and replaces the file. Text is converted between UTF-8 and code page 936 at this
 * edge.
 */
#include "settings/IniFile.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>

#include "settings/FileContents.h"
#include "settings/FileLock.h"
#include "settings/ProfileText.h"
#include "settings/SettingsError.h"
#include "settings/Utf8Path.h"

namespace {

constexpr auto kPrivateFile = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// A missing or unreadable file gives nullopt just like a missing key, so every reader falls back
// to its default.
std::optional<std::string> ReadValue(const std::string& fileName, std::string_view section, std::string_view key) {
  const std::optional<std::string> text = ReadFileContents(fileName);
  if (!text) return std::nullopt;
  return profile::FindValue(*text, platform::Utf8ToCp936(section), platform::Utf8ToCp936(key));
}

void MakeFolderOf(const std::string& fileName) {
  const std::string folder = platform::FolderOf(fileName);
  if (!folder.empty() && !platform::CreatePrivateDirectories(folder))
    throw FileWriteError(fileName, "无法创建文件夹 " + folder);
}

// The file's bytes, empty when it is missing; a file that exists but cannot be read is not
// replaced by one holding only the new key.
std::string ContentsToChange(const std::string& fileName) {
  std::optional<std::string> text = ReadFileContents(fileName);
  if (text) return std::move(*text);
  std::error_code error;
  if (std::filesystem::exists(PathFromUtf8(fileName), error)) throw FileWriteError(fileName, "无法读取现有内容");
  return {};
}

bool StartsWithHexPrefix(std::string_view digits) {
  // More than two characters are needed, so "0x" alone is no prefix: the decimal parse then stops
  // at 'x' and fails.
  return digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
}

std::optional<std::int64_t> ParseDigits(std::string_view digits) {
  const bool hex = StartsWithHexPrefix(digits);
  if (hex) digits.remove_prefix(2);
  // from_chars would accept a leading minus, so it is refused here. More than eight hex digits
  // exceed 32 bits, so "0x100000000" gives nullopt.
  if (digits.empty() || digits[0] == '-' || (hex && digits.size() > 8)) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
  // The whole text must be digits: "12abc" stops at 'a' and gives nullopt rather than 12.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // Eight hexadecimal digits are a 32-bit pattern: 0xFFFFFFFF reads as -1.
  if (hex) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return value;
}

}  // namespace

int ParseProfileInteger(std::string_view text, int defaultValue) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // A second sign, as in "+-5" or "--5", gives the default.
  if (text.empty() || text[0] == '-' || text[0] == '+') return defaultValue;
  const std::optional<std::int64_t> magnitude = ParseDigits(text);
  if (!magnitude) return defaultValue;
  // A hex magnitude can already be negative, so "-0xFFFFFFFF" gives -(-1) = 1. A decimal such as
  // "3000000000" fits int64 but fails the range check below.
  const std::int64_t value = negative ? -*magnitude : *magnitude;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return defaultValue;
  return static_cast<int>(value);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 const std::string& defaultValue) const {
  const std::optional<std::string> value = ReadValue(fileName_, section, key);
  // Only a found value is converted from code page 936; the default is returned as passed.
  return value ? platform::Cp936ToUtf8(*value) : defaultValue;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  const std::optional<std::string> value = ReadValue(fileName_, section, key);
  return value ? ParseProfileInteger(*value, defaultValue) : defaultValue;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // The default goes in as 1 or 0, so "yes" or any non-number keeps it, while "0x0" reads false.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, const std::string& value) {
  // The folder is made before the lock because the lock file lies in the same folder.
  MakeFolderOf(fileName_);
  // Read, change and replace under the lock: a writer that read the file before another one
  // replaced it would put the file back without the other's key.
  const TFileLock lock(fileName_ + kLockSuffix, fileName_);
  // ContentsToChange throws for an existing but unreadable file before anything is replaced. The
  // lock is released by its destructor when any step throws.
  ReplaceFile(fileName_,
              profile::WithValue(ContentsToChange(fileName_), platform::Utf8ToCp936(section),
                                 platform::Utf8ToCp936(key), platform::Utf8ToCp936(value)),
              kPrivateFile);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteDate(std::string_view section, std::string_view key, const platform::LocalTime& date) {
  WriteString(section, key, platform::FormatShortDate(date));
}
