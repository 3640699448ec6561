// The installer's and the uninstaller's request that a running client end (on Windows; the
// platform layer's OpenQuitRequestEvent). The client ends as for an update's restart, through
// its normal close path, without the exit question.
#pragma once

class QObject;

// Watches for the request on the GUI thread for as long as `owner` lives; nothing where there
// is no such request (Linux).
void CloseWhenTheInstallerAsks(QObject* owner);
