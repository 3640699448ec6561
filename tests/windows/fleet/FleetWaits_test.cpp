// The fleet window while it waits: for a call the window waits for (it paints, takes no input,
// and a box that comes up meanwhile still takes the user's keys),
// for a download that is stopped by the exit or ended by a failed page, for a reload or a sort
// mode asked for while the list cannot be reloaded.
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

#include <qpa/qwindowsysteminterface.h>

#include "FleetTestSupport.h"
#include "QtTestMain.h"
#include "support/LogFile.h"
#include "uLogger/uLogger.h"
#include "windows/editor/TFormInput.h"

using namespace fleettest;

namespace {

const QString kBusy = QStringLiteral("系统正在处理数据,请稍候!");

// Counts the events of one type that reach an object.
class EventCounter : public QObject {
 public:
  EventCounter(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++count;
    return false;
  }

 private:
  QEvent::Type type_;
};

// Input as the window system delivers it: queued, and marked as coming from the user.
void UserClick(QWidget* widget) {
  QWindow* window = widget->window()->windowHandle();
  const QPointF local = widget->mapTo(widget->window(), widget->rect().center());
  const QPointF global = widget->mapToGlobal(widget->rect().center());
  QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
      window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
      window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

void UserKey(QWidget* widget, Qt::Key key) {
  QWindow* window = widget->window()->windowHandle();
  QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(window, QEvent::KeyPress, key,
                                                                                       Qt::NoModifier);
  QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(window, QEvent::KeyRelease, key,
                                                                                       Qt::NoModifier);
}

// The visible system message box, if one shows.
QMessageBox* ShownSystemBox() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) return box;
  return nullptr;
}

// Answers the open-locate outcome box as a user does, with Enter from the window system, and
// writes down every box in the order they came. A box that Enter does not close within two
// seconds is noted as stuck and hidden by the program, so that a failure ends the test.
class OutcomeBoxAnswerer {
 public:
  explicit OutcomeBoxAnswerer(std::function<void()> afterClose) : afterClose_(std::move(afterClose)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(20);
  }
  QStringList order;  // "box:<text>" for the system box
  bool stuck = false;

 private:
  void poll() {
    QMessageBox* box = ShownSystemBox();
    if (box == nullptr) {
      if (box_ != nullptr || pressed_.isValid()) {
        box_ = nullptr;
        pressed_.invalidate();
        if (afterClose_) std::exchange(afterClose_, nullptr)();
      }
      return;
    }
    if (box_ != box) {
      box_ = box;
      order << QStringLiteral("box:") + box->text();
      pressed_.start();
      QWindow* window = box->windowHandle();
      QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
          window, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
          window, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    } else if (pressed_.elapsed() > 2000) {
      stuck = true;
      box->hide();  // ends its loop without a close, which would pass the window system
    }
  }

  QTimer timer_;
  QPointer<QMessageBox> box_;
  QElapsedTimer pressed_;
  std::function<void()> afterClose_;
};

enum class WaitKind { StatusRefresh, Delete, LocateNow, EditorSave };

}  // namespace

Q_DECLARE_METATYPE(WaitKind)

class FleetWaitsTest : public QObject {
  Q_OBJECT

 private slots:
  void aCallTheWindowWaitsForPaintsAndTakesNoInput();
  void closingDuringADownloadDoesNotWaitForTheService();
  void aFailedPageAbortsThePageFetchedAhead();
  void aReloadAskedForDuringTheFirstPagesFailureBoxIsRefused();
  void aSortModeRefusedLeavesTheModeInUse_data();
  void aSortModeRefusedLeavesTheModeInUse();
  void aBoxThatComesUpDuringAWaitClosesWithEnter_data();
  void aBoxThatComesUpDuringAWaitClosesWithEnter();
};

void FleetWaitsTest::aCallTheWindowWaitsForPaintsAndTakesNoInput() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  window.grid->setFocus();
  window.grid->selectDataRow(2);
  EventCounter keys(window.grid, QEvent::KeyPress);
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(20);

  // The service holds the delete's answer for three seconds; meanwhile the user presses a key
  // on the grid and clicks "刷新列表".
  fixture.proxy.holdPath("/car/delete");
  int ticksAtInput = -1;
  QTimer::singleShot(300, [&] {
    ticksAtInput = ticks;
    UserKey(window.grid, Qt::Key_End);
    UserClick(window.btn_refresh);
  });
  QTimer::singleShot(3000, [&] { fixture.proxy.releaseHeldPages(); });
  window.N3Click();
  const int ticksAtAnswer = ticks;
  QTest::qWait(200);

  QVERIFY(ticksAtInput >= 0);
  QVERIFY2(ticksAtAnswer - ticksAtInput > 20, qPrintable(QString::number(ticksAtAnswer - ticksAtInput)));
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles - 1);
  // Neither the key nor the click had any effect, then or afterwards.
  QCOMPARE(keys.count, 0);
  QCOMPARE(fixture.proxy.firstPageCalls(), 1);
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));  // the delete question only
  // The same input once the window takes input again does arrive.
  UserKey(window.grid, Qt::Key_End);
  UserClick(window.btn_first);
  QTRY_COMPARE(keys.count, 1);
  QTRY_COMPARE(window.grid->selectedRow(), 1);
}

