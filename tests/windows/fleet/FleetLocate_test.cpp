// Locating from the fleet window against the development service: locate now with its charge
// question, the row and the balance, its failures; open locating in the background with the
// outcome texts by carrier and code; the status refresh; and requests still running at exit.
#include <QCollator>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>

#include "FleetTestSupport.h"
#include "Korvane/CallLayer.h"
#include "Korvane/DateTime.h"
#include "QtTestMain.h"
#include "support/LogFile.h"
#include "uLogger/uLogger.h"
#include "windows/fleet/CompanyPanels.h"
#include "windows/fleet/VehicleCells.h"

using namespace fleettest;

namespace {

// The charge question that a single-vehicle locate shows first, as a question with the 提示 caption;
// locateNowAsks… compares the first box with it whole, so the wording of that box and this text
// must change together.
const QString kCharge = Shows(
    "定位成功将消费0.2元!\r\n定位失败时不会产生任何消费!\r\n\r\n定位服务优先使用套餐优惠\r\n"
    "套餐余量不足时扣除账户余额!");
// The status-column text of a vehicle whose locating is opened; statusRefresh shows that a
// locate_status of 1 turns a row to it and sets the record's locate_status to "1".
const QString kRegistered = QStringLiteral("已注册");

// The carrier numbers and the service phone come from the client's own constants, so the expected
// texts follow any change to them without being edited here.
QString CM() { return QString::fromUtf8(Korvane::kChinaMobileAuthNumber); }
// Unicom has two numbers, joined with 或, the separator the expected texts carry between them.
QString CU() {
  return QString::fromUtf8(Korvane::kChinaUnicomAuthNumber1) + QStringLiteral("或") +
         QString::fromUtf8(Korvane::kChinaUnicomAuthNumber2);
}
QString Service() { return QString::fromUtf8(Korvane::kServicePhone); }

// Mobile numbers of each carrier, and one that is not a mobile number.
const char* MobileOf(const QString& carrier) {
  if (carrier == "CM") return "13912345678";
  if (carrier == "CU") return "13012345678";
  if (carrier == "CT") return "13312345678";
  if (carrier == "Unknown") return "10012345678";
  // Any other carrier, such as the "Invalid" rows pass, gets ten digits instead of eleven; with
  // that number a first open-locate request and a status refresh show no box, while a second
  // request still shows the plain sent line.
  return "1391234567";
}

// The row (from 1) of the first vehicle whose status column says `status`.
int RowWithStatus(const TFormMain& window, const QString& status) {
  // Data rows start at 1, so a return of 0 means no row has that status; callers check row > 0
  // before relying on it.
  for (int row = 1; row < window.grid->rowCount(); ++row)
    if (window.grid->cell(fleet::kStatusColumn, row) == status) return row;
  return 0;
}

// The record of a row with another mobile number, the row refilled from it.
Korvane::CarPtr GiveMobile(TFormMain& window, int row, const char* mobile) {
  const QString plate = window.grid->cell(fleet::kPlateColumn, row);
  const Korvane::CarPtr car = Korvane::FindCar(plate.toStdString());
  // Only the record is changed here; refreshData then refills the row from it, so the grid and the
  // record agree on the new mobile before any command runs.
  car->locate_number = mobile;
  window.refreshData(plate, car);
  return car;
}

// The first line of every open-locate result box: plate and locate_number of the record, which
// GiveMobile may have changed, so it must be read after that call.
QString Header(const Korvane::TCar& car) {
  return QStringLiteral("车辆[%1 %2]\r\n")
      .arg(QString::fromStdString(car.plate_number), QString::fromStdString(car.locate_number));
}

}  // namespace

// Each private slot is one test run by the QTest main at the end; a slot ending in _data adds the
// rows that the slot of the same name reads with QFETCH, once per row.
class FleetLocateTest : public QObject {
  Q_OBJECT

