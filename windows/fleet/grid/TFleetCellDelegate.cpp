#include "windows/fleet/grid/TFleetCellDelegate.h"

#include <QLinearGradient>
#include <QPainter>

#include "windows/fleet/grid/TFleetGridModel.h"

#include <algorithm>

namespace {

const QColor kSelectionTop(249, 227, 166);
const QColor kSelectionBottom(206, 154, 49);
// The mark of a vehicle waiting for its driver's consent, after the cell's text.
const QColor kMarkColour(0, 90, 170);
constexpr int kMarkGap = 4;

// A character that only the line layout shows as the blank it stands for in one line.
bool BreaksLines(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
  });
}

}  // namespace

namespace fleet {

void WriteCellText(QPainter& painter, const QRect& cell, const QString& text) {
  if (text.isEmpty()) return;
  painter.save();
  painter.setClipRect(cell, Qt::IntersectClip);
  if (BreaksLines(text)) {
    const QRect area = cell.adjusted(kTextIndent, kTextIndent, 0, 0);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  } else {
    // Drawn from its baseline: the same pixels as the text laid out at the top left of the
    // cell, without the line layout that would otherwise take most of a cell's time.
    painter.drawText(QPoint(cell.left() + kTextIndent, cell.top() + kTextIndent + painter.fontMetrics().ascent()),
                     text);
  }
  painter.restore();
}

}  // namespace fleet

TFleetCellDelegate::TFleetCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void TFleetCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect cell = option.rect;
  painter->save();
  painter->setFont(option.font);
  QColor pen(Qt::black);
  if (option.state & QStyle::State_Selected) {
    // The selected rows keep the grid's own look.
    QLinearGradient gradient(cell.topLeft(), cell.bottomLeft());
    gradient.setColorAt(0, kSelectionTop);
    gradient.setColorAt(1, kSelectionBottom);
    painter->fillRect(cell, gradient);
  } else {
    // Other cells are white unless the model gives their row a colour: the viewport's own
    // background, painted beneath them.
    if (const QVariant background = index.data(Qt::BackgroundRole); background.isValid())
      painter->fillRect(cell, background.value<QColor>());
    if (const QVariant foreground = index.data(Qt::ForegroundRole); foreground.isValid())
      pen = foreground.value<QColor>();
  }
  painter->setPen(pen);
  fleet::WriteCellText(*painter, cell, index.data(Qt::DisplayRole).toString());
  writeMark(*painter, cell, index);
  painter->restore();
}

void TFleetCellDelegate::writeMark(QPainter& painter, const QRect& cell, const QModelIndex& index) const {
  const QString mark = index.data(fleet::kWaitingRole).toString();
  if (mark.isEmpty()) return;
  const int textWidth = painter.fontMetrics().horizontalAdvance(index.data(Qt::DisplayRole).toString());
  painter.setPen(kMarkColour);
  fleet::WriteCellText(painter, cell.adjusted(textWidth + kMarkGap, 0, 0, 0), mark);
}

QSize TFleetCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {64, option.fontMetrics.height() + 2 * fleet::kTextIndent};
}
