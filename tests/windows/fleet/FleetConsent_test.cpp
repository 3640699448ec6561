// The watch for drivers' consent against the development service, whose drivers reply by
// themselves five minutes after the SMS (--auto-authorise 300) and whose clock the tests move:
// the mark of a vehicle waiting, the row turning and one notice for several, the watch list
// over a restart, a vehicle the service refuses, a service that cannot be reached, and the
// pop-up menu's item that stops the watch.
#include <QMenu>
#include <QTest>

#include "FleetTestSupport.h"
#include "QtTestMain.h"
#include "windows/fleet/ConsentTexts.h"
#include "windows/fleet/TConsentWatch.h"
#include "windows/fleet/grid/TFleetGridModel.h"
#include "windows/fleet/VehicleCells.h"

using namespace fleettest;

namespace {

const QString kRegistered = QStringLiteral("已注册");
const char* kStatusPath = "/car/get_locate_status";

// Watches that look every few milliseconds; the drivers' replies come from the service's clock.
TConsentWatch::Timing QuickTiming() {
  TConsentWatch::Timing timing;
  timing.early = std::chrono::seconds(1);
  timing.later = std::chrono::seconds(1);
  timing.tick = std::chrono::milliseconds(50);
  return timing;
}

std::vector<std::string> DriversReplyAfterFiveMinutes() { return {"--auto-authorise", "300"}; }

// The plates of the first `count` rows whose locating is not opened.
QStringList NotOpened(const TFormMain& window, int count) {
  QStringList plates;
  for (int row = 1; row < window.grid->rowCount() && plates.size() < count; ++row)
    if (window.grid->cell(fleet::kStatusColumn, row) != kRegistered)
      plates << window.grid->cell(fleet::kPlateColumn, row);
  return plates;
}

int RowOf(const TFormMain& window, const QString& plate) {
  const int store = window.grid->cells()->lastStoreRowWithPlate(plate);
  return store < 0 ? 0 : window.grid->cells()->visibleRow(store) + 1;
}

QVariant StatusData(const TFormMain& window, const QString& plate, int role) {
  const fleet::TFleetGridModel* cells = window.grid->cells();
  return cells->data(cells->index(RowOf(window, plate) - 1, fleet::kStatusColumn), role);
}

// Asks the service to send the vehicle's driver the SMS, as 开通定位 in the pop-up menu does.
void OpenLocating(TFormMain& window, const QString& plate) {
  window.grid->selectDataRow(RowOf(window, plate));
  window.N7Click();
}

bool Watched(TFormMain& window, const QString& plate) {
  const TConsentWatch* watch = window.fleetSession().consentWatch();
  return watch != nullptr && watch->isWatched(plate);
}

testsupport::Reply Refusal() {
  return testsupport::Reply::Json(R"({"success":false,"error":{"code":"999","message":"test refusal"}})");
}

}  // namespace

class FleetConsentTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { TConsentWatch::defaultTiming() = QuickTiming(); }
  void cleanup() { TConsentWatch::defaultTiming() = {}; }
  void driversRepliesTurnTheRowsAndOneNoticeTellsOfThem();
  void theWatchListSurvivesARestart();
  void aVehicleTheServiceRefusesIsGivenUpOnce();
  void anUnreachableServiceMakesTheWatchWait();
  void thePopupMenuStopsTheWatch();
};

void FleetConsentTest::driversRepliesTurnTheRowsAndOneNoticeTellsOfThem() {
  FleetFixture fixture(0, DriversReplyAfterFiveMinutes());
  SystemBoxWatcher boxes;
  TFormMain& window = fixture.show();
  const QStringList plates = NotOpened(window, 3);
  QCOMPARE(plates.size(), 3);
  const QString openedBefore = window.statusBar->text(1);
  for (const QString& plate : plates) OpenLocating(window, plate);
  QTRY_COMPARE(boxes.texts.size(), std::size_t(3));
  for (const QString& plate : plates) {
    QVERIFY(Watched(window, plate));
    QVERIFY(StatusData(window, plate, fleet::kWaitingRole).toString().startsWith(QStringLiteral("等待")));
    QVERIFY(StatusData(window, plate, Qt::AccessibleDescriptionRole)
                .toString()
                .startsWith(QStringLiteral("等待司机回复开通定位,自 ")));
  }
  // Until the drivers reply the watch keeps asking, two calls at a time at most.
  QTRY_VERIFY(fixture.proxy.callsOf(kStatusPath).size() >= 6);
  QVERIFY(!window.pan_notice->isVisible());
  QVERIFY(fixture.proxy.mostAtOnce(kStatusPath) <= 2);
  for (const QString& plate : plates)
    QVERIFY(window.grid->cell(fleet::kStatusColumn, RowOf(window, plate)) != kRegistered);

  fixture.service.dev("clock", "advance=301");
  QTRY_VERIFY_WITH_TIMEOUT(window.pan_notice->isVisible(), 20000);
  QTest::qWait(1500);  // a second notice would come by now
  const QStringList lines = window.pan_notice->lines();
  QCOMPARE(lines.size(), 1);
  for (const QString& plate : plates) {
    QVERIFY2(lines.front().contains(plate), qPrintable(lines.front()));
    QCOMPARE(window.grid->cell(fleet::kStatusColumn, RowOf(window, plate)), kRegistered);
    QCOMPARE(Korvane::FindCar(plate.toStdString())->locate_status.str(), std::string("1"));
    QVERIFY(!Watched(window, plate));
    QVERIFY(StatusData(window, plate, fleet::kWaitingRole).isNull());
  }
  QCOMPARE(window.statusBar->text(1), QStringLiteral("注册:%1").arg(openedBefore.mid(3).toInt() + 3));
  QCOMPARE(Setting("CONSENTWATCH", fixture.number()), std::string());
  // Read: the line goes.
  window.pan_notice->btn_read->click();
  QVERIFY(!window.pan_notice->isVisible());
}

