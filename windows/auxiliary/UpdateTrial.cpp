/*
 * Keeps the trial state of a newly installed client in two files beside the executable: a count of
 * unfinished starts and an empty running mark. At a start, a leftover mark is first folded into
 * the count, then this start leaves its own mark; a normal exit resets the count to 0 and removes
 * the mark. Each of these steps does nothing without the count file, so only BeginTrial begins a
 * trial. Ending the trial after sign-in takes the update lock before removing the previous
 * executable.
 */
#include "windows/auxiliary/UpdateTrial.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "settings/Utf8Path.h"
#include "windows/auxiliary/UpdateInstall.h"
#include "windows/auxiliary/UpdateLock.h"

namespace fs = std::filesystem;

namespace {

// Writes the count as decimal text with a newline, replacing the whole file; a failed write goes
// unreported.
void WriteCount(const std::string& executable, int starts) {
  std::ofstream file(PathFromUtf8(TrialPath(executable)), std::ios::binary | std::ios::trunc);
  file << starts << '\n';
}

}  // namespace

std::string TrialPath(const std::string& executable) { return executable + ".trial"; }

std::string RunningMarkPath(const std::string& executable) { return executable + ".running"; }

namespace {

// The count of the file; -1 without a trial.
int StoredCount(const std::string& executable) {
  std::ifstream file(PathFromUtf8(TrialPath(executable)), std::ios::binary);
  if (!file) return -1;
  const std::string text((std::istreambuf_iterator<char>(file)), {});
  int starts = 0;
  // from_chars reads the leading digits and stops, so "2\n" gives 2. An empty or non-numeric file,
  // for example one cut to zero bytes, counts as 1.
  const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), starts);
  // A count that a crash cut short while it was written counts one start.
  if (read.ec != std::errc() || starts < 0) return 1;
  return starts;
}

bool Marked(const std::string& executable) {
  std::error_code ignored;
  return fs::exists(PathFromUtf8(RunningMarkPath(executable)), ignored);
}

void RemoveMark(const std::string& executable) {
  std::error_code ignored;
  fs::remove(PathFromUtf8(RunningMarkPath(executable)), ignored);
}

}  // namespace

void BeginTrial(const std::string& executable) {
  RemoveMark(executable);
  WriteCount(executable, 0);
}

int TrialStarts(const std::string& executable) {
  const int stored = StoredCount(executable);
  // Example: a stored 1 with the mark present reports 2, the running start included.
  return stored < 0 ? -1 : stored + (Marked(executable) ? 1 : 0);
}

void CountUnfinishedStart(const std::string& executable) {
  const int stored = StoredCount(executable);
  if (stored < 0 || !Marked(executable)) return;
  WriteCount(executable, stored + 1);
  RemoveMark(executable);
}

void MarkStartRunning(const std::string& executable) {
  // Without a count file no mark is made, so a client outside a trial leaves no running file.
  if (StoredCount(executable) < 0) return;
  std::ofstream(PathFromUtf8(RunningMarkPath(executable)), std::ios::binary | std::ios::trunc);
}

void EndStartNormally(const std::string& executable) {
  if (StoredCount(executable) < 0 || !Marked(executable)) return;
  WriteCount(executable, 0);
  RemoveMark(executable);
}

bool WayBackDue(const std::string& executable) {
  std::error_code ignored;
  // Example: with the limit at 2, two crashed starts leave a count of 2 and the way back is due,
  // but only while the previous executable is still a regular file.
  return StoredCount(executable) >= kFailedStartsForWayBack &&
         fs::is_regular_file(PathFromUtf8(PreviousExecutablePath(executable)), ignored);
}

void EndTrial(const std::string& executable) {
  std::error_code ignored;
  fs::remove(PathFromUtf8(TrialPath(executable)), ignored);
  RemoveMark(executable);
}

bool EndTrialAfterSignIn(const std::string& executable) {
  std::error_code ignored;
  // With neither the count nor the previous executable present there is nothing to clean up, so no
  // lock is taken.
  if (!fs::exists(PathFromUtf8(TrialPath(executable)), ignored) &&
      !fs::exists(PathFromUtf8(PreviousExecutablePath(executable)), ignored))
    return true;
  const TUpdateLock lock(executable);
  // Unavailable still goes ahead: only a lock held by another client postpones the cleanup until a
  // later sign-in.
  if (lock.state() == TUpdateLock::HeldByOther) return false;
  RemoveReplacedExecutable(executable);
  // The installer that installed the new client on Windows stays beside it until now.
  RemoveAbandonedDownloads(executable);
  EndTrial(executable);
  return true;
}
