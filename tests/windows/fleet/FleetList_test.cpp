// The fleet window's vehicle list against the development service: the first page, the
// background download and its failures, reload and sort mode, the rows filled from records,
// refreshing rows, paging inside the grid and deleting vehicles.
#include <QSignalSpy>
#include <QScrollBar>
#include <QTest>

#include "FleetTestSupport.h"
#include "QtTestMain.h"
#include "windows/fleet/VehicleCells.h"

using namespace fleettest;

namespace {

// The prompt the window shows when refresh is clicked while the background download still runs;
// the second test compares the watcher's recorded text with it.
const QString kBusy = QStringLiteral("系统正在处理数据,请稍候!");

// Reads the plate column of every grid row from 1 onward, since row 0 holds the headers. In grid
// order it gives the list that tests compare with the records. When only the blank row is left,
// the result is a single empty string.
QStringList PlatesOfGrid(const TFormMain& window) {
  QStringList plates;
  for (int row = 1; row < window.grid->rowCount(); ++row) plates << window.grid->cell(0, row);
  return plates;
}

// Turns the records' std::string plates into a QStringList in list order, so a whole list can be
// compared with PlatesOfGrid in one QCOMPARE.
QStringList PlatesOf(const Korvane::CarList& cars) {
  QStringList plates;
  for (const Korvane::CarPtr& car : cars) plates << QString::fromStdString(car->plate_number);
  return plates;
}

// Counts the records whose locate_status is exactly "1". Status bar panel 1 is expected to show
// this count.
int Opened(const Korvane::CarList& cars) {
  return static_cast<int>(
      std::count_if(cars.begin(), cars.end(), [](const Korvane::CarPtr& car) { return car->locate_status == "1"; }));
}

// True only when the grid holds the header plus exactly one row and every one of the
// fleet::kColumns cells in that row is empty. An empty fleet, a failed reload and deleting the
// last vehicle all leave this state.
bool OnlyBlankRow(const TFormMain& window) {
  if (window.grid->rowCount() != 2) return false;
  for (int column = 0; column < fleet::kColumns; ++column)
    if (!window.grid->cell(column, 1).isEmpty()) return false;
  return true;
}

}  // namespace

// QtTest runs each private slot as a test case. A slot ending in _data supplies the rows for the
// slot of the same name without the suffix, which reads them with QFETCH.
class FleetListTest : public QObject {
  Q_OBJECT

 private slots:
  void fleetOfOnePageNeedsNoDownload();
  void fleetOfTwoPagesAppendsTheRestInTheBackground();
  void failedLaterPageEndsTheDownloadQuietly();
  void emptyFleetShowsOneBlankRow();
  void reloadWhoseFirstPageFailsLeavesTheBlankRow_data();
  void reloadWhoseFirstPageFailsLeavesTheBlankRow();
  void sortModeIsStoredAndReloadsWithItsOrder();
  void successMessageOnlyForAReloadNotStartedByTheTimer();
  void reloadWithSearchTextOnlyClearsTheSearch();
  void rowsShowTheRecordsInTheServiceOrder();
  void withoutMembershipEveryRowSaysSo();
  void emptyDestinationsBecomeNationwideInTheRecord();
  void refreshDataFillsTheBlankRowOrInsertsAtTheTop();
  void refreshDataRefillsARowEvenWhileFilteredOut();
  void pagingButtonsMoveTheSelection();
  void deleteAsksThenRemovesTheRow();
  void deletingTheOnlyVehicleLeavesTheBlankRow();
  void deleteRefusedByTheServiceChangesNothing();
  void deleteFailureTexts_data();
  void deleteFailureTexts();
  void deleteDuringADownloadKeepsTheVehiclesStillToCome();
};

