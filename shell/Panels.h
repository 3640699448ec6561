// The plain parts the windows are built of: a panel filled with one colour, a label in the
// windows' 宋体 text, a red bold "*" that marks a required field, and a glow button.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class TGlowButton;

QWidget* NewPanel(QWidget* parent, const char* name, const QColor& colour);

// Black 宋体 14 px text with its top-left corner at (left, top), as wide as its text.
QLabel* NewLabel(QWidget* parent, const QString& text, int left, int top);

// The red bold "*" after a required field.
QLabel* NewRequiredMark(QWidget* parent, int left, int top);

// A glow button at its place, never the default button of its window.
TGlowButton* NewButton(QWidget* parent, const char* name, const QString& caption, const QRect& place);
