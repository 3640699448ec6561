// Fetching a published client file from the update server into this process's download file
// beside the executable (FreshExecutablePath), checked against the size and SHA-256 digest the
// signed information file names as it arrives. The file is written as it arrives; more bytes
// than announced end the transfer at once. The checks are made again on the file on disk
// before it is started and installed (CheckFileOnDisk).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "windows/auxiliary/UpdateInfo.h"
#include "windows/auxiliary/UpdateInstall.h"

// Downloads `url` into FreshExecutablePath(executable), counting the bytes written into
// `received`. None when the whole file arrived and matches `file`; otherwise the failure, the
// fresh file removed. The transfer ends early, as Cancelled, when an abort flag of the calling
// thread is set (Korvane::Http::AbortScope).
TInstallFailure DownloadFreshExecutable(const std::string& url, const TUpdateFile& file, const std::string& executable,
                                        std::atomic<std::uint64_t>& received);
