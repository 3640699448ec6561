// An edit box that carries a hidden value beside its visible text (area codes beside area
// names, type codes beside type captions, the time beside a position, the plate as loaded).
#pragma once

#include <QLineEdit>
#include <QString>

class THiddenEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit THiddenEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
  QString hiddenValue() const { return hiddenValue_; }
  void setHiddenValue(const QString& value) { hiddenValue_ = value; }

 private:
  QString hiddenValue_;
};
