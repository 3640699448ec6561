// The sort orders the fleet grid's model prepares in idle time for large fleets: a click
// that comes before they are ready, and rows whose texts changed after their column's order
// was made, must sort exactly as a sort of every row's current text does.
#include <QTest>

#include <string>
#include <vector>

#include "QtTestMain.h"
#include "windows/fleet/grid/GridSort.h"
#include "windows/fleet/grid/TFleetGridModel.h"

using fleet::TFleetGridModel;

namespace {

// Enough rows for the model to prepare orders.
constexpr int kRows = 3000;

Korvane::CarPtr Car(const std::string& plate, const std::string& driver) {
  auto car = std::make_shared<Korvane::TCar>();
  car->plate_number = plate;
  car->driver_name = driver;
  car->location = "浙江省,杭州市,西湖区";
  car->located_time = "2024-01-02 03:04:05";
  return car;
}

// Plates and drivers in no order, many of them equal, Latin letters in both cases; the
// vehicles in the rows' order.
Korvane::CarList FillFleet(TFleetGridModel& model) {
  static const char* const kProvinces[] = {"浙", "沪", "苏", "粤", "京", "皖", "闽"};
  static const char* const kNames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄"};
  Korvane::CarList cars;
  for (int i = 0; i < kRows; ++i) {
    const int scrambled = (i * 7919) % kRows;
    const std::string plate = std::string(kProvinces[scrambled % 7]) +
                              static_cast<char>((scrambled % 3 ? 'A' : 'b') + scrambled % 5) +
                              std::to_string(scrambled % 997);
    cars.push_back(Car(plate, std::string(kNames[scrambled % 8]) + kNames[(scrambled / 8) % 8]));
  }
  model.fillRow(0, cars.front(), true);
  model.appendCars(cars, 1, true);
  return cars;
}

QStringList InOrder(const TFleetGridModel& model, const std::vector<int>& order, int column) {
  QStringList texts;
  for (const int store : order) texts << model.storeCell(store, column);
  return texts;
}

// The column's texts sorted afresh, every row's key made now.
QStringList Expected(const TFleetGridModel& model, int column) {
  std::vector<QString> texts;
  for (int store = 0; store < model.storeRows(); ++store) texts.push_back(model.storeCell(store, column));
  QStringList sorted;
  for (const int i : fleet::SortedOrder(texts)) sorted << texts[static_cast<std::size_t>(i)];
  return sorted;
}

void WaitForOrders(const TFleetGridModel& model) { QTRY_VERIFY_WITH_TIMEOUT(model.sortOrdersReady(), 20000); }

}  // namespace

class SortOrdersTest : public QObject {
  Q_OBJECT

 private slots:
  void ordersArePreparedOnlyForLargeFleets();
  void clickBeforeThePreparationEnded();
  void rowsChangedAfterTheOrderWasMade_data();
  void rowsChangedAfterTheOrderWasMade();
  void theListsOrderRestoredMovesTheRowsBack();
};

void SortOrdersTest::ordersArePreparedOnlyForLargeFleets() {
  TFleetGridModel small;
  small.fillRow(0, Car("浙A1", "王"), true);
  QVERIFY(small.sortOrdersReady());
  TFleetGridModel large;
  FillFleet(large);
  QVERIFY(!large.sortOrdersReady());
  WaitForOrders(large);
  for (const int column : {fleet::kPlateColumn, fleet::kDriverColumn, fleet::kStatusColumn})
    QCOMPARE(InOrder(large, large.ascendingOrder(column), column), Expected(large, column));
}

// Clicks on a column while its order, or another's, is half made: the result is the one
// every order made gives, and the preparation still ends.
void SortOrdersTest::clickBeforeThePreparationEnded() {
  TFleetGridModel model;
  FillFleet(model);
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  QVERIFY(!model.sortOrdersReady());
  const QStringList early = InOrder(model, model.ascendingOrder(fleet::kDriverColumn), fleet::kDriverColumn);
  QCOMPARE(early, Expected(model, fleet::kDriverColumn));
  // A text with characters nobody met yet moves every place while orders are being made.
  model.setStoreCell(17, fleet::kPlateColumn, QStringLiteral("ß𠀀Ǆ1"));
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  QCOMPARE(InOrder(model, model.ascendingOrder(fleet::kPlateColumn), fleet::kPlateColumn),
           Expected(model, fleet::kPlateColumn));
  WaitForOrders(model);
  for (const int column : {fleet::kPlateColumn, fleet::kDriverColumn})
    QCOMPARE(InOrder(model, model.ascendingOrder(column), column), Expected(model, column));
}