void FleetConsentTest::theWatchListSurvivesARestart() {
  FleetFixture fixture(0, DriversReplyAfterFiveMinutes());
  SystemBoxWatcher boxes;
  TFormMain& first = fixture.show();
  const QString plate = NotOpened(first, 1).front();
  OpenLocating(first, plate);
  QTRY_VERIFY(Watched(first, plate));
  QVERIFY(QString::fromStdString(Setting("CONSENTWATCH", fixture.number())).startsWith(plate + QStringLiteral(" ")));

  // A new window of a new start: the watch goes on, its mark with it.
  TFormMain& second = fixture.show();
  QVERIFY(Watched(second, plate));
  QVERIFY(!StatusData(second, plate, fleet::kWaitingRole).toString().isEmpty());
  fixture.service.dev("authorise", "plate_number=" + Korvane::UrlEncode(plate.toStdString()));
  QTRY_VERIFY_WITH_TIMEOUT(second.pan_notice->isVisible(), 20000);
  QCOMPARE(second.grid->cell(fleet::kStatusColumn, RowOf(second, plate)), kRegistered);
  QCOMPARE(second.pan_notice->lines().front().mid(6), fleet::ConsentNoticeText({plate}));
}

void FleetConsentTest::aVehicleTheServiceRefusesIsGivenUpOnce() {
  FleetFixture fixture(0, DriversReplyAfterFiveMinutes());
  SystemBoxWatcher boxes;
  TFormMain& window = fixture.show();
  const QString plate = NotOpened(window, 1).front();
  fixture.proxy.failPath(kStatusPath, Refusal());
  OpenLocating(window, plate);
  QTRY_VERIFY(Watched(window, plate));
  QTRY_VERIFY_WITH_TIMEOUT(!Watched(window, plate), 20000);
  QTest::qWait(1500);
  QCOMPARE(fixture.proxy.callsOf(kStatusPath).size(), std::size_t(TConsentWatch::defaultTiming().triesOnError));
  const Korvane::TMYResult refusal{false, "999", "test refusal", ""};
  QCOMPARE(window.pan_notice->lines(), QStringList{fleet::WatchGaveUpText(plate, refusal)});
  QVERIFY(window.grid->cell(fleet::kStatusColumn, RowOf(window, plate)) != kRegistered);
}

void FleetConsentTest::anUnreachableServiceMakesTheWatchWait() {
  FleetFixture fixture(0, DriversReplyAfterFiveMinutes());
  SystemBoxWatcher boxes;
  TFormMain& window = fixture.show();
  const QString plate = NotOpened(window, 1).front();
  fixture.proxy.failPath(kStatusPath, testsupport::Reply::Status(502, "Bad Gateway"));
  OpenLocating(window, plate);
  QTRY_VERIFY(Watched(window, plate));
  // Five seconds of an unreachable service: a check a second (the pause), none counted
  // against the vehicle, nothing said.
  QTest::qWait(5000);
  const std::size_t checks = fixture.proxy.callsOf(kStatusPath).size();
  QVERIFY2(checks >= 3 && checks <= 6, qPrintable(QString::number(checks)));
  QVERIFY(Watched(window, plate));
  QVERIFY(!window.pan_notice->isVisible());
  // Reached again, the watch sees the driver's reply.
  fixture.proxy.clearFailures();
  fixture.service.dev("authorise", "plate_number=" + Korvane::UrlEncode(plate.toStdString()));
  QTRY_VERIFY_WITH_TIMEOUT(window.pan_notice->isVisible(), 20000);
  QCOMPARE(window.grid->cell(fleet::kStatusColumn, RowOf(window, plate)), kRegistered);
}

void FleetConsentTest::thePopupMenuStopsTheWatch() {
  FleetFixture fixture(0, DriversReplyAfterFiveMinutes());
  SystemBoxWatcher boxes;
  TFormMain& window = fixture.show();
  const QStringList plates = NotOpened(window, 2);
  OpenLocating(window, plates[0]);
  QTRY_VERIFY(Watched(window, plates[0]));

  window.grid->selectDataRow(RowOf(window, plates[1]));
  emit window.PopupMenu1->aboutToShow();
  QVERIFY(!window.N28->isVisible());
  window.grid->selectDataRow(RowOf(window, plates[0]));
  emit window.PopupMenu1->aboutToShow();
  QVERIFY(window.N28->isVisible());
  window.N28->trigger();
  QVERIFY(!Watched(window, plates[0]));
  QVERIFY(StatusData(window, plates[0], fleet::kWaitingRole).isNull());
  QCOMPARE(Setting("CONSENTWATCH", fixture.number()), std::string());
  const std::size_t checks = fixture.proxy.callsOf(kStatusPath).size();
  QTest::qWait(1500);
  QCOMPARE(fixture.proxy.callsOf(kStatusPath).size(), checks);
}

VANDREL_QTEST_MAIN(FleetConsentTest)
#include "FleetConsent_test.moc"
