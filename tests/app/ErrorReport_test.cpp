// A settings write that fails inside an event handler reaches the application's error report,
// which names the file under the application title, and the client goes on handling events.
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "QtTestMain.h"
#include "shell/ErrorReport.h"
#include "settings/AutoRun.h"
#include "settings/Config.h"
#include "settings/SettingsFile.h"

namespace fs = std::filesystem;

namespace {

// Scans the top-level windows for a visible one named kErrorReportName. It returns nullptr when
// none is shown, or when qobject_cast finds it is not a QMessageBox.
QMessageBox* ShownErrorReport() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String(kErrorReportName) && window->isVisible())
      return qobject_cast<QMessageBox*>(window);
  return nullptr;
}

}  // namespace

class ErrorReportTest : public QObject {
  Q_OBJECT

 private slots:
  void aFailedWriteInAHandlerIsReportedAndTheClientGoesOn_data();
  void aFailedWriteInAHandlerIsReportedAndTheClientGoesOn();
};

// Each row gives the text the report must contain and a handler that fails when the event loop
// runs it.
void ErrorReportTest::aFailedWriteInAHandlerIsReportedAndTheClientGoesOn_data() {
  QTest::addColumn<QString>("named");
  QTest::addColumn<std::function<void()>>("handler");
  const std::string home = std::getenv("HOME");

  const std::string settings = SettingsFilePath();
  QTest::newRow("read-only settings file") << QString::fromStdString(settings) << std::function<void()>([settings] {
    // The first save succeeds and stores user1. The file is then made owner-read only, so the
    // second save must fail, and the final check expects user1 to be unchanged.
    saveConfig(TConfig{"user1", "", false, false});
    fs::permissions(settings, fs::perms::owner_read);
    saveConfig(TConfig{"user2", "", true, false});
  });
  const std::string autostart = home + "/.config/autostart";
  QTest::newRow("unwritable autostart folder")
      << QString::fromStdString(autostart + "/VandrelClient.desktop") << std::function<void()>([autostart] {
           // A regular file sits at the path of the autostart folder, so the .desktop file cannot
           // be created under it.
           testsupport::TempHome::WriteBytes(autostart, "a file where the folder belongs");
           SetAutoRun("/opt/vandrel/vandrel", false);
         });
  // For a plain exception, its own message must show up in the report.
  QTest::newRow("any other failure") << QStringLiteral("磁盘已满")
                                     << std::function<void()>([] { throw std::runtime_error("磁盘已满"); });
}

void ErrorReportTest::aFailedWriteInAHandlerIsReportedAndTheClientGoesOn() {
  QFETCH(QString, named);
  QFETCH(std::function<void()>, handler);
  QString reported;
  QString reportTitle;
  QTimer watcher;
  // Polls every 10 ms, records the report's text and title, then accepts it. This closes the
  // report so the test can go on and the later check finds none shown.
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (QMessageBox* report = ShownErrorReport()) {
      reported = report->text();
      reportTitle = report->windowTitle();
      report->accept();
    }
  });
  watcher.start(10);

  // A zero-delay timer makes the failure happen inside an event handler instead of in the test
  // body.
  QTimer::singleShot(0, handler);
  bool laterEventHandled = false;
  // Firing 20 ms later, after the failing handler, this shows the loop still dispatches events.
  QTimer::singleShot(20, [&] { laterEventHandled = true; });

  QTRY_VERIFY(!reported.isEmpty());
  QVERIFY2(reported.contains(named), qPrintable(reported));
  QCOMPARE(reportTitle, QString::fromUtf8(kApplicationTitle));
  QTRY_VERIFY(laterEventHandled);
  QCOMPARE(ShownErrorReport(), nullptr);
  // The config is read back only when the settings file exists.
  if (fs::exists(SettingsFilePath()))
    QCOMPARE(loadConfig().user, std::string("user1"));  // the failed write changed nothing
}

VANDREL_QTEST_MAIN(ErrorReportTest)
#include "ErrorReport_test.moc"
