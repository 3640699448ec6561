// The members of a zip archive read from memory, as a workbook needs them: one member at a time
// by its name, with a limit on what all members read together may unpack to, so that a small
// archive that unpacks to gigabytes (a zip bomb) is refused instead of filling the memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace fleetimport {

class TZipArchive {
 public:
  // What all members read from one archive may unpack to together.
  static constexpr std::size_t kDefaultLimit = 64u * 1024u * 1024u;

  // `bytes` is the whole archive file. Not an archive: isOpen() is false.
  explicit TZipArchive(std::string bytes, std::size_t unpackLimit = kDefaultLimit);
  ~TZipArchive();
  TZipArchive(const TZipArchive&) = delete;
  TZipArchive& operator=(const TZipArchive&) = delete;

  bool isOpen() const;
  bool contains(const std::string& name) const;

  // The unpacked member into `content`; false with the reason in `error` when the member is
  // missing, damaged, or would pass the limit.
  bool read(const std::string& name, std::string& content, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fleetimport
