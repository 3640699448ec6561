// Reads the service's JSON answers with the value rules every call relies on:
// a missing member reads as false, 0 or ""; null reads as 0 or "" (never as a Boolean);
// numbers read as integers are rounded, and one that does not fit the integer it is read
// into is EBadAnswer; any other type than the one read is EBadAnswer.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Korvane {

// Bodies beyond these limits are refused (EBadAnswer) by every reader of answers. They lie far
// above any answer of the service: the deepest nests four levels (the envelope, "result",
// "car_lists", a vehicle; or the envelope, "error", "validates", a field's texts), and the
// largest object is a vehicle of a list page, with a few dozen members. Within them, reading a
// body takes time in proportion to its size, and memory too (at worst some tens of bytes for
// each byte of a body of nothing but brackets).
inline constexpr int kMaxJsonDepth = 64;               // containers open at once, the outermost counted
inline constexpr std::size_t kMaxJsonMembers = 10000;  // distinct member names of one object

// A JSON number (or Boolean) as the client shows it: an integral value without a fraction
// ("30", not "30.0"), any other as the shortest decimal that reads back as the same double,
// never with an exponent ("0.00001", "1000000000000000000000").
std::string ScalarNumberText(const nlohmann::ordered_json& value);

class JsonObject {
 public:
  // Parses a body that must be one JSON object within the limits above; throws EBadAnswer
  // otherwise. A member named twice keeps its first place and its last value.
  static JsonObject Parse(std::string_view body);

  bool Has(const char* name) const;
  bool Bool(const char* name) const;
  // The number rounded to the nearest integer (halves away from zero).
  long long Int(const char* name) const;
  // As Int, for a member kept in an int: EBadAnswer outside its range.
  int Int32(const char* name) const;
  double Float(const char* name) const;
  std::string Text(const char* name) const;
  // Any scalar as text: a text as it is, a number as its decimal text, null as "".
  // A missing member is EBadAnswer.
  std::string ScalarText(const char* name) const;
  // The member object; EBadAnswer when it is missing or not an object.
  JsonObject Object(const char* name) const;
  // The member, an array of objects; EBadAnswer when it is missing or not an array of objects.
  std::vector<JsonObject> ObjectArray(const char* name) const;
  // Members of an object member, in document order, each an array of texts: the texts of all
  // members joined in order. EBadAnswer when the member is not an object of text arrays.
  std::vector<std::string> TextsOfObject(const char* name) const;

 private:
  JsonObject(std::shared_ptr<const nlohmann::ordered_json> root, const nlohmann::ordered_json* node)
      : root_(std::move(root)), node_(node) {}
  const nlohmann::ordered_json* Member(const char* name) const;

  std::shared_ptr<const nlohmann::ordered_json> root_;
  const nlohmann::ordered_json* node_;
};

}  // namespace Korvane
