// The INI text itself: which line a name finds, and what a write changes.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "settings/ProfileText.h"

namespace {

// Turns a label into a test name by changing each byte that is no letter or digit to '_': "LF line
// ends" becomes "LF_line_ends". The cast to unsigned char keeps isalnum defined for bytes above
// 127. gtest rejects duplicate names, so two labels differing only in such bytes would clash.
std::string CaseName(std::string label) {
  for (char& c : label)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return label;
}

struct FindCase {
  const char* label;
  const char* text;
  const char* section;
  const char* key;
  // std::nullopt means FindValue finds no value at all, which differs from an empty value "".
  std::optional<std::string> expected;
};

class FindValueTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindValueTest, FindsTheValueOfTheFirstMatchingSectionAndKey) {
  const FindCase& c = GetParam();
  EXPECT_EQ(profile::FindValue(c.text, c.section, c.key), c.expected) << c.label;
}

// Names match without case and with blanks trimmed, the header's included. The value starts after
// the first '=' and is trimmed of spaces and tabs. A line ends at CRLF, LF or a lone CR. The first
// matching section and the first matching key win, and a key must match whole: "col1" does not
// find "col10". The last argument names each instance from its label.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindValueTest,
    testing::Values(
        FindCase{"plain", "[KORVANE]\r\nuser=abc\r\n", "KORVANE", "user", "abc"},
        FindCase{"blanks around the value", "[KORVANE]\r\npassword=  pa ss \t\r\n", "KORVANE", "password", "pa ss"},
        FindCase{"blanks around the name", "[KORVANE]\r\n  user \t= abc\r\n", "KORVANE", "user", "abc"},
        FindCase{"names without case", "[korvane]\r\nUSER=abc\r\n", "KORVANE", "user", "abc"},
        FindCase{"blanks inside the header", "[ GRID ]\r\nsortby=2\r\n", "grid", "sortby", "2"},
        FindCase{"LF line ends", "[GRID]\nfontsize=12\ncol0=80\n", "GRID", "col0", "80"},
        FindCase{"no line end at the end", "[GRID]\r\nfontsize=12", "GRID", "fontsize", "12"},
        FindCase{"empty value", "[KORVANE]\r\npassword=\r\n", "KORVANE", "password", ""},
        FindCase{"equals sign in the value", "[KORVANE]\r\npassword=a=b\r\n", "KORVANE", "password", "a=b"},
        FindCase{"key of another section", "[GRID]\r\nuser=x\r\n[KORVANE]\r\n", "KORVANE", "user", std::nullopt},
        FindCase{"missing section", "[GRID]\r\nfontsize=12\r\n", "KORVANE", "fontsize", std::nullopt},
        FindCase{"missing key", "[KORVANE]\r\nuser=a\r\n", "KORVANE", "autologin", std::nullopt},
        FindCase{"prefix of a key is no key", "[GRID]\r\ncol10=5\r\n", "GRID", "col1", std::nullopt},
        FindCase{"first of two sections", "[GRID]\r\nsortby=3\r\n[GRID]\r\nsortby=4\r\n", "GRID", "sortby", "3"},
        FindCase{"first of two keys", "[GRID]\r\nsortby=3\r\nSORTBY=4\r\n", "GRID", "sortby", "3"},
        FindCase{"line without equals sign", "[GRID]\r\nsortby\r\n", "GRID", "sortby", std::nullopt},
        FindCase{"empty file", "", "GRID", "sortby", std::nullopt},
        FindCase{"lone CR line ends", "[GRID]\rfontsize=9\rsortby=2\r", "GRID", "sortby", "2"},
        FindCase{"lone CR before a section", "[GRID]\rsortby=2\r[KORVANE]\ruser=a", "KORVANE", "user", "a"},
        FindCase{"lone CR ends the value", "[GRID]\r\nsortby=2\rx\r\n", "GRID", "sortby", "2"},
        // Windows drops one pair of matching quotes around a value, after the blanks.
        FindCase{"double quotes around the value", "[KORVANE]\r\nuser= \"abc\" \r\n", "KORVANE", "user", "abc"},
        FindCase{"single quotes around the value", "[KORVANE]\r\nuser='abc'\r\n", "KORVANE", "user", "abc"},
        FindCase{"blanks inside quotes kept", "[KORVANE]\r\nuser=\" a b \"\r\n", "KORVANE", "user", " a b "},
        FindCase{"only the outer pair of quotes", "[KORVANE]\r\nuser=\"\"a\"\"\r\n", "KORVANE", "user", "\"a\""},
        FindCase{"quotes that differ kept", "[KORVANE]\r\nuser=\"abc'\r\n", "KORVANE", "user", "\"abc'"},
        FindCase{"quotes inside kept", "[KORVANE]\r\nuser=a\"b\"c\r\n", "KORVANE", "user", "a\"b\"c"},
        FindCase{"a lone quote kept", "[KORVANE]\r\nuser=\"\r\n", "KORVANE", "user", "\""},
        // The file is code page 936: a UTF-8 byte order mark is three bytes of the first line.
        FindCase{"byte order mark belongs to the first line", "\xEF\xBB\xBF[KORVANE]\r\nuser=a\r\n", "KORVANE", "user",
                 std::nullopt}),
    [](const testing::TestParamInfo<FindCase>& info) { return CaseName(info.param.label); });