void FleetWaitsTest::closingDuringADownloadDoesNotWaitForTheService() {
  FleetFixture fixture(2500 - FleetFixture::kDemoVehicles);
  fixture.proxy.holdPage(3);
  TFormMain& window = fixture.show();
  QVERIFY(window.busy);
  QTRY_COMPARE(fixture.proxy.heldRequests(), 1);
  QTest::qWait(200);  // page 2 is read meanwhile; the download waits for page 3
  const testsupport::ScopedLogFolder log;
  // Were the close to wait for page 3, it would end with the read time-out and its log line.
  const Korvane::Http::Timeouts before = Korvane::Http::GetTimeouts();
  Korvane::Http::SetTimeouts({before.connect, std::chrono::milliseconds(3000)});
  window.close();
  QTRY_VERIFY(!window.isVisible());
  Korvane::Http::SetTimeouts(before);
  // The download has ended although the service still holds page 3, the aborted request
  // wrote nothing, and what the download had fetched was not handed to the closed window.
  QVERIFY(!window.downloadThread);
  QCOMPARE(fixture.proxy.heldRequests(), 1);
  QVERIFY(Logger == nullptr);
  QCOMPARE(log.lines(), std::vector<std::string>());
  QTest::qWait(100);
  QCOMPARE(window.grid->dataRows(), 999);
}

void FleetWaitsTest::aFailedPageAbortsThePageFetchedAhead() {
  FleetFixture fixture(3500 - FleetFixture::kDemoVehicles);
  fixture.proxy.failPage(2, testsupport::Reply::Status(500, "Internal Server Error"));
  fixture.proxy.holdPage(2);
  fixture.proxy.holdPage(3);
  TFormMain& window = fixture.show();
  // Both pages are asked for before page 2 fails; the download ends with page 2's failure
  // while the service still holds page 3.
  QTRY_COMPARE(fixture.proxy.heldRequests(), 2);
  fixture.proxy.releasePage(2);
  QVERIFY(fixture.waitUntilIdle());
  QCOMPARE(fixture.proxy.heldRequests(), 1);
  QVERIFY(!window.downloadThread);
  QCOMPARE(window.grid->dataRows(), 999);
  QVERIFY(fixture.watcher.shown().empty());
  QTest::mouseClick(window.btn_refresh, Qt::LeftButton);
  QCOMPARE(fixture.proxy.firstPageCalls(), 2);
}

void FleetWaitsTest::aReloadAskedForDuringTheFirstPagesFailureBoxIsRefused() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  fixture.proxy.failPage(1, testsupport::Reply::Status(500, "Internal Server Error"));
  // The idle timer's second tick comes while the failure box of the reload's first page shows.
  fixture.watcher.whileShown = [&](const Shown&) {
    window.Timer3Timer();
    window.Timer3Timer();
  };
  QTest::mouseClick(window.btn_refresh, Qt::LeftButton);
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.proxy.firstPageCalls(), 2);
  QVERIFY(!window.listLoaded);
  QVERIFY(!window.busy);
  QVERIFY(!window.showRunning);
  // Afterwards a reload runs again.
  fixture.watcher.whileShown = nullptr;
  fixture.proxy.clearFailures();
  QTest::mouseClick(window.btn_refresh, Qt::LeftButton);
  QCOMPARE(fixture.proxy.firstPageCalls(), 3);
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles);
}

void FleetWaitsTest::aSortModeRefusedLeavesTheModeInUse_data() {
  QTest::addColumn<bool>("downloading");
  QTest::addColumn<QString>("notice");
  QTest::newRow("during a download") << true << kBusy;
  QTest::newRow("with text in the search box") << false << QString();
}

