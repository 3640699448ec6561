// What assistive technology and desktop automation read of the client's windows: pictures and
// painted controls that act are presented as buttons with a name and a press action, and every
// edit box is named by the caption a sighted user reads beside it.
#pragma once

#include <QString>

class QWidget;

namespace accessibility {

// Presents `control` (a picture or a painted widget that acts on a click) as a button named
// `name`; its press action clicks it in the middle.
void PresentAsButton(QWidget* control, const QString& name);

// Makes a picture that acts on a click reachable with Tab and clicked by Space, Enter and Return,
// with a focus frame while it has the focus.
void OperateFromKeyboard(QWidget* control);

// Presents `control` as a status bar whose name is `text` (its panels, joined).
void PresentAsStatusBar(QWidget* control, const QString& text);

// The caption of a label as a name: without blanks, "&" marks, and a trailing colon or "*".
QString NameFromCaption(const QString& caption);

// Names every edit box, combo box and tree of `form` that has no name yet by the caption of
// the nearest label to its left on the same row (units such as "米" and "吨" stand right of
// their boxes, so the nearest label to the left is the box's own caption).
void NameEditsByTheirLabels(QWidget* form);

}  // namespace accessibility
