// The fleet window's grid against the development service: the header click that sorts, the
// column widths stored on release, the cell drawing checked on pixels, right-click
// selection, and the commands that hand a vehicle to the editor.
#include <QCollator>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include "FleetTestSupport.h"
#include "QtTestMain.h"
#include "windows/fleet/VehicleCells.h"

using namespace fleettest;

namespace {

// Reads one column's texts from grid row 1 to the last. Row 0 holds the headings, so the list has
// the data rows only, top to bottom, as the grid shows them.
QStringList Column(const TFormMain& window, int column) {
  QStringList texts;
  for (int row = 1; row < window.grid->rowCount(); ++row) texts << window.grid->cell(column, row);
  return texts;
}

// Collects each car's plate_number in list order. The grid test compares this against the first
// column after the third heading click, which must restore the order of the current car list.
// Every pointer is dereferenced, so the list may hold no null entries.
QStringList PlatesOf(const Korvane::CarList& cars) {
  QStringList plates;
  for (const Korvane::CarPtr& car : cars) plates << QString::fromStdString(car->plate_number);
  return plates;
}

// Compares each neighbouring pair with a case-insensitive collator of the default locale, so "A1"
// before "a4" counts as ascending. An empty or one-element list passes.
bool Ascending(const QStringList& texts) {
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  for (qsizetype i = 1; i < texts.size(); ++i)
    if (collator.compare(texts[i - 1], texts[i]) > 0) return false;
  return true;
}

// Takes the list by value, so the caller's list stays as it was and the reversed copy is returned.
QStringList Reversed(QStringList texts) {
  std::reverse(texts.begin(), texts.end());
  return texts;
}

// Builds the event at a point local to the target and maps its global position from that point.
// sendEvent delivers it synchronously, so the target has handled it when the call returns.
// `button` is the button that changes; `held` is the set down after the event.
void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
  QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

// A click on the middle of a column's heading, pressed and released on the header.
void ClickHeading(TFormMain& window, int column) {
  QHeaderView* header = window.grid->horizontalHeader();
  // Middle of the section, in viewport coordinates. For example, a section at x 100 that is 80
  // wide gives x 140, at half the header's height.
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
  SendMouse(header->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
  SendMouse(header->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, at, Qt::NoButton);
}

// Drags the right edge of a column's heading by `by` pixels.
void DragColumnEdge(TFormMain& window, int column, int by) {
  QHeaderView* header = window.grid->horizontalHeader();
  // The section's last pixel, where the header offers its resize handle. A section at 300 that is
  // 120 wide gives 419.
  const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
  const QPoint from(edge, header->height() / 2);
  SendMouse(header->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, from, Qt::LeftButton);
  // Four moves with the button held. With by = 40 they land at offsets 10, 20, 30 and 40, and the
  // release lands at the full offset, so the width should grow by exactly `by`.
  for (int step = 1; step <= 4; ++step)
    SendMouse(header->viewport(), QEvent::MouseMove, Qt::NoButton, from + QPoint(by * step / 4, 0), Qt::LeftButton);
  SendMouse(header->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, from + QPoint(by, 0), Qt::NoButton);
}

// The row (1 for the first data row) whose column `column` satisfies `test`, or 0.
template <typename Test>
int RowWhere(const TFormMain& window, int column, Test test) {
  // Scans from the top and returns the first match. Row 0 is the heading row, so 0 can only mean
  // that no data row matched.
  for (int row = 1; row < window.grid->rowCount(); ++row)
    if (test(window.grid->cell(column, row))) return row;
  return 0;
}

// `row` is a grid row, 1 for the first data row, so the model index uses row - 1.
QRect CellRect(const TFormMain& window, int row, int column) {
  // The viewport's cell in the grid widget's own coordinates.
  const QRect cell = window.grid->visualRect(window.grid->cells()->index(row - 1, column));
  // visualRect is in viewport coordinates. Shifting it by the viewport's offset inside the grid
  // lets the rectangle index a grab() of the whole grid, which includes the header.
  return cell.translated(window.grid->viewport()->mapTo(window.grid, QPoint(0, 0)));
}

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
  // Both bounds are inclusive through bottom() and right(), so QRect(x, y, 2, h) tests columns x
  // and x + 1.
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (test(image.pixelColor(x, y))) ++count;
  return count;
}

// `count` vehicles with plates of their own and nothing else.
Korvane::CarList NumberedCars(int count) {
  // Each call numbers its plates from 0, so two calls yield the same plates again.
  Korvane::CarList list;
  for (int i = 0; i < count; ++i) {
    list.push_back(std::make_shared<Korvane::TCar>());
    // With i = 4 the plate is "浙Z10004". A car made here has no other field set.
    list.back()->plate_number = "浙Z" + std::to_string(10000 + i);
  }
  return list;
}

// The channel limits pick strongly red pixels and leave out the greys and backgrounds that
// antialiasing produces.
bool IsRed(QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }

// Each of the three channels must lie within `tolerance`. Alpha is not compared.
bool Near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

// QtTest runs each private slot as a test. Every test builds its own FleetFixture and window, so
// no state passes from one test to the next.
class FleetGridTest : public QObject {
  Q_OBJECT

