// The fleet grid's model on its own: rows filled from records and cells written over them,
// the filter that hides rows without removing them, reordering, and sort orders that follow
// every change of a text.
#include <QSignalSpy>
#include <QTest>

#include "QtTestMain.h"
#include "windows/fleet/grid/TFleetGridModel.h"

using fleet::TFleetGridModel;

namespace {

// Every record shares one location, located time and status, so cells derived from them are known:
// the location shows as 浙江杭州市西湖区 and, with a membership, the time shows as 24-01-02 03:04. Only
// the plate and the description, which shows in column 8, vary.
Korvane::CarPtr Car(const std::string& plate, const std::string& remark = {}) {
  auto car = std::make_shared<Korvane::TCar>();
  car->plate_number = plate;
  car->description = remark;
  car->location = "浙江省,杭州市,西湖区";
  car->located_time = "2024-01-02 03:04:05";
  car->locate_status = "1";
  return car;
}

// A model holding one row for each plate, in the order given.
void Fill(TFleetGridModel& model, const std::vector<std::string>& plates) {
  // The model starts with one blank row, so the first record fills that row and appendCars,
  // starting at index 1 of the same list, adds a row for each record after it. The store order
  // therefore matches the plates given. At least one plate is needed.
  Korvane::CarList cars;
  for (const std::string& plate : plates) cars.push_back(Car(plate));
  model.fillRow(0, cars.front(), true);
  model.appendCars(cars, 1, true);
}

// rows() counts only the rows the filter shows, so this lists the visible plates in the order
// shown.
QStringList Plates(const TFleetGridModel& model) {
  QStringList plates;
  for (int row = 0; row < model.rows(); ++row) plates << model.cell(row, fleet::kPlateColumn);
  return plates;
}

// ascendingOrder gives store indexes, which cover hidden rows too, so the texts are read with
// storeCell rather than cell.
QStringList Sorted(TFleetGridModel& model, int column) {
  QStringList texts;
  for (const int store : model.ascendingOrder(column)) texts << model.storeCell(store, column);
  return texts;
}

}  // namespace

// Each private slot runs as one test, and a slot ending in _data supplies the rows for the slot of
// the same name.
class GridModelTest : public QObject {
  Q_OBJECT

 private slots:
  void startsWithOneBlankRow();
  void writtenCellsWinOverTheRecordUntilTheRowIsFilledAgain();
  void membershipOfTheFillDecidesPositionAndTime();
  void filterHidesRowsThatStayInTheStore();
  void rowsInsertedOrRemovedWhileFiltered();
  void reorderAndReverseKeepHiddenRowsHidden();
  void sortOrderFollowsEveryChange_data();
  void sortOrderFollowsEveryChange();
  void ascendingOrderIsKnownUntilTheRowsChange_data();
  void ascendingOrderIsKnownUntilTheRowsChange();
  void lastRowWithAPlate();
  void theRowOfAPlateFollowsEveryChange();
  void aRefillKeepsOnlySearchTextsThatStillHold();
  void signalsForTheViews();
};

// A fresh model and one after resetToBlank both hold a single row of nine empty cells, so the grid
// never has zero rows.
void GridModelTest::startsWithOneBlankRow() {
  TFleetGridModel model;
  QCOMPARE(model.rows(), 1);
  QCOMPARE(model.columnCount(), 9);
  for (int column = 0; column < 9; ++column) QCOMPARE(model.cell(0, column), QString());
  QCOMPARE(model.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("当前位置"));
  // Cells can be selected but never edited in place; text reaches them only through the model's
  // own calls.
  QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
  QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
  Fill(model, {"浙A1", "浙A2"});
  model.resetToBlank();
  QCOMPARE(model.rows(), 1);
  QCOMPARE(model.cell(0, 0), QString());
}

