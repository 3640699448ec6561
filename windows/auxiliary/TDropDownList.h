// A drop-down list whose text cannot be typed: the user picks one of its items. Like the
// designed list it stands for, it can still be given a text that is none of its items: that
// text is shown as it is, and read back unchanged until the user picks an item.
#pragma once

#include <QComboBox>
#include <QString>

class TDropDownList : public QComboBox {
  Q_OBJECT

 public:
  explicit TDropDownList(QWidget* parent = nullptr);

  // Selects the item with this text, or shows the text itself with no item selected.
  void setText(const QString& text);
  // The selected item's text, or the text given while no item is selected.
  QString text() const;
};
