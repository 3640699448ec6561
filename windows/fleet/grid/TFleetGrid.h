// The fleet window's vehicle grid: a table over the grid model with one fixed header row, nine
// columns, whole-row selection, fixed row heights and no editing. Rows are counted as the
// window counts them: 0 is the header row, 1 the first data row.
#pragma once

#include <vector>

#include <QPoint>
#include <QTableView>

#include <optional>

#include "windows/fleet/grid/TFleetCellDelegate.h"
#include "windows/fleet/grid/TFleetGridModel.h"
#include "windows/fleet/grid/TFleetHeader.h"

class TFleetGrid : public QTableView {
  Q_OBJECT

 public:
  explicit TFleetGrid(QWidget* parent = nullptr);

  fleet::TFleetGridModel* cells() const { return cells_; }
  TFleetHeader* header() const { return header_; }
  TFleetCellDelegate* cellDelegate() const { return delegate_; }

  // Header row and data rows.
  int rowCount() const { return cells_->rows() + 1; }
  int dataRows() const { return cells_->rows(); }
  QString cell(int column, int row) const {
    return row >= 1 ? cells_->cell(row - 1, column) : fleet::TFleetGridModel::heading(column);
  }
  void setCell(int column, int row, const QString& text) { cells_->setCell(row - 1, column, text); }

  // The row the commands for one vehicle act on: the current row when it is selected, else the
  // first row of the selection; 0 when no data row is selected.
  int selectedRow() const;
  // Every selected data row, from the top.
  std::vector<int> selectedRows() const;
  // Selects a data row alone and scrolls it into view.
  void selectDataRow(int row);
  // Makes a data row the current one: a selected row keeps the selection it belongs to, any
  // other row is selected alone (a right click, as a desktop list does).
  void pointAtDataRow(int row);
  // Data rows that fit into the visible part of the grid at once.
  int visibleRows() const;

  int headerHeight() const { return header_->rowHeight(); }
  void setHeaderHeight(int height);
  int defaultRowHeight() const;
  void setDefaultRowHeight(int height);
  // The data rows' font: 宋体 at a size in points.
  void setFontPoints(int points);
  int fontPoints() const { return fontPoints_; }

  // Added to the widest text of a column sized to its texts.
  static constexpr int kTextMargin = 8;

  // Every column as wide as its widest text (heading included) plus `margin` pixels.
  void fitColumnsToTexts(int margin);

  // Grid coordinates: the header row starts at the top of the grid, the data rows below it.
  QPoint gridPosition(const QPoint& viewportPosition) const;
  // The grid row under a grid position's height (0 for the header row), -1 below the rows.
  int rowAt(int y) const;

 signals:
  void mousePressed(Qt::MouseButton button, QPoint position);
  void mouseReleased(Qt::MouseButton button, QPoint position);
  void cellDoubleClicked(int column, int row);
  void columnSizing(int column);

 protected:
  bool event(QEvent* event) override;
  // Lays out the headers, the viewport and the scroll bars again only when something they
  // depend on has changed since they were last laid out. Rows that only change their order
  // (a sort) ask for a layout too; run for nothing, it raises both scroll bars, which repaints
  // them.
  void updateGeometries() override;
  void mousePressEvent(QMouseEvent* event) override;
  // The Menu key and Shift+F10 open the pop-up menu under the current row, as does the
  // window system's own context-menu request from the keyboard (it names the mouse's place).
  void keyPressEvent(QKeyEvent* event) override;
  void selectCurrentRowAfterNavigation(const QKeyEvent* event);
  // The current row (the first when there is none) is selected.
  void selectCurrentRow();
  bool viewportEvent(QEvent* event) override;
  // After rows were only appended below the last row in view (the download hands its rows
  // over in slices while the first page is in view), the layout updates the scroll bar and
  // leaves the rows in view as painted; after any other change it repaints them too.
  void doItemsLayout() override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // The width that shows the heading and the texts of the rows in view, for a double-click on
  // a column's divider.
  int sizeHintForColumn(int column) const override;

 private:
  // What the layout of the headers, viewport and scroll bars is made from.
  struct GeometryInputs {
    QSize size;
    QSize viewport;
    int rows = 0;
    int columns = 0;
    int rowsLength = 0;
    int columnsLength = 0;
    int columnsOffset = 0;
    QSize rowHeaderHint;
    QSize columnHeaderHint;
    bool rowHeaderHidden = false;
    bool columnHeaderHidden = false;
    int frame = 0;
    int scrollModes = 0;
    int scrollBarPolicies = 0;
    bool operator==(const GeometryInputs&) const = default;
  };
  GeometryInputs geometryInputs() const;
  // Asks for the pop-up menu just below the current row's first cell.
  void requestMenuAtCurrentRow();
  std::optional<GeometryInputs> laidOutFor_;
  // While rows arrive in slices, the scroll bars are painted once, after the last: each slice
  // changes the vertical range, and a layout raises both bars, which repaints them; painting
  // them for every slice would cost the event loop a turn each time. A bar the user drags is
  // painted throughout.
  void holdScrollBarPaints(bool hold);
  // What changed in the rows since the last layout.
  void noteRowsInserted(int first);
  bool appendedBelowView_ = false;
  bool changedInView_ = false;

  fleet::TFleetGridModel* cells_;
  TFleetHeader* header_;
  TFleetCellDelegate* delegate_;
  int fontPoints_ = 11;
};
