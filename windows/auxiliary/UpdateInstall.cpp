/*
 * Carries out the file steps of an update beside the installed executable: checking bytes or a
 * file against a published size and lower-case SHA-256, setting permissions, running the start
 * check as a child process, and swapping the download in or the previous executable back. The
 * functions share no state in memory; they find each other's files only through names derived from
 * the executable's path and this process's id.
 */
#include "windows/auxiliary/UpdateInstall.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "settings/Utf8Path.h"
#include "shell/ClientArguments.h"

namespace fs = std::filesystem;

namespace {

// A start check that has not ended by then has failed.
constexpr int kStartCheckLimitMs = 60'000;

bool CopyPermissions(const std::string& fresh, const std::string& executable) {
  std::error_code error;
  const fs::file_status status = fs::status(PathFromUtf8(executable), error);
  // When the executable's permissions cannot be read, the fallback gives the owner read, write and
  // run, and everyone else read and run. Owner run is added in every case, and the result replaces
  // whatever the download had.
  const fs::perms permissions = !error && fs::exists(status)
                                    ? status.permissions()
                                    : fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(PathFromUtf8(fresh), permissions | fs::perms::owner_exec, fs::perm_options::replace, error);
  return !error;
}

// The previous executable under its second name "<executable>.old".
bool KeepPrevious(const fs::path& executable, const fs::path& old) {
  std::error_code error;
  // Any earlier .old goes first; its own failure is not reported, since the next step overwrites
  // the error code.
  fs::remove(old, error);
#if defined(_WIN32)
  // A running executable cannot be overwritten, but it can be renamed.
  fs::rename(executable, old, error);
  return !error;
#else
  // A second link to the same file: the executable's own name never goes missing.
  error.clear();
  fs::create_hard_link(executable, old, error);
  if (!error) return true;
  error.clear();
  // Where the file system refuses a hard link, a copy keeps the previous executable instead.
  fs::copy_file(executable, old, fs::copy_options::overwrite_existing, error);
  return !error;
#endif
}

// A regular file at the path is removed; anything else there stays.
void RemoveFileIfThere(const fs::path& path) {
  std::error_code ignored;
  if (fs::is_regular_file(path, ignored)) fs::remove(path, ignored);
}

void RemoveFileIfThere(const std::string& path) { RemoveFileIfThere(PathFromUtf8(path)); }

// The part of a file name after "<executable>.new." that names an abandoned download: the
// process id, digits only.
bool IsProcessNumber(const std::u8string& text) {
  // Only digits, at least one: "<name>.new.4321" matches, "<name>.new.4321.part" does not.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char8_t c) { return c >= u8'0' && c <= u8'9'; });
}

std::string FailedExecutablePath(const std::string& executable) { return executable + ".failed"; }

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  const QByteArray digest = QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                                     QCryptographicHash::Sha256);
  return digest.toHex().toStdString();
}

TInstallFailure CheckDownload(std::string_view bytes, const TUpdateFile& file) {
  // Size is compared first, so bytes of the wrong length are not hashed and report Size, not
  // Digest.
  if (bytes.size() != file.size) return TInstallFailure::Size;
  if (Sha256Hex(bytes) != file.sha256) return TInstallFailure::Digest;
  return TInstallFailure::None;
}

TInstallFailure CheckFileOnDisk(const std::string& path, const TUpdateFile& file) {
  QFile onDisk(QString::fromStdString(path));
  if (!onDisk.open(QIODevice::ReadOnly)) return TInstallFailure::Write;
  if (static_cast<std::uint64_t>(onDisk.size()) != file.size) return TInstallFailure::Size;
  QCryptographicHash digest(QCryptographicHash::Sha256);
  // Reads the whole file into the hash; a read error midway reports Write, as does a file that
  // cannot be opened.
  if (!digest.addData(&onDisk)) return TInstallFailure::Write;
  if (digest.result().toHex().toStdString() != file.sha256) return TInstallFailure::Digest;
  return TInstallFailure::None;
}

std::string FreshExecutablePath(const std::string& executable) {
  return executable + ".new." + std::to_string(QCoreApplication::applicationPid());
}

