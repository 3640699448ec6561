// The small layer in place of the operating system's interfaces: code-page-936 text, the
// client's folders, hidden processes and the local clock. One header; platform_posix.cpp
// implements it on Linux (XDG) and platform_win32.cpp on Windows.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---- Text ------------------------------------------------------------------------------
// The client holds its texts as UTF-8; files and byte counts use code page 936 (GBK).

// UTF-8 to code page 936. A character that code page 936 cannot hold becomes "?"; an invalid
// UTF-8 sequence becomes "?" as well. Never throws.
std::string Utf8ToCp936(std::string_view utf8);

// Code page 936 to UTF-8. A byte sequence that is not valid code page 936 becomes U+FFFD.
// Never throws.
std::string Cp936ToUtf8(std::string_view bytes);

// Number of bytes the UTF-8 text takes in code page 936.
std::size_t Cp936Length(std::string_view utf8);

// GB18030 (code page 54936, of which code page 936 is the two-byte part) to UTF-8, strictly:
// nullopt when any byte sequence is not GB18030.
std::optional<std::string> Gb18030ToUtf8(std::string_view bytes);

// ---- Files and folders -----------------------------------------------------------------

// The folder separator of this system: '/' or '\\'.
char PathSeparator();

// Full path of the running executable.
std::string ExecutablePath();

// Folder of the running executable, ending in a separator.
std::string ExecutableDirectory();

// Folder part of a path including its trailing separator ("" when the path has none).
std::string FolderOf(const std::string& path);

// Default folder of the daily log files, ending in a separator, the user's own:
// Linux $XDG_STATE_HOME/KorvaneVandrel/ (default ~/.local/state/KorvaneVandrel/); Windows
// %LOCALAPPDATA%\KorvaneVandrel\ (the local application-data folder).
std::string DefaultLogDirectory();

// A name by which the C runtime's narrow file functions (fopen) reach the existing file or
// folder at this UTF-8 path, for libraries that open files by such names: the path itself on
// POSIX, where names are bytes; on Windows the path in the ANSI code page, or its short (8.3)
// form where that code page cannot spell it. Empty when neither can.
std::string NarrowPathOf(const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Creates the folder with every missing parent. True when the folder exists afterwards.
bool CreateDirectories(const std::string& path);

// As CreateDirectories, for the client's own folders (settings, logs): every folder it makes is
// open to its owner only (mode 0700 on POSIX; on Windows it inherits the access list of its
// parent, as every new folder does). A folder that exists keeps its permissions.
bool CreatePrivateDirectories(const std::string& path);

// Opens the file for appending in binary mode, creating it when missing; nullptr on failure
// (errno tells why). `shared`: other processes may read and write the file meanwhile; when
// false the file is held exclusively where the system supports it (Windows).
std::FILE* OpenAppend(const std::string& path, bool shared);

// ---- Processes -------------------------------------------------------------------------

// Starts the command line as a hidden process (no window, output discarded), waits without
// time limit for it to end and returns its exit code; -1 when it cannot be started. On POSIX
// a process ended by a signal gives 128 + the signal number, as a shell reports it.
// The command line is cut to 255 bytes. Blanks separate the arguments; double quotes group.
int RunHidden(const std::string& commandLine);

// The command that flushes the system's DNS cache: on Windows "<system folder>\ipconfig.exe
// /flushdns" by its full path, quoted; on Linux "resolvectl flush-caches".
std::string FlushDnsCommand();

// ---- Requests to end ----
// The installer and the uninstaller ask the running clients of the user's session to end
// through the named event "Local\KorvaneVandrelQuit" (Windows), then wait until the client's
// executable is free. OpenQuitRequestEvent makes (or opens) that event, reset: a request left
// over from before this start is not one for this client. It returns the event's handle as an
// integer, to be watched by the caller (manual reset: every client of the session sees a
// request; the installer resets it); 0 where there is no such request, as on Linux, which has
// no installer.
inline constexpr const char* kQuitEventName = "Local\\KorvaneVandrelQuit";
std::intptr_t OpenQuitRequestEvent();

// ---- One client per user session ----

// Makes this process the client of the user's session (on Windows, the holder of the session's
// mutex "Local\KorvaneVandrelClient" until it ends), waiting up to `waitMs` for a client that
// is ending. False when another client runs: it has been asked to come to the front, and
// allowed to take the foreground, and this process is to end. Always true on Linux.
bool BecomeTheSessionsClient(int waitMs);

// Set in the environment of a client that a client starts in its own place as it ends (after
// an update, or the way back to the previous client): the new one waits for the old one.
inline constexpr const char* kSuccessorVariable = "VANDREL_SUCCESSOR";

// The auto-reset event the session's client watches for a second start, as an integer handle;
// 0 where there is none (Linux).
inline constexpr const char* kFrontEventName = "Local\\KorvaneVandrelToFront";
std::intptr_t OpenFrontRequestEvent();

// ---- Network ----

// The proxy the user's system settings choose for `url`. On Windows: the Internet Options of
// the user (an auto-configuration script, automatic detection (WPAD), the proxy server and its
// bypass list), else WinHTTP's own setting; "" for a direct connection, or the proxy as
// "http://host:port". nullopt where the choice is left to libcurl: on Linux (which reads
// http_proxy, https_proxy, all_proxy and no_proxy), and on Windows when one of those variables
// is set. Blocking (a script may be fetched); answers are kept for a minute.
std::optional<std::string> SystemProxyFor(const std::string& url);

// ---- Policies ----

// True where the administrators turned the client's own updates off: on Windows the policy
// value HKLM\Software\Policies\KorvaneVandrel\DisableUpdate, a DWORD other than 0. Never on
// Linux, where packages update the client.
bool UpdatesTurnedOffByPolicy();

// ---- Local time ------------------------------------------------------------------------

struct LocalTime {
  int year = 0, month = 0, day = 0;      // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0;  // 24-hour clock
  int millisecond = 0;
};

LocalTime ToLocalTime(std::chrono::system_clock::time_point when);

// The local time given as fields, as a point in time (-1 second when the fields are no valid
// local time).
std::chrono::system_clock::time_point FromLocalTime(const LocalTime& local);

}  // namespace platform

