/*
 * Turns key events into the control characters and text the key pads expect, and decides which
 * characters every key filter lets through.
 */
#include "windows/editor/KeyFilter.h"

#include <QKeyEvent>

namespace editor {

QString TypedCharacter(const QKeyEvent& event) {
  const int key = event.key();
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  // Ctrl with a letter gives its control code: Ctrl+A gives 1, Ctrl+C 3, Ctrl+V 22 and Ctrl+X 24.
  // Ctrl+Alt combinations are left to the cases below.
  if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
    return QString(QChar(key - Qt::Key_A + 1));
  switch (key) {
    case Qt::Key_Backspace: return QString(QChar(8));
    case Qt::Key_Return:
    case Qt::Key_Enter: return QString(QChar(13));
    case Qt::Key_Escape: return QString(QChar(27));
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    // Tab, Backtab and Delete type nothing for the filters.
    case Qt::Key_Delete: return QString();
    default: break;
  }
  const QString text = event.text();
  // Keys that type nothing printable (arrows, Home, function keys) are no characters.
  if (text.isEmpty() || text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7F) return QString();
  return text;
}

bool IsEditingKey(const QString& character) {
  if (character.size() != 1) return false;
  const char16_t c = character.at(0).unicode();
  // 3, 8, 22 and 24 are Ctrl+C, Backspace, Ctrl+V and Ctrl+X as TypedCharacter produces them.
  return c == 3 || c == 8 || c == 22 || c == 24;
}

bool PassesEveryKeyFilter(const QString& character) {
  if (IsEditingKey(character)) return true;
  // Enter (13) and Escape (27) also pass every filter, besides the editing keys.
  return character == QString(QChar(13)) || character == QString(QChar(27));
}

}  // namespace editor
