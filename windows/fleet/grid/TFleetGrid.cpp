#include "windows/fleet/grid/TFleetGrid.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QtMath>
#include <QHash>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

#include "shell/Fonts.h"

namespace {

constexpr int kDesignRowHeight = 30;
constexpr int kDesignWidths[fleet::kColumns] = {140, 267, 159, 144, 225, 168, 107, 119, 100};

const char* const kGridStyle = "QTableView { gridline-color: #C8CEC0; background: white; border: 1px solid #A9B59C; }";

// Font pixels of a size in points, as the screen of 96 dots per inch draws them.
int PointsToPixels(int points) { return std::max(1, (points * 96 + 36) / 72); }

// The width of texts drawn in one font, summed from each character's advance.
class TTextWidths {
 public:
  explicit TTextWidths(const QFont& font) : metrics_(font) {}
  int width(const QString& text) {
    qreal total = 0;
    for (const QChar c : text) {
      auto it = advances_.find(c.unicode());
      if (it == advances_.end()) it = advances_.insert(c.unicode(), metrics_.horizontalAdvance(c));
      total += *it;
    }
    return qCeil(total);
  }

 private:
  QFontMetricsF metrics_;
  QHash<char16_t, qreal> advances_;
};

}  // namespace

TFleetGrid::TFleetGrid(QWidget* parent) : QTableView(parent) {
  setObjectName(QStringLiteral("grid"));
  setAccessibleName(QStringLiteral("车辆列表"));
  cells_ = new fleet::TFleetGridModel(this);
  header_ = new TFleetHeader(this);
  delegate_ = new TFleetCellDelegate(this);
  setHorizontalHeader(header_);
  setModel(cells_);
  setItemDelegate(delegate_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Several rows for the commands that take several vehicles: Ctrl and Shift with a click or
  // an arrow key, and Ctrl+A.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Whole rows are selected, so Tab has no cell to move to: it goes on to the next control
  // instead of keeping the keyboard in the grid.
  setTabKeyNavigation(false);
  setShowGrid(true);
  setGridStyle(Qt::SolidLine);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setStyleSheet(QString::fromLatin1(kGridStyle));
  setContextMenuPolicy(Qt::CustomContextMenu);

  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setMinimumSectionSize(1);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(kDesignRowHeight);

  header_->setFont(SimSunFont(14));
  for (int column = 0; column < fleet::kColumns; ++column) header_->resizeSection(column, kDesignWidths[column]);
  setFontPoints(fontPoints_);

  connect(cells_, &fleet::TFleetGridModel::rowsArrivingChanged, this, &TFleetGrid::holdScrollBarPaints);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
    connect(bar, &QAbstractSlider::sliderPressed, bar, [bar] { bar->setUpdatesEnabled(true); });
  connect(cells_, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int) { noteRowsInserted(first); });
  const auto changed = [this] { changedInView_ = true; };
  connect(cells_, &QAbstractItemModel::dataChanged, this, changed);
  connect(cells_, &QAbstractItemModel::rowsRemoved, this, changed);
  connect(cells_, &QAbstractItemModel::layoutChanged, this, changed);
  connect(cells_, &QAbstractItemModel::modelReset, this, changed);

  connect(header_, &TFleetHeader::columnSizing, this, &TFleetGrid::columnSizing);
  connect(header_, &TFleetHeader::mousePressed, this, &TFleetGrid::mousePressed);
  connect(header_, &TFleetHeader::mouseReleased, this, &TFleetGrid::mouseReleased);
}

int TFleetGrid::selectedRow() const {
  const QModelIndex current = currentIndex();
  if (current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex())) return current.row() + 1;
  const std::vector<int> rows = selectedRows();
  return rows.empty() ? 0 : rows.front();
}

