// Putting a downloaded client in the place of the installed executable, and the way back.
//
// The download is written beside the executable as "<executable>.new.<process id>", by the
// holder of the update lock only (UpdateLock.h). It takes the place of the executable only
// after it passed the start check (started once with --check-start, it must end with exit
// code 0) and matched the size and SHA-256 digest of the signed information file on disk
// right before that start and again right before it is put in place. The previous executable
// is then kept beside the new one as "<executable>.old" until the new client has signed in
// once (UpdateTrial.h). Going back by hand, while the new client does not run: rename
// "<executable>.old" to "<executable>". Every failure leaves the installed executable as it
// was.
#pragma once

#include <string>
#include <string_view>

#include "windows/auxiliary/UpdateInfo.h"

enum class TInstallFailure {
  None,
  Download,    // the file could not be fetched
  Timeout,     // the server stopped sending (the read time-out)
  Size,        // shorter or longer than announced
  Digest,      // other bytes than announced
  DiskFull,    // no room for the file beside the executable
  Write,       // the file cannot be written or put in place beside the executable
  StartCheck,  // the new client failed its start check
  NotStarted,  // installed, but the new client could not be started: the previous came back
  Cancelled,   // the user ended the download
};

// The SHA-256 digest of the bytes as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);

// Size, then Digest when the bytes do not match the published file; None when they do.
TInstallFailure CheckDownload(std::string_view bytes, const TUpdateFile& file);

// Where this process downloads: "<executable>.new.<process id>". Only the holder of the update
// lock downloads, so no two downloads in progress share the name.
std::string FreshExecutablePath(const std::string& executable);
// Where the previous executable is kept: "<executable>.old".
std::string PreviousExecutablePath(const std::string& executable);

// Size, then Digest when the file at `path` (UTF-8) is not the published file; Write when it
// cannot be read.
TInstallFailure CheckFileOnDisk(const std::string& path, const TUpdateFile& file);

// Removes the downloads "<executable>.new.<digits>" that clients which ended during their
// download left behind. Only for the holder of the update lock: nobody else downloads then.
void RemoveAbandonedDownloads(const std::string& executable);

// The failure a file write ended with, by its errno: DiskFull or Write.
TInstallFailure WriteFailureOf(int error);

// Gives the download the executable's permissions (and lets its owner run it); false
// when they cannot be set.
bool GiveExecutablePermissions(const std::string& executable);

// Starts the download once with the start check option; true when it ended by itself
// with exit code 0 within the time limit.
bool PassesStartCheck(const std::string& executable);

// Puts the download in the place of the executable, the previous one kept as
// "<executable>.old". Write when it cannot: the executable is then unchanged and the download
// removed.
TInstallFailure InstallFreshExecutable(const std::string& executable);

// The way back: "<executable>.old" takes the executable's place again, also while the
// executable runs (on Windows the running file steps aside as "<executable>.failed", removed
// by RemoveFailedExecutable once it no longer runs). False when there is none or it cannot be
// moved; the executable is then unchanged.
bool RestorePreviousExecutable(const std::string& executable);

// Removes this process's download that did not end in an installation.
void RemoveFreshExecutable(const std::string& executable);

// Removes the "<executable>.old" that an earlier update left behind, if any.
void RemoveReplacedExecutable(const std::string& executable);

// Removes the "<executable>.failed" that a way back on Windows left behind, if any.
void RemoveFailedExecutable(const std::string& executable);