// The fixture's demo vehicles plus 999 - kDemoVehicles extra vehicles make exactly 999. That fits
// the page_size of 999 sent below, so the first page is the whole fleet and no download thread is
// started.
void FleetListTest::fleetOfOnePageNeedsNoDownload() {
  FleetFixture fixture(999 - FleetFixture::kDemoVehicles);
  TFormMain& window = fixture.show();
  QVERIFY(!window.busy);
  QVERIFY(window.listLoaded);
  QVERIFY(!window.downloadThread);
  QCOMPARE(window.grid->dataRows(), 999);
  QCOMPARE(fixture.proxy.listCalls().size(), std::size_t(1));
  // The first request asks for page 1 with 999 rows and location_priority. That is the order of
  // sort index 1, the combo's starting index.
  const Parameters first = fixture.proxy.listCalls().front();
  QCOMPARE(first.at("page_no"), std::string("1"));
  QCOMPARE(first.at("page_size"), std::string("999"));
  QCOMPARE(first.at("sort_by"), std::string("location_priority"));
  QCOMPARE(first.at("register_contact_number"), fixture.number());
  const auto fleetList = Korvane::CurrentCars();
  // Panel 0 shows the service's total and panel 1 the number of opened records. The page panels
  // keep their texts but stay hidden, and panel 2 does not size itself.
  QCOMPARE(window.statusBar->text(0), QStringLiteral("登记:999"));
  QCOMPARE(window.statusBar->text(1), QStringLiteral("注册:%1").arg(Opened(*fleetList->cars)));
  QCOMPARE(window.statusBar->text(2), QStringLiteral("总页数:2"));
  QCOMPARE(window.statusBar->text(3), QStringLiteral("当前页:1"));
  QVERIFY(window.statusBar->isPanelHidden(2));
  QVERIFY(window.statusBar->isPanelHidden(3));
  QVERIFY(!window.statusBar->autoSize(2));
  // The initial load shows no message box.
  QVERIFY(fixture.watcher.shown().empty());
}

void FleetListTest::fleetOfTwoPagesAppendsTheRestInTheBackground() {
  // 1000 vehicles need two pages: 999 rows arrive at once and the 1000th comes on page 2. Because
  // the proxy holds page 2, the window stays busy and its download thread stays alive long enough
  // to be checked.
  FleetFixture fixture(1000 - FleetFixture::kDemoVehicles);
  fixture.proxy.holdPage(2);
  TFormMain& window = fixture.show();
  QVERIFY(window.busy);
  QVERIFY(!window.isFinished());
  QVERIFY(window.downloadThread != nullptr);
  QCOMPARE(window.grid->dataRows(), 999);
  QCOMPARE(window.statusBar->text(0), QStringLiteral("登记:1000"));

  // A refresh click while busy only shows the busy prompt. firstPageCalls stays 1, so no new
  // first-page request is made.
  QTest::mouseClick(window.btn_refresh, Qt::LeftButton);
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].caption, QStringLiteral("提示"));
  QCOMPARE(fixture.watcher.shown()[0].text, kBusy);
  QCOMPARE(fixture.proxy.firstPageCalls(), 1);

  // Once page 2 is released, the thread appends its row and ends. The grid, the shared list and
  // total_results then all report 1000, and the grid keeps the list's order.
  fixture.proxy.releaseHeldPages();
  QVERIFY(fixture.waitUntilIdle());
  QVERIFY(!window.downloadThread);
  QCOMPARE(window.grid->dataRows(), 1000);
  const auto fleetList = Korvane::CurrentCars();
  QCOMPARE(fleetList->cars->size(), std::size_t(1000));
  QCOMPARE(fleetList->total_results, 1000);
  QCOMPARE(PlatesOfGrid(window), PlatesOf(*fleetList->cars));
  QCOMPARE(window.statusBar->text(1), QStringLiteral("注册:%1").arg(Opened(*fleetList->cars)));
  // The hand-over is over: the scroll bars paint again and reach the last row.
  QVERIFY(!window.grid->cells()->rowsArriving());
  QVERIFY(window.grid->verticalScrollBar()->updatesEnabled() && window.grid->horizontalScrollBar()->updatesEnabled());
  // Pending events are run so the scroll bar's range reflects the appended rows before its maximum
  // is read. For example, a 600 px viewport with 30 px rows shows 20 rows, so the maximum would be
  // 980.
  QCoreApplication::processEvents();
  const int rowsInView = window.grid->viewport()->height() / window.grid->defaultRowHeight();
  QCOMPARE(window.grid->verticalScrollBar()->maximum(), 1000 - rowsInView);
  // Page 2 was asked for once, with the first page's sort mode.
  const auto calls = fixture.proxy.listCalls();
  QCOMPARE(calls.size(), std::size_t(2));
  QCOMPARE(calls[1].at("page_no"), std::string("2"));
  QCOMPARE(calls[1].at("sort_by"), std::string("location_priority"));
}