 private slots:
  void locateNowAsksThenShowsPositionTimeAndBalance();
  void aLocateAnswerChangesTheRecordOnlyOnTheWindowsThread();
  void cancellingTheChargeChangesNothing();
  void withoutMembershipLocateRemindsAndOpenLocatingStillRuns();
  void locateFailuresLeaveLocateFailed_data();
  void locateFailuresLeaveLocateFailed();
  void aVehicleNotOpenedAtTheServiceCannotBeLocated();
  void openLocateOutcomes_data();
  void openLocateOutcomes();
  void openedMarksTheRowAfterTheBoxIsClosed();
  void anAnswerForAVehicleDeletedMeanwhileChangesNothing();
  void statusRefresh_data();
  void statusRefresh();
  void statusRefreshFailures_data();
  void statusRefreshFailures();
  void locatingCallsAreRefusedDuringADownload_data();
  void locatingCallsAreRefusedDuringADownload();
  void requestsStillRunningAtExitAreAbortedUnseen();
};

void FleetLocateTest::locateNowAsksThenShowsPositionTimeAndBalance() {
  FleetFixture fixture;
  // The clock is pinned to one instant so that the time column written from the answer can be
  // compared exactly with FormatDateTime(now) below.
  const auto now = std::chrono::system_clock::now();
  Korvane::SetClock([now] { return now; });
  TFormMain& window = fixture.show();
  const int row = RowWithStatus(window, kRegistered);
  QVERIFY(row > 0);
  const QString plate = window.grid->cell(fleet::kPlateColumn, row);
  window.grid->selectDataRow(row);
  const double balanceBefore = fixture.company().account_balance;

  // The service holds its answer for two seconds: the row says so meanwhile, and the window
  // keeps running its timers.
  fixture.proxy.holdPath("/car/locate");
  QString cellDuringTheCall;
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  // Sampled at 500 ms, while the proxy still holds the call, so the cell shows what the row says
  // during the wait, not after it.
  QTimer::singleShot(500, [&] { cellDuringTheCall = window.grid->cell(fleet::kPositionColumn, row); });
  // The held answer is let through at 2000 ms; the click below returns only after the locate
  // ended, so both timers fire inside it.
  QTimer::singleShot(2000, [&] { fixture.proxy.releaseHeldPages(); });
  ticker.start(20);
  window.btn_locate->click();
  // With the ticker at 20 ms over roughly two seconds, about 100 ticks are expected; more than 20
  // shows that the event loop kept running during the call rather than blocking.
  const int ticksDuringTheCall = ticks;
  Korvane::SetClock({});

  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].caption, QStringLiteral("提示"));
  QCOMPARE(fixture.watcher.shown()[0].text, kCharge);
  QVERIFY(fixture.watcher.shown()[0].question);
  QCOMPARE(cellDuringTheCall, QStringLiteral("正在定位中..."));
  QVERIFY2(ticksDuringTheCall > 20, qPrintable(QString::number(ticksDuringTheCall)));

  const Korvane::CarPtr car = Korvane::FindCar(plate.toStdString());
  QVERIFY(!car->location.empty());
  QCOMPARE(window.grid->cell(fleet::kPositionColumn, row), QString::fromStdString(car->location));
  // The time cell holds 14 characters of the formatted instant, starting at its third character;
  // the same pinned `now` makes the comparison exact.
  QCOMPARE(window.grid->cell(fleet::kTimeColumn, row), QString::fromStdString(Korvane::FormatDateTime(now)).mid(2, 14));
  // One successful locate takes exactly 0.2 from the balance, and the status bar's eighth field
  // shows the new figure through GeneralNumber.
  QCOMPARE(fixture.company().account_balance, balanceBefore - 0.2);
  QCOMPARE(window.statusBar->text(8), QStringLiteral("余额:") + fleet::GeneralNumber(balanceBefore - 0.2));

  // The new position takes its place in a sort by position.
  window.Sortgrid(fleet::kPositionColumn);
  // lastStoreRowWithPlate gives a store row counted from 0, so the vehicle's grid row after the
  // sort is that value plus 1.
  const int moved = window.grid->cells()->lastStoreRowWithPlate(plate);
  QCOMPARE(window.grid->cell(fleet::kPositionColumn, moved + 1), QString::fromStdString(car->location));
  // Order check: each adjacent pair of position cells must compare as non-decreasing under the
  // system locale, ignoring case, which is how the sort is expected to order positions.
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  for (int other = 2; other < window.grid->rowCount(); ++other)
    QVERIFY(collator.compare(window.grid->cell(fleet::kPositionColumn, other - 1),
                             window.grid->cell(fleet::kPositionColumn, other)) <= 0);
}

