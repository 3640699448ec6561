// The new file that replaces another one whole: made beside it under a name of its own,
// written and flushed to the disk, then renamed over it, so that readers see either the old or
// the new contents, never a part.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "settings/SystemFile.h"

class TTemporaryFile {
 public:
  // Makes "<target>.tmp-<process id>-<n>" for the first n from 0 whose name is free, with the
  // permissions `mode` from its first moment. A name that exists (left by a writer that
  // crashed, or taken by another thread) is never opened. Throws ESettingsWrite naming `target`.
  TTemporaryFile(std::string target, std::filesystem::perms mode);
  // Closes the file and removes it unless it replaced the target.
  ~TTemporaryFile();
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  const std::string& path() const { return path_; }

  // Writes `bytes`, flushes them to the disk and renames the file over the target. Throws
  // ESettingsWrite naming the target.
  void ReplaceTarget(std::string_view bytes);

 private:
  std::string target_;
  std::string path_;
  systemfile::Handle file_ = systemfile::kNoHandle;
  bool renamed_ = false;
};
