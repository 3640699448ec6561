/*
 * Holds a systemfile lock for the lifetime of a TFileLock. The lock is taken in the member
 * initialiser, so a failed lock throws before the object exists and the destructor never unlocks
 * kNoHandle.
 */
#include "settings/FileLock.h"

#include <system_error>

#include "settings/SettingsError.h"

namespace {

systemfile::Handle TakeLock(const std::string& lockPath, const std::string& target) {
  std::error_code error;
  const systemfile::Handle lock = systemfile::OpenLocked(lockPath, error);
  if (lock == systemfile::kNoHandle) throw FileWriteError(target, "无法锁定 " + lockPath + ": " + error.message());
  return lock;
}

}  // namespace

TFileLock::TFileLock(const std::string& lockPath, const std::string& target) : lock_(TakeLock(lockPath, target)) {}

TFileLock::~TFileLock() { systemfile::UnlockAndClose(lock_); }
