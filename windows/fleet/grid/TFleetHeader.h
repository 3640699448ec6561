// The fleet grid's header row: a fixed height, its background, the headings in white and the
// arrow of the column the rows are sorted by. It tells apart column widths changed by the
// user's drag from those set by the program.
#pragma once

#include <QHeaderView>
#include <QPixmap>

class TFleetHeader : public QHeaderView {
  Q_OBJECT

 public:
  explicit TFleetHeader(QWidget* parent = nullptr);

  int rowHeight() const { return rowHeight_; }
  void setRowHeight(int height);

  // The arrows drawn before a heading: ascending and descending.
  void setSortArrows(const QPixmap& ascending, const QPixmap& descending);
  // The column's sort: 0 none, 1 ascending, 2 descending.
  void setSortState(int column, int state);

  QSize sizeHint() const override;

 signals:
  // A column's width changes under the user's drag or double-click on its divider.
  void columnSizing(int column);
  void mousePressed(Qt::MouseButton button, QPoint position);
  void mouseReleased(Qt::MouseButton button, QPoint position);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The column whose right divider is under x (within the style's grip margin), or -1.
  int dividerAt(int x) const;

  int rowHeight_ = 30;
  QPixmap ascending_;
  QPixmap descending_;
  QList<int> sortStates_;
  bool pressed_ = false;
};
