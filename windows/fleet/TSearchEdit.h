// The fleet window's search box: an edit box with a hidden value (the codes a picker chose)
// that reports a click into it, a key released in it and the focus leaving it for another
// control of its window.
#pragma once

#include "windows/editor/THiddenEdit.h"

class TSearchEdit : public THiddenEdit {
  Q_OBJECT

 public:
  explicit TSearchEdit(QWidget* parent = nullptr) : THiddenEdit(parent) {}

 signals:
  // A left-button click that ended inside the box.
  void clicked();
  // A key went up (Qt's key code); the repeats of a held key are not reported.
  void keyReleased(int key);
  // The focus went to another control. The window losing the activation (another window
  // shown over it, a picker among them) leaves the focus in the box and is not reported.
  void left();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};
