// The history track of a vehicle in a web view window over the fleet window, shown on a real
// display and saved to a picture: fleet_pages_shot <picture.png>. The demo company's service
// runs on a free port; the first vehicle with locating opened is located three times, six, four
// and two hours ago, before its track is opened. Settings live in a temporary home. Run it
// under Xvfb.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Korvane/CallLayer.h"
#include "Korvane/Deployment.h"
#include "Korvane/VehicleCalls.h"
#include "TempHome.h"
#include "shell/ApplicationTitle.h"
#include "shell/Fonts.h"
#include "shell/TApplication.h"
#include "support/DevServiceProcess.h"
#include "support/SignedInFleet.h"
#include "windows/fleet/TFormMain.h"
#include "windows/fleet/TFormView.h"
#include "windows/fleet/VehicleCells.h"

namespace {

// Locates the first vehicle with locating opened a few times; its plate number.
std::string LocateOpenedVehicle(const testsupport::DevServiceProcess& service) {
  Korvane::TCars page;
  Korvane::GetCarPage(testsupport::DevServiceProcess::kDemoContact, 1, 1, page);
  if (!page.cars) return std::string();
  for (const Korvane::CarPtr& car : *page.cars) {
    if (car->locate_status != "1") continue;
    // The service's clock and the client's go back together, so that the time stamps agree.
    for (const int hoursAgo : {6, 4, 2}) {
      service.dev("clock", "offset=" + std::to_string(-hoursAgo * 3600));
      Korvane::SetClock([hoursAgo] { return std::chrono::system_clock::now() - std::chrono::hours(hoursAgo); });
      const bool located = Korvane::LocateCar(testsupport::DevServiceProcess::kDemoContact, car->plate_number).success;
      service.dev("clock", "offset=0");
      Korvane::SetClock({});
      if (!located) return std::string();
    }
    return car->plate_number;
  }
  return std::string();
}

bool SelectVehicle(TFormMain& window, const QString& plate) {
  for (int row = 1; row <= window.grid->dataRows(); ++row) {
    if (window.grid->cell(fleet::kPlateColumn, row) == plate) {
      window.grid->selectDataRow(row);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fleet_pages_shot <picture.png>\n");
    return 2;
  }
  const std::string picture = argv[1];
  // The browser engine runs as root only without its sandbox.
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  testsupport::TempHome home;
  testsupport::DevServiceProcess service;
  TApplication application(argc, argv);
  application.setTitle(QString::fromUtf8(kApplicationTitle));
  InstallFontSubstitutions();
  if (!testsupport::SignInAsDemo(service)) return 1;
  const std::string plate = LocateOpenedVehicle(service);
  if (plate.empty()) {
    std::fprintf(stderr, "no vehicle could be located\n");
    return 1;
  }
  testsupport::ShownFleetWindow shown;
  TFormMain& window = shown.window;
  int result = 1;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (window.busy) return;
    poll.stop();
    if (!SelectVehicle(window, QString::fromStdString(plate))) {
      std::fprintf(stderr, "vehicle %s not listed\n", plate.c_str());
      QCoreApplication::exit(1);
      return;
    }
    window.N6Click();
    TFormView* view = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* found = qobject_cast<TFormView*>(widget)) view = found;
    if (view == nullptr) {
      std::fprintf(stderr, "no web view\n");
      QCoreApplication::exit(1);
      return;
    }
    // The view stays open: the client's end releases it.
    QObject::connect(view->WebBrowser1, &QWebEngineView::loadFinished, [&result, &picture](bool ok) {
      if (!ok) std::fprintf(stderr, "the page did not load\n");
      QTimer::singleShot(1000, [&result, &picture] {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        result = shot.save(QString::fromStdString(picture)) ? 0 : 1;
        QCoreApplication::exit(result);
      });
    });
  });
  poll.start(50);
  application.exec();
  return result;
}
