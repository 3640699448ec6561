// Requests to end on Linux: no installer asks; nothing is watched.
#include "platform/platform.h"

namespace platform {

void WatchQuitRequests(std::function<void()>) {}

}  // namespace platform
