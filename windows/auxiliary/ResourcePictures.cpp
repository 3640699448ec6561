#include "windows/auxiliary/ResourcePictures.h"

#include "shell/Pictures.h"

// The pictures are resources of a static library: they are registered explicitly.
static void RegisterAuxiliaryPictures() { Q_INIT_RESOURCE(auxiliary); }

QPixmap LoadResourcePicture(const QString& name, const QString& type) {
  static const bool registered = (RegisterAuxiliaryPictures(), true);
  (void)registered;
  return LoadPicture(QStringLiteral(":/") + type.toUpper() + QLatin1Char('/') + name.toUpper());
}
