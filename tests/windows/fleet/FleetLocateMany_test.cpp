// Locating several vehicles from the fleet window against the development service: the grid's
// multiple selection, the one question, the calls a few at a time, each row taking its answer,
// the progress line, the balance or the membership refused midway, cancel, a reload meanwhile.
#include <QSet>
#include <QTest>

#include "FleetTestSupport.h"
#include "QtTestMain.h"
#include "windows/fleet/BatchLocateTexts.h"
#include "windows/fleet/CompanyPanels.h"
#include "windows/fleet/TLocateBatch.h"
#include "windows/fleet/VehicleCells.h"

using namespace fleettest;

namespace {

const QString kRegistered = QStringLiteral("已注册");
const QString kLocating = QStringLiteral("正在定位中...");

// The plates of the data rows whose status column says `status`.
QStringList PlatesWithStatus(const TFormMain& window, const QString& status) {
  QStringList plates;
  for (int row = 1; row < window.grid->rowCount(); ++row)
    if (window.grid->cell(fleet::kStatusColumn, row) == status) plates << window.grid->cell(fleet::kPlateColumn, row);
  return plates;
}

QString PositionOf(const TFormMain& window, const QString& plate) {
  const int store = window.grid->cells()->lastStoreRowWithPlate(plate);
  return store < 0 ? QString() : window.grid->cells()->storeCell(store, fleet::kPositionColumn);
}

// Every row selected, as Ctrl+A does.
void SelectAll(TFormMain& window) {
  window.grid->setFocus();
  QTest::keyClick(window.grid, Qt::Key_A, Qt::ControlModifier);
}

// The box after the question: the summary, once the locate ended.
bool WaitForSummary(const FleetFixture& fixture, int timeoutMs = 60000) {
  return QTest::qWaitFor([&] { return fixture.watcher.shown().size() >= 2; }, timeoutMs);
}
QString Summary(const FleetFixture& fixture) { return fixture.watcher.shown().at(1).text; }

testsupport::Reply Refusal(const char* code, const char* message) {
  return testsupport::Reply::Json(std::string(R"({"success":false,"error":{"code":")") + code + R"(","message":")" +
                                  message + R"("}})");
}

}  // namespace

class FleetLocateManyTest : public QObject {
  Q_OBJECT

 private slots:
  void shiftArrowsCtrlAAndTheRightButtonKeepASelection();
  void theOpenedVehiclesAreLocatedAFewCallsAtATime();
  void aRefusalForTheAccountStopsTheCallsNotYetSent_data();
  void aRefusalForTheAccountStopsTheCallsNotYetSent();
  void cancelStopsTheCallsNotYetSent();
  void aReloadMeanwhileStopsItAndNoAnswerWritesARow();
  void aSelectionWithNoVehicleOpenedSendsNothing();
  void theSummaryNamesTheFailedVehiclesByReason();
};

