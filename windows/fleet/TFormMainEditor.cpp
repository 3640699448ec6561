// Handing a vehicle to the vehicle editor: a new editor window for every opening, not modal,
// released when it closes.
#include "windows/editor/TFormInput.h"
#include "windows/fleet/TFormMain.h"

void TFormMain::openCar(const QString& title, int mode, Korvane::CarPtr car) {
  auto* editor = new TFormInput();
  editor->openCar(title, mode, std::move(car));
}
