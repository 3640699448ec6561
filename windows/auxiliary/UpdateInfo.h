// The update server's description of the newest published client, the information file
// "/client/update/vandrel.inf" with its signature "/client/update/vandrel.inf.sig", and the
// comparison of version numbers.
//
// The information file is UTF-8 text, with or without a byte-order mark, in lines ended by LF
// or CR LF; a file that is not valid UTF-8 throughout is refused. Blank lines and lines that
// start with ";" or "#" are ignored; every other line is a section header "[name]" or a pair
// "key=value" (blanks around keys and values do not count). Keys the client does not know are
// ignored, so that later clients can be told more. Section [update] describes the version:
//
//   format=1          the format of the file; a missing format is 1. A client refuses a file
//                     of a format other than its own: the format number rises only when a
//                     change would be misread by older clients, new keys do not raise it
//   version=5.2.2.0   the version number: decimal numbers joined by single dots
//   published=2025-03-14T09:26:53Z
//                     when the release was published, in UTC, exactly in this form. A client
//                     remembers the latest it accepted and refuses a file published before it
//                     (a replayed release: UpdateCheck.h). A malformed time makes the file
//                     malformed
//   notes=<text>      one line of the release notes, repeated for every line in order (an
//                     empty "notes=" is an empty line); the client joins them with CR LF
//
// Each published client file has a section named after its file name, the file being served
// as "/client/update/" followed by that name:
//
//   [vandrel-setup.exe]      the Windows client's installer (scripts/build-windows makes it),
//                            which the client runs in its update mode
//   [vandrel-linux-x86_64]   the Linux client for x86-64; other Linux machines look for
//                            "vandrel-linux-" followed by their machine name ("aarch64")
//   size=<bytes>             the file's exact size in bytes
//   sha256=<64 hex digits>   the SHA-256 digest of the file, in either case
//
// A client offers a version when its number is higher than its own, compared number by
// number (5.10 is higher than 5.9; 5.2 equals 5.2.0.0), and when its own file is listed with
// a size and a well-formed digest. Example:
//
//   [update]
//   format=1
//   version=5.2.2.0
//   published=2025-03-14T09:26:53Z
//   notes=v5.2.2.0
//   notes=
//   notes=1.增加车辆分组功能
//
//   [vandrel-linux-x86_64]
//   size=8821544
//   sha256=0f3c8e0d5a...(64 hex digits)
//
// The signature file "vandrel.inf.sig" holds the Ed25519 signature (RFC 8032) of the
// information file's exact bytes, as the Base64 text of its 64 bytes (blanks and line ends
// around it do not count). The client reads the information file only when the signature
// verifies with the public key it was built with (kUpdatePublicKey, Korvane/Deployment.h); the
// executable is then trusted through the size and digest the signed file names.
//
// Publishing a release (scripts/sign-update does all of it):
//   1. put the executable into the update folder under its published name;
//   2. write vandrel.inf naming the version, the time of publication, the notes, and the
//      file's size and SHA-256;
//   3. sign it with the private key: openssl pkeyutl -sign -rawin -inkey KEY -in vandrel.inf
//      -out raw.sig; base64 -w0 raw.sig > vandrel.inf.sig. Without a valid signature nothing
//      is offered, so the signature goes in last and is removed first when a release changes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kUpdateInfoPath = "/client/update/vandrel.inf";
inline constexpr const char* kUpdateSignaturePath = "/client/update/vandrel.inf.sig";
inline constexpr const char* kUpdateFolderPath = "/client/update/";
// The format of information files this client reads and writes.
inline constexpr int kUpdateFormat = 1;

// A published client file.
struct TUpdateFile {
  std::uint64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
};

struct TUpdateInfo {
  std::string version;
  std::string published;                     // "YYYY-MM-DDThh:mm:ssZ"; empty when the file names no time
  std::string notes;                         // lines joined by CR LF
  std::map<std::string, TUpdateFile> files;  // by file name
};

// The name of this client's file on the update server: on Windows the installer of the new
// version, "vandrel-setup.exe", which replaces every file of the installation and its entry
// in "Apps & features"; on Linux the executable, "vandrel-linux-<machine>".
std::string UpdateFileName();

// The description the update server publishes for this client's own version, without files.
TUpdateInfo InfoOfThisVersion();

// Reads an information file; nullopt when it is not valid UTF-8, is of another format or its
// [update] section has no valid version or a malformed time of publication. A file section without a valid size or digest is
// left out.
std::optional<TUpdateInfo> ParseUpdateInfo(std::string_view text);

// The information file text of a description (LF line ends, this client's format).
std::string FormatUpdateInfo(const TUpdateInfo& info);

// True when the text is a time of publication "YYYY-MM-DDThh:mm:ssZ" (UTC). Such texts
// compare as their times do.
bool IsPublicationTime(std::string_view text);

// The numbers of a version text; nullopt unless it is decimal numbers joined by single dots.
std::optional<std::vector<std::uint64_t>> ParseVersion(std::string_view version);

// True when `candidate` is a higher version number than `current`; false when either is not
// a version number.
bool IsNewerVersion(std::string_view candidate, std::string_view current);