 private slots:
  void headingClicksCycleAscendingDescendingServiceOrder();
  void withAFilterClicksOnlyAlternate();
  void aTextChangedAfterTheFirstClickIsSortedInBeforeTheSecond();
  void clicksDoNothingWithOneVehicleOrDuringADownload_data();
  void clicksDoNothingWithOneVehicleOrDuringADownload();
  void upperAndLowerCaseSortTogether();
  void widenedColumnIsStoredOnRelease_data();
  void widenedColumnIsStoredOnRelease();
  void doubleClickOnADividerFitsTheTextsInViewAndIsStored_data();
  void doubleClickOnADividerFitsTheTextsInViewAndIsStored();
  void rowsAreDrawnByTheirState();
  void aLineBreakInACellShowsAsABlank();
  void repaintedCellsLeaveThePanelsBehindTheGridAlone();
  void scrollBarsFollowEveryChangeButAReorder();
  void rowsAppendedBelowTheViewLeaveItsRowsAsPainted();
  void scrollBarsArePaintedOnceAfterRowsArriveInSlices();
  void cityOfTheSortModeIsRed();
  void headerShowsTheSortArrow();
  void rightClickSelectsTheRowUnderThePointer();
  void editorCommandsHandTheVehicleOver();
  void editorCommandsWaitForTheDownload();
  void theBlankRowOpensNothing();
};

void FleetGridTest::headingClicksCycleAscendingDescendingServiceOrder() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // The order before any click, which the third click must bring back.
  const QStringList serviceOrder = Column(window, 0);
  const QStringList rowOfFirst = [&] {
    QStringList cells;
    for (int column = 0; column < fleet::kColumns; ++column) cells << window.grid->cell(column, 1);
    return cells;
  }();

  // Each click on the same heading steps its sort state 0 → 1 → 2 → 0, that is, service order,
  // ascending, descending.
  ClickHeading(window, 0);
  const QStringList ascending = Column(window, 0);
  QVERIFY(Ascending(ascending));
  QVERIFY(ascending != serviceOrder);
  QCOMPARE(window.sortStates[0], 1);
  // A sorting click leaves the selection on the first data row.
  QCOMPARE(window.grid->selectedRow(), 1);
  // Rows move whole.
  const int moved = static_cast<int>(ascending.indexOf(rowOfFirst[0])) + 1;
  for (int column = 0; column < fleet::kColumns; ++column)
    QCOMPARE(window.grid->cell(column, moved), rowOfFirst[column]);

  ClickHeading(window, 0);
  QCOMPARE(Column(window, 0), Reversed(ascending));
  QCOMPARE(window.sortStates[0], 2);

  ClickHeading(window, 0);
  QCOMPARE(Column(window, 0), serviceOrder);
  // Service order is the current car list's order, plate for plate.
  QCOMPARE(Column(window, 0), PlatesOf(*Korvane::CurrentCars()->cars));
  QCOMPARE(window.sortStates[0], 0);

  ClickHeading(window, 0);
  QCOMPARE(window.sortStates[0], 1);
  // Another heading starts at ascending and takes the arrow.
  ClickHeading(window, 2);
  QVERIFY(Ascending(Column(window, 2)));
  QCOMPARE(window.sortStates[2], 1);
  QCOMPARE(window.sortStates[0], 0);
  QVERIFY(fixture.watcher.shown().empty());
}

void FleetGridTest::withAFilterClicksOnlyAlternate() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  fleet::TFleetGridModel* cells = window.grid->cells();
  // Only stores 0, 2, 4 and so on pass the filter, so about half the rows stay visible.
  cells->setFilter([cells](int store) { return store % 2 == 0; });
  const int visible = window.grid->dataRows();
  QCOMPARE(visible, FleetFixture::kDemoVehicles / 2);
  ClickHeading(window, 3);
  const QStringList ascending = Column(window, 3);
  QVERIFY(Ascending(ascending));
  ClickHeading(window, 3);
  QCOMPARE(Column(window, 3), Reversed(ascending));
  ClickHeading(window, 3);
  // Under a filter the third click goes back to ascending (state 1), not to service order.
  QCOMPARE(Column(window, 3), ascending);
  QCOMPARE(window.sortStates[3], 1);
  QCOMPARE(window.grid->dataRows(), visible);
  // The hidden rows were sorted along and come back in order.
  cells->removeFilter();
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles);
  // After the filter is removed, the rows that were hidden sort along with the others.
  QVERIFY(Ascending(Column(window, 3)));
}