void FleetListTest::failedLaterPageEndsTheDownloadQuietly() {
  // 2500 vehicles take three pages of 999. Pages 1 and 2 give 1998 rows, and page 3 answers HTTP
  // 500. The download stops with those rows, and the total in panel 0 still comes from the first
  // page. There is no message and there are exactly three list calls, so the failed page is not
  // retried.
  FleetFixture fixture(2500 - FleetFixture::kDemoVehicles);
  fixture.proxy.failPage(3, testsupport::Reply::Status(500, "Internal Server Error"));
  TFormMain& window = fixture.show();
  QVERIFY(fixture.waitUntilIdle());
  QCOMPARE(window.grid->dataRows(), 1998);
  QCOMPARE(Korvane::CurrentCars()->cars->size(), std::size_t(1998));
  QCOMPARE(window.statusBar->text(0), QStringLiteral("登记:2500"));
  QCOMPARE(window.statusBar->text(1), QStringLiteral("注册:%1").arg(Opened(*Korvane::CurrentCars()->cars)));
  QVERIFY(fixture.watcher.shown().empty());
  QCOMPARE(fixture.proxy.listCalls().size(), std::size_t(3));
}

void FleetListTest::emptyFleetShowsOneBlankRow() {
  FleetFixture fixture;
  // The service is left with no vehicles before the window opens.
  fixture.keepVehicles(0);
  TFormMain& window = fixture.show();
  QVERIFY(!window.busy);
  QVERIFY(window.listLoaded);
  QVERIFY(OnlyBlankRow(window));
  QCOMPARE(window.statusBar->text(0), QStringLiteral("登记:0"));
  QCOMPARE(window.statusBar->text(1), QStringLiteral("注册:0"));
  QCOMPARE(window.statusBar->text(2), QStringLiteral("总页数:1"));
  QCOMPARE(fixture.proxy.listCalls().size(), std::size_t(1));
}

void FleetListTest::reloadWhoseFirstPageFailsLeavesTheBlankRow_data() {
  QTest::addColumn<QString>("body");  // empty: the proxy answers HTTP 500; "hang": never answers
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("text");
  // For the network row only the part from the code marker onward is compared, because the message
  // in front of it comes from the failing call.
  QTest::newRow("network") << ""
                           << "提示"
                           << "获取车辆列表异常 - 网络连接失败\r\n\r\n[代码:000]\r\n\r\n"
                              "请检查本机网络连接是否正常!\r\n或者请联系客服协助解决!";
  QTest::newRow("clock") << R"({"success":false,"error":{"code":"102","message":"时间戳无效"}})"
                         << "提示"
                         << "时间戳无效\r\n\r\n[代码:102]\r\n\r\n请检查本机系统时间是否正确!";
  QTest::newRow("other code") << R"({"success":false,"error":{"code":"500","message":"服务器内部错误"}})"
                              << "错误"
                              << "车辆列表获取失败\r\n\r\n请点击[刷新列表]尝试再次获取!";
  // "hang" makes the proxy never answer page 1, so the reload ends through the read timeout. The
  // test shortens that timeout below.
  QTest::newRow("read time-out") << "hang"
                                 << "错误"
                                 << "车辆列表获取失败\r\n\r\n请点击[刷新列表]尝试再次获取!";
}