// Run under ThreadSanitizer (scripts/test --tsan) this shows that the call's thread leaves the
// record and the session alone: the window reads them over and over while the answer arrives,
// as painting and the search texts do.
void FleetLocateTest::aLocateAnswerChangesTheRecordOnlyOnTheWindowsThread() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  const int row = RowWithStatus(window, kRegistered);
  QVERIFY(row > 0);
  const QString plate = window.grid->cell(fleet::kPlateColumn, row);
  const Korvane::CarPtr car = Korvane::FindCar(plate.toStdString());
  window.grid->selectDataRow(row);
  window.grid->cells()->setSearchTextsPrepared(true);
  fixture.proxy.holdPath("/car/locate");
  // Twenty reads must happen before the answer is released, so the window's reads and the arriving
  // answer overlap however slowly the timer fires.
  constexpr int kReadsWhileWaiting = 20;
  int reads = 0;
  std::string seen;
  QTimer reader;
  QObject::connect(&reader, &QTimer::timeout, [&] {
    // repaint paints at once instead of scheduling it, so each tick really reads the cells while
    // the call is outstanding.
    window.grid->viewport()->repaint();
    // Every column of the row and the record's location, time and balance are read on each tick;
    // `seen` only keeps the reads from being dropped.
    for (int column = 0; column < fleet::kColumns; ++column) seen = window.grid->cell(column, row).toStdString();
    seen +=
        std::string(car->location) + std::string(car->located_time) + std::to_string(fixture.company().account_balance);
    // The answer is let through once the window has read the record a number of times while
    // the call waited for it, however slowly the timer runs on a loaded or sanitized build.
    if (++reads == kReadsWhileWaiting) fixture.proxy.releaseHeldPages();
  });
  // A 1 ms interval makes the reads as frequent as the event loop allows during the call.
  reader.start(1);
  window.btn_locate->click();
  reader.stop();

  // If the click had returned before twenty reads, the answer would never have been released, so
  // this checks the reads really happened during the call.
  QVERIFY2(reads >= kReadsWhileWaiting, qPrintable(QString::number(reads)));
  QVERIFY(!car->location.empty());
  QCOMPARE(window.grid->cell(fleet::kPositionColumn, row), QString::fromStdString(car->location));
  QVERIFY(fixture.watcher.shown().size() == 1);  // the charge question only
}

void FleetLocateTest::cancellingTheChargeChangesNothing() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  const int row = RowWithStatus(window, kRegistered);
  window.grid->selectDataRow(row);
  const QString position = window.grid->cell(fleet::kPositionColumn, row);
  const double balance = fixture.company().account_balance;
  // The next box is answered with 2; only the charge question appears, and position, balance and
  // status bar stay as they were.
  fixture.watcher.answerNext(2);
  window.btn_locateClick();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(window.grid->cell(fleet::kPositionColumn, row), position);
  QCOMPARE(fixture.company().account_balance, balance);
  QCOMPARE(window.statusBar->text(8), QStringLiteral("余额:") + fleet::GeneralNumber(balance));
}

void FleetLocateTest::withoutMembershipLocateRemindsAndOpenLocatingStillRuns() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // Membership is dropped after the window is shown, so the locate command meets it at click time.
  fixture.company().membership_valid = false;
  window.grid->selectDataRow(1);
  const QString position = window.grid->cell(fleet::kPositionColumn, 1);
  window.btn_locateClick();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].caption, QStringLiteral("提醒"));
  // Without membership, locate shows this reminder under the 提醒 caption as a plain box, not a
  // question, and the row's position is left untouched.
  QCOMPARE(fixture.watcher.shown()[0].text, Shows("现在使用新版客户端\r\n普通会员全面开放增值服务!"));
  QVERIFY(!fixture.watcher.shown()[0].question);
  QCOMPARE(window.grid->cell(fleet::kPositionColumn, 1), position);

  SystemBoxWatcher boxes;
  // failPath only fixes the reply for the path, here a successful one with request_times 2, so the
  // open-locate result box carries the sent line at its end.
  fixture.proxy.failPath("/car/open_locate",
                         testsupport::Reply::Json(R"({"success":true,"result":{"request_times":2}})"));
  window.N7Click();
  // Open-locate results arrive later and come through the system boxes, not the window's watcher,
  // hence the retrying compare.
  QTRY_COMPARE(boxes.texts.size(), std::size_t(1));
  QVERIFY(boxes.texts[0].endsWith(QStringLiteral("定位授权短信已发送,请司机回复字母Y")));
}

