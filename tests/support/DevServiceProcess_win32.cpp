// The Windows build cannot start the Linux development service itself: it always goes through
// the launcher (VANDREL_DEVSERVICE_LAUNCHER).
#include <stdexcept>

#include "DevServiceProcess.h"

namespace testsupport {

void DevServiceProcess::StartChild(std::vector<std::string>) {
  throw std::runtime_error(
      "the Windows build starts the development service through its launcher: set "
      "VANDREL_DEVSERVICE_LAUNCHER (tests/support/devservice_launcher.py)");
}

void DevServiceProcess::StopChild() {}

std::optional<std::string> NonLoopbackAddress() { return std::nullopt; }

}  // namespace testsupport