// ---- Desktop ----
// The client's places in the user's desktop session and the desktop's own services.
// desktop_posix.cpp implements them with the XDG conventions, desktop_win32.cpp with the shell.

namespace platform {

// The user's configuration folder, ending in a separator: Linux $XDG_CONFIG_HOME/ (default
// ~/.config/); Windows the roaming application-data folder.
std::string UserConfigDirectory();

// Folder of the settings file config.ini, ending in a separator, the user's own:
// UserConfigDirectory() + "KorvaneVandrel/" (on Windows %APPDATA%\KorvaneVandrel\).
std::string SettingsDirectory();

// Settings files that older clients left where they kept config.ini, in the order in which
// one is taken over: on Windows the copy that file virtualization kept for an older 32-bit
// client (%LOCALAPPDATA%\VirtualStore\<Windows directory>\config.ini), then the Windows
// directory's config.ini. None on Linux.
std::vector<std::string> OlderSettingsFiles();

// ---- Secrets ----
// A secret kept in the user's files, readable by its user only. On Windows it is protected
// with the user's data-protection key (CryptProtectData); Linux has no such key here, and the
// settings file is private to its owner instead.

// True where ProtectSecret can protect.
bool ProtectsSecrets();

// The secret protected for this user as hex digits; nullopt where it cannot be protected.
std::optional<std::string> ProtectSecret(std::string_view secret);

// The secret of ProtectSecret's hex digits; nullopt when they are no secret this user
// protected (another user's, another machine's, damaged, or no hex digits at all).
std::optional<std::string> UnprotectSecret(std::string_view protectedHex);

// The user's desktop folder, ending in a separator. Linux: $XDG_DESKTOP_DIR, else the
// XDG_DESKTOP_DIR line of UserConfigDirectory() + "user-dirs.dirs", else ~/Desktop/.
// Windows: the shell's desktop folder.
std::string DesktopDirectory();

// Hands the address to the desktop's handler (xdg-open; the shell verb "open" on Windows)
// and does not wait for it. False when the handler cannot be started.
bool OpenUrl(const std::string& url);

// The date separator of the user's locale: Linux the first separator of the LC_TIME date
// format ('-' when it has none); Windows the locale's date separator.
char DateSeparator();

// A date as year, month and day (yyyy, mm, dd) joined by DateSeparator(), on every system: a
// locale's own order (day or month first) would not read back as a stored date.
std::string FormatShortDate(const LocalTime& date);

}  // namespace platform
