// JSON text written straight into a string, for answers too large to build as a document
// first. The bytes are those nlohmann's dump() writes for the same values without indent:
// the short escapes \b \t \n \f \r \" \\, other control characters as \u00xx, every other
// character (UTF-8 and DEL) as it is, and each byte that is not part of well-formed UTF-8
// replaced by U+FFFD the way its "replace" error handler does it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace devservice {

// Appends `text` as a quoted JSON string.
void AppendJsonString(std::string& out, std::string_view text);

// Writes objects, arrays and their values in order, with the commas between them.
class JsonTextWriter {
 public:
  explicit JsonTextWriter(std::string& out) : out_(out) {}

  JsonTextWriter& beginObject();
  JsonTextWriter& endObject();
  JsonTextWriter& beginArray();
  JsonTextWriter& endArray();
  // A member's name; its value follows.
  JsonTextWriter& key(std::string_view name);
  JsonTextWriter& string(std::string_view text);
  JsonTextWriter& number(std::int64_t value);
  // A member whose value is a string.
  JsonTextWriter& member(std::string_view name, std::string_view text) { return key(name).string(text); }

 private:
  // The comma before a value or member that follows another one.
  void separate();

  std::string& out_;
  bool afterValue_ = false;
};

}  // namespace devservice
