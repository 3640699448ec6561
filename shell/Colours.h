// The colour the client's windows share: the grey-green of their panels, behind the fleet
// grid, the editors, the pickers' frames and the message boxes' bodies.
#pragma once

#include <QColor>

inline const QColor kWindowColour(213, 219, 205);
