// The way back to the previous client at a start of the new one, before its window set: when
// kFailedStartsForWayBack starts of the new client in a row did not end normally (they
// crashed or were killed; UpdateTrial.h), the client's message box asks whether the previous
// client should come back. On consent the previous client takes the executable's place again and is started
// with this run's arguments, and this run ends; declined, the count starts again with this
// start. The offer and its outcome each leave a log line. Otherwise this start leaves its mark
// until EndStartNormally at the client's normal exit.
#pragma once

#include <QStringList>

#include <string>

// The question of the way back.
inline constexpr const char* kWayBackQuestion = "新版本未能正常启动,是否恢复到上一版本?";

// Counts this start of `executable` (the running client) or offers the way back. True when the
// previous client is back: this run then ends at once.
bool OfferWayBackAtStart(const std::string& executable, const QStringList& arguments);
