#include "windows/editor/TPlateValidator.h"

#include "platform/platform.h"

QValidator::State TPlateValidator::validate(QString& input, int& pos) const {
  fixup(input);
  if (pos > input.size()) pos = static_cast<int>(input.size());
  // A change that would make the plate longer is refused whole, as a typed key is.
  if (platform::Cp936Length(input.toStdString()) > kMaxBytes) return Invalid;
  return Acceptable;
}

void TPlateValidator::fixup(QString& input) const { input = Normalised(input); }