void FleetListTest::reloadWhoseFirstPageFailsLeavesTheBlankRow() {
  QFETCH(QString, body);
  QFETCH(QString, caption);
  QFETCH(QString, text);
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles);
  const auto listBefore = Korvane::CurrentCars();
  // Only reloads fail: the window was opened with the demo vehicles first, so the failure replaces
  // a loaded list.
  if (body == QStringLiteral("hang"))
    fixture.proxy.failPage(1, testsupport::Reply::Hang());
  else
    fixture.proxy.failPage(1, body.isEmpty() ? testsupport::Reply::Status(500, "Internal Server Error")
                                             : testsupport::Reply::Json(body.toStdString()));
  // The read timeout is cut to 1000 ms just for the click and then restored, so the hang row
  // finishes quickly and later tests get the original timeouts.
  const Korvane::Http::Timeouts before = Korvane::Http::GetTimeouts();
  Korvane::Http::SetTimeouts({before.connect, std::chrono::milliseconds(1000)});
  QTest::mouseClick(window.btn_refresh, Qt::LeftButton);
  Korvane::Http::SetTimeouts(before);
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].caption, caption);
  // The network text starts with the call's own message, whatever it says exactly.
  if (body.isEmpty())
    QVERIFY2(fixture.watcher.shown()[0].text.endsWith(text.mid(text.indexOf(QStringLiteral("\r\n\r\n[代码")))),
             qPrintable(fixture.watcher.shown()[0].text));
  else
    QCOMPARE(fixture.watcher.shown()[0].text, text);
  // A failed first page empties the grid to the blank row and zeroes both counters. It also clears
  // listLoaded and busy. CurrentCars still returns the same list pointer as before the click.
  QVERIFY(OnlyBlankRow(window));
  QVERIFY(!window.listLoaded);
  QVERIFY(!window.busy);
  QCOMPARE(window.statusBar->text(0), QStringLiteral("登记:0"));
  QCOMPARE(window.statusBar->text(1), QStringLiteral("注册:0"));
  QCOMPARE(Korvane::CurrentCars(), listBefore);
}

void FleetListTest::sortModeIsStoredAndReloadsWithItsOrder() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // The combo starts at index 1. Moving down to index 2 stores "2" under sortby and reloads with
  // seat_priority, and the rows follow the service's list for that mode. That reload shows the
  // success message.
  QCOMPARE(window.cb_sort->currentIndex(), 1);
  window.cb_sort->setFocus();
  QTest::keyClick(window.cb_sort, Qt::Key_Down);
  QCOMPARE(window.cb_sort->currentIndex(), 2);
  QCOMPARE(Setting(kSectionGrid, "sortby"), std::string("2"));
  const auto calls = fixture.proxy.listCalls();
  QCOMPARE(calls.size(), std::size_t(2));
  QCOMPARE(calls.back().at("sort_by"), std::string("seat_priority"));
  QCOMPARE(PlatesOfGrid(window), PlatesOf(fixture.serviceList(2)));
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].text, QStringLiteral("我的车队更新成功!"));

  // setCurrentIndex does not emit activated, so the test emits it itself to run the handler a
  // user's choice would. Index 0 stores "0" and reloads with used_priority.
  window.cb_sort->setCurrentIndex(0);
  emit window.cb_sort->activated(0);
  QCOMPARE(Setting(kSectionGrid, "sortby"), std::string("0"));
  QCOMPARE(fixture.proxy.listCalls().back().at("sort_by"), std::string("used_priority"));
  QCOMPARE(PlatesOfGrid(window), PlatesOf(fixture.serviceList(0)));
}

