// Secrets on Linux: there is no per-user protection key here; the settings file that keeps
// them is private to its owner (mode 0600) instead.
#include "platform/platform.h"

namespace platform {

bool ProtectsSecrets() { return false; }

std::optional<std::string> ProtectSecret(std::string_view) { return std::nullopt; }

std::optional<std::string> UnprotectSecret(std::string_view) { return std::nullopt; }

}  // namespace platform