void FleetLocateTest::locateFailuresLeaveLocateFailed_data() {
  // The second box of a failed locate is checked: caption and the end of its text.
  QTest::addColumn<QString>("body");  // empty: the proxy answers HTTP 500
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("text");  // for "000": how the text ends
  QTest::newRow("000") << ""
                       << "提示"
                       << "\r\n\r\n[代码:000]\r\n\r\n请检查本机网络连接是否正常!\r\n或者请联系客服协助解决!";
  QTest::newRow("102") << R"({"success":false,"error":{"code":"102","message":"时间戳无效"}})"
                       << "提示"
                       << "时间戳无效\r\n\r\n[代码:102]\r\n\r\n请检查本机系统时间是否正确!";
  QTest::newRow("204") << R"({"success":false,"error":{"code":"204","message":"未开通"}})"
                       << "提示"
                       << "尚未开通定位\r\n\r\n[代码:204]\r\n\r\n请先执行开通定位操作!";
  QTest::newRow("604") << R"({"success":false,"error":{"code":"604","message":"未开通"}})"
                       << "提示"
                       << "尚未开通定位\r\n\r\n[代码:604]\r\n\r\n请先执行开通定位操作!";
  // A code without its own text shows the service's message and the code under the 错误 caption
  // instead of 提示.
  QTest::newRow("other") << R"({"success":false,"error":{"code":"301","message":"余额不足"}})"
                         << "错误"
                         << "余额不足\r\n\r\n[代码:301]";
  // This body does not parse as a complete answer, and it ends like the HTTP 500 row, under code
  // 000.
  QTest::newRow("malformed answer")
      << R"({"success":true,"result":{"location":12})"
      << "提示"
      << "\r\n\r\n[代码:000]\r\n\r\n请检查本机网络连接是否正常!\r\n或者请联系客服协助解决!";
}

void FleetLocateTest::locateFailuresLeaveLocateFailed() {
  QFETCH(QString, body);
  QFETCH(QString, caption);
  QFETCH(QString, text);
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  const int row = RowWithStatus(window, kRegistered);
  window.grid->selectDataRow(row);
  const QString time = window.grid->cell(fleet::kTimeColumn, row);
  const double balance = fixture.company().account_balance;
  // An empty body column selects the HTTP 500 reply; any other value is sent as the JSON body.
  fixture.proxy.failPath("/car/locate", body.isEmpty() ? testsupport::Reply::Status(500, "Internal Server Error")
                                                       : testsupport::Reply::Json(body.toStdString()));
  window.btn_locateClick();
  // Two boxes: the charge question, then the failure.
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(2));
  QCOMPARE(fixture.watcher.shown()[1].caption, caption);
  // endsWith because for 000 the text begins with the call's own message, which differs between a
  // 500 reply and a malformed body.
  QVERIFY2(fixture.watcher.shown()[1].text.endsWith(text), qPrintable(fixture.watcher.shown()[1].text));
  // On any failure the position cell shows 定位失败 while the time cell and the balance keep their old
  // values.
  QCOMPARE(window.grid->cell(fleet::kPositionColumn, row), QStringLiteral("定位失败"));
  QCOMPARE(window.grid->cell(fleet::kTimeColumn, row), time);
  QCOMPARE(fixture.company().account_balance, balance);
}

void FleetLocateTest::aVehicleNotOpenedAtTheServiceCannotBeLocated() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  const int row = RowWithStatus(window, QStringLiteral("未注册"));
  QVERIFY(row > 0);
  window.grid->selectDataRow(row);
  window.btn_locateClick();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(2));
  QCOMPARE(fixture.watcher.shown()[1].caption, QStringLiteral("提示"));
  // Only the start is checked: the not-opened text with its code prefix, which the 204 and 604
  // rows show produce the same opening.
  QVERIFY(fixture.watcher.shown()[1].text.startsWith(QStringLiteral("尚未开通定位\r\n\r\n[代码:")));
  QCOMPARE(window.grid->cell(fleet::kPositionColumn, row), QStringLiteral("定位失败"));
}

