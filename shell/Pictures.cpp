/*
 * Picks the @2x file on a scaled display and marks it with ratio 2, so it takes the same logical
 * size as the plain picture.
 */
#include "shell/Pictures.h"

#include <QGuiApplication>

namespace {

QString TwiceSizePath(const QString& path) {
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  if (dot <= path.lastIndexOf(QLatin1Char('/'))) return path + QStringLiteral("@2x");
  return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

}  // namespace

QPixmap LoadPicture(const QString& path) {
  if (qGuiApp != nullptr && qGuiApp->devicePixelRatio() > 1.0) {
    QPixmap sharper(TwiceSizePath(path));
    if (!sharper.isNull()) {
      sharper.setDevicePixelRatio(2.0);
      return sharper;
    }
  }
  // Also reached when the @2x file is missing or cannot be loaded.
  return QPixmap(path);
}
