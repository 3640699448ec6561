// The client's application object for a benchmark: made once, offscreen, with the font
// substitutions of the client.
#pragma once

#include <QApplication>

#include "shell/Fonts.h"
#include "shell/TApplication.h"

inline QApplication& Application() {
  static int argc = 1;
  static char name[] = "vandrel_benchmark";
  static char* argv[] = {name, nullptr};
  static TApplication* application = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* created = new TApplication(argc, argv);
    InstallFontSubstitutions();
    return created;
  }();
  return *application;
}