void FleetListTest::successMessageOnlyForAReloadNotStartedByTheTimer() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // A vehicle is added on the service before the timer ticks. Each Timer3Timer call reloads page
  // 1, and the new vehicle shows up, but no message is shown.
  fixture.addVehicle("浙A7E001", "13911110001", [](Korvane::TCar&) {});
  window.Timer3Timer();
  window.Timer3Timer();
  QCOMPARE(fixture.proxy.firstPageCalls(), 2);
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles + 1);
  QVERIFY(fixture.watcher.shown().empty());

  // The same reload started by a click shows the success message.
  QTest::mouseClick(window.btn_refresh, Qt::LeftButton);
  QCOMPARE(fixture.proxy.firstPageCalls(), 3);
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].caption, QStringLiteral("提示"));
  QCOMPARE(fixture.watcher.shown()[0].text, QStringLiteral("我的车队更新成功!"));
}

void FleetListTest::reloadWithSearchTextOnlyClearsTheSearch() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // With non-blank search text, the click only clears the box: firstPageCalls stays at 1, the
  // count from opening. Text made only of spaces counts as empty, so the second click reloads.
  window.txt_search->setText(QStringLiteral("  杭州 "));
  QTest::mouseClick(window.btn_refresh, Qt::LeftButton);
  QVERIFY(window.txt_search->text().isEmpty());
  QCOMPARE(fixture.proxy.firstPageCalls(), 1);
  window.txt_search->setText(QStringLiteral("   "));
  QTest::mouseClick(window.btn_refresh, Qt::LeftButton);
  QCOMPARE(fixture.proxy.firstPageCalls(), 2);
}

void FleetListTest::rowsShowTheRecordsInTheServiceOrder() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // Grid row r shows list record r-1. Every cell must equal fleet::CarCellText for that record and
  // column, with membership confirmed valid first.
  const auto fleetList = Korvane::CurrentCars();
  QCOMPARE(PlatesOfGrid(window), PlatesOf(fixture.serviceList()));
  QVERIFY(fixture.company().membership_valid);
  for (int row = 1; row <= window.grid->dataRows(); ++row) {
    const Korvane::TCar& car = *(*fleetList->cars)[row - 1];
    for (int column = 0; column < fleet::kColumns; ++column)
      QCOMPARE(window.grid->cell(column, row), fleet::CarCellText(car, column, true));
  }
  QCOMPARE(window.grid->cell(0, 0), QStringLiteral("车牌号码"));
}

void FleetListTest::withoutMembershipEveryRowSaysSo() {
  FleetFixture fixture;
  // With membership off and a past deadline, columns 4 and 5 of every row carry fixed texts, while
  // the plate column stays filled.
  fixture.company().membership_valid = false;
  fixture.company().membership_use_deadline = "2014-05-20 00:00:00";
  TFormMain& window = fixture.show();
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles);
  for (int row = 1; row <= window.grid->dataRows(); ++row) {
    QCOMPARE(window.grid->cell(4, row), QStringLiteral("新版客户端可以继续使用定位功能"));
    QCOMPARE(window.grid->cell(5, row), QStringLiteral("高级会员已过期"));
    QVERIFY(!window.grid->cell(0, row).isEmpty());
  }
}

void FleetListTest::emptyDestinationsBecomeNationwideInTheRecord() {
  FleetFixture fixture;
  // The lambda edits the record before it is added to the service. Here it clears the destinations
  // and the model, length and tonnage fields.
  fixture.addVehicle("浙A7E002", "13911110002", [](Korvane::TCar& car) {
    car.expected_flow.clear();
    car.model_1.clear();
    car.model_2.clear();
    car.length.clear();
    car.tonnage.clear();
  });
  TFormMain& window = fixture.show();
  // Loading writes the nationwide value into the stored record itself, not only into column 6;
  // column 1 stays empty.
  const Korvane::CarPtr car = Korvane::FindCar("浙A7E002");
  QVERIFY(car != nullptr);
  QCOMPARE(car->expected_flow, std::string("全国"));
  // indexOf gives -1 for a missing plate, which makes row 0 and fails the next check.
  const int row = static_cast<int>(PlatesOfGrid(window).indexOf(QStringLiteral("浙A7E002"))) + 1;
  QVERIFY(row >= 1);
  QCOMPARE(window.grid->cell(6, row), QStringLiteral("全国"));
  QCOMPARE(window.grid->cell(1, row), QString());
}

