// The auxiliary windows over the fleet window of the demo company, signed in against the
// development service, on a real display, saved to three pictures of the screen:
// auxiliary_windows_shot <reminder.png> <advice.png> <settings.png>
//   reminder.png: the membership reminder as the advice timer opens the advice window (the
//                 company's membership then ends in three days, its rebate is 10000 points);
//   advice.png:   the advice window with its banner at the grid's bottom-right corner, after
//                 the reminders were answered;
//   settings.png: the display settings dialog opened from "显示设置", a size of 13 stored.
// Settings live in a temporary home of the program's own. Run it under Xvfb.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "Korvane/CallLayer.h"
#include "Korvane/DateTime.h"
#include "Korvane/Deployment.h"
#include "Korvane/Session.h"
#include "TempHome.h"
#include "shell/ApplicationTitle.h"
#include "shell/BrowserOpener.h"
#include "shell/Fonts.h"
#include "shell/TApplication.h"
#include "shell/TFormMsg.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"
#include "support/SignedInFleet.h"
#include "support/When.h"
#include "windows/auxiliary/TFormSetting.h"
#include "windows/auxiliary/TFormSorry.h"

namespace {

bool SaveScreen(const char* path) {
  return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(path));
}

template <typename T>
T* VisibleWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<T*>(widget);
        window != nullptr && window->windowHandle() != nullptr && window->windowHandle()->isVisible())
      return window;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: auxiliary_windows_shot <reminder.png> <advice.png> <settings.png>\n");
    return 2;
  }
  testsupport::TempHome home;
  TIniFile(SettingsFilePath()).WriteString(kSectionGrid, "fontsize", "13");
  testsupport::DevServiceProcess service({"--seed-fleet", "0"});
  TApplication application(argc, argv);
  application.setTitle(QString::fromUtf8(kApplicationTitle));
  InstallFontSubstitutions();
  SetBrowserOpener([](const std::string&) {});
  if (!testsupport::SignInAsDemo(service)) return 1;
  testsupport::ShownFleetWindow shown;
  TFormMain& window = shown.window;
  TFormMsg& box = shown.box;
  // A moment for the window system to draw what just appeared, before each picture.
  const auto When = [](std::function<bool()> ready, std::function<void()> step) {
    testsupport::When(std::move(ready), std::move(step), std::chrono::milliseconds(600));
  };

  QTimer answerAll;
  int failures = 0;
  const auto save = [&](const char* path) {
    if (!SaveScreen(path)) ++failures;
  };
  When([&] { return !window.busy; },
       [&] {
         // The advice timer's moment, without its ten seconds' wait.
         window.Timer2->stop();
         auto& company = *Korvane::Company();
         company.membership_use_deadline = Korvane::FormatDateTime(Korvane::Now() + std::chrono::hours(24 * 3));
         company.rebate = 10000;
         QTimer::singleShot(0, &window, [&] { window.Timer2Timer(); });
         When([&] { return box.isVisible(); },
              [&] {
                save(argv[1]);
                // This reminder and the next are closed with the box's close button.
                QObject::connect(&answerAll, &QTimer::timeout, [&] {
                  if (box.isVisible()) box.Img_closeClick();
                });
                answerAll.start(50);
                When([] { return VisibleWindow<TFormSorry>() != nullptr; },
                     [&] {
                       save(argv[2]);
                       VisibleWindow<TFormSorry>()->close();
                       When([] { return VisibleWindow<TFormSetting>() != nullptr; },
                            [&] {
                              save(argv[3]);
                              VisibleWindow<TFormSetting>()->btn_cancelClick();
                              QCoreApplication::exit(failures == 0 ? 0 : 1);
                            });
                       window.N16Click();
                     });
              });
       });
  return application.exec();
}