void FleetGridTest::aTextChangedAfterTheFirstClickIsSortedInBeforeTheSecond() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  ClickHeading(window, fleet::kRemarkColumn);
  const QStringList sorted = Column(window, fleet::kRemarkColumn);
  QVERIFY(Ascending(sorted));
  // The first row's remark now sorts after every other: reversing the rows as they stand
  // would put it last instead of first.
  const QString last = sorted.back() + QStringLiteral("z");
  // setCell takes a 0-based model row, so this writes to the first data row of the grid.
  window.grid->cells()->setCell(0, fleet::kRemarkColumn, last);
  window.grid->selectDataRow(3);
  ClickHeading(window, fleet::kRemarkColumn);
  const QStringList descending = Column(window, fleet::kRemarkColumn);
  // Only a fresh sort puts the changed text first, which proves the second click sorted again
  // rather than only reversing.
  QCOMPARE(descending.front(), last);
  QVERIFY(Ascending(Reversed(descending)));
  QCOMPARE(window.sortStates[fleet::kRemarkColumn], 2);
  QCOMPARE(window.grid->selectedRow(), 1);
  // Unchanged texts: the second click reverses the rows the first one sorted.
  ClickHeading(window, fleet::kRemarkColumn);
  ClickHeading(window, fleet::kRemarkColumn);
  const QStringList ascending = Column(window, fleet::kRemarkColumn);
  window.grid->selectDataRow(3);
  ClickHeading(window, fleet::kRemarkColumn);
  QCOMPARE(Column(window, fleet::kRemarkColumn), Reversed(ascending));
  QCOMPARE(window.grid->selectedRow(), 1);
}

void FleetGridTest::clicksDoNothingWithOneVehicleOrDuringADownload_data() {
  QTest::addColumn<QString>("fleet");
  QTest::newRow("one vehicle") << "one";
  QTest::newRow("no vehicle") << "none";
  QTest::newRow("during a download") << "download";
}

void FleetGridTest::clicksDoNothingWithOneVehicleOrDuringADownload() {
  QFETCH(QString, fleet);
  // Adds vehicles to make 1000 in all. Holding page 2 below keeps that download unfinished while
  // the heading clicks arrive.
  FleetFixture fixture(fleet == "download" ? 1000 - FleetFixture::kDemoVehicles : 0);
  if (fleet == "one") fixture.keepVehicles(1);
  if (fleet == "none") fixture.keepVehicles(0);
  if (fleet == "download") fixture.proxy.holdPage(2);
  TFormMain& window = fixture.show();
  const QStringList before = Column(window, 0);
  ClickHeading(window, 0);
  ClickHeading(window, 1);
  QCOMPARE(Column(window, 0), before);
  // A value-initialised array is all zeros, so no column has a sort state set.
  QCOMPARE(window.sortStates, (std::array<int, fleet::kColumns>{}));
  // Nothing was resized, so nothing is written either.
  QCOMPARE(Setting(kSectionGrid, "col0"), std::string("<missing>"));
  QVERIFY(window.columnResized == false);
}

void FleetGridTest::upperAndLowerCaseSortTogether() {
  FleetFixture fixture;
  fixture.keepVehicles(0);
  // Mixed case, shuffled on purpose, so a case-sensitive sort would split A1 and B3 from a4 and
  // b2.
  const char* remarks[] = {"b2", "A1", "B3", "a4", "c5", "C6"};
  int n = 0;
  for (const char* remark : remarks) {
    ++n;
    fixture.addVehicle("浙A0000" + std::to_string(n), "1391111000" + std::to_string(n),
                       [remark](Korvane::TCar& car) { car.description = remark; });
  }
  TFormMain& window = fixture.show();
  ClickHeading(window, fleet::kRemarkColumn);
  const QStringList sorted = Column(window, fleet::kRemarkColumn);
  QCOMPARE(sorted.size(), 6);
  // Index i / 2 maps to a letter: i = 0 and 1 give 'a', i = 3 gives 'b', i = 5 gives 'c'. Each
  // letter's two cases must sit side by side.
  for (int i = 0; i < 6; ++i) QCOMPARE(sorted[i].left(1).toLower(), QString(QChar(u'a' + i / 2)));
  QVERIFY(Ascending(sorted));
}

void FleetGridTest::widenedColumnIsStoredOnRelease_data() {
  QTest::addColumn<QString>("autocolwidth");
  QTest::newRow("stored") << "0";
  QTest::newRow("automatic widths store nothing") << "1";
}

