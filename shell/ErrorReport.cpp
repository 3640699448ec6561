/*
 * Shows a critical box titled with the display name, kept above other windows and named
 * kErrorReportName; exec blocks until Ok is pressed.
 */
#include "shell/ErrorReport.h"

#include <QGuiApplication>
#include <QMessageBox>

void ShowErrorReport(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok);
  box.setObjectName(QString::fromLatin1(kErrorReportName));
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}
