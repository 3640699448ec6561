// Field rules of user input and service data: named patterns, mobile carriers, short
// location texts. Texts are UTF-8; patterns and byte counts work on their code-page-936 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Korvane {

// "LoginName", "Password", "IllegalChar", "Float" or "Phone"; any other name is false.
bool CheckPattern(const std::string& text, const std::string& patternName);

// The named pattern over code-page-936 bytes with PCRE2 allowed at most `limit` backtracking
// steps (and as deep a backtracking stack): 1 a match, 0 none, -1 the limit was reached,
// -2 an unknown name. Shows that no text makes a pattern backtrack more than a bound.
int MatchWithinLimit(std::string_view cp936, const std::string& patternName, std::uint32_t limit);

// "CM", "CU", "CT", "Unknown" (11 bytes, no known prefix) or "Invalid" (not 11 bytes).
std::string GetCarrier(const std::string& mobileNumber);

// The display form of a position: "浙江省,杭州市,西湖区" -> "浙江杭州市西湖区".
std::string ShortLocation(const std::string& location);
// The same, written over `text` (which keeps its room, so a loop over many positions does not
// allocate for each).
void WriteShortLocation(std::string_view location, std::string& text);

}  // namespace Korvane