void FleetGridTest::widenedColumnIsStoredOnRelease() {
  QFETCH(QString, autocolwidth);
  FleetFixture fixture;
  // With autocolwidth "1" the drag still resizes the column, but nothing is written to the
  // settings.
  WriteSetting(kSectionGrid, "autocolwidth", autocolwidth.toStdString());
  TFormMain& window = fixture.show();
  // A window this wide gives the header room, so the drag edge of column 4 lies inside the header
  // viewport.
  window.resize(1200, 700);
  const QStringList before = Column(window, 4);
  const int width = window.grid->columnWidth(4);
  DragColumnEdge(window, 4, 40);
  QCOMPARE(window.grid->columnWidth(4), width + 40);
  QCOMPARE(Setting(kSectionGrid, "col4"), autocolwidth == "1" ? std::string("<missing>") : std::to_string(width + 40));
  // The release ends the resize, so the flag is clear again, while resizedColumn keeps the column
  // that was dragged.
  QVERIFY(!window.columnResized);
  QCOMPARE(window.resizedColumn, 4);
  // The release after a drag is no header click.
  QCOMPARE(Column(window, 4), before);
  QCOMPARE(window.sortStates[4], 0);
  // A width set by the program is no drag.
  window.grid->setColumnWidth(5, 77);
  QCOMPARE(window.resizedColumn, 4);
  QCOMPARE(Setting(kSectionGrid, "col5"), std::string("<missing>"));
}

// Uses the same two rows as the drag test.
void FleetGridTest::doubleClickOnADividerFitsTheTextsInViewAndIsStored_data() { widenedColumnIsStoredOnRelease_data(); }

void FleetGridTest::doubleClickOnADividerFitsTheTextsInViewAndIsStored() {
  QFETCH(QString, autocolwidth);
  FleetFixture fixture;
  WriteSetting(kSectionGrid, "autocolwidth", autocolwidth.toStdString());
  TFormMain& window = fixture.show();
  window.resize(1200, 700);
  // Narrowed first, so fitting the column has to widen it.
  window.grid->setColumnWidth(4, 60);  // narrower than the positions shown
  const QStringList before = Column(window, 4);
  QHeaderView* header = window.grid->horizontalHeader();
  const QPoint edge(header->sectionViewportPosition(4) + header->sectionSize(4) - 1, header->height() / 2);
  // Press, release, double-click, release is the sequence a real double click delivers to a
  // widget.
  SendMouse(header->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, edge, Qt::LeftButton);
  SendMouse(header->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, edge, Qt::NoButton);
  SendMouse(header->viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, edge, Qt::LeftButton);
  SendMouse(header->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, edge, Qt::NoButton);

  // As wide as the widest position in view, with a small margin, not one width for every cell.
  const QFontMetrics metrics(window.grid->font());
  int widest = 0;
  // Grid rows at the top and bottom of the cell area. The heading row takes the first headerHeight
  // pixels.
  const int firstRow = window.grid->rowAt(window.grid->headerHeight());
  const int lastRow = window.grid->rowAt(window.grid->headerHeight() + window.grid->viewport()->height() - 1);
  // A lastRow below 1 means the viewport reaches past the last row, so every data row from
  // firstRow is in view. A firstRow below 1 makes the loop run zero times, and widest stays 0.
  for (int row = firstRow; row >= 1 && row <= (lastRow < 1 ? window.grid->dataRows() : lastRow); ++row)
    widest = std::max(widest, metrics.horizontalAdvance(window.grid->cell(4, row)));
  const int width = window.grid->columnWidth(4);
  // The fitted width may exceed the widest text by up to 16 pixels of margin.
  QVERIFY2(width >= widest && width <= widest + 16,
           qPrintable(QStringLiteral("width %1, widest text %2").arg(width).arg(widest)));
  QCOMPARE(Setting(kSectionGrid, "col4"), autocolwidth == "1" ? std::string("<missing>") : std::to_string(width));
  QVERIFY(!window.columnResized);
  QCOMPARE(Column(window, 4), before);
  QCOMPARE(window.sortStates[4], 0);
}