void RemoveAbandonedDownloads(const std::string& executable) {
  const fs::path installed = PathFromUtf8(executable);
  const std::u8string prefix = installed.filename().u8string() + u8".new.";
  std::error_code error;
  // A folder that cannot be listed sets the error and yields no entries, so nothing is removed.
  // This process's own download matches the pattern too.
  for (const fs::directory_entry& entry : fs::directory_iterator(installed.parent_path(), error)) {
    const std::u8string name = entry.path().filename().u8string();
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        IsProcessNumber(name.substr(prefix.size())))
      RemoveFileIfThere(entry.path());
  }
}

std::string PreviousExecutablePath(const std::string& executable) { return executable + ".old"; }

TInstallFailure WriteFailureOf(int error) {
  switch (error) {
    case ENOSPC:
    case EFBIG:
#if defined(EDQUOT)
    case EDQUOT:
#endif
      return TInstallFailure::DiskFull;
    default: return TInstallFailure::Write;
  }
}

bool GiveExecutablePermissions(const std::string& executable) {
  return CopyPermissions(FreshExecutablePath(executable), executable);
}

bool PassesStartCheck(const std::string& executable) {
  const std::string fresh = FreshExecutablePath(executable);
  QProcess check;
  check.setProgram(QString::fromStdString(fresh));
  // The child's standard streams go to the null device, so it neither waits for input nor blocks
  // on a full pipe. A file that cannot be run fails at waitForStarted.
  check.setArguments({QString::fromLatin1(kStartCheckOption)});
  check.setStandardInputFile(QProcess::nullDevice());
  check.setStandardOutputFile(QProcess::nullDevice());
  check.setStandardErrorFile(QProcess::nullDevice());
  check.start();
  if (!check.waitForStarted()) return false;
  // A check still running at the limit is killed and waited for, so it has ended before false is
  // returned; a crash gives CrashExit and also false.
  if (!check.waitForFinished(kStartCheckLimitMs)) {
    check.kill();
    check.waitForFinished();
    return false;
  }
  return check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}

TInstallFailure InstallFreshExecutable(const std::string& executable) {
  const fs::path installed = PathFromUtf8(executable);
  const fs::path fresh = PathFromUtf8(FreshExecutablePath(executable));
  const fs::path old = PathFromUtf8(PreviousExecutablePath(executable));
  std::error_code error;
  // The previous executable is kept before anything moves. On Windows KeepPrevious renamed the
  // executable away, so a failed rename of the download moves .old back. Elsewhere the executable
  // still exists as a second link, so on failure only the extra .old is removed. Every failure
  // ends with the download removed.
  if (KeepPrevious(installed, old)) {
    fs::rename(fresh, installed, error);
    if (!error) return TInstallFailure::None;
    std::error_code ignored;
#if defined(_WIN32)
    fs::rename(old, installed, ignored);
#else
    fs::remove(old, ignored);
#endif
  }
  RemoveFreshExecutable(executable);
  return TInstallFailure::Write;
}

bool RestorePreviousExecutable(const std::string& executable) {
  const fs::path installed = PathFromUtf8(executable);
  const fs::path old = PathFromUtf8(PreviousExecutablePath(executable));
  std::error_code error;
  // Without a regular .old there is nothing to restore; the executable stays as it is.
  if (!fs::is_regular_file(old, error)) return false;
#if defined(_WIN32)
  // A running executable cannot be replaced, but it can step aside.
  const fs::path failed = PathFromUtf8(FailedExecutablePath(executable));
  // A stale .failed is removed first. If .old then cannot move in, the running file is renamed
  // back, so the executable's name is not left empty.
  fs::remove(failed, error);
  fs::rename(installed, failed, error);
  if (error) return false;
  fs::rename(old, installed, error);
  if (!error) return true;
  std::error_code ignored;
  fs::rename(failed, installed, ignored);
  return false;
#else
  // The rename replaces the executable's name in one step.
  fs::rename(old, installed, error);
  return !error;
#endif
}

void RemoveFreshExecutable(const std::string& executable) { RemoveFileIfThere(FreshExecutablePath(executable)); }

void RemoveReplacedExecutable(const std::string& executable) { RemoveFileIfThere(PreviousExecutablePath(executable)); }

void RemoveFailedExecutable(const std::string& executable) { RemoveFileIfThere(FailedExecutablePath(executable)); }
