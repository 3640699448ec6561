// Policies on Windows: values an IT department sets for every PC, under the machine's
// Software\Policies key.
#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace platform {

bool UpdatesTurnedOffByPolicy() {
  DWORD value = 0;
  DWORD size = sizeof value;
  const LONG rc = RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Policies\\KorvaneVandrel", L"DisableUpdate",
                               RRF_RT_REG_DWORD, nullptr, &value, &size);
  return rc == ERROR_SUCCESS && value != 0;
}

}  // namespace platform
