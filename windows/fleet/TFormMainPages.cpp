// The portal's vehicle pages for the selected vehicle: its history track and its driver's
// document check. Both need a valid membership and open a new web view window each time;
// without an embedded browser they open in the default browser.
#include "Korvane/AccountCalls.h"
#include "shell/BrowserOpener.h"
#include "windows/fleet/TFormMain.h"
#if VANDREL_HAVE_WEBENGINE
#include "windows/fleet/TFormView.h"
#endif

namespace {

void ShowVehiclePage(const QString& title, const char* urlFor, const QString& plate) {
  const std::string address = Korvane::PortalUrl(urlFor, plate.toStdString());
#if VANDREL_HAVE_WEBENGINE
  // The window releases itself when it is closed.
  auto* view = new TFormView;
  view->showPage(title, QString::fromStdString(address));
#else
  (void)title;
  OpenInBrowser(address);
#endif
}

}  // namespace

void TFormMain::N6Click() { openVehiclePage(QStringLiteral("车辆历史轨迹"), "cars_orbit_view"); }

void TFormMain::N13Click() { openVehiclePage(QStringLiteral("司机证件核查"), "services_verify"); }

void TFormMain::openVehiclePage(const QString& title, const char* urlFor) {
  if (grid->selectedRow() < 1) return;
  if (!membershipValid()) {
    showMembershipReminder();
    return;
  }
  const QString plate = selectedPlate();
  if (plate.isEmpty()) return;
  ShowVehiclePage(title, urlFor, plate);
}
