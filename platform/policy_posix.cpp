// Policies on Linux: none; the system's packages update the client where it is packaged.
#include "platform/platform.h"

namespace platform {

bool UpdatesTurnedOffByPolicy() { return false; }

}  // namespace platform