void FleetLocateTest::openLocateOutcomes_data() {
  QTest::addColumn<QString>("carrier");
  QTest::addColumn<QString>("body");  // empty: the proxy answers HTTP 500
  QTest::addColumn<QString>("text");  // after the header (for "000": how it ends); empty: no box
  // The line every accepted open-locate request ends or starts with, depending on request_times.
  const QString sent = QStringLiteral("定位授权短信已发送,请司机回复字母Y");
  // The instructions block that follows the sent line when the driver may not have received the
  // authorization message.
  const QString noSms = QStringLiteral("\r\n\r\n如果没有收到授权短信:\r\n\r\n");
  const auto success = [](int times) {
    return QStringLiteral(R"({"success":true,"result":{"request_times":%1}})").arg(times);
  };
  const auto refusal = [](const char* code, const char* message) {
    return QStringLiteral(R"({"success":false,"error":{"code":"%1","message":"%2"}})")
        .arg(QLatin1String(code), QString::fromUtf8(message));
  };
  // request_times 2 gives the sent line alone, while 1 and 3 add the carrier's instructions after
  // it.
  QTest::newRow("second request") << "CU" << success(2) << sent;
  QTest::newRow("China Mobile") << "CM" << success(1)
                                << sent + noSms + "请编辑短信字母Y发送到" + CM() + "\r\n或者请联系客服" + Service();
  QTest::newRow("China Unicom") << "CU" << success(1)
                                << sent + noSms + "请编辑短信字母Y发送到" + CU() + "\r\n或者请联系客服" + Service();
  QTest::newRow("China Telecom") << "CT" << success(3) << sent + noSms + "请联系客服" + Service();
  QTest::newRow("unknown carrier") << "Unknown" << success(1)
                                   << sent + noSms + "移动号码请主动发送Y到" + CM() + "\r\n联通号码请主动发送Y到" +
                                          CU() + "\r\n电信号码请联系客服" + Service();
  // With a ten-digit number and request_times 1 no box appears at all.
  QTest::newRow("not a mobile number") << "Invalid" << success(1) << "";
  QTest::newRow("not a mobile number, second request") << "Invalid" << success(2) << sent;
  QTest::newRow("000") << "CM"
                       << ""
                       << "\r\n\r\n[代码:000]\r\n\r\n请检查本机网络连接是否正常!\r\n或者请联系客服协助解决!";
  QTest::newRow("102") << "CM" << refusal("102", "时间戳无效")
                       << "时间戳无效\r\n\r\n[代码:102]\r\n\r\n请检查本机系统时间是否正确!";
  // 206 is reported as success text with its code, and no instructions follow.
  QTest::newRow("206") << "CM" << refusal("206", "已开通") << "开通定位成功\r\n\r\n[代码:206]";
  QTest::newRow("207")
      << "CM" << refusal("207", "今日请求次数已满")
      << "今日请求次数已满\r\n\r\n[代码:207]\r\n\r\n限制每天发送开通定位请求次数\r\n是为了避免恶意骚扰并引起司机投诉";
  // The row is CT, yet the expected instructions name the China Mobile number.
  QTest::newRow("213 names China Mobile whatever the carrier")
      << "CT" << refusal("213", "太频繁")
      << "您的操作过于频繁,请稍候再试!\r\n\r\n[代码:213]" + noSms + "请编辑短信字母Y发送到" + CM() +
             "\r\n或者请联系客服" + Service();
  QTest::newRow("other") << "CM" << refusal("605", "车辆不存在") << "车辆不存在\r\n\r\n[代码:605]";
}