std::vector<int> TFleetGrid::selectedRows() const {
  std::vector<int> rows;
  // By ranges: Ctrl+A over a whole fleet is one range, not a hundred thousand indexes.
  for (const QItemSelectionRange& range : selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row + 1);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void TFleetGrid::pointAtDataRow(int row) {
  if (row < 1 || row > dataRows()) return;
  if (!selectionModel()->isRowSelected(row - 1, QModelIndex())) {
    selectDataRow(row);
    return;
  }
  const QModelIndex at = cells_->index(row - 1, std::max(0, currentIndex().column()));
  selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
}

void TFleetGrid::selectDataRow(int row) {
  if (row < 1 || row > dataRows()) return;
  const QModelIndex at = cells_->index(row - 1, std::max(0, currentIndex().column()));
  selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(at, QAbstractItemView::EnsureVisible);
}

int TFleetGrid::visibleRows() const { return std::max(1, viewport()->height() / std::max(1, defaultRowHeight())); }

void TFleetGrid::setHeaderHeight(int height) {
  header_->setRowHeight(height);
  updateGeometries();
}

int TFleetGrid::defaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void TFleetGrid::setDefaultRowHeight(int height) { verticalHeader()->setDefaultSectionSize(std::max(1, height)); }

void TFleetGrid::setFontPoints(int points) {
  fontPoints_ = points;
  setFont(SimSunFont(PointsToPixels(points)));
  header_->setFont(SimSunFont(14));
}

void TFleetGrid::fitColumnsToTexts(int margin) {
  TTextWidths headings(header_->font());
  TTextWidths texts(font());
  std::vector<int> widest(fleet::kColumns, 0);
  for (int column = 0; column < fleet::kColumns; ++column)
    widest[column] = headings.width(fleet::TFleetGridModel::heading(column));
  for (int store = 0; store < cells_->storeRows(); ++store)
    for (int column = 0; column < fleet::kColumns; ++column)
      widest[column] = std::max(widest[column], texts.width(cells_->storeCell(store, column)));
  for (int column = 0; column < fleet::kColumns; ++column) header_->resizeSection(column, widest[column] + margin);
}

int TFleetGrid::sizeHintForColumn(int column) const {
  if (column < 0 || column >= fleet::kColumns) return -1;
  int widest = TTextWidths(header_->font()).width(fleet::TFleetGridModel::heading(column));
  const int first = QTableView::rowAt(0);
  if (first >= 0) {
    int last = QTableView::rowAt(viewport()->height() - 1);
    if (last < 0) last = cells_->rows() - 1;
    TTextWidths texts(font());
    for (int row = first; row <= last; ++row)
      if (!isRowHidden(row)) widest = std::max(widest, texts.width(cells_->cell(row, column)));
  }
  return widest + kTextMargin;
}

QPoint TFleetGrid::gridPosition(const QPoint& viewportPosition) const {
  return viewportPosition + QPoint(0, headerHeight());
}

int TFleetGrid::rowAt(int y) const {
  if (y < headerHeight()) return y >= 0 ? 0 : -1;
  const int row = QTableView::rowAt(y - headerHeight());
  return row < 0 ? -1 : row + 1;
}

namespace {

bool IsKeyboardMenuRequest(const QEvent* event) {
  return event->type() == QEvent::ContextMenu &&
         static_cast<const QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
}

}  // namespace

void TFleetGrid::keyPressEvent(QKeyEvent* event) {
  const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
  const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
  if (!menuKey && !shiftF10) {
    QTableView::keyPressEvent(event);
    selectCurrentRowAfterNavigation(event);
    return;
  }
  event->accept();
  selectCurrentRow();
  requestMenuAtCurrentRow();
}

// The view moves the selection only when a key moves the current row. After a search or any
// other change of the rows the current row may be the only one, or left unselected: a
// navigation key, or the menu key, then selects it, so that the pop-up menu's commands have a
// row to act on.
void TFleetGrid::selectCurrentRowAfterNavigation(const QKeyEvent* event) {
  // Ctrl moves the current row past the selection without changing it.
  if (event->modifiers() & Qt::ControlModifier) return;
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: break;
    default: return;
  }
  selectCurrentRow();
}

