// The few file operations whose system calls differ between systems, on a handle of the system:
// a file made exclusively and written through to the disk, and a lock file held exclusively.
// SystemFile_posix.cpp and SystemFile_win32.cpp implement them; paths are UTF-8.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace systemfile {

// A file descriptor on POSIX, a HANDLE on Windows.
using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

// Creates the file for writing; fails when the name exists, whatever it names. On POSIX the file
// has the permissions `mode` from the moment it exists (Windows keeps none: the file inherits its
// folder's access list). Child processes do not inherit the handle. kNoHandle when the file
// cannot be made; `error` says why, std::errc::file_exists when the name is taken.
Handle CreateExclusive(const std::string& path, std::filesystem::perms mode, std::error_code& error);

// Writes every byte, then flushes the file's contents to the disk.
bool WriteAndSync(Handle file, std::string_view bytes, std::error_code& error);

void Close(Handle file);

// Opens the lock file, made empty and private to its owner when missing, and waits until the
// new handle holds an exclusive lock on it. Each call opens the file anew, so a second caller
// waits whether it is another process or another thread of this one. The system drops the lock
// when the process ends. kNoHandle when the file cannot be opened or locked.
Handle OpenLocked(const std::string& path, std::error_code& error);

// Releases the lock of OpenLocked and closes its handle.
void UnlockAndClose(Handle lock);

// The id of this process.
unsigned long ProcessId();

}  // namespace systemfile
