#include "windows/auxiliary/UpdateInstaller.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/platform.h"
#include "settings/Utf8Path.h"
#include "windows/auxiliary/UpdateInstall.h"

namespace fs = std::filesystem;

bool UpdatesThroughInstaller() {
#if defined(_WIN32)
  return true;
#else
  return false;
#endif
}

bool CanInstallUpdate(const std::string& executable) {
  const fs::path probe = PathFromUtf8(executable + ".probe." + std::to_string(QCoreApplication::applicationPid()));
  bool written = false;
  {
    std::ofstream file(probe, std::ios::binary | std::ios::trunc);
    written = static_cast<bool>(file << 'x') && static_cast<bool>(file.flush());
  }
  std::error_code ignored;
  fs::remove(probe, ignored);
  return written;
}

bool StartUpdateInstaller(const std::string& executable) {
#if defined(_WIN32)
  // The installer's /D= names the folder unquoted and last, as NSIS wants it, so the line is
  // given as it stands instead of as arguments that would be quoted.
  std::string folder = platform::FolderOf(executable);
  if (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  QProcess installer;
  installer.setProgram(QString::fromStdString(FreshExecutablePath(executable)));
  installer.setNativeArguments(QStringLiteral("/S /UPDATE /D=") + QString::fromStdString(folder));
  return installer.startDetached();
#else
  (void)executable;
  return false;
#endif
}