void FleetGridTest::rowsAreDrawnByTheirState() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  window.resize(1600, 1200);
  const QString city = QString::fromStdString(fixture.company().current_city);
  // Rows whose column 4 holds the company's current city are skipped, so their red city text
  // cannot colour the sampled pixels.
  const auto noCity = [&](int row) { return !window.grid->cell(4, row).contains(city); };
  int registered = 0;
  int unregistered = 0;
  // The loop ends once it has found one registered and one unregistered row.
  for (int row = 1; row < window.grid->rowCount() && (!registered || !unregistered); ++row) {
    if (!noCity(row)) continue;
    if (window.grid->cell(7, row) == QStringLiteral("已注册") && !registered) registered = row;
    if (window.grid->cell(7, row) == QStringLiteral("未注册") && !unregistered) unregistered = row;
  }
  QVERIFY(registered > 1 && unregistered > 1);
  window.grid->selectDataRow(1);
  const QImage image = window.grid->grab().toImage();
  // A point of a cell right of its text: the driver's column is far wider than a name.
  const auto background = [&](int row) {
    const QRect cell = CellRect(window, row, 2);
    return image.pixelColor(cell.right() - 4, cell.center().y());
  };
  // The colour a registered row's background is expected to have.
  QCOMPARE(background(registered), QColor(254, 232, 205));
  QCOMPARE(background(unregistered), QColor(Qt::white));
  // The selected row keeps the selection gradient, registered or not.
  const QRect selected = CellRect(window, 1, 2);
  // Sampled near the top and the bottom of the selected cell, with a tolerance of 8 per channel
  // because the gradient varies along its height.
  QVERIFY2(Near(image.pixelColor(selected.right() - 4, selected.top() + 1), QColor(249, 227, 166), 8),
           qPrintable(image.pixelColor(selected.right() - 4, selected.top() + 1).name()));
  QVERIFY(Near(image.pixelColor(selected.right() - 4, selected.bottom() - 1), QColor(206, 154, 49), 8));
  // Text sits 2 pixels from the left and top edges: nothing drawn in the first two columns.
  const QRect text = CellRect(window, unregistered, 0);
  // The rectangle covers the two pixel columns at the cell's left edge, leaving out 2 pixels at
  // the top and the bottom. No dark pixel may appear there.
  QCOMPARE(CountPixels(image, QRect(text.left(), text.top() + 2, 2, text.height() - 4),
                       [](QColor c) { return c.lightness() < 128; }),
           0);
  // Right next to them the text must leave more than 10 dark pixels, which proves something was
  // drawn.
  QVERIFY(CountPixels(image, QRect(text.left() + 2, text.top() + 2, 30, 16),
                      [](QColor c) { return c.lightness() < 128; }) > 10);
}

// A line break, carriage return or tab in a cell (the service's remarks may hold them) shows as
// one line with a blank in its place.
void FleetGridTest::aLineBreakInACellShowsAsABlank() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  window.resize(1600, 1200);
  // A grid row, so the model row written is kRow - 1.
  constexpr int kRow = 3;
  const auto cellShowing = [&window](const QString& text) {
    window.grid->cells()->setCell(kRow - 1, fleet::kDriverColumn, text);
    return window.grid->grab().toImage().copy(CellRect(window, kRow, fleet::kDriverColumn));
  };
  const QImage blank = cellShowing(QStringLiteral("杭州 西湖"));
  // The reference must differ from the text without a blank, or the comparisons below would prove
  // nothing.
  QVERIFY(blank != cellShowing(QStringLiteral("杭州西湖")));
  for (const QString& broken :
       {QStringLiteral("杭州\n西湖"), QStringLiteral("杭州\r西湖"), QStringLiteral("杭州\t西湖")})
    QCOMPARE(cellShowing(broken), blank);
}

// Counts the paint events a widget receives and where they paint.
class PaintWatch : public QObject {
 public:
  // Qt removes an event filter when its object is destroyed, so a watch on the stack stops
  // counting at the end of its scope.
  explicit PaintWatch(QWidget* watched) { watched->installEventFilter(this); }
  QRegion painted;
  int paints = 0;

 protected:
  // Every paint adds to the count, and its region is added to `painted`.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      painted += static_cast<QPaintEvent*>(event)->region();
    }
    // Returning false lets each event still reach the watched widget.
    return false;
  }
};

void FleetGridTest::repaintedCellsLeaveThePanelsBehindTheGridAlone() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  window.resize(1600, 1200);
  // Handles pending events, such as the resize, before the watch starts counting.
  QCoreApplication::processEvents();
  QWidget* behind = window.grid->parentWidget();
  PaintWatch watch(behind);
  window.grid->viewport()->repaint();
  QCOMPARE(watch.paints, 0);
  // Rows reordered by a sort and a reversal are painted by the cells alone too.
  ClickHeading(window, 0);
  ClickHeading(window, 0);
  window.grid->viewport()->repaint();
  // The viewport's rectangle in the parent's coordinates. No paint of the parent may touch it.
  const QRect cells(window.grid->viewport()->mapTo(behind, QPoint()), window.grid->viewport()->size());
  QVERIFY(!watch.painted.intersects(cells));
  // Below the last row the viewport shows its own white.
  window.grid->setDefaultRowHeight(12);
  const QImage image = window.grid->grab().toImage();
  const QRect last = CellRect(window, window.grid->dataRows(), 2);
  // Makes sure the pixel sampled 20 pixels below the last row still lies inside the viewport.
  QVERIFY(last.bottom() + 40 < window.grid->viewport()->geometry().bottom());
  QCOMPARE(image.pixelColor(last.center().x(), last.bottom() + 20), QColor(Qt::white));
}

