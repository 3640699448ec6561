#include "settings/SystemFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace systemfile {

namespace {

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

}  // namespace

Handle CreateExclusive(const std::string& path, std::filesystem::perms mode, std::error_code& error) {
  const auto bits = static_cast<mode_t>(mode & std::filesystem::perms::all);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, bits);
  if (fd < 0) {
    error = LastError();
    return kNoHandle;
  }
  // The umask may have narrowed the mode; the file is empty yet, so setting it exactly now
  // opens nothing that was written.
  if (fchmod(fd, bits) != 0) {
    error = LastError();
    close(fd);
    unlink(path.c_str());
    return kNoHandle;
  }
  return fd;
}

bool WriteAndSync(Handle file, std::string_view bytes, std::error_code& error) {
  const int fd = static_cast<int>(file);
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      error = LastError();
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (fsync(fd) == 0) return true;
  error = LastError();
  return false;
}

void Close(Handle file) { close(static_cast<int>(file)); }

Handle OpenLocked(const std::string& path, std::error_code& error) {
  // flock belongs to the open file description, not to the process (as fcntl's locks do): two
  // threads with descriptors of their own exclude each other.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    error = LastError();
    return kNoHandle;
  }
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    error = LastError();
    close(fd);
    return kNoHandle;
  }
  return fd;
}

void UnlockAndClose(Handle lock) {
  // Unlocked before closing: a child forked meanwhile shares the descriptor and would hold it.
  flock(static_cast<int>(lock), LOCK_UN);
  close(static_cast<int>(lock));
}

unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

}  // namespace systemfile
