#include "windows/auxiliary/TDropDownList.h"

#include <QPalette>

TDropDownList::TDropDownList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  // A text given from outside the list is a value like any item, not a greyed hint.
  QPalette look = palette();
  look.setColor(QPalette::PlaceholderText, look.color(QPalette::ButtonText));
  setPalette(look);
}

void TDropDownList::setText(const QString& text) {
  // With no item selected the box shows its placeholder: the text that is not in the list.
  setPlaceholderText(text);
  setCurrentIndex(findText(text, Qt::MatchExactly));
}

QString TDropDownList::text() const { return currentIndex() >= 0 ? currentText() : placeholderText(); }