void FleetGridTest::scrollBarsFollowEveryChangeButAReorder() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  TFleetGrid& grid = *window.grid;
  QScrollBar& across = *grid.horizontalScrollBar();
  QScrollBar& down = *grid.verticalScrollBar();
  // The columns scroll by pixels, the rows by whole rows.
  const auto expectRanges = [&] {
    // Integer division counts only whole rows. For example, a 600-pixel viewport with 24-pixel
    // rows holds 25, so 100 rows give a maximum of 75.
    const int rowsInView = grid.viewport()->height() / grid.defaultRowHeight();
    // The horizontal maximum is the header's length minus the viewport width, never below 0.
    QCOMPARE(across.maximum(), std::max(0, grid.horizontalHeader()->length() - grid.viewport()->width()));
    QCOMPARE(down.maximum(), std::max(0, grid.cells()->rowCount() - rowsInView));
  };
  QCoreApplication::processEvents();
  QVERIFY(across.isVisible() && down.isVisible());
  expectRanges();

  // Sorted and reversed, the rows keep the layout: the scroll bars are not painted again.
  PaintWatch acrossPaints(&across);
  PaintWatch downPaints(&down);
  ClickHeading(window, 0);
  ClickHeading(window, 0);
  // A forced repaint of the cells must not repaint either scroll bar.
  grid.viewport()->repaint();
  QCOMPARE(acrossPaints.paints + downPaints.paints, 0);

  // Every change of what the layout is made from lays it out again.
  grid.horizontalHeader()->resizeSection(1, grid.horizontalHeader()->sectionSize(1) + 200);
  QCoreApplication::processEvents();
  expectRanges();
  grid.setDefaultRowHeight(grid.defaultRowHeight() + 10);
  QCoreApplication::processEvents();
  expectRanges();
  window.resize(window.width() - 50, window.height() - 90);
  QCoreApplication::processEvents();
  expectRanges();
  grid.cells()->removeRowAt(0);
  QCoreApplication::processEvents();
  expectRanges();
}

void FleetGridTest::rowsAppendedBelowTheViewLeaveItsRowsAsPainted() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  TFleetGrid& grid = *window.grid;
  fleet::TFleetGridModel& cells = *grid.cells();
  QCoreApplication::processEvents();
  auto paintsAfter = [&](const std::function<void()>& change) {
    // A new watch for each change, so the count holds only that change's paints.
    PaintWatch rows(grid.viewport());
    change();
    // The layout waits for a timer, its repaint for the next turn after it.
    QTest::qWait(50);
    return rows.paints;
  };
  QScrollBar& down = *grid.verticalScrollBar();
  const int maximum = down.maximum();
  // The view's bottom row is not the last row, so rows appended now fall out of sight.
  QVERIFY(grid.verticalHeader()->logicalIndexAt(grid.viewport()->height() - 1) < cells.rowCount() - 1);
  // Below the view: the scroll bar grows, the rows in view are not painted again.
  QCOMPARE(paintsAfter([&] { cells.appendCars(NumberedCars(5), 0, true); }), 0);
  // Rows scroll one step each, so five rows more raise the maximum by 5.
  QCOMPARE(down.maximum(), maximum + 5);
  // Every change in view is painted: a row written, a row on top, a row removed.
  QVERIFY(paintsAfter([&] { cells.setCell(0, fleet::kDriverColumn, QStringLiteral("新司机")); }) > 0);
  QVERIFY(paintsAfter([&] {
            cells.appendCars(NumberedCars(2), 0, true);
            cells.insertTopRow();
          }) > 0);
  QVERIFY(paintsAfter([&] { cells.removeRowAt(1); }) > 0);
  // A grid with room below its rows shows rows appended at once.
  cells.resetToBlank();
  QTest::qWait(50);
  QVERIFY(paintsAfter([&] { cells.appendCars(NumberedCars(3), 0, true); }) > 0);
}

void FleetGridTest::scrollBarsArePaintedOnceAfterRowsArriveInSlices() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  TFleetGrid& grid = *window.grid;
  fleet::TFleetGridModel& cells = *grid.cells();
  QCoreApplication::processEvents();
  const Korvane::CarList slice = NumberedCars(50);
  QScrollBar& across = *grid.horizontalScrollBar();
  QScrollBar& down = *grid.verticalScrollBar();
  const int maximum = down.maximum();
  PaintWatch acrossPaints(&across);
  PaintWatch downPaints(&down);

  // While rows are arriving, the scroll bars keep their ranges current but are not painted.
  cells.setRowsArriving(true);
  for (int turn = 0; turn < 3; ++turn) {
    cells.appendCars(slice, 0, true);
    QTest::qWait(30);
  }
  QCOMPARE(acrossPaints.paints + downPaints.paints, 0);
  // Three slices of 50 rows raise the maximum by 150.
  QCOMPARE(down.maximum(), maximum + 150);  // the range follows every slice

  cells.setRowsArriving(false);
  QTest::qWait(30);
  // When the arrival ends, the vertical bar is painted exactly once, and the horizontal bar at
  // most once.
  QCOMPARE(downPaints.paints, 1);
  QVERIFY(acrossPaints.paints <= 1);

  // A bar the user holds is painted while rows arrive.
  cells.setRowsArriving(true);
  // A slider held down counts as the user holding the bar.
  down.setSliderDown(true);
  cells.appendCars(slice, 0, true);
  QTest::qWait(30);
  QVERIFY(downPaints.paints >= 2);
  down.setSliderDown(false);
  cells.setRowsArriving(false);
  // A reset ends the arrival too.
  cells.setRowsArriving(true);
  // Updates on both bars are enabled again at once, without any wait.
  cells.resetToBlank();
  QVERIFY(down.updatesEnabled() && across.updatesEnabled());
}

