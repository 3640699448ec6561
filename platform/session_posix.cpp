// One client per user session is a Windows matter: on Linux every start runs.
#include "platform/platform.h"

namespace platform {

bool BecomeTheSessionsClient(int) { return true; }

std::intptr_t OpenFrontRequestEvent() { return 0; }

}  // namespace platform
