// What the key filters of the registration window and the vehicle editor judge: the character
// a key press types, each character on its own, as the key-press handlers of the system
// receive it.
#pragma once

#include <QString>

class QKeyEvent;

namespace editor {

// The character a key press types: the control characters 1 to 26 for Ctrl with a letter,
// 8 for Backspace, 13 for Enter, 27 for Esc, otherwise the typed text; empty for keys that
// type nothing (arrows, Delete, Home, function keys, Tab, the modifiers themselves).
QString TypedCharacter(const QKeyEvent& event);

// Ctrl+C (3), Backspace (8), Ctrl+V (22) and Ctrl+X (24): the editing keys.
bool IsEditingKey(const QString& character);

// The keys every filter lets pass, whatever the box accepts: the editing keys, and Enter (13)
// and Esc (27), which belong to the window (its default button, its cancel).
bool PassesEveryKeyFilter(const QString& character);

}  // namespace editor