void FleetGridTest::cityOfTheSortModeIsRed() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  window.resize(1600, 1200);
  const QString current = QString::fromStdString(fixture.company().current_city);
  const QString seat = QString::fromStdString(fixture.company().seat_city);
  // The test needs two different non-empty cities, or the red checks below could not tell them
  // apart.
  QVERIFY(!current.isEmpty() && !seat.isEmpty() && current != seat);
  const int atCurrent = RowWhere(window, 4, [&](const QString& t) { return t.contains(current); });
  const int atSeat = RowWhere(window, 4, [&](const QString& t) { return t.contains(seat); });
  QVERIFY(atCurrent > 0 && atSeat > 0);
  // Keep the selection away from both rows.
  window.grid->selectDataRow(window.grid->dataRows());
  QVERIFY(window.grid->selectedRow() != atCurrent && window.grid->selectedRow() != atSeat);
  const auto redIn = [&](int row, int column) {
    const QImage image = window.grid->grab().toImage();
    // The rectangle is shrunk by one pixel on each side, so only pixels inside the cell are
    // counted.
    return CountPixels(image, CellRect(window, row, column).adjusted(1, 1, -1, -1), IsRed);
  };
  // More than 20 red pixels means the city's text was drawn in red.
  QVERIFY(redIn(atCurrent, 4) > 20);
  QCOMPARE(redIn(atSeat, 4), 0);
  // Column 3 of the same row stays free of red, so the red is limited to column 4.
  QCOMPARE(redIn(atCurrent, 3), 0);
  // In the mode "实际所在城市优先" the seat city is the red one.
  window.cb_sort->setCurrentIndex(2);
  QVERIFY(redIn(atSeat, 4) > 20);
  QCOMPARE(redIn(atCurrent, 4), 0);
  // On the selected row nothing is red.
  window.grid->selectDataRow(atSeat);
  // The selected row shows no red, even for the city that the mode marks.
  QCOMPARE(redIn(atSeat, 4), 0);
}

void FleetGridTest::headerShowsTheSortArrow() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  QHeaderView* header = window.grid->horizontalHeader();
  // A 16-pixel square, 2 pixels in from the section's left edge.
  const auto arrowArea = [&](int column) {
    // Left of the heading text: the shrunk cell's left edge, 5 pixels below its top.
    return QRect(header->sectionViewportPosition(column) + 2, 2 + 5, 16, 16);
  };
  const auto whiteIn = [&](int column) {
    return CountPixels(header->grab().toImage(), arrowArea(column), [](QColor c) { return c.lightness() > 230; });
  };
  const QImage plain = header->grab().toImage();
  // The header's background colour where the arrow would go.
  QCOMPARE(plain.pixelColor(arrowArea(1).topLeft()), QColor(221, 84, 31));
  QCOMPARE(whiteIn(1), 0);
  ClickHeading(window, 1);
  const int ascending = whiteIn(1);
  QVERIFY(ascending > 10);
  QCOMPARE(whiteIn(0), 0);
  const QImage up = header->grab().toImage().copy(arrowArea(1));
  ClickHeading(window, 1);
  QVERIFY(whiteIn(1) > 10);
  // The descending arrow's pixels differ from the ascending arrow's.
  QVERIFY(header->grab().toImage().copy(arrowArea(1)) != up);
  ClickHeading(window, 1);
  // After the third click the column is back in service order, and no arrow is drawn.
  QCOMPARE(whiteIn(1), 0);
  // The heading itself is white text 20 pixels right of the shrunk cell.
  // Thin strokes blend with the background, so any clearly lighter pixel counts.
  QVERIFY(CountPixels(plain, QRect(header->sectionViewportPosition(0) + 22, 7, 50, 16),
                      [](QColor c) { return c.green() > 150 && c.blue() > 120; }) > 10);
  // A 19 × 5 strip above the arrow area must have no light pixel.
  QCOMPARE(CountPixels(plain, QRect(header->sectionViewportPosition(0) + 2, 2, 19, 5),
                       [](QColor c) { return c.green() > 150; }),
           0);
}

