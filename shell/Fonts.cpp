/*
 * GlyphRows measures actual ink rather than font metrics: it draws the text on a transparent image
 * with wide margins, finds the first and last inked rows, and gives them relative to the baseline.
 * InstallFontSubstitutions makes the 宋体 family that SimSunFont asks for resolve to the installed
 * font.
 */
#include "shell/Fonts.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <utility>

namespace {

// The first and the last row of `image` with a pixel that is not transparent, or {-1, -1}.
std::pair<int, int> InkedRows(const QImage& image) {
  int first = -1;
  int last = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* pixel = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Only the first inked pixel of a row matters; the break moves on to the next row.
      if (qAlpha(pixel[x]) == 0) continue;
      if (first < 0) first = y;
      last = y;
      break;
    }
  }
  return {first, last};
}

}  // namespace

void InstallFontSubstitutions() {
  const QString installed = QStringLiteral("AR PL UMing CN");
  QFont::insertSubstitution(QStringLiteral("宋体"), installed);
  QFont::insertSubstitution(QStringLiteral("SimSun"), installed);
}

QFont SimSunFont(int pixels, bool bold) {
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

TGlyphRows GlyphRows(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  // The fallback spans from the ascent down to the last descent row: ascent 12 and descent 3 give
  // {-12, 2}.
  const TGlyphRows fontRows{-metrics.ascent(), metrics.descent() - 1};
  QString line = text;
  // Line breaks become spaces so the whole text is drawn as one line; a text of blanks only skips
  // drawing.
  line.remove(QLatin1Char('\r'));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (line.trimmed().isEmpty()) return fontRows;
  // Room for glyphs that reach beyond the font's own ascent, descent and advances.
  const int margin = 2 * metrics.height();
  QImage image(metrics.horizontalAdvance(line) + 2 * margin, metrics.height() + 2 * margin,
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // With height 16 and ascent 12, the margin is 32 and the baseline row is 44; ink in rows 34 to
  // 46 then gives {-10, 2}.
  const int baseline = margin + metrics.ascent();
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(margin, baseline, line);
  painter.end();
  const auto [first, last] = InkedRows(image);
  // Also reached when the drawn glyphs leave every pixel transparent.
  if (first < 0) return fontRows;
  return {first - baseline, last - baseline};
}
