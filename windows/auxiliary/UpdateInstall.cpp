#include "windows/auxiliary/UpdateInstall.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "settings/Utf8Path.h"

namespace fs = std::filesystem;

namespace {

// A start check that has not ended by then has failed.
constexpr int kStartCheckLimitMs = 60'000;

bool CopyPermissions(const std::string& fresh, const std::string& executable) {
  std::error_code error;
  const fs::file_status status = fs::status(PathFromUtf8(executable), error);
  const fs::perms permissions =
      !error && fs::exists(status)
          ? status.permissions()
          : fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(PathFromUtf8(fresh), permissions | fs::perms::owner_exec, fs::perm_options::replace,
                  error);
  return !error;
}

// The previous executable under its second name "<executable>.old".
bool KeepPrevious(const fs::path& executable, const fs::path& old) {
  std::error_code error;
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
  fs::copy_file(executable, old, fs::copy_options::overwrite_existing, error);
  return !error;
#endif
}

// A regular file at the path (UTF-8) is removed; anything else there stays.
void RemoveFileIfThere(const std::string& path) {
  std::error_code ignored;
  if (fs::is_regular_file(PathFromUtf8(path), ignored)) fs::remove(PathFromUtf8(path), ignored);
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  const QByteArray digest = QCryptographicHash::hash(
      QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
      QCryptographicHash::Sha256);
  return digest.toHex().toStdString();
}

TInstallFailure CheckDownload(std::string_view bytes, const TUpdateFile& file) {
  if (bytes.size() != file.size) return TInstallFailure::Size;
  if (Sha256Hex(bytes) != file.sha256) return TInstallFailure::Digest;
  return TInstallFailure::None;
}

std::string FreshExecutablePath(const std::string& executable) { return executable + ".new"; }

std::string PreviousExecutablePath(const std::string& executable) {
  return executable + ".old";
}

TInstallFailure WriteFailureOf(int error) {
  switch (error) {
    case ENOSPC:
    case EFBIG:
#if defined(EDQUOT)
    case EDQUOT:
#endif
      return TInstallFailure::DiskFull;
    default:
      return TInstallFailure::Write;
  }
}

bool GiveExecutablePermissions(const std::string& executable) {
  return CopyPermissions(FreshExecutablePath(executable), executable);
}

bool PassesStartCheck(const std::string& executable) {
  const std::string fresh = FreshExecutablePath(executable);
  QProcess check;
  check.setProgram(QString::fromStdString(fresh));
  check.setArguments({QString::fromLatin1(kStartCheckOption)});
  check.setStandardInputFile(QProcess::nullDevice());
  check.setStandardOutputFile(QProcess::nullDevice());
  check.setStandardErrorFile(QProcess::nullDevice());
  check.start();
  if (!check.waitForStarted()) return false;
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
  const fs::path old = PathFromUtf8(PreviousExecutablePath(executable));
  std::error_code error;
  if (!fs::is_regular_file(old, error)) return false;
  fs::rename(old, PathFromUtf8(executable), error);
  return !error;
}

void RemoveFreshExecutable(const std::string& executable) {
  RemoveFileIfThere(FreshExecutablePath(executable));
}

void RemoveReplacedExecutable(const std::string& executable) {
  RemoveFileIfThere(PreviousExecutablePath(executable));
}
