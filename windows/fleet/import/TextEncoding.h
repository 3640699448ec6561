// The encoding of a text file made by a spreadsheet, detected from its bytes and never guessed:
// UTF-8 (with or without the byte-order mark) when every byte sequence is valid UTF-8, else
// code page 936 (GBK, as Excel saves CSV on a Chinese Windows) when every one is valid there,
// else neither, with the line on which the last of the two failed.
#pragma once

#include <string>
#include <string_view>

namespace fleetimport {

enum class TEncoding { kUtf8, kGbk, kNeither };

struct TDetectedEncoding {
  TEncoding encoding = TEncoding::kNeither;
  int failedLine = 0;  // kNeither: the first line (from 1) that neither encoding can read
};

TDetectedEncoding DetectEncoding(std::string_view bytes);

// The first line (from 1) with a byte sequence that is not valid UTF-8; 0 when all is valid.
int FirstInvalidUtf8Line(std::string_view bytes);
// The same for code page 936.
int FirstInvalidGbkLine(std::string_view bytes);

// The file's text as UTF-8, the byte-order mark left out; empty with `failedLine` set when
// the file is in neither encoding.
std::string DecodeText(std::string_view bytes, int& failedLine);

}  // namespace fleetimport