// One row: the text before, the section, key and value written, and the whole text expected after.
struct WriteCase {
  const char* label;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

class WithValueTest : public testing::TestWithParam<WriteCase> {};

TEST_P(WithValueTest, ChangesOnlyTheKeysLine) {
  const WriteCase& c = GetParam();
  EXPECT_EQ(profile::WithValue(c.before, c.section, c.key, c.value), c.after) << c.label;
}

// A line that exists is replaced in place, keeping the file's spelling of the key and its own line
// end; "User = old" becomes "User=new". A new key goes after its section's last key, before blank
// lines. A missing section is appended. New lines end in CRLF, and an unterminated last line first
// gets CRLF. A line ending in a lone CR is kept as it is. The value is written verbatim, blanks
// included, and unrelated lines stay untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, WithValueTest,
    testing::Values(
        WriteCase{"new file", "", "KORVANE", "user", "abc", "[KORVANE]\r\nuser=abc\r\n"},
        WriteCase{"replaced in place", "[KORVANE]\r\nuser=old\r\npassword=p\r\n", "KORVANE", "user", "new",
                  "[KORVANE]\r\nuser=new\r\npassword=p\r\n"},
        // The key keeps the name it has in the file, as Windows keeps it.
        WriteCase{"replaced without regard to case", "[korvane]\r\nUser = old\r\n", "KORVANE", "user", "new",
                  "[korvane]\r\nUser=new\r\n"},
        WriteCase{"added at the end of its section", "[KORVANE]\r\nuser=a\r\n\r\n[GRID]\r\nsortby=1\r\n", "KORVANE",
                  "remember", "1", "[KORVANE]\r\nuser=a\r\nremember=1\r\n\r\n[GRID]\r\nsortby=1\r\n"},
        WriteCase{"section added at the end", "[KORVANE]\r\nuser=a\r\n", "GRID", "col3", "120",
                  "[KORVANE]\r\nuser=a\r\n[GRID]\r\ncol3=120\r\n"},
        WriteCase{"unterminated last line", "[KORVANE]\r\nuser=a", "KORVANE", "password", "b",
                  "[KORVANE]\r\nuser=a\r\npassword=b\r\n"},
        WriteCase{"LF lines kept", "[GRID]\nsortby=1\nfontsize=9\n", "GRID", "sortby", "2",
                  "[GRID]\nsortby=2\nfontsize=9\n"},
        WriteCase{"last line ending in a lone CR", "[KORVANE]\r\nuser=a\r", "KORVANE", "password", "b",
                  "[KORVANE]\r\nuser=a\rpassword=b\r\n"},
        WriteCase{"lone CR lines kept", "[GRID]\rsortby=1\rfontsize=9\r", "GRID", "sortby", "2",
                  "[GRID]\rsortby=2\rfontsize=9\r"},
        WriteCase{"blanks kept in the value", "", "KORVANE", "password", " p ", "[KORVANE]\r\npassword= p \r\n"},
        WriteCase{"other lines untouched", "; note\r\n[GRID]\r\nx = 1 \r\n", "GRID", "y", "2",
                  "; note\r\n[GRID]\r\nx = 1 \r\ny=2\r\n"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return CaseName(info.param.label); });

// The section is missing at first. The first write appends it and the others add keys inside it.
// Each key reads back through a section name in another case, and the GRID line stays readable.
TEST(WithValueTest, AWrittenValueReadsBack) {
  const std::string keys[] = {"user", "password", "remember", "autologin"};
  std::string text = "[GRID]\r\nsortby=1\r\n";
  // WithValue returns the new text, which becomes the input of the next call.
  for (const std::string& key : keys) text = profile::WithValue(text, "KORVANE", key, key + "!");
  for (const std::string& key : keys) EXPECT_EQ(profile::FindValue(text, "korvane", key), key + "!") << key;
  EXPECT_EQ(profile::FindValue(text, "GRID", "sortby"), "1");
}

}  // namespace
