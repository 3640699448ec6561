// A plain-text label of several lines whose lines stand far enough apart for their glyphs: one
// line is as high as the rows the text's glyphs cover plus one blank row (never lower than the
// font's own height). The font "宋体" is drawn with a substitute whose reported line height is
// smaller than its glyphs; laid out by that height, neighbouring lines overlap. An empty line has
// no glyphs: it is as high as a line of text unless the label is given a height for it.
//
// Lines are broken at line feeds and, with word wrap on, wrapped at the label's width (between
// words, or anywhere in a word too long for a line). They start at the top of the label and are
// aligned horizontally as the label's alignment says.
#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

class TLinesLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TLinesLabel(QWidget* parent = nullptr);

  // The height of an empty line (the blank line between two paragraphs); 0: as high as a line
  // of text.
  void setEmptyLineHeight(int pixels);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct TSpacing {
    int baseline = 0;  // from a line's top to its baseline
    int height = 0;    // from a line's top to the next line's top
  };
  TSpacing spacing() const;

  int emptyLineHeight_ = 0;

  mutable QString measuredText_;
  mutable QFont measuredFont_;
  mutable TSpacing spacing_;
};
