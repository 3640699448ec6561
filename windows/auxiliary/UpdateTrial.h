// The new client's trial after an update. From its installation until its first sign-in the
// previous client stays beside it as "<executable>.old", and "<executable>.trial" holds the
// number of the new client's starts that have not reached a sign-in (0 at the installation,
// one more before every start-up). A start that ends in a crash, or one that never gets as far
// as a sign-in, leaves its count behind; the first sign-in ends the trial: the previous client
// and the count go. Once kFailedStartsForWayBack starts have not reached a sign-in, the next
// start offers the way back (UpdateWayBack.h).
#pragma once

#include <string>

inline constexpr int kFailedStartsForWayBack = 2;

// Where the count lives: "<executable>.trial".
std::string TrialPath(const std::string& executable);

// The installation of a new client: its trial begins with no start counted. A count that
// cannot be written leaves the new client without a trial: its first sign-in still removes
// the previous client.
void BeginTrial(const std::string& executable);

// The starts counted so far; -1 when no trial runs.
int TrialStarts(const std::string& executable);

// One start more, when a trial runs.
void CountTrialStart(const std::string& executable);

// True while a trial runs, the previous client is kept and kFailedStartsForWayBack starts have
// not reached a sign-in.
bool WayBackDue(const std::string& executable);

// Ends the trial: the count goes.
void EndTrial(const std::string& executable);

// After a sign-in: the new client works, the trial ends and the previous client goes, while
// no other client updates the installation (the update lock). False when another client holds
// the lock: the next sign-in tries again.
bool EndTrialAfterSignIn(const std::string& executable);
