#include "windows/auxiliary/UpdateLock.h"

#if defined(_WIN32)
#include "platform/WideText_win32.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

std::string UpdateLockPath(const std::string& executable) { return executable + ".update.lock"; }

#if defined(_WIN32)

struct TUpdateLock::Handle {
  HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {

// The lock file opened without sharing: nobody else can open it while it is open, and it goes
// when it is closed, whoever closes it (the system too, when the holder ends).
TUpdateLock::TState OpenUnshared(const std::wstring& path, HANDLE& file) {
  file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file != INVALID_HANDLE_VALUE) return TUpdateLock::Held;
  const DWORD error = ::GetLastError();
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return TUpdateLock::HeldByOther;
  // A file being deleted by the holder that just let go denies access as well.
  if (error == ERROR_ACCESS_DENIED && ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
    return TUpdateLock::HeldByOther;
  return TUpdateLock::Unavailable;
}

}  // namespace

TUpdateLock::TUpdateLock(const std::string& executable) : handle_(std::make_unique<Handle>()) {
  state_ = OpenUnshared(WideFromUtf8(UpdateLockPath(executable)), handle_->file);
}

TUpdateLock::~TUpdateLock() {
  if (handle_->file != INVALID_HANDLE_VALUE) ::CloseHandle(handle_->file);
}

#else

struct TUpdateLock::Handle {
  int descriptor = -1;
  std::string path;
};

namespace {

// True when the open file is still the one at `path`: a holder that let go removed it, and a
// lock taken on a removed file locks nothing.
bool StillAtPath(int descriptor, const std::string& path) {
  struct stat open {
  }, named{};
  return ::fstat(descriptor, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// One attempt; `retry` is set when the file was removed under us by a holder letting go.
TUpdateLock::TState TryFlock(const std::string& path, int& descriptor, bool& retry) {
  retry = false;
  descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) return TUpdateLock::Unavailable;
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(descriptor);
    descriptor = -1;
    return error == EWOULDBLOCK ? TUpdateLock::HeldByOther : TUpdateLock::Unavailable;
  }
  if (StillAtPath(descriptor, path)) return TUpdateLock::Held;
  ::close(descriptor);
  descriptor = -1;
  retry = true;
  return TUpdateLock::HeldByOther;
}

}  // namespace

TUpdateLock::TUpdateLock(const std::string& executable) : handle_(std::make_unique<Handle>()) {
  handle_->path = UpdateLockPath(executable);
  bool retry = true;
  for (int attempt = 0; attempt < 3 && retry; ++attempt) state_ = TryFlock(handle_->path, handle_->descriptor, retry);
}

TUpdateLock::~TUpdateLock() {
  if (handle_->descriptor < 0) return;
  // Removed while still held, so that nobody takes a lock on the file on its way out.
  ::unlink(handle_->path.c_str());
  ::close(handle_->descriptor);
}

#endif
