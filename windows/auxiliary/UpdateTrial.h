// The new client's trial after an update. From its installation until its first sign-in the
// previous client stays beside it as "<executable>.old", and "<executable>.trial" holds the
// number of the new client's starts in a row that did not end normally (0 at the
// installation). A start leaves "<executable>.running" while it runs; a start that ends
// through the client's normal exit removes it and sets the count to 0 again, whether or not it
// signed in (the user closed the login window, there was no network). A start that finds the
// mark of the one before it (that one crashed or was killed) counts one more. The first
// sign-in ends the trial: the previous client, the count and the mark go. Once
// kFailedStartsForWayBack starts in a row did not end normally, the next start offers the way
// back (UpdateWayBack.h).
#pragma once

#include <string>

inline constexpr int kFailedStartsForWayBack = 2;

// Where the count lives: "<executable>.trial".
std::string TrialPath(const std::string& executable);

// The installation of a new client: its trial begins with no start counted. A count that
// cannot be written leaves the new client without a trial: its first sign-in still removes
// the previous client.
void BeginTrial(const std::string& executable);

// Where a running start leaves its mark: "<executable>.running".
std::string RunningMarkPath(const std::string& executable);

// The starts that did not end normally so far, the running one counted; -1 when no trial runs.
int TrialStarts(const std::string& executable);

// At a start, when a trial runs: the mark of the start before this one (which did not end
// normally) counts one more.
void CountUnfinishedStart(const std::string& executable);
// At a start, when a trial runs: this start leaves its mark.
void MarkStartRunning(const std::string& executable);
// At the client's normal exit, when a trial runs: the mark goes and the count is 0 again.
void EndStartNormally(const std::string& executable);

// True while a trial runs, the previous client is kept and kFailedStartsForWayBack starts in a
// row did not end normally.
bool WayBackDue(const std::string& executable);

// Ends the trial: the count goes.
void EndTrial(const std::string& executable);

// After a sign-in: the new client works, the trial ends and the previous client goes, while
// no other client updates the installation (the update lock). False when another client holds
// the lock: the next sign-in tries again.
bool EndTrialAfterSignIn(const std::string& executable);