void FleetListTest::refreshDataFillsTheBlankRowOrInsertsAtTheTop() {
  FleetFixture fixture;
  fixture.keepVehicles(0);
  TFormMain& window = fixture.show();
  // With an empty plate, refreshData fills the blank row instead of adding one and sets the
  // nationwide value on the passed record. A second empty-plate call inserts at the top, pushing
  // the first vehicle to row 2.
  auto first = std::make_shared<Korvane::TCar>();
  first->plate_number = "浙A00001";
  first->locate_status = "1";
  window.refreshData(QString(), first);
  QCOMPARE(PlatesOfGrid(window), QStringList{"浙A00001"});
  QCOMPARE(window.grid->cell(7, 1), QStringLiteral("已注册"));
  QCOMPARE(first->expected_flow, std::string("全国"));
  auto second = std::make_shared<Korvane::TCar>();
  second->plate_number = "浙A00002";
  window.refreshData(QString(), second);
  QCOMPARE(PlatesOfGrid(window), (QStringList{"浙A00002", "浙A00001"}));
  // A known plate refills its row; an unknown one changes nothing.
  auto changed = std::make_shared<Korvane::TCar>(*first);
  changed->driver_name = "新司机";
  window.refreshData(QStringLiteral("浙A00001"), changed);
  QCOMPARE(window.grid->cell(2, 2), QStringLiteral("新司机"));
  window.refreshData(QStringLiteral("浙Z99999"), changed);
  QCOMPARE(PlatesOfGrid(window), (QStringList{"浙A00002", "浙A00001"}));
}

void FleetListTest::refreshDataRefillsARowEvenWhileFilteredOut() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // The filter gets a store index and keeps only the store row whose plate equals row 1's plate,
  // so row 2 is hidden.
  const QString hidden = window.grid->cell(0, 2);
  const QString kept = window.grid->cell(0, 1);
  window.grid->cells()->setFilter(
      [&](int store) { return window.grid->cells()->storeCell(store, fleet::kPlateColumn) == kept; });
  QVERIFY(window.isFiltered());
  QCOMPARE(PlatesOfGrid(window), QStringList{kept});
  // A copy of the hidden vehicle's record gets a new description. refreshData on the filtered-out
  // row does not make it visible, but after removeFilter, row 2 shows the new text in column 8.
  auto car = std::make_shared<Korvane::TCar>(*Korvane::FindCar(hidden.toStdString()));
  car->description = "过滤中刷新";
  window.refreshData(hidden, car);
  QCOMPARE(PlatesOfGrid(window), QStringList{kept});
  window.grid->cells()->removeFilter();
  QCOMPARE(window.grid->cell(0, 2), hidden);
  QCOMPARE(window.grid->cell(8, 2), QStringLiteral("过滤中刷新"));
}