void TFleetGrid::selectCurrentRow() {
  QModelIndex current = currentIndex();
  if (!current.isValid() && dataRows() > 0) current = cells_->index(0, 0);
  if (!current.isValid() || selectionModel()->isRowSelected(current.row(), QModelIndex())) return;
  selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool TFleetGrid::viewportEvent(QEvent* event) {
  if (IsKeyboardMenuRequest(event)) {
    event->accept();
    selectCurrentRow();
    requestMenuAtCurrentRow();
    return true;
  }
  return QTableView::viewportEvent(event);
}

void TFleetGrid::requestMenuAtCurrentRow() {
  // Below the current row's first shown cell, or at the top of the list without one.
  const QModelIndex current = currentIndex();
  const QRect cell = current.isValid() ? visualRect(current) : QRect();
  const QPoint position = cell.isValid() ? QPoint(cell.left() + cell.height() / 2, cell.bottom()) : QPoint(0, 0);
  emit customContextMenuRequested(position);
}

void TFleetGrid::mousePressEvent(QMouseEvent* event) {
  // The right button selects nothing by itself: the window's handler picks the row.
  if (event->button() != Qt::RightButton) QTableView::mousePressEvent(event);
  emit mousePressed(event->button(), gridPosition(event->position().toPoint()));
}

void TFleetGrid::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  emit mouseReleased(event->button(), gridPosition(event->position().toPoint()));
}

bool TFleetGrid::event(QEvent* event) {
  // The window system sends its keyboard request to the grid, the mouse's to the viewport.
  if (IsKeyboardMenuRequest(event)) {
    event->accept();
    selectCurrentRow();
    requestMenuAtCurrentRow();
    return true;
  }
  const bool handled = QTableView::event(event);
  // The grid's style sheet, once applied, leaves the viewport transparent and paints its white
  // beneath it; filled by the viewport itself, the same white makes it opaque, so repainting
  // cells does not repaint the panels behind the grid.
  if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) viewport()->setAutoFillBackground(true);
  return handled;
}

TFleetGrid::GeometryInputs TFleetGrid::geometryInputs() const {
  const QHeaderView* rows = verticalHeader();
  GeometryInputs inputs;
  inputs.size = size();
  inputs.viewport = viewport()->size();
  inputs.rows = cells_->rowCount();
  inputs.columns = cells_->columnCount();
  inputs.rowsLength = rows->length();
  inputs.columnsLength = header_->length();
  inputs.columnsOffset = header_->offset();
  inputs.rowHeaderHint = rows->isHidden() ? QSize() : rows->sizeHint();
  inputs.columnHeaderHint = header_->sizeHint();
  inputs.rowHeaderHidden = rows->isHidden();
  inputs.columnHeaderHidden = header_->isHidden();
  inputs.frame = frameWidth();
  inputs.scrollModes = verticalScrollMode() * 2 + horizontalScrollMode();
  inputs.scrollBarPolicies = verticalScrollBarPolicy() * 4 + horizontalScrollBarPolicy();
  return inputs;
}

void TFleetGrid::holdScrollBarPaints(bool hold) {
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
    if (!(hold && bar->isSliderDown())) bar->setUpdatesEnabled(!hold);  // enabled again, it repaints
}

void TFleetGrid::noteRowsInserted(int first) {
  // The last row the viewport shows, or -1 while it has room below its rows.
  const int lastInView = verticalHeader()->logicalIndexAt(viewport()->height() - 1);
  if (lastInView >= 0 && first > lastInView)
    appendedBelowView_ = true;
  else
    changedInView_ = true;
}

void TFleetGrid::doItemsLayout() {
  const bool nothingInViewChanged = appendedBelowView_ && !changedInView_;
  appendedBelowView_ = false;
  changedInView_ = false;
  if (!nothingInViewChanged) {
    QTableView::doItemsLayout();
    return;
  }
  // The layout asks to repaint the whole viewport; its updates are held meanwhile (the
  // attribute itself, as setUpdatesEnabled(true) would repaint everything on its own).
  QWidget* view = viewport();
  const bool held = view->testAttribute(Qt::WA_UpdatesDisabled);
  view->setAttribute(Qt::WA_UpdatesDisabled, true);
  QTableView::doItemsLayout();
  view->setAttribute(Qt::WA_UpdatesDisabled, held);
}

void TFleetGrid::updateGeometries() {
  const GeometryInputs inputs = geometryInputs();
  if (laidOutFor_ == inputs) return;
  QTableView::updateGeometries();
  // The layout may have changed what it is made from (the viewport's size, when a scroll bar
  // comes or goes): the next call lays out again until nothing moves.
  laidOutFor_ = geometryInputs();
}

void TFleetGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  const QModelIndex at = indexAt(event->position().toPoint());
  if (at.isValid()) emit cellDoubleClicked(at.column(), at.row() + 1);
}
