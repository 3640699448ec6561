// The key pads of the vehicle editor: the plate key pad (pan_code) for the plate box and the
// number pad (pan_num) for the width, height and volume boxes. A pad types into its target
// box, the editor's keyTarget; the editor places the pad, shows it when a box is entered and
// hides it when the box is left. Keys never take the focus, so the box keeps it and the pad
// stays up while it is used.
//
// Keys light up under the mouse pointer and go back to rest while a button is held on them.
// Releasing a mouse button over a character key appends its caption to the target with the
// caret at the end and nothing selected, whatever the box's length limit for typing. 退格
// removes the last whole character and then selects the whole remaining text; 清除 and 清空
// empty the target; 关闭 asks the editor to hide both pads.
#pragma once

#include <QList>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

class TKey;

// What both pads share: the target, the keys and their handlers.
class TKeyPad : public QWidget {
  Q_OBJECT

 public:
  // The box the keys type into; none (or a box that was deleted) makes the keys type nothing.
  void setKeyTarget(QLineEdit* target);
  QLineEdit* keyTarget() const;

  // The pad's keys in the order of its layout table.
  const QList<TKey*>& keys() const { return keys_; }
  // The key with this caption, or nullptr.
  TKey* key(const QString& caption) const;

 signals:
  // 关闭: the editor hides both pads.
  void closeRequested();

 protected:
  explicit TKeyPad(QWidget* parent);
  // Takes the keys of the layout and binds every key's mouse handlers and the command keys'
  // click handlers.
  void bindKeys(const QList<TKey*>& keys);

  void PanelMouseEnter(TKey* key);
  void PanelMouseLeave(TKey* key);
  void PanelMouseDown(TKey* key);
  void PanelMouseUp(TKey* key);
  // 退格.
  void PanelBackClick();
  // 清除 and 清空.
  void PanelClearClick();
  // 关闭.
  void RzPanel76Click();

 private:
  QPointer<QLineEdit> keyTarget_;
  QList<TKey*> keys_;
};

// pan_code: the plate key pad, 416 x 184, background RGB(213,219,205), the province block in
// an inner panel Panel2 (185 x 185 at left 8, top 1; keys from left 3, top 7 of it), the letter
// and digit block from left 208, top 8, the wide keys 退格/清除/关闭 at left 353, tops
// 95/124/153.
class TPlatePad : public TKeyPad {
  Q_OBJECT

 public:
  explicit TPlatePad(QWidget* parent = nullptr);

  QWidget* Panel2;
};

// pan_num: the number pad, 160 x 128: the digits and "." from left 10, top 7, and 退格, 清空,
// 关闭 in the right column at left 98.
class TNumberPad : public TKeyPad {
  Q_OBJECT

 public:
  explicit TNumberPad(QWidget* parent = nullptr);
};