// A written cell hides the record's value only until fillRow runs again on that row. Here a
// written 未注册 in column 7 gives way to 已注册, which the record's status "1" shows.
void GridModelTest::writtenCellsWinOverTheRecordUntilTheRowIsFilledAgain() {
  TFleetGridModel model;
  const Korvane::CarPtr car = Car("浙A1");
  model.fillRow(0, car, true);
  QCOMPARE(model.cell(0, 4), QStringLiteral("浙江杭州市西湖区"));
  model.setCell(0, 4, QStringLiteral("正在定位中..."));
  model.setCell(0, 7, QStringLiteral("未注册"));
  QCOMPARE(model.cell(0, 4), QStringLiteral("正在定位中..."));
  QCOMPARE(model.cell(0, 7), QStringLiteral("未注册"));
  QCOMPARE(model.cell(0, 0), QStringLiteral("浙A1"));
  QCOMPARE(model.data(model.index(0, 4), Qt::DisplayRole).toString(), QStringLiteral("正在定位中..."));
  model.fillRow(0, car, true);
  QCOMPARE(model.cell(0, 4), QStringLiteral("浙江杭州市西湖区"));
  QCOMPARE(model.cell(0, 7), QStringLiteral("已注册"));
  model.setCell(0, 8, QStringLiteral("x"));
  // blankRow clears written cells as well as filled ones.
  model.blankRow(0);
  for (int column = 0; column < 9; ++column) QCOMPARE(model.cell(0, column), QString());
}

// Without a membership, the position and time columns show fixed notices instead of the record's
// values. With one, the located time 2024-01-02 03:04:05 loses its century and seconds.
void GridModelTest::membershipOfTheFillDecidesPositionAndTime() {
  TFleetGridModel model;
  model.fillRow(0, Car("浙A1"), false);
  QCOMPARE(model.cell(0, 4), QStringLiteral("新版客户端可以继续使用定位功能"));
  QCOMPARE(model.cell(0, 5), QStringLiteral("高级会员已过期"));
  model.fillRow(0, Car("浙A1"), true);
  QCOMPARE(model.cell(0, 5), QStringLiteral("24-01-02 03:04"));
}

// The predicate receives store indexes: store % 2 == 1 keeps stores 1 and 3. Shown row 1 therefore
// maps back to store 3.
void GridModelTest::filterHidesRowsThatStayInTheStore() {
  TFleetGridModel model;
  Fill(model, {"浙A1", "浙A2", "浙A3", "浙A4"});
  model.setFilter([](int store) { return store % 2 == 1; });
  QVERIFY(model.isFiltered());
  QCOMPARE(Plates(model), (QStringList{"浙A2", "浙A4"}));
  QCOMPARE(model.storeRows(), 4);
  QCOMPARE(model.storeIndex(1), 3);
  // A hidden row is refreshed in place and shows when the filter goes.
  model.fillStoreRow(2, Car("浙A3", "刷新"), true);
  QCOMPARE(Plates(model), (QStringList{"浙A2", "浙A4"}));
  // setCell takes a shown row, so shown row 0 writes store row 1.
  model.setCell(0, 8, QStringLiteral("可见"));
  QCOMPARE(model.storeCell(1, 8), QStringLiteral("可见"));
  model.removeFilter();
  QVERIFY(!model.isFiltered());
  QCOMPARE(Plates(model), (QStringList{"浙A1", "浙A2", "浙A3", "浙A4"}));
  QCOMPARE(model.cell(2, 8), QStringLiteral("刷新"));
  QCOMPARE(model.cell(1, 8), QStringLiteral("可见"));
}

