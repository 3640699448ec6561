// Shows the update's windows on a real X server and saves a picture of the screen for each
// into the folder given as the first argument: the offer of a newer version over the login
// window (update-offer.png), then the progress window during a slowed download that stops at
// 40 percent (update-progress.png); the download is then cancelled. The release comes from a
// scripted loopback update server, signed with the development key; the update would replace
// a temporary file, never this program. For looking at the windows, not a test; run it under
// xvfb-run with a window manager and a fresh HOME.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Korvane/Deployment.h"
#include "UpdateServer.h"
#include "UpdateSigning.h"
#include "UpdateTestSupport.h"
#include "shell/ApplicationTitle.h"
#include "shell/Fonts.h"
#include "shell/Forms.h"
#include "shell/TApplication.h"
#include "app/WindowSet.h"
#include "TempHome.h"
#include "support/TempDir.h"
#include "support/When.h"
#include "windows/login/TFormLogin.h"

namespace {

QString folder;

void Shoot(const char* name) {
  QApplication::processEvents();
  const QString path = QDir(folder).filePath(QString::fromLatin1(name));
  QGuiApplication::primaryScreen()->grabWindow(0).save(path);
  std::printf("%s\n", qPrintable(path));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  application.setTitle(QString::fromUtf8(kApplicationTitle));
  InstallFontSubstitutions();
  folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();

  const TempDir install;
  const std::string executable = install.path() + "vandrel";
  testsupport::TempHome::WriteBytes(executable, updatetest::kOldProgram);
  std::string program = updatetest::NewProgram(install.path() + "started");
  program.resize(8 * 1024 * 1024, '#');
  TUpdateInfo info = updatetest::Published("5.2.2.0", program);
  info.notes =
      "v5.2.2.0\r\n\r\n1.增加车辆分组功能,车队可按线路分组查看\r\n"
      "2.车辆定位结果显示更详细的地址\r\n3.其他常规功能优化及问题修复";
  const std::string text = FormatUpdateInfo(info);
  updatetest::UpdateServer server;
  server.put("vandrel.inf", text);
  server.put("vandrel.inf.sig", updatetest::SignatureFile(text));
  server.put(UpdateFileName(), program);
  server.pace(UpdateFileName(), 64 * 1024, 20);
  server.stallAfter(UpdateFileName(), program.size() * 2 / 5);
  Korvane::SetUpdateBaseUrl(server.baseUrl());
  TAutoUpgrader::SetCheckDelay(std::chrono::milliseconds(1500));

  CreateWindowSet(application);
  TAutoUpgrader* upgrader = FormLogin->auAutoUpgrader;
  upgrader->setExecutable(executable);
  upgrader->setQuit([] {});
  QObject::connect(upgrader, &TAutoUpgrader::offerShown, [upgrader, &server] {
    QTimer::singleShot(800, [upgrader, &server] {
      Shoot("update-offer.png");
      upgrader->offerWindow()->btn_ok->click();
      testsupport::When([&server] { return server.stalled() == 1; },
                        [upgrader] {
                          QTimer::singleShot(500, [upgrader] {
                            Shoot("update-progress.png");
                            upgrader->progressWindow()->btn_cancel->click();
                          });
                        });
    });
  });
  QObject::connect(upgrader, &TAutoUpgrader::updateFinished, [] { TApplication::Instance()->Terminate(); });
  QTimer::singleShot(60000, [] { TApplication::Instance()->Terminate(); });
  const int result = application.Run();
  server.release();
  return result;
}
