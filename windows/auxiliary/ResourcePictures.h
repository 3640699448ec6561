// Pictures delivered inside the executable as resources of a named type, found by type and
// name as the resource loader finds them: without regard to case.
#pragma once

#include <QPixmap>
#include <QString>

// The picture of the resource `name` of type `type` (the resource ":/TYPE/NAME", both in upper
// case); a null pixmap when there is none.
QPixmap LoadResourcePicture(const QString& name, const QString& type);
