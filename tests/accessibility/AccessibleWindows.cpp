// Every window of the client on screen at once, for reading through the accessibility bus:
// the fleet window of the demo company signed in against the development service (its grid
// filled, its status panels set, the lines of a locate of several vehicles and of a driver's
// consent shown), and over it the login and registration windows, the vehicle
// editor with its key pad, the three pickers, the display settings, the advice window, the
// update's offer and progress windows, the message box and the web view frame. Prints "ready"
// on its first line once they are all shown and their contents loaded, then runs until it is
// ended. Settings live in a temporary home of the program's own. Run it under Xvfb.
#include <QApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "TempHome.h"
#include "shell/ApplicationTitle.h"
#include "shell/BrowserOpener.h"
#include "shell/Fonts.h"
#include "shell/TApplication.h"
#include "shell/TFormMsg.h"
#include "shell/ToolkitTranslation.h"
#include "support/SignedInFleet.h"
#include "support/When.h"
#include "windows/auxiliary/TFormSetting.h"
#include "windows/auxiliary/TFormSorry.h"
#include "windows/auxiliary/TFormUpdate.h"
#include "windows/auxiliary/TFormUpdateProgress.h"
#include "windows/auxiliary/UpdateInfo.h"
#include "windows/editor/TFormArea.h"
#include "windows/editor/TFormInput.h"
#include "windows/editor/TFormKey.h"
#include "windows/editor/TFormMobile.h"
#include "windows/fleet/ConsentTexts.h"
#include "windows/fleet/TFormView.h"
#include "windows/login/TFormLogin.h"
#include "windows/login/TFormRegist.h"

namespace {

volatile std::sig_atomic_t endRequested = 0;

void RequestEnd(int) { endRequested = 1; }

}  // namespace

int main(int argc, char** argv) {
  // The test ends the program with SIGTERM: the program stops the development service it
  // started and removes its home, which would otherwise outlive it, and ends at once. The
  // windows are not taken down: their modal loops are still on the stack.
  std::signal(SIGTERM, RequestEnd);
  testsupport::TempHome home;
  testsupport::DevServiceProcess service;
  TApplication application(argc, argv);
  QTimer endWatch;
  QObject::connect(&endWatch, &QTimer::timeout, [&service, &home] {
    if (!endRequested) return;
    service.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(home.home(), ignored);
    std::_Exit(0);
  });
  endWatch.start(100);
  application.setTitle(QString::fromUtf8(kApplicationTitle));
  InstallFontSubstitutions();
  InstallToolkitTranslation(application);
  SetBrowserOpener([](const std::string&) {});
  if (!testsupport::SignInAsDemo(service)) return 1;
  testsupport::ShownFleetWindow shown;
  TFormMain& fleet = shown.window;
  TFormMsg& box = shown.box;

  TFormLogin login;
  TFormRegist registration;
  TFormInput editor;
  TFormArea areas;
  TFormMobile mobile;
  TFormKey keys;
  TFormSetting settings;
  TFormSorry advice;
  TFormUpdate offer;
  TFormUpdateProgress progress;
  TFormView page;
  testsupport::When(
      [&] { return !fleet.busy; },
      [&] {
        fleet.Timer2->stop();  // no advice timer: the advice window is shown below
        // The lines under the grid: a locate of several vehicles running, a driver's consent.
        fleet.pan_locate->begin(50);
        fleet.pan_notice->addLine(fleet::ConsentNoticeText({QStringLiteral("浙A12345")}));
        login.show();
        registration.show();
        editor.openCar(QStringLiteral("新增车辆"), TFormInput::kNew, nullptr);
        keys.showForm(editor.txt_mobile);
        areas.show();
        shown.types.show();
        mobile.show();
        settings.show();
        advice.show();
        TUpdateInfo info;
        info.version = "5.2.2.0";
        info.notes = "v5.2.2.0\r\n\r\n1.其他常规功能优化及问题修复";
        offer.showOffer(info, &fleet);
        progress.showDownload(QStringLiteral("5.2.2.0"), 1'405'551, &fleet);
        page.showPage(QStringLiteral("网上车库"), QString::fromStdString(service.baseUrl() + "/dev/clock"));
        // The box is modal: it runs its own loop until the program ends.
        QTimer::singleShot(0, [&box] {
          box.showInfo(QStringLiteral("开通定位"), QStringLiteral("已经开通定位"), QStringLiteral("确认"));
        });
        // A moment for the window system and the accessibility bridge to take them in.
        QTimer::singleShot(1500, [] {
          std::printf("ready\n");
          std::fflush(stdout);
        });
      });
  return application.exec();
}
