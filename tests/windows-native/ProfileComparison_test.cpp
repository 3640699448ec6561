// config.ini read and written by the client's own profile code (TIniFile) and by Windows'
// private-profile functions, over one table of files and operations. Each row names whether
// the two agree; where the client keeps a behaviour of its own, the row says why.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "WindowsFiles.h"
#include "platform/platform.h"
#include "settings/IniFile.h"

namespace {

constexpr const char* kAbsent = "<default>";

struct ProfileRow {
  const char* label;
  std::optional<std::string> file;  // the file's bytes before; nullopt: no file
  bool write;                       // false: read the key; true: write `value` to it
  const char* section;
  const char* key;
  std::string value;       // UTF-8; written rows only
  const char* difference;  // nullptr: client and Windows agree; else why they differ
};

const std::string kLong(5000, 'v');

// Wine's WritePrivateProfileString writes the whole file anew from what it read: blank lines
// dropped, blanks around "=" removed, every line ending in CR LF. The client changes the key's
// line only and keeps every other byte, so that a file edited by hand or by another tool stays
// as it was; what either file reads as is the same (checked for every written row).
constexpr const char* kWineRewrites = "Wine writes every line anew; the client keeps the others";

const ProfileRow kRows[] = {
    // ---- Reading -------------------------------------------------------------------------
    {"case of names", "[korvane]\r\nUSER=abc\r\n", false, "KORVANE", "user", "", nullptr},
    {"blanks around names", "[ KORVANE ]\r\n  user \t= abc\r\n", false, "KORVANE", "user", "", nullptr},
    {"blanks around the value", "[KORVANE]\r\nuser=  pa ss \t\r\n", false, "KORVANE", "user", "", nullptr},
    {"double quotes around the value", "[KORVANE]\r\nuser=\"abc\"\r\n", false, "KORVANE", "user", "", nullptr},
    {"single quotes around the value", "[KORVANE]\r\nuser='abc'\r\n", false, "KORVANE", "user", "", nullptr},
    {"quotes around blanks", "[KORVANE]\r\nuser=\" a b \"\r\n", false, "KORVANE", "user", "", nullptr},
    {"one quote only", "[KORVANE]\r\nuser=\"abc\r\n", false, "KORVANE", "user", "", nullptr},
    {"quotes that do not match", "[KORVANE]\r\nuser=\"abc'\r\n", false, "KORVANE", "user", "", nullptr},
    {"quotes inside the value", "[KORVANE]\r\nuser=a\"b\"c\r\n", false, "KORVANE", "user", "", nullptr},
    {"a lone quote", "[KORVANE]\r\nuser=\"\r\n", false, "KORVANE", "user", "", nullptr},
    {"two pairs of quotes", "[KORVANE]\r\nuser=\"\"a\"\"\r\n", false, "KORVANE", "user", "", nullptr},
    {"tabs around name and value", "[KORVANE]\r\n\tuser\t=\tabc\t\r\n", false, "KORVANE", "user", "", nullptr},
    {"duplicate keys", "[GRID]\r\nsortby=3\r\nSORTBY=4\r\n", false, "GRID", "sortby", "", nullptr},
    {"duplicate sections, key in both", "[GRID]\r\nsortby=3\r\n[grid]\r\nsortby=4\r\n", false, "GRID", "sortby", "",
     nullptr},
    {"duplicate sections, key in the second", "[GRID]\r\nx=1\r\n[GRID]\r\nsortby=4\r\n", false, "GRID", "sortby", "",
     nullptr},
    {"no final line break", "[GRID]\r\nfontsize=12", false, "GRID", "fontsize", "", nullptr},
    {"lone CR line ends", "[GRID]\rfontsize=9\rsortby=2\r", false, "GRID", "sortby", "", nullptr},
    {"lone CR inside a value", "[GRID]\r\nsortby=2\rx\r\n", false, "GRID", "sortby", "", nullptr},
    {"LF line ends", "[GRID]\nfontsize=12\ncol0=80\n", false, "GRID", "col0", "", nullptr},
    {"CR LF line ends", "[GRID]\r\nfontsize=12\r\ncol0=80\r\n", false, "GRID", "col0", "", nullptr},
    {"code page 936 value", "[KORVANE]\r\nuser=\xD5\xC5\xC8\xFD\r\n", false, "KORVANE", "user", "", nullptr},
    {"code page 936 key", "[KORVANE]\r\n\xD3\xC3\xBB\xA7=abc\r\n", false, "KORVANE", "用户", "", nullptr},
    {"value of 5000 bytes", "[KORVANE]\r\nuser=" + kLong + "\r\n", false, "KORVANE", "user", "", nullptr},
    {"empty value", "[KORVANE]\r\nuser=\r\n", false, "KORVANE", "user", "", nullptr},
    {"line without equals sign", "[KORVANE]\r\nuser\r\n", false, "KORVANE", "user", "", nullptr},
    {"equals sign in the value", "[KORVANE]\r\nuser=a=b\r\n", false, "KORVANE", "user", "", nullptr},
    {"text after the section's bracket", "[GRID] x\r\nsortby=2\r\n", false, "GRID", "sortby", "", nullptr},
    {"missing key", "[KORVANE]\r\nuser=a\r\n", false, "KORVANE", "password", "", nullptr},
    {"missing section", "[GRID]\r\nuser=a\r\n", false, "KORVANE", "user", "", nullptr},
    {"missing file", std::nullopt, false, "KORVANE", "user", "", nullptr},
    {"key before any section", "user=a\r\n[KORVANE]\r\n", false, "KORVANE", "user", "", nullptr},
    {"UTF-8 byte order mark", "\xEF\xBB\xBF[KORVANE]\r\nuser=a\r\n", false, "KORVANE", "user", "",
     "Wine reads the file as UTF-8 after the mark; Windows' profile functions know no UTF-8 and "
     "read the mark as part of the first line, as the client does"},
    {"blank and comment lines inside the section", "[GRID]\r\n\r\n; x=1\r\nsortby=2\r\n", false, "GRID", "sortby", "",
     nullptr},
    {"value of 70000 bytes", "[KORVANE]\r\nuser=" + std::string(70000, 'w') + "\r\n", false, "KORVANE", "user", "",
     nullptr},
    // ---- Writing -------------------------------------------------------------------------
    {"write: new file", std::nullopt, true, "KORVANE", "user", "abc", nullptr},
    {"write: replace in place", "[KORVANE]\r\nuser=old\r\npassword=p\r\n", true, "KORVANE", "user", "new", nullptr},
    {"write: names of another case", "[korvane]\r\nUser = old\r\n", true, "KORVANE", "user", "new", nullptr},
    {"write: key added to its section", "[KORVANE]\r\nuser=a\r\n\r\n[GRID]\r\nsortby=1\r\n", true, "KORVANE",
     "remember", "1", kWineRewrites},
    {"write: section added", "[KORVANE]\r\nuser=a\r\n", true, "GRID", "col3", "120", nullptr},
    {"write: no final line break", "[KORVANE]\r\nuser=a", true, "KORVANE", "password", "b", nullptr},
    {"write: LF line ends", "[GRID]\nsortby=1\nfontsize=9\n", true, "GRID", "sortby", "2", kWineRewrites},
    {"write: lone CR line ends", "[GRID]\rsortby=1\rfontsize=9\r", true, "GRID", "sortby", "2", kWineRewrites},
    {"write: blanks around the value", std::nullopt, true, "KORVANE", "password", " p ",
     "Wine drops the blanks before a written value, the client writes the value as given; "
     "both read it back without blanks"},
    {"write: quoted value", std::nullopt, true, "KORVANE", "password", "\"pw\"", nullptr},
    {"write: code page 936 value", std::nullopt, true, "KORVANE", "user", "张三", nullptr},
    {"write: value of 5000 bytes", std::nullopt, true, "KORVANE", "user", kLong, nullptr},
    {"write: duplicate keys", "[GRID]\r\nsortby=3\r\nsortby=4\r\n", true, "GRID", "sortby", "5", nullptr},
    {"write: comment and blank lines kept", "; note\r\n\r\n[GRID]\r\nx = 1 \r\n", true, "GRID", "y", "2",
     kWineRewrites},
};

// Bytes as they read in the table: control characters and non-ASCII bytes escaped, long runs
// shortened.
std::string Visible(const std::string& bytes) {
  if (bytes.size() > 60) return "<" + std::to_string(bytes.size()) + " bytes>";
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '|') {
      out += "\\|";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

// Everything the file reads as through Windows: every section with every key and value.
std::string WindowsView(const std::string& path) {
  const std::string file = platform::Utf8ToCp936(path);
  std::vector<char> sections(65536), keys(65536), value(65536);
  const DWORD sectionBytes =
      GetPrivateProfileSectionNamesA(sections.data(), static_cast<DWORD>(sections.size()), file.c_str());
  std::string view;
  for (const char* section = sections.data(); section < sections.data() + sectionBytes && *section;
       section += std::strlen(section) + 1) {
    view += std::string("[") + section + "]\n";
    const DWORD keyBytes =
        GetPrivateProfileStringA(section, nullptr, "", keys.data(), static_cast<DWORD>(keys.size()), file.c_str());
    for (const char* key = keys.data(); key < keys.data() + keyBytes && *key; key += std::strlen(key) + 1) {
      const DWORD n =
          GetPrivateProfileStringA(section, key, "", value.data(), static_cast<DWORD>(value.size()), file.c_str());
      view += std::string(key) + "=" + std::string(value.data(), n) + "\n";
    }
  }
  return view;
}

struct Outcome {
  std::string shown;     // for the table
  std::string compared;  // what must agree
};

std::string WindowsRead(const ProfileRow& row, const std::string& path) {
  std::vector<char> buffer(1 << 20);
  const std::string section = platform::Utf8ToCp936(row.section);
  const std::string key = platform::Utf8ToCp936(row.key);
  const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), kAbsent, buffer.data(),
                                           static_cast<DWORD>(buffer.size()), platform::Utf8ToCp936(path).c_str());
  return std::string(buffer.data(), n);
}