void FleetLocateTest::openLocateOutcomes() {
  QFETCH(QString, carrier);
  QFETCH(QString, body);
  QFETCH(QString, text);
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // Row 1 gets the carrier's mobile, so Header(*car) in the expected text carries that number.
  const Korvane::CarPtr car = GiveMobile(window, 1, MobileOf(carrier));
  window.grid->selectDataRow(1);
  fixture.proxy.failPath("/car/open_locate", body.isEmpty() ? testsupport::Reply::Status(500, "Internal Server Error")
                                                            : testsupport::Reply::Json(body.toStdString()));
  SystemBoxWatcher boxes;
  window.N7Click();
  // Open locating sends its request without a charge question, unlike locate.
  QVERIFY(fixture.watcher.shown().empty());  // nothing is asked before the request
  if (text.isEmpty()) {
    // For the no-box rows, the test waits until the first request object reports finished, then
    // gives 100 ms for any late box before checking none came.
    QTRY_VERIFY(!window.openLocates.empty() && window.openLocates.front()->finished());
    QTest::qWait(100);
    QVERIFY(boxes.texts.empty());
    return;
  }
  QTRY_COMPARE(boxes.texts.size(), std::size_t(1));
  // For the HTTP 500 row the middle of the text is the call's own message, so only header and
  // ending are compared.
  if (body.isEmpty()) {
    // The call's own message stands between the header and the code.
    QVERIFY2(boxes.texts[0].startsWith(Header(*car)) && boxes.texts[0].endsWith(text), qPrintable(boxes.texts[0]));
  } else {
    QCOMPARE(boxes.texts[0], Header(*car) + text);
  }
}

void FleetLocateTest::openedMarksTheRowAfterTheBoxIsClosed() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  const int row = RowWithStatus(window, QStringLiteral("未注册"));
  const QString plate = window.grid->cell(fleet::kPlateColumn, row);
  window.grid->selectDataRow(row);
  fixture.proxy.failPath("/car/open_locate",
                         testsupport::Reply::Json(R"({"success":false,"error":{"code":"206","message":"已开通"}})"));
  SystemBoxWatcher boxes;
  QString statusWhileShown;
  // whileShown runs while the result box is up, capturing the row's status at that moment.
  boxes.whileShown = [&] { statusWhileShown = window.grid->cell(fleet::kStatusColumn, row); };
  window.N7Click();
  QTRY_COMPARE(boxes.texts.size(), std::size_t(1));
  // The 206 answer does not change the row while its box is shown; the status turns registered
  // only after the box closes.
  QCOMPARE(statusWhileShown, QStringLiteral("未注册"));
  QTRY_COMPARE(window.grid->cell(fleet::kStatusColumn, row), kRegistered);
  QCOMPARE(Korvane::FindCar(plate.toStdString())->locate_status, std::string("1"));
  // Marking the row replaces no vehicle and adds none: the row count stays at the demo count.
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles);
}

void FleetLocateTest::anAnswerForAVehicleDeletedMeanwhileChangesNothing() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  const int row = RowWithStatus(window, QStringLiteral("未注册"));
  const QString plate = window.grid->cell(fleet::kPlateColumn, row);
  const Korvane::CarPtr car = Korvane::FindCar(plate.toStdString());
  window.grid->selectDataRow(row);
  // holdPath delays the answer and failPath decides what it will be once released.
  fixture.proxy.holdPath("/car/open_locate");
  fixture.proxy.failPath("/car/open_locate",
                         testsupport::Reply::Json(R"({"success":false,"error":{"code":"206","message":"已开通"}})"));
  SystemBoxWatcher boxes;
  window.N7Click();
  QTRY_COMPARE(fixture.proxy.heldRequests(), 1);
  // N3Click deletes the selected vehicle while its request is held at the proxy.
  window.N3Click();  // deleted while the request runs
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles - 1);
  const QStringList platesAfterDelete = [&] {
    QStringList plates;
    // Column 0 is read as the plate list, so a changed or re-added row would show in the
    // comparison below.
    for (int r = 1; r < window.grid->rowCount(); ++r) plates << window.grid->cell(0, r);
    return plates;
  }();
  fixture.proxy.releaseHeldPages();
  QTRY_COMPARE(boxes.texts.size(), std::size_t(1));
  // The box still names the deleted vehicle from the record the test kept, with the 206 success
  // text.
  QCOMPARE(boxes.texts[0], Header(*car) + QStringLiteral("开通定位成功\r\n\r\n[代码:206]"));
  QTest::qWait(50);
  // The answer must not bring the record back, nor alter any remaining row, which the next three
  // checks cover.
  QVERIFY(Korvane::FindCar(plate.toStdString()) == nullptr);
  QCOMPARE(Korvane::CurrentCars()->cars->size(), std::size_t(FleetFixture::kDemoVehicles - 1));
  QStringList platesNow;
  for (int r = 1; r < window.grid->rowCount(); ++r) platesNow << window.grid->cell(0, r);
  QCOMPARE(platesNow, platesAfterDelete);
}

