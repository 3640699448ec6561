// The restart after an update: the newly installed client is started, and this run ends
// through the client's normal close path, as when the user closes it, without the exit
// question (the offer of the update said that the client restarts).
#pragma once

#include <QStringList>

#include <string>

// Starts the executable with the arguments as a process of its own; false when it cannot be
// started.
bool StartNewClient(const std::string& executable, const QStringList& arguments);

// Closes the client's open windows through their own close handlers (vehicle editors, web
// views, the advice window), then the fleet window through its close handler, which stops its
// background work, frees the logger and ends the message loop; before sign-in the login
// window, whose closing ends it.
void CloseClientForRestart();
