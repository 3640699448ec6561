// The fleet window's own source is built into this test once more with the undefined-behaviour
// checks: destroying the window must not call into it once its destructor has run (the
// application-wide message hook sees the events sent while the base classes take the controls
// down).
#include <QTest>

#include <memory>

#include "QtTestMain.h"
#include "windows/fleet/TFormMain.h"

class WindowTeardownTest : public QObject {
  Q_OBJECT

 private slots:
  void destroyingTheWindowCallsNothingOfItAfterItsDestructor() {
    for (int round = 0; round < 2; ++round) {
      auto window = std::make_unique<TFormMain>();
      window->grid->setFocus();
      QCoreApplication::processEvents();
      window.reset();
      // The hook went with the window: events go on being dispatched to everything else.
      QWidget other;
      QTest::keyClick(&other, Qt::Key_A);
      QTest::mouseMove(&other, QPoint(3, 3));
    }
  }
};

VANDREL_QTEST_MAIN(WindowTeardownTest)
#include "WindowTeardown_test.moc"