void FleetListTest::pagingButtonsMoveTheSelection() {
  // Page 2 is held so the buttons are tested while busy with 999 rows. The window is resized and
  // exposed so visibleRows reflects a real viewport, and page > 3 keeps the steps distinct.
  FleetFixture fixture(1000 - FleetFixture::kDemoVehicles);
  fixture.proxy.holdPage(2);
  TFormMain& window = fixture.show();
  window.resize(1000, 600);
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  const int page = window.grid->visibleRows();
  QVERIFY(page > 3);
  const int rows = window.grid->dataRows();
  struct Step {
    TGlowButton* button;
    int row;
  };
  // They work while the download runs.
  QVERIFY(window.busy);
  // Each step gives the selected row after a click. With page 20 and 999 rows: 1, 21, 41, 21, 999,
  // then 999 again because next stops at the end, 979, 1, then 1 again because previous stops at
  // the top.
  const Step steps[] = {{window.btn_first, 1},         {window.btn_next, 1 + page}, {window.btn_next, 1 + 2 * page},
                        {window.btn_pre, 1 + page},    {window.btn_last, rows},     {window.btn_next, rows},
                        {window.btn_pre, rows - page}, {window.btn_first, 1},       {window.btn_pre, 1}};
  for (const Step& step : steps) {
    QTest::mouseClick(step.button, Qt::LeftButton);
    QCOMPARE(window.grid->selectedRow(), step.row);
    // Model rows are grid data rows minus one. The selected cell's rectangle must meet the
    // viewport, so each move also scrolls the row into view.
    const QRect cell = window.grid->visualRect(window.grid->cells()->index(step.row - 1, 0));
    QVERIFY(window.grid->viewport()->rect().intersects(cell));
  }
}

void FleetListTest::deleteAsksThenRemovesTheRow() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  const QString plate = window.grid->cell(0, 2);
  window.grid->selectDataRow(2);
  // The watcher answers the next question with 2, and the first trigger then deletes nothing. The
  // second trigger asks again and deletes.
  fixture.watcher.answerNext(2);
  window.N3->trigger();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].caption, QStringLiteral("删除提示"));
  QCOMPARE(fixture.watcher.shown()[0].text, QStringLiteral("是否删除 [%1] 的车辆数据?").arg(plate));
  QVERIFY(fixture.watcher.shown()[0].question);
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles);

  window.N3->trigger();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(2));
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles - 1);
  QVERIFY(!PlatesOfGrid(window).contains(plate));
  // After deletion, the plate is gone from the grid, the shared list and the service.
  // total_results and panel 0 both drop by one, and the grid still matches the list's order.
  QVERIFY(Korvane::FindCar(plate.toStdString()) == nullptr);
  QCOMPARE(Korvane::CurrentCars()->total_results, FleetFixture::kDemoVehicles - 1);
  QCOMPARE(window.statusBar->text(0), QStringLiteral("登记:%1").arg(FleetFixture::kDemoVehicles - 1));
  QVERIFY(!PlatesOf(fixture.serviceList()).contains(plate));
  QCOMPARE(PlatesOfGrid(window), PlatesOf(*Korvane::CurrentCars()->cars));
}

void FleetListTest::deletingTheOnlyVehicleLeavesTheBlankRow() {
  FleetFixture fixture;
  // With a single vehicle, deleting it turns row 1 back into the blank row. A second delete on
  // that blank row asks nothing, so only the first question is recorded.
  fixture.keepVehicles(1);
  TFormMain& window = fixture.show();
  QCOMPARE(window.grid->dataRows(), 1);
  window.grid->selectDataRow(1);
  window.N3Click();
  QVERIFY(OnlyBlankRow(window));
  QCOMPARE(window.statusBar->text(0), QStringLiteral("登记:0"));
  QVERIFY(fixture.serviceList().empty());
  // The blank row is not a vehicle: deleting it asks nothing.
  window.N3Click();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
}