void FleetLocateManyTest::shiftArrowsCtrlAAndTheRightButtonKeepASelection() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  TFleetGrid* grid = window.grid;
  grid->setFocus();
  grid->selectDataRow(3);
  QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
  QCOMPARE(grid->selectedRows(), (std::vector<int>{3, 4, 5}));
  // The commands for one vehicle act on the current row.
  QCOMPARE(grid->selectedRow(), 5);

  // A right click on a selected row keeps the selection and makes that row the current one.
  const QRect cell = grid->visualRect(grid->cells()->index(3, 0));
  QTest::mousePress(grid->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
  QTest::mouseRelease(grid->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
  QCOMPARE(grid->selectedRows(), (std::vector<int>{3, 4, 5}));
  QCOMPARE(grid->selectedRow(), 4);
  // On a row outside it, the row is selected alone.
  const QRect outside = grid->visualRect(grid->cells()->index(9, 0));
  QTest::mousePress(grid->viewport(), Qt::RightButton, Qt::NoModifier, outside.center());
  QTest::mouseRelease(grid->viewport(), Qt::RightButton, Qt::NoModifier, outside.center());
  QCOMPARE(grid->selectedRows(), (std::vector<int>{10}));

  SelectAll(window);
  QCOMPARE(static_cast<int>(grid->selectedRows().size()), grid->dataRows());
  // A plain arrow key selects one row again.
  QTest::keyClick(grid, Qt::Key_Down);
  QCOMPARE(grid->selectedRows().size(), std::size_t(1));
}

void FleetLocateManyTest::theOpenedVehiclesAreLocatedAFewCallsAtATime() {
  FleetFixture fixture(60);
  TFormMain& window = fixture.show();
  QVERIFY(fixture.waitUntilIdle());
  const QStringList opened = PlatesWithStatus(window, kRegistered);
  const int notOpened = window.grid->dataRows() - static_cast<int>(opened.size());
  QVERIFY2(opened.size() >= 50 && notOpened > 0, qPrintable(QString::number(opened.size())));
  const double balanceBefore = fixture.company().account_balance;

  // The service holds the calls: the client sends no more than its limit meanwhile, and the
  // rows of the calls out say so.
  fixture.proxy.holdPath("/car/locate");
  SelectAll(window);
  window.btn_locate->click();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  const Shown question = fixture.watcher.shown()[0];
  QVERIFY(question.question);
  QCOMPARE(question.caption, QStringLiteral("提示"));
  QCOMPARE(
      question.text,
      QStringLiteral("将定位选中的%1辆车!\r\n另有%2辆尚未开通定位,不定位!\r\n\r\n每辆定位成功将消费0.2元!\r\n"
                     "共计最多%3元,当前余额%4元!\r\n定位失败时不会产生任何消费!\r\n\r\n定位服务优先使用套餐优惠\r\n"
                     "套餐余量不足时扣除账户余额!")
          .arg(opened.size())
          .arg(notOpened)
          .arg(fleet::GeneralNumber(0.2 * opened.size()))
          .arg(fleet::GeneralNumber(balanceBefore)));
  QTRY_COMPARE(fixture.proxy.heldRequests(), TLocateBatch::kCallsInFlight);
  QVERIFY(window.pan_locate->isVisible());
  const auto rowsLocating = [&] {
    int rows = 0;
    for (const QString& plate : opened) rows += PositionOf(window, plate) == kLocating;
    return rows;
  };
  QTRY_COMPARE(rowsLocating(), TLocateBatch::kCallsInFlight);
  // The window stays usable: a sort runs while the calls wait.
  window.Sortgrid(fleet::kPlateColumn);

  fixture.proxy.releaseHeldPages();
  QVERIFY(WaitForSummary(fixture));
  QCOMPARE(Summary(fixture), QStringLiteral("定位成功:%1辆\r\n定位失败:0辆").arg(opened.size()));
  QVERIFY(!window.pan_locate->isVisible());
  QCOMPARE(fixture.proxy.mostAtOnce("/car/locate"), TLocateBatch::kCallsInFlight);

  // Each opened vehicle was located once, and only they; each row shows its record's new place.
  QSet<QString> sent;
  for (const Parameters& call : fixture.proxy.callsOf("/car/locate"))
    sent.insert(QString::fromStdString(call.at("plate_number")));
  QCOMPARE(fixture.proxy.callsOf("/car/locate").size(), static_cast<std::size_t>(opened.size()));
  QCOMPARE(sent, QSet<QString>(opened.begin(), opened.end()));
  for (const QString& plate : opened) {
    const Korvane::CarPtr car = Korvane::FindCar(plate.toStdString());
    QVERIFY(!car->location.empty());
    QCOMPARE(PositionOf(window, plate), QString::fromStdString(car->location));
  }
  const double balance = fixture.company().account_balance;
  QVERIFY(qAbs(balance - (balanceBefore - 0.2 * opened.size())) < 1e-6);
  QCOMPARE(window.statusBar->text(8), QStringLiteral("余额:") + fleet::GeneralNumber(balance));
}

void FleetLocateManyTest::aRefusalForTheAccountStopsTheCallsNotYetSent_data() {
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("message");
  QTest::newRow("balance") << "605"
                           << "账户余额不足,请充值";
  QTest::newRow("membership") << "606"
                              << "会员已过期,请续费后再定位";
}

void FleetLocateManyTest::aRefusalForTheAccountStopsTheCallsNotYetSent() {
  QFETCH(QString, code);
  QFETCH(QString, message);
  FleetFixture fixture(40);
  TFormMain& window = fixture.show();
  QVERIFY(fixture.waitUntilIdle());
  const QStringList opened = PlatesWithStatus(window, kRegistered);
  QVERIFY(opened.size() >= 20);
  // The sixth call on finds the account refused.
  fixture.proxy.failPathFrom("/car/locate", 6, Refusal(code.toUtf8().constData(), message.toUtf8().constData()));
  SelectAll(window);
  window.btn_locate->click();
  QVERIFY(WaitForSummary(fixture));

  const auto calls = fixture.proxy.callsOf("/car/locate");
  // Five located; the refused ones are the sixth and the calls already out beside it.
  QVERIFY2(calls.size() >= 6 && calls.size() <= 5 + TLocateBatch::kCallsInFlight,
           qPrintable(QString::number(calls.size())));
  const int refused = static_cast<int>(calls.size()) - 5;
  const int notSent = static_cast<int>(opened.size() - calls.size());
  const QString summary = Summary(fixture);
  QVERIFY2(
      summary.startsWith(QStringLiteral("定位成功:5辆\r\n定位失败:%1辆\r\n未定位:%2辆\r\n\r\n%3\r\n\r\n[代码:%4]\r\n"
                                        "其余车辆没有发送定位请求!\r\n\r\n定位失败的车辆:")
                             .arg(refused)
                             .arg(notSent)
                             .arg(message, code)),
      qPrintable(summary));
  // The refused vehicles under their reason, once.
  QVERIFY(summary.contains(QStringLiteral("\r\n\r\n定位失败的车辆:\r\n%1[代码:%2]\r\n").arg(message, code)));
  QCOMPARE(summary.count(QStringLiteral("[代码:") + code + QStringLiteral("]")), 2);
  for (std::size_t call = 5; call < calls.size(); ++call)
    QVERIFY(summary.contains(QString::fromStdString(calls[call].at("plate_number"))));
  // The refused rows say so; the rows never sent keep what they showed.
  int failedRows = 0, locatingRows = 0;
  for (const QString& plate : opened) {
    failedRows += PositionOf(window, plate) == QStringLiteral("定位失败");
    locatingRows += PositionOf(window, plate) == kLocating;
  }
  QCOMPARE(failedRows, refused);
  QCOMPARE(locatingRows, 0);
}

void FleetLocateManyTest::cancelStopsTheCallsNotYetSent() {
  FleetFixture fixture(20);
  TFormMain& window = fixture.show();
  QVERIFY(fixture.waitUntilIdle());
  const QStringList opened = PlatesWithStatus(window, kRegistered);
  fixture.proxy.holdPath("/car/locate");
  SelectAll(window);
  window.btn_locate->click();
  QTRY_COMPARE(fixture.proxy.heldRequests(), TLocateBatch::kCallsInFlight);
  window.pan_locate->btn_cancelLocate->click();
  QVERIFY(!window.pan_locate->btn_cancelLocate->isEnabled());
  fixture.proxy.releaseHeldPages();
  QVERIFY(WaitForSummary(fixture));
  QCOMPARE(fixture.proxy.callsOf("/car/locate").size(), std::size_t(TLocateBatch::kCallsInFlight));
  QCOMPARE(Summary(fixture),
           QStringLiteral("定位成功:%1辆\r\n定位失败:0辆\r\n未定位:%2辆\r\n\r\n定位已取消,其余车辆没有发送定位请求!")
               .arg(TLocateBatch::kCallsInFlight)
               .arg(opened.size() - TLocateBatch::kCallsInFlight));
  QVERIFY(!window.pan_locate->isVisible());
}

void FleetLocateManyTest::aReloadMeanwhileStopsItAndNoAnswerWritesARow() {
  FleetFixture fixture(20);
  TFormMain& window = fixture.show();
  QVERIFY(fixture.waitUntilIdle());
  fixture.proxy.holdPath("/car/locate");
  SelectAll(window);
  window.btn_locate->click();
  QTRY_COMPARE(fixture.proxy.heldRequests(), TLocateBatch::kCallsInFlight);

  window.btn_refresh->click();
  QVERIFY(fixture.waitUntilIdle());
  QVERIFY(!window.pan_locate->isVisible());
  // The calls out were abandoned: answered now, they change no row of the new list.
  fixture.proxy.releaseHeldPages();
  QTest::qWait(500);
  for (int row = 1; row < window.grid->rowCount(); ++row) {
    const QString position = window.grid->cell(fleet::kPositionColumn, row);
    QVERIFY2(position != kLocating && position != QStringLiteral("定位失败"), qPrintable(position));
  }
  QCOMPARE(fixture.proxy.callsOf("/car/locate").size(), std::size_t(TLocateBatch::kCallsInFlight));
  // The question and the reload's notice; no summary.
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(2));
  QCOMPARE(fixture.watcher.shown()[1].text, QStringLiteral("我的车队更新成功!"));
}

