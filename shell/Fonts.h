// The client's fonts. Its windows are designed in "宋体" (SimSun); that name is drawn with the
// installed CJK serif font.
#pragma once

#include <QFont>
#include <QString>

// Maps "宋体" and "SimSun" to "AR PL UMing CN" for the whole process.
void InstallFontSubstitutions();

// "宋体" at a size in pixels.
QFont SimSunFont(int pixels, bool bold = false);

// The pixel rows that the glyphs of a text cover, counted from the baseline (negative above
// it): the first and the last row that any glyph of the text inks.
struct TGlyphRows {
  int top = 0;
  int bottom = 0;
};

// The rows the text's glyphs cover when drawn in `font` (after substitution and fallback, as
// the text is drawn on screen). A text without any ink covers the font's ascent and descent.
TGlyphRows GlyphRows(const QFont& font, const QString& text);