Outcome ClientOutcome(const ProfileRow& row, const std::string& path) {
  TIniFile ini(path);
  if (!row.write) {
    const std::string value = platform::Utf8ToCp936(ini.ReadString(row.section, row.key, kAbsent));
    return {Visible(value), value};
  }
  ini.WriteString(row.section, row.key, row.value);
  const std::string file = wintest::ReadBytes(path).value_or("<no file>");
  return {Visible(file), file};
}

Outcome WindowsOutcome(const ProfileRow& row, const std::string& path) {
  if (!row.write) {
    const std::string value = WindowsRead(row, path);
    return {Visible(value), value};
  }
  const std::string section = platform::Utf8ToCp936(row.section);
  const std::string key = platform::Utf8ToCp936(row.key);
  const std::string value = platform::Utf8ToCp936(row.value);
  WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), platform::Utf8ToCp936(path).c_str());
  const std::string file = wintest::ReadBytes(path).value_or("<no file>");
  return {Visible(file), file};
}

// Runs every row through both and prints the table; each row must agree or differ as it says.
TEST(ProfileAgainstWindows, EveryRowAgreesOrDiffersAsItSays) {
  const wintest::TempFolder folder;
  std::printf("| case | client | Windows | same? |\n|---|---|---|---|\n");
  int index = 0;
  for (const ProfileRow& row : kRows) {
    const std::string clientFile = folder.path() + "client" + std::to_string(index) + ".ini";
    const std::string windowsFile = folder.path() + "windows" + std::to_string(index) + ".ini";
    ++index;
    if (row.file) {
      wintest::WriteBytes(clientFile, *row.file);
      wintest::WriteBytes(windowsFile, *row.file);
    }
    const Outcome client = ClientOutcome(row, clientFile);
    const Outcome windows = WindowsOutcome(row, windowsFile);
    const bool same = client.compared == windows.compared;
    if (row.write) {
      EXPECT_EQ(WindowsView(clientFile), WindowsView(windowsFile))
          << row.label << ": Windows reads the client's file otherwise than its own";
    }
    std::printf("| %s | `%s` | `%s` | %s |\n", row.label, client.shown.c_str(), windows.shown.c_str(),
                same ? "yes" : "no");
    if (row.difference == nullptr)
      EXPECT_TRUE(same) << row.label << ": client " << client.shown << ", Windows " << windows.shown;
    else
      EXPECT_FALSE(same) << row.label << " no longer differs (" << row.difference << ")";
  }
}

}  // namespace
