// The fleet window's handlers of its grid: the sort city and arrows it shows, column widths, the
// header click that sorts, right-click selection, and handing a vehicle to the editor.
#include <QApplication>

#include "Korvane/Session.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "windows/fleet/TFormMain.h"

// ---- The rows' look ------------------------------------------------------------------------

void TFormMain::showSortCity() {
  // With no signed-in company the grid gets an empty sort city. Sort mode index 2 takes the
  // company's seat city, and every other mode takes its current city.
  const auto company = Korvane::Company();
  const std::string* city = !company                       ? nullptr
                            : cb_sort->currentIndex() == 2 ? &company->seat_city
                                                           : &company->current_city;
  grid->cells()->setSortCity(city ? QString::fromStdString(*city) : QString());
}

void TFormMain::showSortStates() {
  // Each column's arrow is set from its state (0, 1 or 2), so a column whose state was cleared
  // loses its arrow.
  for (int column = 0; column < fleet::kColumns; ++column) grid->header()->setSortState(column, sortStates[column]);
}

// ---- Column widths ---------------------------------------------------------------------------

void TFormMain::gridColumnSizing(int column) {
  // Sizing only records the column. Its width is saved on the following mouse up, so a drag is
  // stored once and not at every step.
  columnResized = true;
  resizedColumn = column;
}

// ---- Mouse -------------------------------------------------------------------------------------

void TFormMain::gridMouseUp(Qt::MouseButton, QPoint position) {
  // A mouse up that ends a resize, or comes during a download, saves the width and never sorts.
  if (columnResized || busy) {
    columnResized = false;
    if (resizedColumn != -1) saveColWidth(resizedColumn, grid->columnWidth(resizedColumn));
    return;
  }
  // With one data row or none, or an empty plate in the first row (the blank row of an empty
  // grid), a header click sorts nothing.
  if (grid->dataRows() <= 1 || grid->cell(fleet::kPlateColumn, 1).isEmpty()) return;
  // Only clicks inside the header band sort.
  if (position.y() > grid->headerHeight()) return;
  const int column = grid->header()->logicalIndexAt(position.x());
  if (column < 0) return;
  // Every other column is cleared, so at most one arrow shows.
  for (int other = 0; other < fleet::kColumns; ++other)
    if (other != column) sortStates[other] = 0;
  // Clicks cycle 0 to 1 (ascending), 1 to 2 (descending), 2 to 0 (the service's order). While a
  // filter is on, state 2 goes back to ascending instead of restoring the order.
  if (isFiltered() || sortStates[column] != 2) {
    if (sortStates[column] == 1) {
      // Descending: the ascending order reversed. Rows that still stand in it are only
      // reversed, not sorted again.
      if (!grid->cells()->isAscendingBy(column)) Sortgrid(column);
      grid->cells()->reverseRows();
      grid->selectDataRow(1);
      sortStates[column] = 2;
    } else {
      Sortgrid(column);
      sortStates[column] = 1;
    }
  } else {
    restoreServiceOrder();
    sortStates[column] = 0;
  }
  showSortStates();
  grid->viewport()->update();
}

void TFormMain::restoreServiceOrder() { fleet_->restoreServiceOrder(); }

void TFormMain::gridMouseDown(Qt::MouseButton button, QPoint position) {
  if (button != Qt::RightButton) return;
  const int row = grid->rowAt(position.y());
  // Row 0 or below, or a point outside every column, moves no selection.
  if (row < 1 || grid->columnAt(position.x()) < 0) return;
  grid->pointAtDataRow(row);
}

void TFormMain::gridDblClickCell(int, int row) {
  if (row < 1) return;
  // Mode 3 opens the vehicle for viewing. A plate not found in the fleet opens nothing.
  const Korvane::CarPtr car = Korvane::FindCar(grid->cell(fleet::kPlateColumn, row).toStdString());
  if (car) openCar(QStringLiteral("车辆资料"), 3, car);
}

// ---- Sorting -----------------------------------------------------------------------------------

void TFormMain::Sortgrid(int column) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  fleet::TFleetGridModel* cells = grid->cells();
  cells->sortAscending(column);
  grid->selectDataRow(1);
  QApplication::restoreOverrideCursor();
}

bool TFormMain::isFiltered() const { return grid->cells()->isFiltered(); }

QString TFormMain::selectedPlate() const {
  const int row = grid->selectedRow();
  return row < 1 ? QString() : grid->cell(fleet::kPlateColumn, row);
}

// ---- Editor commands ---------------------------------------------------------------------------

void TFormMain::btn_newClick() {
  if (busy) {
    showBusyNotice();
    return;
  }
  // Mode 1 opens a new vehicle with no record.
  openCar(QStringLiteral("新增车辆"), 1, nullptr);
}

void TFormMain::btn_editClick() {
  if (busy) {
    showBusyNotice();
    return;
  }
  const int row = grid->selectedRow();
  if (row < 1) return;
  const QString plate = grid->cell(fleet::kPlateColumn, row);
  if (plate.isEmpty()) return;
  // Mode 2 edits the vehicle found by the selected row's plate.
  openCar(QStringLiteral("修改车辆"), 2, Korvane::FindCar(plate.toStdString()));
}
