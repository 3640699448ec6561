// Requests to end on Linux: no installer asks.
#include "platform/platform.h"

namespace platform {

std::intptr_t OpenQuitRequestEvent() { return 0; }

}  // namespace platform
