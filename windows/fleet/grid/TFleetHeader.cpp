/*
 * Paints the grid's horizontal header by hand and tracks the mouse so that width changes made
 * while the left button is held are reported as columnSizing, while widths set by the program pass
 * silently. Each section gets its fill, a right-hand line, the heading and, for a sorted column,
 * an arrow. Press and release are passed on as signals after the base class has handled them.
 */
#include "windows/fleet/grid/TFleetHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

const QColor kHeaderColour(221, 84, 31);
const QColor kHeaderLineColour(240, 150, 110);
constexpr int kHeadingIndent = 20;
constexpr int kHeadingTop = 5;

}  // namespace

// Sections neither click nor move, so sorting on a heading is left to whoever listens to
// mousePressed and mouseReleased.
TFleetHeader::TFleetHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setObjectName(QStringLiteral("gridHeader"));
  setSectionsClickable(false);
  setSectionsMovable(false);
  setHighlightSections(false);
  setSectionResizeMode(QHeaderView::Interactive);
  setMinimumSectionSize(1);
  setStretchLastSection(false);
  // sectionResized also fires for widths set in code; only those arriving between a left press and
  // its release count as the user's.
  connect(this, &QHeaderView::sectionResized, this, [this](int column, int, int) {
    if (pressed_) emit columnSizing(column);
  });
  // A double-click on a divider sizes the column to its texts (the grid's size hint): a change
  // of the user's, as a drag is.
  connect(this, &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) { emit columnSizing(column); });
}

void TFleetHeader::setRowHeight(int height) {
  rowHeight_ = height;
  // Makes the layout ask sizeHint again, so the new height takes effect.
  updateGeometry();
}

QSize TFleetHeader::sizeHint() const { return {QHeaderView::sizeHint().width(), rowHeight_}; }

void TFleetHeader::setSortArrows(const QPixmap& ascending, const QPixmap& descending) {
  ascending_ = ascending;
  descending_ = descending;
}

void TFleetHeader::setSortState(int column, int state) {
  if (column < 0) return;
  // The list grows on demand; columns never set read as 0 when painted.
  if (sortStates_.size() <= column) sortStates_.resize(column + 1);
  if (sortStates_[column] == state) return;
  sortStates_[column] = state;
  viewport()->update();
}

void TFleetHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  painter->save();
  painter->fillRect(rect, kHeaderColour);
  painter->setPen(kHeaderLineColour);
  painter->drawLine(rect.topRight(), rect.bottomRight());
  // Clipping keeps a long heading from spilling into the next section.
  painter->setClipRect(rect);
  const QRect cell = rect.adjusted(2, 2, -2, -2);
  painter->setFont(font());
  painter->setPen(Qt::white);
  // The heading starts kHeadingIndent pixels in, leaving the cell's left edge for the arrow.
  painter->drawText(QRect(cell.left() + kHeadingIndent, cell.top() + kHeadingTop, cell.width() - kHeadingIndent,
                          cell.height() - kHeadingTop),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString());
  const int state = logicalIndex < sortStates_.size() ? sortStates_[logicalIndex] : 0;
  // Any state other than 2 picks the ascending arrow; nothing is drawn for 0 or for a pixmap never
  // set.
  const QPixmap& arrow = state == 2 ? descending_ : ascending_;
  if (state != 0 && !arrow.isNull()) painter->drawPixmap(cell.left(), cell.top() + kHeadingTop, arrow);
  painter->restore();
}

int TFleetHeader::dividerAt(int x) const {
  const int column = logicalIndexAt(x);
  if (column < 0) return -1;
  const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
  const int start = sectionViewportPosition(column);
  if (x > start + sectionSize(column) - grip) return column;
  // Near a section's left edge the divider belongs to the column shown before it, found through
  // visual order; the first visual column has none to its left.
  if (x < start + grip && visualIndex(column) > 0) return logicalIndex(visualIndex(column) - 1);
  return -1;
}

void TFleetHeader::mousePressEvent(QMouseEvent* event) {
  // Set before the base handler runs, so a resize it starts already counts as the user's.
  pressed_ = event->button() == Qt::LeftButton;
  QHeaderView::mousePressEvent(event);
  // A press on a divider starts sizing the column left of it, even before the pointer moves:
  // its release (or a double-click's) is no click on the heading.
  if (pressed_) {
    const int divider = dividerAt(event->position().toPoint().x());
    if (divider >= 0) emit columnSizing(divider);
  }
  emit mousePressed(event->button(), event->position().toPoint());
}

void TFleetHeader::mouseReleaseEvent(QMouseEvent* event) {
  // Cleared only after the base handler, so a last resize on release is still reported.
  QHeaderView::mouseReleaseEvent(event);
  pressed_ = false;
  emit mouseReleased(event->button(), event->position().toPoint());
}
