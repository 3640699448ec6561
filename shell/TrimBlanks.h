// Trimming a box's text: blanks (Korvane/Blanks.h: spaces, control characters, U+00A0 and the
// ideographic space U+3000) go from both ends.
#pragma once

#include <QString>

#include "Korvane/Blanks.h"

inline QString TrimBlanks(const QString& text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && Korvane::IsBlank(text[start].unicode())) ++start;
  while (end > start && Korvane::IsBlank(text[end - 1].unicode())) --end;
  return text.mid(start, end - start);
}
