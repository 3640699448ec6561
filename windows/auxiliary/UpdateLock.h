// The lock that lets one client at a time update an installation: "<executable>.update.lock"
// beside the executable, held exclusively, taken without waiting, for the whole update
// (download, checks, replacement) and for the changes of the way back. Another client, or
// another upgrader of the same client, that finds it held leaves the update to its holder.
//
// On POSIX the lock is flock(LOCK_EX | LOCK_NB) on the file; on Windows the file is opened
// without sharing. Either way the system releases it when its holder ends, even by a crash.
// The file is removed when the lock is released.
#pragma once

#include <memory>
#include <string>

class TUpdateLock {
 public:
  enum TState {
    Held,         // this lock holds the installation
    HeldByOther,  // another client holds it
    Unavailable,  // the lock file cannot be made: nothing can be written beside the executable
  };

  // Tries once to take the lock of the installation of `executable` (a UTF-8 path).
  explicit TUpdateLock(const std::string& executable);
  ~TUpdateLock();
  TUpdateLock(const TUpdateLock&) = delete;
  TUpdateLock& operator=(const TUpdateLock&) = delete;

  TState state() const { return state_; }

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
  TState state_ = Unavailable;
};

// Where the lock of the installation of `executable` lives: "<executable>.update.lock".
std::string UpdateLockPath(const std::string& executable);
