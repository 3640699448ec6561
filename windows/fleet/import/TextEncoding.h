// The encoding of a text file made by a spreadsheet, detected from its bytes and never guessed:
// UTF-16 when it starts with a byte-order mark of UTF-16 (Excel's "Unicode text"); UTF-8 (with
// or without the byte-order mark) when every byte sequence is valid UTF-8; else GB18030 (code
// page 54936, of which GBK, code page 936, is the two-byte part: what Excel saves as CSV on a
// Chinese Windows) when every one is valid there; else none, with the line where the file stops
// being readable.
#pragma once

#include <string>
#include <string_view>

namespace fleetimport {

enum class TEncoding { kUtf8, kUtf16, kGb18030, kNeither };

// The file's text as UTF-8, the byte-order mark left out; empty with `failedLine` set (from 1)
// when it is in none of the encodings: for a UTF-16 file or one marked as UTF-8, the first line
// that is not valid in it; otherwise the later of the first lines that UTF-8 and GB18030 fail
// on (the encoding that reads further is the file's).
std::string DecodeText(std::string_view bytes, int& failedLine, TEncoding* encoding = nullptr);

}  // namespace fleetimport
