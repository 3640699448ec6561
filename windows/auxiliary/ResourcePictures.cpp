#include "windows/auxiliary/ResourcePictures.h"

// The pictures are resources of a static library: they are registered explicitly.
static void RegisterAuxiliaryPictures() { Q_INIT_RESOURCE(auxiliary); }

QPixmap LoadResourcePicture(const QString& name, const QString& type) {
  static const bool registered = (RegisterAuxiliaryPictures(), true);
  (void)registered;
  return QPixmap(QStringLiteral(":/") + type.toUpper() + QLatin1Char('/') + name.toUpper());
}
