// An exclusive lock on a lock file, held from construction to destruction: another process, or
// another thread of this one, that asks for the same lock waits until it is released. The
// system drops it when the process ends, so a lock file left by a crash blocks nobody. The lock
// file stays in place (removing it would let two writers lock two different files).
#pragma once

#include <string>

#include "settings/SystemFile.h"

class TFileLock {
 public:
  // Waits for the lock on `lockPath`; the file is made, empty and private to its owner, when
  // missing. Throws ESettingsWrite naming `target`, the file the lock guards, when the lock file
  // cannot be made or locked.
  TFileLock(const std::string& lockPath, const std::string& target);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

 private:
  systemfile::Handle lock_;
};