// Stores 0, 1 and 2 hold A1, A2 and A3, and the filter hides A2. After insertTopRow shifts every
// store index, A2 stays hidden and A1 stays shown. Each row keeps its shown or hidden state, and
// the predicate is not asked again for the new indexes.
void GridModelTest::rowsInsertedOrRemovedWhileFiltered() {
  TFleetGridModel model;
  Fill(model, {"浙A1", "浙A2", "浙A3"});
  model.setFilter([](int store) { return store != 1; });
  model.insertTopRow();
  model.fillRow(0, Car("浙A0"), true);
  QCOMPARE(Plates(model), (QStringList{"浙A0", "浙A1", "浙A3"}));
  model.appendCars({Car("浙A4")}, 0, true);
  QCOMPARE(Plates(model), (QStringList{"浙A0", "浙A1", "浙A3", "浙A4"}));
  // removeRowAt takes a shown row: shown row 2 is A3, while the hidden A2 survives.
  model.removeRowAt(2);
  QCOMPARE(Plates(model), (QStringList{"浙A0", "浙A1", "浙A4"}));
  model.removeFilter();
  QCOMPARE(Plates(model), (QStringList{"浙A0", "浙A1", "浙A2", "浙A4"}));
}

// The list given to reorder names store indexes in their new order: A4, A1, A3, A2. A1 is still
// hidden. The refill that follows has only two records, so it replaces stores 0 and 1 and leaves
// the later rows as they were.
void GridModelTest::reorderAndReverseKeepHiddenRowsHidden() {
  TFleetGridModel model;
  Fill(model, {"浙A1", "浙A2", "浙A3", "浙A4"});
  model.setFilter([](int store) { return store != 0; });
  model.reorder({3, 0, 2, 1});
  QCOMPARE(Plates(model), (QStringList{"浙A4", "浙A3", "浙A2"}));
  model.reverseRows();
  QCOMPARE(Plates(model), (QStringList{"浙A2", "浙A3", "浙A4"}));
  model.removeFilter();
  QCOMPARE(Plates(model), (QStringList{"浙A2", "浙A3", "浙A1", "浙A4"}));
  model.refillRows({Car("浙B1"), Car("浙B2")}, true);
  QCOMPARE(Plates(model), (QStringList{"浙B1", "浙B2", "浙A1", "浙A4"}));
}

// For example, "refill" puts x and y over stores 0 and 1, which hold c and a, leaving x, y, d, b.
// That sorts to b, d, x, y. The filter row keeps all four texts because ascendingOrder orders
// hidden rows as well.
void GridModelTest::sortOrderFollowsEveryChange_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<QStringList>("sorted");
  // Rows start as c, a, d, b (plates), sorted once by plate before the change.
  QTest::newRow("nothing") << "" << QStringList{"a", "b", "c", "d"};
  QTest::newRow("a cell written") << "setCell" << QStringList{"a", "b", "d", "e"};
  QTest::newRow("a row filled") << "fill" << QStringList{"a", "b", "d", "z"};
  QTest::newRow("a row blanked") << "blank" << QStringList{"", "a", "b", "d"};
  QTest::newRow("a row removed") << "remove" << QStringList{"a", "b", "d"};
  QTest::newRow("a row inserted") << "insert" << QStringList{"", "a", "b", "c", "d"};
  QTest::newRow("rows appended") << "append" << QStringList{"a", "b", "c", "d", "e"};
  QTest::newRow("rows refilled") << "refill" << QStringList{"b", "d", "x", "y"};
  QTest::newRow("reordered") << "reorder" << QStringList{"a", "b", "c", "d"};
  QTest::newRow("filtered") << "filter" << QStringList{"a", "b", "c", "d"};
}

// The first Sorted call fixes an order for column 0. Each change must then be reflected in the
// order returned for it, or the stale a, b, c, d would come back.
void GridModelTest::sortOrderFollowsEveryChange() {
  QFETCH(QString, change);
  QFETCH(QStringList, sorted);
  TFleetGridModel model;
  Fill(model, {"c", "a", "d", "b"});
  QCOMPARE(Sorted(model, 0), (QStringList{"a", "b", "c", "d"}));
  if (change == "setCell") model.setCell(0, 0, QStringLiteral("e"));
  if (change == "fill") model.fillRow(0, Car("z"), true);
  if (change == "blank") model.blankRow(0);
  if (change == "remove") model.removeRowAt(0);
  if (change == "insert") model.insertTopRow();
  if (change == "append") model.appendCars({Car("e")}, 0, true);
  if (change == "refill") model.refillRows({Car("x"), Car("y")}, true);
  if (change == "reorder") model.reorder(model.ascendingOrder(0));
  if (change == "filter") model.setFilter([](int store) { return store == 0; });
  QCOMPARE(Sorted(model, 0), sorted);
  // Sorting by another column and back gives the same order again.
  Sorted(model, 8);
  QCOMPARE(Sorted(model, 0), sorted);
}

