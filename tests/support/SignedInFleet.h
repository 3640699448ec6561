// Shared by the programs that show the client's windows on a real display for pictures and for
// the accessibility bus: signing in as the development service's demo company, and the fleet
// window shown with the windows it relies on.
#pragma once

#include <QString>

#include <cstdio>

#include "Korvane/AccountCalls.h"
#include "Korvane/Deployment.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "support/DevServiceProcess.h"
#include "windows/editor/TFormCarType.h"
#include "windows/fleet/TFormMain.h"

namespace testsupport {

// Points the service and portal addresses at `service` and signs in as its demo company; false,
// said on standard error, when the service refuses.
inline bool SignInAsDemo(const DevServiceProcess& service) {
  Korvane::SetApiBaseUrl(service.baseUrl());
  Korvane::SetPortalBaseUrl(service.baseUrl());
  if (Korvane::Verify(Korvane::VerifyMode::User, DevServiceProcess::kDemoLogin, DevServiceProcess::kDemoPassword)
          .success)
    return true;
  std::fprintf(stderr, "sign-in failed\n");
  return false;
}

// The signed-in company's fleet window, shown, with the message box and the type picker it uses;
// its first page arrives once `window.busy` is false.
struct ShownFleetWindow {
  ShownFleetWindow() {
    FormMsg = &box;
    FormCarType = &types;
    FormMain = &window;
    window.versionText = QStringLiteral("5.2.1.12");
    window.show();
  }
  TFormMsg box;
  TFormCarType types;
  TFormMain window;
};

}  // namespace testsupport
