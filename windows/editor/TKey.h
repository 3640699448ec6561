// One key of the on-screen key pads: a small flat panel with a rounded border that shows its
// caption in 宋体 bold 13 pixels. The key only draws itself and reports what the mouse does
// over it; the pad that owns it decides what a press, a release or a click types. A key never
// takes the focus, so the box being typed into keeps it while keys are pressed.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QEnterEvent;
class QEvent;
class QMouseEvent;
class QPaintEvent;

class TKey : public QWidget {
  Q_OBJECT

 public:
  // The face at rest and while the mouse pointer is over the key.
  static const QColor kRestColour;
  static const QColor kHoverColour;

  // Character keys are 24 x 24; the keys 退格, 清除, 清空 and 关闭 are 53 wide.
  static constexpr int kSize = 24;
  static constexpr int kWideWidth = 53;
  // Left to left and top to top of neighbouring keys.
  static constexpr int kPitch = 29;

  explicit TKey(const QString& caption, QWidget* parent = nullptr);

  QString caption() const { return caption_; }
  QColor colour() const { return colour_; }
  void setColour(const QColor& colour);

 signals:
  void mouseEntered();
  void mouseLeft();
  void mousePressed();
  // A mouse button that was pressed on the key went up with the pointer still over it.
  void mouseReleased();
  // The left button was pressed and released over the key.
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString caption_;
  QColor colour_ = kRestColour;
};
