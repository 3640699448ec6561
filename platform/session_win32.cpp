// One client per user session on Windows: the session's named mutex marks the running client,
// and a second start sets the session's named event, on which the running one comes to the
// front.
#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace platform {

bool BecomeTheSessionsClient(int waitMs) {
  // Held by the thread that starts the client, the main thread, for the life of the process;
  // the system releases it when the process ends, however it ends.
  static const HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\KorvaneVandrelClient");
  if (mutex == nullptr) return true;  // without the mutex nothing can tell: run
  const DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(waitMs < 0 ? 0 : waitMs));
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return true;
  if (const HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, kFrontEventName)) {
    // This process was started by the user and may take the foreground; the running client
    // may take it in its place.
    AllowSetForegroundWindow(ASFW_ANY);
    SetEvent(event);
    CloseHandle(event);
  }
  return false;
}

std::intptr_t OpenFrontRequestEvent() {
  const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, kFrontEventName);
  return reinterpret_cast<std::intptr_t>(event);
}

}  // namespace platform
