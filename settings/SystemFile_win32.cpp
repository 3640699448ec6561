/*
 * Implements the systemfile operations with Win32 calls, keeping each HANDLE in the integer Handle
 * and mapping INVALID_HANDLE_VALUE to kNoHandle. Files are made with CREATE_NEW and written in
 * bounded calls, then flushed. Locks are byte-range locks on the lock file's first byte.
 */
#include "settings/SystemFile.h"

#include <algorithm>

#include "platform/WideText_win32.h"

namespace systemfile {

namespace {

std::error_code LastError() {
  const DWORD code = GetLastError();
  // Both codes for a taken name become std::errc::file_exists, as the header promises; other codes
  // keep the system category.
  if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return std::make_error_code(std::errc::file_exists);
  return std::error_code(static_cast<int>(code), std::system_category());
}

HANDLE AsHandle(Handle file) { return reinterpret_cast<HANDLE>(file); }

Handle FromHandle(HANDLE file) { return file == INVALID_HANDLE_VALUE ? kNoHandle : reinterpret_cast<Handle>(file); }

}  // namespace

// The mode is ignored, so the file takes its folder's access list. Share mode 0 keeps other opens
// out while this handle lives.
Handle CreateExclusive(const std::string& path, std::filesystem::perms /*mode*/, std::error_code& error) {
  const HANDLE file =
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) error = LastError();
  return FromHandle(file);
}

bool WriteAndSync(Handle file, std::string_view bytes, std::error_code& error) {
  // WriteFile takes a DWORD size, so at most 1 GiB goes per call; 3 GiB goes out in three calls,
  // and short writes loop too.
  constexpr std::size_t kMostPerCall = 1u << 30;
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min(bytes.size(), kMostPerCall));
    if (!WriteFile(AsHandle(file), bytes.data(), size, &written, nullptr)) {
      error = LastError();
      return false;
    }
    bytes.remove_prefix(written);
  }
  if (FlushFileBuffers(AsHandle(file))) return true;
  error = LastError();
  return false;
}

void Close(Handle file) { CloseHandle(AsHandle(file)); }

Handle OpenLocked(const std::string& path, std::error_code& error) {
  // The share flags let every writer open the lock file at once, and OPEN_ALWAYS makes it when
  // missing. Exclusion comes only from LockFileEx.
  const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = LastError();
    return kNoHandle;
  }
  // The first byte; a lock beyond the end of the file is allowed. A handle opened without
  // FILE_FLAG_OVERLAPPED waits here until the lock is granted.
  OVERLAPPED firstByte = {};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &firstByte)) {
    error = LastError();
    CloseHandle(file);
    return kNoHandle;
  }
  return FromHandle(file);
}

void UnlockAndClose(Handle lock) {
  OVERLAPPED firstByte = {};
  // The same one-byte range at offset 0 that OpenLocked locked must be named to unlock it.
  UnlockFileEx(AsHandle(lock), 0, 1, 0, &firstByte);
  CloseHandle(AsHandle(lock));
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

}  // namespace systemfile
