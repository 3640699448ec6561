/*
 * Defines the global fleet pointer, which starts out null.
 */
#include "windows/editor/FleetEdits.h"

TFleetEdits* FleetEdits = nullptr;
