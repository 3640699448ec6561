// What a locate of several vehicles came to: the vehicles located, those the service refused or
// could not be reached for (with its answer), and those never sent.
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "Korvane/TMYResult.h"

namespace fleet {

struct TLocateSummary {
  int total = 0;  // vehicles the locate was asked for
  std::vector<QString> located;
  std::vector<std::pair<QString, Korvane::TMYResult>> failed;
  // The answer that stopped the sending (the balance or the membership), if one did.
  std::optional<Korvane::TMYResult> stoppedBy;
  bool cancelled = false;

  int notSent() const { return total - static_cast<int>(located.size() + failed.size()); }
};

}  // namespace fleet
