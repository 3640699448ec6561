/*
 * Creates the nine windows through the application object and then fills the WindowLinks callbacks
 * that let other parts reach the fleet and login windows without including them.
 */
#include "app/WindowSet.h"

#include "shell/Forms.h"
#include "shell/TApplication.h"
#include "shell/TFormMsg.h"
#include "shell/WindowLinks.h"
#include "windows/auxiliary/TFormSetting.h"
#include "windows/auxiliary/TFormSorry.h"
#include "windows/editor/TFormArea.h"
#include "windows/editor/TFormCarType.h"
#include "windows/editor/TFormKey.h"
#include "windows/fleet/TFormMain.h"
#include "windows/login/TFormLogin.h"
#include "windows/login/TFormRegist.h"

void CreateWindowSet(TApplication& application) {
  application.CreateForm(FormLogin);
  application.CreateForm(FormMain);
  application.CreateForm(FormMsg);
  application.CreateForm(FormRegist);
  application.CreateForm(FormCarType);
  application.CreateForm(FormArea);
  application.CreateForm(FormKey);
  application.CreateForm(FormSorry);
  application.CreateForm(FormSetting);
  // Linked only after every window exists.
  ConnectWindowSet();
}

void ConnectWindowSet() {
  TWindowLinks& links = WindowLinks();
  links.fleetWindow = []() -> QWidget* { return FormMain; };
  links.loginWindow = []() -> QWidget* { return FormLogin; };
  links.closeFleetWindow = [] {
    // The null check makes the link do nothing before the fleet window is created or after its
    // reference is cleared.
    if (FormMain != nullptr) FormMain->closeWithoutQuestion();
  };
  links.showFleetWindow = [](const QString& versionNumber) {
    if (FormMain != nullptr) FormMain->showAfterSignIn(versionNumber);
  };
}
