#include "windows/auxiliary/UpdateDownload.h"

#include <QCryptographicHash>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "Korvane/Failures.h"
#include "Korvane/HttpClient.h"
#include "settings/Utf8Path.h"

namespace {

// A file made anew for writing; nullptr, errno telling why, when it cannot be made. On POSIX
// nothing already at the path (a link planted there, a folder) is ever opened in its place.
std::FILE* CreateNewFile(const std::string& path) {
#if defined(_WIN32)
  // The path is UTF-8: Windows opens it by its UTF-16 name, never through the ANSI code page.
  const std::wstring wide = PathFromUtf8(path).wstring();
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ::GetLastError() == ERROR_FILE_EXISTS ? EEXIST : EACCES;
    return nullptr;
  }
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (descriptor < 0) {
    ::CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = ::_fdopen(descriptor, "wb");
  if (file == nullptr) ::_close(descriptor);
  return file;
#else
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0) return nullptr;
  std::FILE* file = ::fdopen(descriptor, "wb");
  if (file == nullptr) {
    const int error = errno;
    ::close(descriptor);
    errno = error;
  }
  return file;
#endif
}

// The fresh file as it is being written: the bytes so far, their digest, and the first
// failure.
class FreshFile {
 public:
  FreshFile(const std::string& path, std::uint64_t announced) : announced_(announced) {
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(path), ignored);  // a file left by an earlier attempt
    stream_ = CreateNewFile(path);
    if (stream_ == nullptr) failure_ = WriteFailureOf(errno);
  }
  ~FreshFile() {
    if (stream_ != nullptr) std::fclose(stream_);
  }
  FreshFile(const FreshFile&) = delete;
  FreshFile& operator=(const FreshFile&) = delete;

  bool open() const { return stream_ != nullptr; }
  TInstallFailure failure() const { return failure_; }
  std::uint64_t written() const { return written_; }

  // False, with the failure noted, when the piece goes beyond the announced size or cannot
  // be written.
  bool append(std::string_view piece) {
    if (written_ + piece.size() > announced_) {
      failure_ = TInstallFailure::Size;
      return false;
    }
    if (std::fwrite(piece.data(), 1, piece.size(), stream_) != piece.size()) {
      failure_ = WriteFailureOf(errno);
      return false;
    }
    digest_.addData(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
    written_ += piece.size();
    return true;
  }

  // Makes sure the bytes reached the disk and closes the file.
  bool close() {
    bool closed = std::fflush(stream_) == 0;
#if defined(_WIN32)
    closed = closed && ::_commit(::_fileno(stream_)) == 0;
#else
    closed = closed && ::fsync(::fileno(stream_)) == 0;
#endif
    const int error = errno;
    closed = std::fclose(stream_) == 0 && closed;
    stream_ = nullptr;
    if (!closed) failure_ = WriteFailureOf(error);
    return closed;
  }

  std::string digest() const { return digest_.result().toHex().toStdString(); }

 private:
  std::FILE* stream_ = nullptr;
  std::uint64_t announced_;
  std::uint64_t written_ = 0;
  QCryptographicHash digest_{QCryptographicHash::Sha256};
  TInstallFailure failure_ = TInstallFailure::None;
};

TInstallFailure FailureOfTransfer(const FreshFile& fresh) {
  try {
    throw;
  } catch (const Korvane::EAborted&) {
    return TInstallFailure::Cancelled;
  } catch (const Korvane::EReadTimeout&) {
    return TInstallFailure::Timeout;
  } catch (...) {
    // The receiver ended the transfer: the file's own failure says why.
    return fresh.failure() != TInstallFailure::None ? fresh.failure() : TInstallFailure::Download;
  }
}

TInstallFailure Fetch(const std::string& url, const TUpdateFile& file, FreshFile& fresh,
                      std::atomic<std::uint64_t>& received) {
  if (!fresh.open()) return fresh.failure();
  try {
    Korvane::Http::GetStreamed(url, [&fresh, &received](std::string_view piece) {
      if (!fresh.append(piece)) return false;
      received = fresh.written();
      return true;
    });
  } catch (...) {
    return FailureOfTransfer(fresh);
  }
  if (!fresh.close()) return fresh.failure();
  if (fresh.written() != file.size) return TInstallFailure::Size;
  if (fresh.digest() != file.sha256) return TInstallFailure::Digest;
  return TInstallFailure::None;
}

}  // namespace

TInstallFailure DownloadFreshExecutable(const std::string& url, const TUpdateFile& file, const std::string& executable,
                                        std::atomic<std::uint64_t>& received) {
  received = 0;
  const std::string path = FreshExecutablePath(executable);
  TInstallFailure failure;
  {
    FreshFile fresh(path, file.size);
    failure = Fetch(url, file, fresh, received);
  }
  if (failure != TInstallFailure::None) RemoveFreshExecutable(executable);
  return failure;
}
