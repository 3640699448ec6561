// The plate box's rules for every way text enters it (typed keys, the key pad, paste, drag and
// drop, an input method's commit): letters become upper case, and the plate stops at 8 bytes
// in code page 936, so that 浙a12345 pasted is the same plate as 浙A12345 typed.
#pragma once

#include <QValidator>

#include <cstddef>

class TPlateValidator : public QValidator {
 public:
  static constexpr std::size_t kMaxBytes = 8;

  // A plate as the box holds it, for every other way a plate arrives (the import).
  static QString Normalised(const QString& plate) { return plate.toUpper(); }

  explicit TPlateValidator(QObject* parent = nullptr) : QValidator(parent) {}
  State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
};
