// Draws a fleet-grid cell: the selection gradient on a selected row; otherwise the background
// and text colour the model gives the cell (white and black when it gives none); the text 2
// pixels from the left and top edges, and the model's mark after it.
#pragma once

#include <QStyledItemDelegate>

class TFleetCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit TFleetCellDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  // The model's mark of the cell (a vehicle waiting for its driver's consent), after its text.
  void writeMark(QPainter& painter, const QRect& cell, const QModelIndex& index) const;
};

namespace fleet {

inline constexpr int kTextIndent = 2;

// The text of a cell at 2 pixels from its left and top edges, clipped to the cell.
void WriteCellText(QPainter& painter, const QRect& cell, const QString& text);

}  // namespace fleet
