// The main function of a window test: a fresh HOME (so settings, autostart entries and
// shortcuts land in a folder of their own), the offscreen platform unless another is asked
// for, the client's own application object with its title and fonts, and the links the window
// set makes between its windows (the windows a test puts into Forms.h are the ones linked).
#pragma once

#include <QTest>

#include <cstdlib>

#include "TempHome.h"
#include "shell/ApplicationTitle.h"
#include "shell/Fonts.h"
#include "shell/TApplication.h"
#include "app/WindowSet.h"

#define VANDREL_QTEST_MAIN(TestClass)                                                              \
  int main(int argc, char** argv) {                                                                \
    testsupport::TempHome home;                                                                    \
    if (!std::getenv("QT_QPA_PLATFORM")) testsupport::SetVariable("QT_QPA_PLATFORM", "offscreen"); \
    TApplication application(argc, argv);                                                          \
    application.setTitle(QString::fromUtf8(kApplicationTitle));                                    \
    InstallFontSubstitutions();                                                                    \
    ConnectWindowSet();                                                                            \
    TestClass test;                                                                                \
    return QTest::qExec(&test, argc, argv);                                                        \
  }