void FleetWaitsTest::aSortModeRefusedLeavesTheModeInUse() {
  QFETCH(bool, downloading);
  QFETCH(QString, notice);
  FleetFixture fixture(downloading ? 1000 - FleetFixture::kDemoVehicles : 0);
  if (downloading) fixture.proxy.holdPage(2);
  TFormMain& window = fixture.show();
  if (!downloading) window.txt_search->setText(QStringLiteral("杭州"));
  QCOMPARE(window.cb_sort->currentIndex(), 1);

  window.cb_sort->setCurrentIndex(2);
  emit window.cb_sort->activated(2);

  QCOMPARE(window.cb_sort->currentIndex(), 1);
  QCOMPARE(Setting(kSectionGrid, "sortby"), std::string("<missing>"));
  QCOMPARE(fixture.proxy.firstPageCalls(), 1);
  if (notice.isEmpty()) {
    QVERIFY(fixture.watcher.shown().empty());
    QVERIFY(window.txt_search->text().isEmpty());
  } else {
    QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
    QCOMPARE(fixture.watcher.shown()[0].text, notice);
  }
  fixture.proxy.releaseHeldPages();
  QVERIFY(fixture.waitUntilIdle());
}

void FleetWaitsTest::aBoxThatComesUpDuringAWaitClosesWithEnter_data() {
  QTest::addColumn<WaitKind>("kind");
  QTest::addColumn<QString>("path");
  QTest::addColumn<int>("questions");  // boxes the window asks before its call
  QTest::newRow("status refresh") << WaitKind::StatusRefresh << "/car/get_locate_status" << 0;
  QTest::newRow("delete") << WaitKind::Delete << "/car/delete" << 1;
  QTest::newRow("locate now") << WaitKind::LocateNow << "/car/locate" << 1;
  QTest::newRow("editor save") << WaitKind::EditorSave << "/car/edit" << 0;
}

void FleetWaitsTest::aBoxThatComesUpDuringAWaitClosesWithEnter() {
  QFETCH(WaitKind, kind);
  QFETCH(QString, path);
  QFETCH(int, questions);
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // Open locating for the first vehicle; the service holds its answer (a refusal with a box).
  window.grid->selectDataRow(1);
  const QString openPlate = window.grid->cell(fleet::kPlateColumn, 1);
  fixture.proxy.holdPath("/car/open_locate");
  fixture.proxy.failPath("/car/open_locate", testsupport::Reply::Json(
                                                 R"({"success":false,"error":{"code":"605","message":"车辆不存在"}})"));
  window.N7Click();
  QTRY_COMPARE(fixture.proxy.heldRequests(), 1);

  // Then the call the window waits for, on the second vehicle, held until the outcome box of
  // the first has been closed, and answered with a failure that has a box of its own.
  const std::string waited = path.toStdString();
  fixture.proxy.holdPath(waited);
  fixture.proxy.failPath(waited, testsupport::Reply::Status(500, "Internal Server Error"));
  OutcomeBoxAnswerer answerer([&] { fixture.proxy.releasePath(waited); });
  QStringList order;
  fixture.watcher.whileShown = [&](const Shown& shown) {
    order << answerer.order;
    answerer.order.clear();
    order << QStringLiteral("msg:") + shown.text;
  };
  QTimer::singleShot(300, [&] { fixture.proxy.releasePath("/car/open_locate"); });
  window.grid->selectDataRow(2);
  const Korvane::CarPtr second = Korvane::FindCar(window.grid->cell(fleet::kPlateColumn, 2).toStdString());
  QPointer<TFormInput> editor;
  switch (kind) {
    case WaitKind::StatusRefresh: window.N22Click(); break;
    case WaitKind::Delete: window.N3Click(); break;
    case WaitKind::LocateNow: window.btn_locateClick(); break;
    case WaitKind::EditorSave:
      editor = new TFormInput();
      editor->openCar(QStringLiteral("修改车辆"), TFormInput::kEdit, second);
      QVERIFY(QTest::qWaitForWindowExposed(editor));
      editor->btn_saveClick();
      break;
  }
  order << answerer.order;
  if (editor) editor->close();

  QVERIFY2(!answerer.stuck, "Enter did not reach the box that came up during the wait");
  // The questions asked before the call, then the outcome box, then the call's own failure.
  QCOMPARE(order.size(), questions + 2);
  QVERIFY2(order[questions].startsWith(QStringLiteral("box:车辆[") + openPlate), qPrintable(order.join('|')));
  QVERIFY2(order[questions + 1].startsWith(QStringLiteral("msg:")) &&
               order[questions + 1].contains(QStringLiteral("[代码:000]")),
           qPrintable(order.join('|')));
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles);
}

VANDREL_QTEST_MAIN(FleetWaitsTest)
#include "FleetWaits_test.moc"