void FleetGridTest::rightClickSelectsTheRowUnderThePointer() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  window.grid->selectDataRow(1);
  // Model row 4 is grid row 5, so the right click must select row 5.
  const QRect cell = window.grid->visualRect(window.grid->cells()->index(4, 2));
  SendMouse(window.grid->viewport(), QEvent::MouseButtonPress, Qt::RightButton, cell.center(), Qt::RightButton);
  SendMouse(window.grid->viewport(), QEvent::MouseButtonRelease, Qt::RightButton, cell.center(), Qt::NoButton);
  QCOMPARE(window.grid->selectedRow(), 5);
  // A press below the last row changes nothing.
  window.resize(1600, 1800);
  const QRect last = window.grid->visualRect(window.grid->cells()->index(window.grid->dataRows() - 1, 0));
  SendMouse(window.grid->viewport(), QEvent::MouseButtonPress, Qt::RightButton, QPoint(10, last.bottom() + 20),
            Qt::RightButton);
  QCOMPARE(window.grid->selectedRow(), 5);
}

void FleetGridTest::editorCommandsHandTheVehicleOver() {
  FleetFixture fixture;
  TRecordingFormMain& window = fixture.show();
  // The new-vehicle button opens the editor in mode 1 with no car.
  QTest::mouseClick(window.btn_new, Qt::LeftButton);
  window.grid->selectDataRow(3);
  QTest::mouseClick(window.btn_edit, Qt::LeftButton);
  // N4 opens the selected vehicle in mode 2, the same as the edit button.
  window.N4->trigger();
  // Model row 6 is grid row 7. A double click opens that vehicle for viewing in mode 3.
  const QRect cell = window.grid->visualRect(window.grid->cells()->index(6, 1));
  QTest::mouseDClick(window.grid->viewport(), Qt::LeftButton, {}, cell.center());
  QCOMPARE(window.openings.size(), std::size_t(4));
  QCOMPARE(window.openings[0].title, QStringLiteral("新增车辆"));
  QCOMPARE(window.openings[0].mode, 1);
  QVERIFY(window.openings[0].car == nullptr);
  // Looks up the car by the plate in column 0 of row 3.
  const Korvane::CarPtr third = Korvane::FindCar(window.grid->cell(0, 3).toStdString());
  for (const std::size_t i : {1, 2}) {
    QCOMPARE(window.openings[i].title, QStringLiteral("修改车辆"));
    QCOMPARE(window.openings[i].mode, 2);
    QCOMPARE(window.openings[i].car, third);
  }
  QCOMPARE(window.openings[3].title, QStringLiteral("车辆资料"));
  QCOMPARE(window.openings[3].mode, 3);
  QCOMPARE(window.openings[3].car, Korvane::FindCar(window.grid->cell(0, 7).toStdString()));
  QVERIFY(window.openings[3].car != nullptr);
}

void FleetGridTest::editorCommandsWaitForTheDownload() {
  FleetFixture fixture(1000 - FleetFixture::kDemoVehicles);
  fixture.proxy.holdPage(2);
  TRecordingFormMain& window = fixture.show();
  window.grid->selectDataRow(2);
  QTest::mouseClick(window.btn_new, Qt::LeftButton);
  QTest::mouseClick(window.btn_edit, Qt::LeftButton);
  // During the download the new and edit commands each show the busy message instead of opening
  // the editor.
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(2));
  for (const Shown& shown : fixture.watcher.shown()) QCOMPARE(shown.text, QStringLiteral("系统正在处理数据,请稍候!"));
  // Viewing a vehicle does not wait.
  const QRect cell = window.grid->visualRect(window.grid->cells()->index(1, 0));
  QTest::mouseDClick(window.grid->viewport(), Qt::LeftButton, {}, cell.center());
  QCOMPARE(window.openings.size(), std::size_t(1));
  QCOMPARE(window.openings[0].mode, 3);
}

void FleetGridTest::theBlankRowOpensNothing() {
  FleetFixture fixture;
  fixture.keepVehicles(0);
  TRecordingFormMain& window = fixture.show();
  // With no vehicles the grid shows one blank row. A double click on it must open nothing.
  QTest::mouseDClick(window.grid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
  window.grid->selectDataRow(1);
  QCOMPARE(window.grid->selectedRow(), 1);
  // Edit and a double click on the blank row find no vehicle, so nothing opens.
  window.btn_editClick();
  window.gridDblClickCell(0, 0);
  QVERIFY(window.openings.empty());
  // Adding a vehicle needs no selected vehicle, so the new command still opens the editor.
  window.btn_newClick();
  QCOMPARE(window.openings.size(), std::size_t(1));
}

// The macro supplies main for this test class. The moc include after it is needed because a
// Q_OBJECT class is declared in this .cpp file.
VANDREL_QTEST_MAIN(FleetGridTest)
#include "FleetGrid_test.moc"
