// One client per user session (Windows): a second start brings the running client to the
// front and ends.
#pragma once

class QObject;

// True when this process is the session's client and is to run; false when another client
// runs and has been asked to come to the front. A client started in the place of one that is
// ending (kSuccessorVariable) waits for it for up to fifteen seconds.
bool TakeTheSession();

// Brings the client's window to the front whenever a second start asks, for as long as `owner`
// lives; nothing where there is no such request (Linux).
void ComeToTheFrontWhenAsked(QObject* owner);

// The window a second start brings forward: a modal window over the others if one is open,
// else the active or first visible window; restored when it was minimised, raised and
// activated.
void BringClientToFront();