void FleetListTest::deleteRefusedByTheServiceChangesNothing() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  const QString plate = window.grid->cell(0, 1);
  // The plate is deleted on the service directly, so the window's own delete is refused. shown[0]
  // is the question and shown[1] the error, which carries a code marker and ends in ']'. The grid,
  // the record and the counter stay as they were.
  QVERIFY(Korvane::DeleteCar(fixture.number(), plate.toStdString()).success);
  window.grid->selectDataRow(1);
  window.N3Click();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(2));
  const Shown& failure = fixture.watcher.shown()[1];
  QCOMPARE(failure.caption, QStringLiteral("错误"));
  QVERIFY2(failure.text.contains(QStringLiteral("\r\n\r\n[代码:")), qPrintable(failure.text));
  QVERIFY(failure.text.endsWith(QLatin1Char(']')));
  QCOMPARE(window.grid->cell(0, 1), plate);
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles);
  QVERIFY(Korvane::FindCar(plate.toStdString()) != nullptr);
  QCOMPARE(window.statusBar->text(0), QStringLiteral("登记:%1").arg(FleetFixture::kDemoVehicles));
}

void FleetListTest::deleteFailureTexts_data() {
  QTest::addColumn<QString>("body");  // empty: the proxy answers HTTP 500
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("ending");
  QTest::newRow("network") << ""
                           << "提示"
                           << "\r\n\r\n[代码:000]\r\n\r\n请检查本机网络连接是否正常!\r\n或者请联系客服协助解决!";
  QTest::newRow("clock") << R"({"success":false,"error":{"code":"102","message":"时间戳无效"}})"
                         << "提示"
                         << "时间戳无效\r\n\r\n[代码:102]\r\n\r\n请检查本机系统时间是否正确!";
}

void FleetListTest::deleteFailureTexts() {
  QFETCH(QString, body);
  QFETCH(QString, caption);
  QFETCH(QString, ending);
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  const QString plate = window.grid->cell(0, 1);
  // Only /car/delete fails; an empty body makes the proxy answer HTTP 500, and only the tail of
  // the error text is compared.
  fixture.proxy.failPath("/car/delete", body.isEmpty() ? testsupport::Reply::Status(500, "Internal Server Error")
                                                       : testsupport::Reply::Json(body.toStdString()));
  window.grid->selectDataRow(1);
  window.N3Click();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(2));
  QCOMPARE(fixture.watcher.shown()[1].caption, caption);
  QVERIFY2(fixture.watcher.shown()[1].text.endsWith(ending), qPrintable(fixture.watcher.shown()[1].text));
  QCOMPARE(window.grid->cell(0, 1), plate);
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles);
}

void FleetListTest::deleteDuringADownloadKeepsTheVehiclesStillToCome() {
  // 1200 vehicles: page 1 gives 999 rows and page 2 is held. Deleting row 3 while busy leaves 998
  // rows. After release, the service's current page 2 holds 1199 - 999 = 200 plates, which are
  // appended after those rows. Panel 0 reads 1199.
  FleetFixture fixture(1200 - FleetFixture::kDemoVehicles);
  fixture.proxy.holdPage(2);
  TFormMain& window = fixture.show();
  QVERIFY(window.busy);
  const QString plate = window.grid->cell(0, 3);
  window.grid->selectDataRow(3);
  window.N3Click();
  QCOMPARE(window.grid->dataRows(), 998);
  QVERIFY(!PlatesOfGrid(window).contains(plate));

  fixture.proxy.releaseHeldPages();
  QVERIFY(fixture.waitUntilIdle());
  // Page 2 as the service lists it now is appended after the rows left; the deleted vehicle
  // stays away.
  const QStringList secondPage = PlatesOf(fixture.servicePage(2));
  QCOMPARE(secondPage.size(), 200);
  QCOMPARE(window.grid->dataRows(), 998 + 200);
  QCOMPARE(PlatesOfGrid(window).mid(998), secondPage);
  QCOMPARE(PlatesOfGrid(window), PlatesOf(*Korvane::CurrentCars()->cars));
  QVERIFY(!PlatesOfGrid(window).contains(plate));
  QCOMPARE(window.statusBar->text(0), QStringLiteral("登记:1199"));
}

// FleetListTest is a Q_OBJECT class defined in this .cpp, so the moc output included after the
// main macro supplies its meta-object code.
VANDREL_QTEST_MAIN(FleetListTest)
#include "FleetList_test.moc"