// Only a filter keeps the known ascending order. Any write, fill or change of row order clears it,
// including a reversal or an explicit reorder.
void GridModelTest::ascendingOrderIsKnownUntilTheRowsChange_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<bool>("stillAscending");
  QTest::newRow("nothing") << "" << true;
  QTest::newRow("filtered") << "filter" << true;
  QTest::newRow("a cell written") << "setCell" << false;
  QTest::newRow("a row filled again") << "fill" << false;
  QTest::newRow("a row blanked") << "blank" << false;
  QTest::newRow("a row removed") << "remove" << false;
  QTest::newRow("a row inserted") << "insert" << false;
  QTest::newRow("rows appended") << "append" << false;
  QTest::newRow("rows refilled") << "refill" << false;
  QTest::newRow("reversed") << "reverse" << false;
  QTest::newRow("sorted by another column") << "other" << false;
  QTest::newRow("put in another order") << "reorder" << false;
}

void GridModelTest::ascendingOrderIsKnownUntilTheRowsChange() {
  QFETCH(QString, change);
  QFETCH(bool, stillAscending);
  TFleetGridModel model;
  Fill(model, {"c", "a", "d", "b"});
  QVERIFY(!model.isAscendingBy(0));
  // sortAscending moves the rows themselves, unlike ascendingOrder, which only returns an order.
  model.sortAscending(0);
  QCOMPARE(Plates(model), (QStringList{"a", "b", "c", "d"}));
  QVERIFY(model.isAscendingBy(0));
  // The flag belongs to one column: sorting by column 0 says nothing about column 1.
  QVERIFY(!model.isAscendingBy(1));
  if (change == "filter") model.setFilter([](int store) { return store != 1; });
  if (change == "setCell") model.setCell(0, 0, QStringLiteral("e"));
  if (change == "fill") model.fillRow(0, Car("z"), true);
  if (change == "blank") model.blankRow(0);
  if (change == "remove") model.removeRowAt(0);
  if (change == "insert") model.insertTopRow();
  // An appended "0" lands after d, so column 0 is no longer in ascending order.
  if (change == "append") model.appendCars({Car("0")}, 0, true);
  if (change == "refill") model.refillRows({Car("x"), Car("y")}, true);
  if (change == "reverse") model.reverseRows();
  if (change == "other") model.sortAscending(8);
  if (change == "reorder") model.reorder({3, 2, 1, 0});
  QCOMPARE(model.isAscendingBy(0), stillAscending);
}

// The last store row with an exact match wins: 浙A1 sits in stores 0 and 2, so the answer is 2.
// Case matters (浙a2) and a prefix is not enough (浙A), and both give -1.
void GridModelTest::lastRowWithAPlate() {
  TFleetGridModel model;
  Fill(model, {"浙A1", "浙A2", "浙A1"});
  QCOMPARE(model.lastStoreRowWithPlate(QStringLiteral("浙A1")), 2);
  QCOMPARE(model.lastStoreRowWithPlate(QStringLiteral("浙A2")), 1);
  QCOMPARE(model.lastStoreRowWithPlate(QStringLiteral("浙a2")), -1);
  QCOMPARE(model.lastStoreRowWithPlate(QStringLiteral("浙A")), -1);
}

