/*
 * Removes a text's last character, taking a UTF-16 surrogate pair off as one character.
 */
#include "windows/editor/KeyEditing.h"

namespace keys {

QString WithoutLastCharacter(const QString& text) {
  qsizetype length = text.size();
  if (length == 0) return text;
  --length;
  if (length > 0 && text.at(length).isLowSurrogate() && text.at(length - 1).isHighSurrogate()) --length;
  return text.left(length);
}

}  // namespace keys
