// The client's pictures as the display needs them: on a scaled display (125 % and more) the
// picture drawn at twice the size, "<name>@2x.<ext>" beside it, where there is one.
#pragma once

#include <QPixmap>
#include <QString>

// The picture at `path`, or its twice-size version when the screen is scaled and that exists;
// either way the pixmap's size in the window's pixels is the picture's own.
QPixmap LoadPicture(const QString& path);