// Whatever happens to the rows, the row found for a plate is the one a scan of every row from
// the last would find.
void GridModelTest::theRowOfAPlateFollowsEveryChange() {
  const std::vector<std::string> plates = {"浙A1", "浙A2", "浙A3", "浙B1", "沪C9", "京D0"};
  // The reference answer walks every store row from the last, with none of the model's
  // bookkeeping.
  auto scan = [](const TFleetGridModel& model, const QString& plate) {
    for (int store = model.storeRows() - 1; store >= 0; --store)
      if (model.storeCell(store, fleet::kPlateColumn) == plate) return store;
    return -1;
  };
  TFleetGridModel model;
  // The seed is fixed, so the 500 steps repeat identically on every run. Unsigned arithmetic wraps
  // the state modulo 2^32, and next(below) takes the state's upper bits modulo below, giving 0 to
  // below - 1.
  std::uint32_t random = 2024;
  auto next = [&random](int below) {
    random = random * 1103515245u + 12345u;
    return static_cast<int>((random >> 16) % static_cast<std::uint32_t>(below));
  };
  auto anyPlate = [&] { return plates[static_cast<std::size_t>(next(static_cast<int>(plates.size())))]; };
  for (int step = 0; step < 500; ++step) {
    // The row count is read before the switch, so every index drawn lies within the current rows.
    // It is never zero, because removal and reset both leave at least one row.
    const int rows = model.rows();
    QString operation;
    switch (next(10)) {
      case 0: {
        operation = "append";
        Korvane::CarList cars;
        for (int i = 0; i < 12; ++i) cars.push_back(Car(anyPlate()));
        model.appendCars(cars, 0, true);
        break;
      }
      case 1:
        operation = "fill";
        model.fillRow(next(rows), Car(anyPlate()), true);
        break;
      case 2:
        operation = "plate written";
        model.setCell(next(rows), fleet::kPlateColumn, QString::fromStdString(anyPlate()));
        break;
      case 3:
        operation = "other cell written";
        model.setCell(next(rows), fleet::kPositionColumn, QStringLiteral("浙江省"));
        break;
      case 4:
        operation = "blank";
        model.blankRow(next(rows));
        break;
      case 5:
        operation = "remove";
        // A row is removed only while more than one remains, which keeps next(rows) from being
        // asked for a value below zero.
        if (rows > 1) model.removeRowAt(next(rows));
        break;
      case 6:
        operation = "top row";
        model.insertTopRow();
        break;
      case 7:
        // The sort column is drawn from every column, not only the plate, so plates also move
        // through sorts by other texts.
        operation = next(2) == 0 ? "sort" : "reverse";
        if (operation == "sort")
          model.sortAscending(next(fleet::kColumns));
        else
          model.reverseRows();
        break;
      case 8: {
        operation = "refill";
        Korvane::CarList cars;
        // A refill is given exactly as many records as there are rows, so every row gets a new
        // plate.
        for (int i = 0; i < rows; ++i) cars.push_back(Car(anyPlate()));
        model.refillRows(cars, true);
        break;
      }
      // Draw 9 lands here, and only one time in four does it reset, so rows can build up between
      // resets.
      default:
        operation = "reset";
        if (next(4) == 0) model.resetToBlank();
        break;
    }
    for (const std::string& plate : plates) {
      const QString wanted = QString::fromStdString(plate);
      QVERIFY2(model.lastStoreRowWithPlate(wanted) == scan(model, wanted),
               qPrintable(QStringLiteral("step %1 after %2, plate %3").arg(step).arg(operation, wanted)));
    }
    // Blank rows have an empty plate, so the lookup for an empty text must agree with the scan as
    // well.
    QCOMPARE(model.lastStoreRowWithPlate(QString()), scan(model, QString()));
  }
}

