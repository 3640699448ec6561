// What counts as blank in a UTF-8 text: ASCII blanks and control characters, U+00A0 and U+3000,
// whole characters only (a lead byte alone or a character that merely shares a byte is none).
#include <gtest/gtest.h>

#include <string_view>

#include "Korvane/Blanks.h"

namespace {

using Korvane::BlankAt;
using Korvane::TrimBlanks;

TEST(Blanks, TrimmingRemovesEveryKindOfBlankAtBothEndsOnly) {
  const struct {
    std::string_view text, trimmed;
  } cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"\xE3\x80\x80杭州\xE3\x80\x80", "杭州"},
      {"\xC2\xA0 杭州 \xC2\xA0", "杭州"},
      {"杭州\xE3\x80\x80广州", "杭州\xE3\x80\x80广州"},
      {"\x01\x7F"
       "A",
       "A"},
      {"杭州，", "杭州，"},              // U+FF0C ends in EF BC 8C: no blank
      {"\xE3\x80", "\xE3\x80"},          // a cut ideographic space is not one
      {"\xC2", "\xC2"},                  // nor a lone lead byte
      {"\xE3\x80\x81", "\xE3\x80\x81"},  // U+3001 shares its first two bytes
  };
  for (const auto& c : cases) EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << c.text;
}

TEST(Blanks, BlankAtGivesTheLengthOfTheWholeCharacter) {
  constexpr std::string_view text = "a \xC2\xA0\xE3\x80\x80z";
  EXPECT_EQ(BlankAt(text, 0), 0u);
  EXPECT_EQ(BlankAt(text, 1), 1u);
  EXPECT_EQ(BlankAt(text, 2), 2u);
  EXPECT_EQ(BlankAt(text, 4), 3u);
  EXPECT_EQ(BlankAt(text, 7), 0u);
  EXPECT_EQ(BlankAt(text, 8), 0u);  // past the end
  static_assert(Korvane::IsBlank(U'\u3000') && Korvane::IsBlank(U'\u00A0') && !Korvane::IsBlank(U'\uFF0C'));
}

}  // namespace