void FleetLocateTest::statusRefresh_data() {
  QTest::addColumn<QString>("carrier");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("text");  // empty: no box
  const QString waiting = QStringLiteral("尚未开通定位,请稍候\r\n\r\n如果没有收到授权短信:\r\n\r\n");
  // Status 1 gives the opened text; 0 and 2 both give the waiting text followed by the carrier's
  // instructions.
  QTest::newRow("opened") << "CM" << 1 << "已经开通定位";
  QTest::newRow("China Mobile") << "CM" << 0
                                << waiting + "请编辑短信字母Y发送到" + CM() + "\r\n或者请联系客服" + Service();
  QTest::newRow("China Unicom") << "CU" << 0
                                << waiting + "请编辑短信字母Y发送到" + CU() + "\r\n或者请联系客服" + Service();
  QTest::newRow("China Telecom") << "CT" << 0 << waiting + "请联系客服" + Service();
  QTest::newRow("unknown carrier") << "Unknown" << 2
                                   << waiting + "移动号码请主动发送Y到" + CM() + "\r\n联通号码请主动发送Y到" + CU() +
                                          "\r\n电信号码请联系客服" + Service();
  // A ten-digit number refreshes the status silently: no box, though the status is still checked.
  QTest::newRow("not a mobile number") << "Invalid" << 0 << "";
}

void FleetLocateTest::statusRefresh() {
  QFETCH(QString, carrier);
  QFETCH(int, status);
  QFETCH(QString, text);
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  const int row = RowWithStatus(window, QStringLiteral("未注册"));
  const Korvane::CarPtr car = GiveMobile(window, row, MobileOf(carrier));
  window.grid->selectDataRow(row);
  fixture.proxy.failPath(
      "/car/get_locate_status",
      testsupport::Reply::Json(
          QStringLiteral(R"({"success":true,"result":{"locate_status":%1}})").arg(status).toStdString()));
  window.N22Click();
  if (text.isEmpty()) {
    QVERIFY(fixture.watcher.shown().empty());
  } else {
    QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
    QCOMPARE(fixture.watcher.shown()[0].caption, QStringLiteral("提示"));
    QCOMPARE(fixture.watcher.shown()[0].text, text);
  }
  // Only status 1 marks the row registered; 0 and 2 leave 未注册 and store "0" in the record, so the
  // 2 row ends with locate_status "0".
  QCOMPARE(window.grid->cell(fleet::kStatusColumn, row), status == 1 ? kRegistered : QStringLiteral("未注册"));
  QCOMPARE(car->locate_status, std::string(status == 1 ? "1" : "0"));
}

void FleetLocateTest::statusRefreshFailures_data() {
  QTest::addColumn<QString>("body");  // empty: the proxy answers HTTP 500
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("text");  // for "000": how it ends
  const auto refusal = [](const char* code, const char* message) {
    return QStringLiteral(R"({"success":false,"error":{"code":"%1","message":"%2"}})")
        .arg(QLatin1String(code), QString::fromUtf8(message));
  };
  QTest::newRow("000") << ""
                       << "提示"
                       << "\r\n\r\n[代码:000]\r\n\r\n请检查本机网络连接是否正常!\r\n或者请联系客服协助解决!";
  QTest::newRow("102") << refusal("102", "时间戳无效") << "提示"
                       << "时间戳无效\r\n\r\n[代码:102]\r\n\r\n请检查本机系统时间是否正确!";
  // Unlike locate, a status refresh gives 204 and 604 no text of their own: the service's message
  // is shown verbatim under 错误.
  QTest::newRow("204 is no different here") << refusal("204", "未开通") << "错误"
                                            << "未开通\r\n\r\n[代码:204]";
  QTest::newRow("604 is no different here") << refusal("604", "未开通定位") << "错误"
                                            << "未开通定位\r\n\r\n[代码:604]";
  QTest::newRow("another code") << refusal("605", "车辆不存在") << "错误"
                                << "车辆不存在\r\n\r\n[代码:605]";
}