// Refilling rows with the records they or other rows held keeps the search texts made from a
// record alone, each with its record, whatever the membership: they do not depend on it. A row
// whose cells were written gets texts made from its record alone. The search still reads what
// each row shows.
void GridModelTest::aRefillKeepsOnlySearchTextsThatStillHold() {
  TFleetGridModel model;
  const Korvane::CarList cars = {Car("浙A1", "冷链"), Car("浙A2"), Car("浙A3")};
  cars[1]->location = "江苏省,南京市,鼓楼区";
  cars[2]->expected_flow = "广州市";
  model.fillRow(0, cars[0], true);
  // Appending from index 1 after row 0 leaves store i holding cars[i].
  model.appendCars(cars, 1, true);
  model.setStoreCell(1, fleet::kRemarkColumn, QStringLiteral("写入的备注"));
  // Each row's search text is asked for before any refill, so the checks below cover texts that
  // already existed when the rows were refilled.
  for (int store = 0; store < model.storeRows(); ++store) model.searchText(store);
  // Row 1's written remark is held in its search text.
  QVERIFY(model.searchText(1).holds(fleet::kRemarkColumn));
  auto expectTextsOf = [&model](const Korvane::CarList& order) {
    for (int store = 0; store < model.storeRows(); ++store) {
      // A text made from the record now in the row must match what the model keeps for the info,
      // position and flow columns. No written remark may survive the refill.
      const fleet::TRowSearchText made = fleet::CarSearchText(*order[static_cast<std::size_t>(store)]);
      for (const int column : {fleet::kInfoColumn, fleet::kPositionColumn, fleet::kFlowColumn})
        QCOMPARE(model.searchText(store).cell(column), made.cell(column));
      QVERIFY(!model.searchText(store).holds(fleet::kRemarkColumn));
    }
  };
  // The order is reversed, so store 0 now holds cars[2] and Nanjing's record sits in store 1.
  model.refillRows({cars[2], cars[1], cars[0]}, true);
  expectTextsOf({cars[2], cars[1], cars[0]});
  auto shownBy = [&model](const char* words) {
    // The filter is removed before returning, so each call starts from all rows shown.
    model.setFilter(fleet::TSearchQuery(words, fleet::kPositionField, true));
    QStringList plates;
    for (int row = 0; row < model.rows(); ++row) plates << model.cell(row, fleet::kPlateColumn);
    model.removeFilter();
    return plates;
  };
  QCOMPARE(shownBy("南京"), QStringList{"浙A2"});
  // Without a membership, every position cell shows the same notice, which no longer holds 南京. The
  // notice's words match all three rows, listed in store order A1, A3, A2.
  model.refillRows({cars[0], cars[2], cars[1]}, false);
  expectTextsOf({cars[0], cars[2], cars[1]});
  // Without a membership every position shows the same text of its own.
  QCOMPARE(shownBy("南京"), QStringList{});
  QCOMPARE(shownBy("新版客户端"), (QStringList{"浙A1", "浙A3", "浙A2"}));
}

// Appending two rows after three gives one rowsInserted for rows 3 to 4. A fill reports one
// dataChanged for its whole row, ending at the last column, 8. A sort reports one layoutChanged.
void GridModelTest::signalsForTheViews() {
  TFleetGridModel model;
  Fill(model, {"浙A1", "浙A2", "浙A3"});
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
  model.appendCars({Car("浙A4"), Car("浙A5")}, 0, true);
  QCOMPARE(inserted.size(), 1);
  QCOMPARE(inserted[0][1].toInt(), 3);
  QCOMPARE(inserted[0][2].toInt(), 4);
  model.fillRow(1, Car("浙B2"), true);
  QCOMPARE(changed.size(), 1);
  QCOMPARE(changed[0][0].toModelIndex().row(), 1);
  QCOMPARE(changed[0][1].toModelIndex().column(), 8);
  model.removeRowAt(0);
  QCOMPARE(removed.size(), 1);
  model.sortAscending(fleet::kPlateColumn);
  QCOMPARE(layout.size(), 1);
  // A reversal keeps every row where it is and changes what each shows: every cell changed.
  model.reverseRows();
  QCOMPARE(layout.size(), 1);
  QCOMPARE(changed.size(), 2);
  QCOMPARE(changed[1][0].toModelIndex(), model.index(0, 0));
  QCOMPARE(changed[1][1].toModelIndex(), model.index(model.rows() - 1, fleet::kColumns - 1));
}

// The test class is declared in this .cpp file, so the moc output included after this line
// supplies its meta-object code.
VANDREL_QTEST_MAIN(GridModelTest)
#include "GridModel_test.moc"