void FleetLocateManyTest::aSelectionWithNoVehicleOpenedSendsNothing() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  std::vector<int> notOpened;
  for (int row = 1; row < window.grid->rowCount() && notOpened.size() < 2; ++row)
    if (window.grid->cell(fleet::kStatusColumn, row) != kRegistered) notOpened.push_back(row);
  QCOMPARE(notOpened.size(), std::size_t(2));
  window.grid->selectDataRow(notOpened[0]);
  window.grid->selectionModel()->select(window.grid->cells()->index(notOpened[1] - 1, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  window.btn_locate->click();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].text, QStringLiteral("选中的2辆车都尚未开通定位\r\n\r\n请先执行开通定位操作!"));
  QVERIFY(!fixture.watcher.shown()[0].question);
  QVERIFY(fixture.proxy.callsOf("/car/locate").empty());
}

void FleetLocateManyTest::theSummaryNamesTheFailedVehiclesByReason() {
  fleet::TLocateSummary summary;
  summary.total = 14;
  summary.located = {QStringLiteral("浙A00001")};
  const Korvane::TMYResult notOpened{false, "604", "车辆尚未开通定位,请先开通定位", ""};
  const Korvane::TMYResult lost{false, "000", "网络连接失败", ""};
  summary.failed.emplace_back(QStringLiteral("浙B00000"), lost);
  for (int i = 1; i <= 11; ++i)
    summary.failed.emplace_back(QStringLiteral("浙A1000%1").arg(i, 2, 10, QLatin1Char('0')), notOpened);
  summary.failed.emplace_back(QStringLiteral("浙B00001"), lost);
  summary.cancelled = true;  // after the last call was sent: nothing was left unsent
  QCOMPARE(summary.notSent(), 0);
  QCOMPARE(fleet::BatchSummaryText(summary),
           QStringLiteral("定位成功:1辆\r\n定位失败:13辆\r\n\r\n定位失败的车辆:"
                          "\r\n网络连接失败[代码:000]\r\n浙B00000 浙B00001"
                          "\r\n尚未开通定位[代码:604]\r\n浙A100001 浙A100002 浙A100003\r\n浙A100004 浙A100005 浙A100006"
                          "\r\n浙A100007 浙A100008 浙A100009\r\n等11辆"));
}

VANDREL_QTEST_MAIN(FleetLocateManyTest)
#include "FleetLocateMany_test.moc"