void SortOrdersTest::rowsChangedAfterTheOrderWasMade_data() {
  QTest::addColumn<QString>("change");
  QTest::newRow("cells written") << "setCell";
  QTest::newRow("a record changed, its row filled again") << "record";
  QTest::newRow("rows removed") << "remove";
  QTest::newRow("rows inserted and written") << "insert";
  QTest::newRow("rows appended") << "append";
  QTest::newRow("a character nobody met yet") << "newCharacter";
  QTest::newRow("rows put in another order first") << "reorder";
}

void SortOrdersTest::rowsChangedAfterTheOrderWasMade() {
  QFETCH(QString, change);
  TFleetGridModel model;
  FillFleet(model);
  WaitForOrders(model);
  const int column = fleet::kPlateColumn;
  if (change == "reorder") {
    model.reverseRows();
    model.setStoreCell(5, column, QStringLiteral("沪A0"));
  }
  for (const int store : {0, 1, 999, 1500, kRows - 1}) {
    if (change == "setCell") model.setStoreCell(store, column, QStringLiteral("苏B") + QString::number(store));
    if (change == "remove") model.removeRowAt(store % model.rows());
    if (change == "insert") {
      model.insertTopRow();
      model.setCell(0, column, QStringLiteral("京a") + QString::number(store));
    }
    if (change == "newCharacter") model.setStoreCell(store, column, QStringLiteral("ǅ") + QString::number(store));
  }
  if (change == "record") {
    // A row's record is changed in place after a click kept the order with its old text,
    // and the row is filled again with it.
    auto car = Car("闽Z9", "王");
    model.fillStoreRow(7, car, true);
    model.ascendingOrder(column);
    car->plate_number = "京A0";
    model.fillStoreRow(7, car, true);
  }
  if (change == "append") model.appendCars({Car("粤a1", "李"), Car("皖C2", "张")}, 0, true);
  QCOMPARE(InOrder(model, model.ascendingOrder(column), column), Expected(model, column));
  // The order kept by that click serves the next one as well.
  model.setStoreCell(2, column, QStringLiteral("浙A500"));
  QCOMPARE(InOrder(model, model.ascendingOrder(column), column), Expected(model, column));
}

// The list's order restored after a sort: each row shows its vehicle again with the record's
// texts (written ones gone), and the sorts after it are exact, whether the rows were moved back
// or, for a membership changed or a vehicle without a row, every row was filled again.
void SortOrdersTest::theListsOrderRestoredMovesTheRowsBack() {
  TFleetGridModel model;
  const Korvane::CarList cars = FillFleet(model);
  WaitForOrders(model);
  const int column = fleet::kPlateColumn;
  const auto showsTheList = [&](const Korvane::CarList& list) {
    for (int row = 0; row < kRows; ++row) {
      if (model.storeCar(row) != list[static_cast<std::size_t>(row)]) return false;
      if (model.storeCell(row, column) != QString::fromStdString(list[static_cast<std::size_t>(row)]->plate_number))
        return false;
    }
    return true;
  };
  for (const bool membership : {true, false}) {
    // Written before the sort: the order the sort keeps places the written text.
    model.setStoreCell(10, column, QStringLiteral("京Z9"));
    model.setStoreCell(20, fleet::kPositionColumn, QStringLiteral("定位失败"));
    model.sortAscending(column);
    model.restoreOrder(cars, membership);
    QVERIFY(showsTheList(cars));
    QVERIFY(model.lastStoreRowWithPlate(QStringLiteral("京Z9")) < 0);
    QVERIFY(!model.cellIs(20, fleet::kPositionColumn, "定位失败"));
    QCOMPARE(model.storeCell(0, fleet::kTimeColumn) == QStringLiteral("高级会员已过期"), !membership);
    for (const int sorted : {int(fleet::kPlateColumn), int(fleet::kDriverColumn)})
      QCOMPARE(InOrder(model, model.ascendingOrder(sorted), sorted), Expected(model, sorted));
  }
  Korvane::CarList other = cars;
  other[5] = Car("新A1", "王");
  model.restoreOrder(other, true);
  QVERIFY(showsTheList(other));
  QCOMPARE(InOrder(model, model.ascendingOrder(column), column), Expected(model, column));
}

VANDREL_QTEST_MAIN(SortOrdersTest)
#include "SortOrders_test.moc"
