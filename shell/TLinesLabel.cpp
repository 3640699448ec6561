/*
 * Draws the label's plain text itself, line by line with QTextLayout, spacing the lines by
 * measured glyph rows instead of the font's reported height. spacing computes that spacing and
 * caches it with the text and font it was measured for. paintEvent splits the text at LF, places
 * every wrapped line at that spacing, and gives empty paragraphs their own height.
 */
#include "shell/TLinesLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

#include "shell/Fonts.h"

TLinesLabel::TLinesLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void TLinesLabel::setEmptyLineHeight(int pixels) {
  emptyLineHeight_ = pixels;
  update();
}

TLinesLabel::TSpacing TLinesLabel::spacing() const {
  // The cache holds while the text and the font match the measurement. A height of 0 means nothing
  // has been measured yet, because a measured height is at least the font's height.
  if (spacing_.height > 0 && measuredText_ == text() && measuredFont_ == font()) return spacing_;
  const QFontMetrics metrics(font());
  const TGlyphRows rows = GlyphRows(font(), text());
  const int baseline = std::max(metrics.ascent(), -rows.top);
  // The last inked row of a line, then one blank row before the next line.
  const int height = std::max(metrics.height(), baseline + rows.bottom + 2);
  measuredText_ = text();
  measuredFont_ = font();
  spacing_ = {baseline, height};
  return spacing_;
}

void TLinesLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  const QRect area = contentsRect();
  const TSpacing lines = spacing();
  QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
  option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  int top = area.top();
  for (const QString& paragraph : text().split(QLatin1Char('\n'))) {
    if (paragraph.isEmpty()) {
      top += emptyLineHeight_ > 0 ? emptyLineHeight_ : lines.height;
      continue;
    }
    QTextLayout layout(paragraph, font(), this);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(area.width());
      // The baseline on a whole pixel row, where the glyph rows were measured from.
      line.setPosition(QPointF(0, top + lines.baseline - line.ascent()));
      top += lines.height;
    }
    layout.endLayout();
    // Lines were placed at x 0, so the layout is drawn shifted to the content rectangle's left;
    // the text option aligns each line within its width.
    layout.draw(&painter, QPointF(area.left(), 0));
  }
}
