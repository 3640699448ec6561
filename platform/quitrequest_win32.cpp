// Requests to end on Windows: the installer and the uninstaller set the session's named event
// "Local\KorvaneVandrelQuit" and wait until the client's executable is free.
#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace platform {

std::intptr_t OpenQuitRequestEvent() {
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, kQuitEventName);
  if (event == nullptr) return 0;
  // Set before this client started: a request for the clients that ran then.
  if (GetLastError() == ERROR_ALREADY_EXISTS) ResetEvent(event);
  return reinterpret_cast<std::intptr_t>(event);
}

}  // namespace platform
