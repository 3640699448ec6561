// What the keys of the key pads do to the text of the box they type into.
#pragma once

#include <QString>

namespace keys {

// The text without its last character. A character is removed whole: a province
// abbreviation (two bytes of code page 936) or a character outside the Basic Multilingual
// Plane (two UTF-16 units) never leaves half of itself behind. An empty text stays empty.
QString WithoutLastCharacter(const QString& text);

}  // namespace keys