void FleetLocateTest::statusRefreshFailures() {
  QFETCH(QString, body);
  QFETCH(QString, caption);
  QFETCH(QString, text);
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  const int row = RowWithStatus(window, QStringLiteral("未注册"));
  window.grid->selectDataRow(row);
  fixture.proxy.failPath("/car/get_locate_status", body.isEmpty()
                                                       ? testsupport::Reply::Status(500, "Internal Server Error")
                                                       : testsupport::Reply::Json(body.toStdString()));
  window.N22Click();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  const Shown& shown = fixture.watcher.shown()[0];
  QCOMPARE(shown.caption, caption);
  // The failure box has a single 确认 button, checked for every row.
  QCOMPARE(shown.button, QStringLiteral("确认"));
  if (body.isEmpty())
    QVERIFY2(shown.text.endsWith(text), qPrintable(shown.text));
  else
    QCOMPARE(shown.text, text);
  // A failed refresh leaves the row's status as it was.
  QCOMPARE(window.grid->cell(fleet::kStatusColumn, row), QStringLiteral("未注册"));
}

void FleetLocateTest::locatingCallsAreRefusedDuringADownload_data() {
  QTest::addColumn<QString>("command");
  // Row names are the commands' menu texts; the column picks which of the three clicks runs.
  QTest::newRow("车辆定位") << "locate";
  QTest::newRow("开通定位") << "open locating";
  QTest::newRow("刷新状态") << "refresh status";
}

// While the fleet downloads, each of the three says the system is busy and asks nothing of
// the service.
void FleetLocateTest::locatingCallsAreRefusedDuringADownload() {
  QFETCH(QString, command);
  FleetFixture fixture(1000 - FleetFixture::kDemoVehicles);
  // Holding page 2 keeps the download from finishing, so busy is still set when the command runs.
  fixture.proxy.holdPage(2);
  TFormMain& window = fixture.show();
  QVERIFY(window.busy);
  window.grid->selectDataRow(1);
  if (command == "locate") window.btn_locateClick();
  if (command == "open locating") window.N7Click();
  if (command == "refresh status") window.N22Click();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].text, QStringLiteral("系统正在处理数据,请稍候!"));
  // No open-locate request object is created while busy.
  QVERIFY(window.openLocates.empty());
  for (const char* path : {"/car/locate", "/car/open_locate", "/car/get_locate_status"})
    QVERIFY(fixture.proxy.callsOf(path).empty());
  // The download is let through and the test waits for idle, so the fixture ends with no request
  // pending.
  fixture.proxy.releaseHeldPages();
  QVERIFY(fixture.waitUntilIdle());
}

void FleetLocateTest::requestsStillRunningAtExitAreAbortedUnseen() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  window.grid->selectDataRow(1);
  // Both open-locate requests, for rows 1 and 2, stay held at the proxy, so they are still running
  // when the window closes.
  fixture.proxy.holdPath("/car/open_locate");
  SystemBoxWatcher boxes;
  window.N7Click();
  window.grid->selectDataRow(2);
  window.N7Click();
  QTRY_COMPARE(fixture.proxy.heldRequests(), 2);
  // Log lines written from here on are collected, so the last check can show that closing wrote
  // none.
  const testsupport::ScopedLogFolder log;
  window.close();
  QTRY_VERIFY(!window.isVisible());
  // Closing drops every request object, while the proxy still holds both requests: they were
  // abandoned, not answered.
  QVERIFY(window.openLocates.empty());
  QCOMPARE(fixture.proxy.heldRequests(), 2);
  // After close the global Logger is gone, so nothing can be logged for the abandoned requests.
  QVERIFY(Logger == nullptr);
  // 100 ms is left for any late box or log line before checking that none appeared.
  QTest::qWait(100);
  QVERIFY(boxes.texts.empty());
  QCOMPARE(log.lines(), std::vector<std::string>());
}

// Builds the test's main function around FleetLocateTest; the moc include below provides the
// meta-object code that its Q_OBJECT needs.
VANDREL_QTEST_MAIN(FleetLocateTest)
#include "FleetLocate_test.moc"
