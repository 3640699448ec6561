// Requests to end on Windows: the installer and the uninstaller set the session's named event
// "Local\KorvaneVandrelQuit" and wait until the client's executable is free.
#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <thread>

namespace platform {

void WatchQuitRequests(std::function<void()> onRequest) {
  // Manual reset: every client of the session sees the request; the installer resets it.
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, kQuitEventName);
  if (event == nullptr) return;
  // Set before this client started: a request for the clients that ran then.
  if (GetLastError() == ERROR_ALREADY_EXISTS) ResetEvent(event);
  std::thread([event, onRequest = std::move(onRequest)] {
    if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) onRequest();
    CloseHandle(event);
  }).detach();
}

}  // namespace platform
