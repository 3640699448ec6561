/*
 * Parses an answer body into a document that nlohmann's SAX parser builds through DocumentBuilder,
 * within kMaxJsonDepth and kMaxJsonMembers, and hands out JsonObject views of its objects. Each
 * view holds the shared root and a pointer to its node, so views taken by Object or ObjectArray
 * keep the whole document alive. The accessors check a member's type and throw EBadAnswer naming
 * the member. Int, Float and Text read a missing or null member as zero or empty, and Bool reads
 * only a missing one as false. ScalarText, Object and ObjectArray throw on a missing member.
 */
#include "Korvane/JsonReader.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Korvane/Failures.h"

namespace Korvane {
namespace {

using Json = nlohmann::ordered_json;

// The message names the member, the JSON type found and the one wanted; being [[noreturn]], it
// lets accessors end without a return.
[[noreturn]] void WrongType(const char* name, const Json& value, const char* wanted) {
  throw EBadAnswer(std::string("member \"") + name + "\" is " + value.type_name() + ", not " + wanted);
}

// dump() puts the offending value itself into the message.
[[noreturn]] void OutOfRange(const char* name, const Json& value, const char* integer) {
  throw EBadAnswer(std::string("member \"") + name + "\" is " + value.dump() + ", outside the range of " + integer);
}

// 2^63: the first double above the range of long long.
constexpr double kLongLongEnd = 9223372036854775808.0;

// Builds the document of a body from the parser's events, within the reader's limits. An
// object's members are gathered apart and moved into it whole when it closes, so that none is
// copied while the list grows. A member name is looked for among the members one by one while
// they are few, then through a hashed index: no object costs more than time in proportion to
// its size, however many members it has. A name given twice keeps its first place and takes
// the last value, as nlohmann's own parser has it.
class DocumentBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // Open refuses to go past kMaxJsonDepth, so this reserve means push_back never reallocates open_
  // and never moves the gathered members.
  explicit DocumentBuilder(Json& root) : root_(root) { open_.reserve(kMaxJsonDepth); }

  // Place never returns null, so each handler either returns true and lets the parser go on, or
  // throws.
  bool null() { return Place(Json()) != nullptr; }
  bool boolean(bool value) { return Place(Json(value)) != nullptr; }
  bool number_integer(number_integer_t value) { return Place(Json(value)) != nullptr; }
  bool number_unsigned(number_unsigned_t value) { return Place(Json(value)) != nullptr; }
  // The number's source text is not used; only its double value is kept.
  bool number_float(number_float_t value, const string_t&) { return Place(Json(value)) != nullptr; }
  bool string(string_t& value) { return Place(Json(std::move(value))) != nullptr; }
  bool binary(binary_t& value) { return Place(Json::binary(std::move(value))) != nullptr; }
  bool start_object(std::size_t) { return Open(Json::value_t::object); }
  // The name waits here until its value arrives through Place.
  bool key(string_t& name) {
    key_ = std::move(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Json::value_t::array); }
  bool end_array() { return Close(); }
  // Throws rather than returning false, so the parser's own message reaches the caller as
  // EBadAnswer.
  bool parse_error(std::size_t, const std::string&, const Json::exception& error) { throw EBadAnswer(error.what()); }

 private:
  // Up to this many members, a name is looked for one by one.
  static constexpr std::size_t kFewMembers = 32;

  struct OpenContainer {
    Json* node;
    std::vector<std::pair<std::string, Json>> members;   // of an object, until it closes
    std::unordered_map<std::string, std::size_t> index;  // name to place, beyond kFewMembers
  };

  // Puts a value where the parser stands: the root, the next element or the member named last.
  Json* Place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    OpenContainer& parent = open_.back();
    if (parent.node->is_object()) return &PlaceMember(parent, std::move(value));
    auto& elements = parent.node->get_ref<Json::array_t&>();
    elements.push_back(std::move(value));
    return &elements.back();
  }

  Json& PlaceMember(OpenContainer& object, Json value) {
    if (const auto place = FindMember(object, key_)) {
      Json& member = object.members[*place].second;
      member = std::move(value);
      return member;
    }
    // Only a new name is counted: a repeated name replaces its value in place, so an object never
    // holds more than kMaxJsonMembers members.
    if (object.members.size() == kMaxJsonMembers) {
      throw EBadAnswer("an object of the answer has more than " + std::to_string(kMaxJsonMembers) + " members");
    }
    object.members.emplace_back(std::move(key_), std::move(value));
    IndexNewMember(object);
    return object.members.back().second;
  }

  // Below and at kFewMembers the index is empty, so the scan is the only way to look a name up.
  // Above that, every member is in the index.
  static std::optional<std::size_t> FindMember(const OpenContainer& object, const std::string& name) {
    if (object.members.size() <= kFewMembers) {
      for (std::size_t i = 0; i < object.members.size(); ++i)
        if (object.members[i].first == name) return i;
      return std::nullopt;
    }
    const auto found = object.index.find(name);
    if (found == object.index.end()) return std::nullopt;
    return found->second;
  }

  // Once an object has more than a few members, every one of them is in its index.
  static void IndexNewMember(OpenContainer& object) {
    const std::size_t count = object.members.size();
    if (count <= kFewMembers) return;
    // At the 33rd member the index is empty and all 33 names, places 0 to 32, go in at once. At
    // the 34th, only place 33 is added.
    const std::size_t first = object.index.empty() ? 0 : count - 1;
    for (std::size_t i = first; i < count; ++i) object.index.emplace(object.members[i].first, i);
  }

  bool Open(Json::value_t type) {
    if (open_.size() == static_cast<std::size_t>(kMaxJsonDepth)) {
      throw EBadAnswer("the answer nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    // The node pointer stays valid while the container is open: its parent takes no other value
    // until it closes, so the parent's element or member vector does not grow and move it.
    Json* node = Place(Json(type));
    open_.push_back(OpenContainer{node, {}, {}});
    return true;
  }

  // An array already holds its elements. An object gets its gathered members moved in whole, each
  // name at its first place with its last value.
  bool Close() {
    OpenContainer& closing = open_.back();
    if (closing.node->is_object()) {
      auto& object = closing.node->get_ref<Json::object_t&>();
      object.reserve(closing.members.size());
      for (auto& [name, value] : closing.members) object.emplace_back(std::move(name), std::move(value));
    }
    open_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<OpenContainer> open_;
  std::string key_;
};

}  // namespace

// Integers are written exactly. Zero, including -0.0, and non-finite values read as "0". Other
// doubles use the shortest fixed form, so 2.5 gives "2.5" and 1e20 gives "100000000000000000000".
std::string ScalarNumberText(const Json& value) {
  if (value.is_number_unsigned()) return std::to_string(value.get<unsigned long long>());
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  // A Boolean ends here and reads as "true" or "false".
  if (!value.is_number_float()) return value.dump();
  const double number = value.get<double>();
  if (number == 0 || !std::isfinite(number)) return "0";  // -0.0 too
  // Without a precision, the fixed format is the shortest that reads back the same, and an
  // integral value has no fraction.
  char text[400];
  const auto written = std::to_chars(std::begin(text), std::end(text), number, std::chars_format::fixed);
  return std::string(text, written.ptr);
}

// The root is shared, so every JsonObject taken from this one keeps the whole document alive.
JsonObject JsonObject::Parse(std::string_view body) {
  auto root = std::make_shared<Json>();
  DocumentBuilder builder(*root);
  try {
    Json::sax_parse(body.begin(), body.end(), &builder);
  } catch (const Json::exception& e) {
    throw EBadAnswer(e.what());
  }
  // A body that is valid JSON but an array, text or number is refused here.
  if (!root->is_object()) throw EBadAnswer(std::string("answer is ") + root->type_name() + ", not an object");
  const Json* node = root.get();
  return JsonObject(std::move(root), node);
}

const Json* JsonObject::Member(const char* name) const {
  const auto it = node_->find(name);
  return it == node_->end() ? nullptr : &*it;
}

bool JsonObject::Has(const char* name) const { return Member(name) != nullptr; }

// Unlike the other accessors, a null member is a wrong type here, not false.
bool JsonObject::Bool(const char* name) const {
  const Json* value = Member(name);
  if (value == nullptr) return false;
  if (!value->is_boolean()) WrongType(name, *value, "a Boolean");
  return value->get<bool>();
}

long long JsonObject::Int(const char* name) const {
  const Json* value = Member(name);
  if (value == nullptr || value->is_null()) return 0;
  // An unsigned value above LLONG_MAX cannot be held and is refused rather than wrapped.
  if (value->is_number_unsigned()) {
    const auto number = value->get<unsigned long long>();
    if (number > static_cast<unsigned long long>(LLONG_MAX)) OutOfRange(name, *value, "long long");
    return static_cast<long long>(number);
  }
  if (value->is_number_integer()) return value->get<long long>();
  if (value->is_number_float()) {
    // Rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3.
    const double rounded = std::round(value->get<double>());
    // Written as a negated range so that a NaN fails too. The upper bound is exclusive because
    // 2^63 itself is outside long long, while -2^63 is inside.
    if (!(rounded >= -kLongLongEnd && rounded < kLongLongEnd)) OutOfRange(name, *value, "long long");
    return static_cast<long long>(rounded);
  }
  WrongType(name, *value, "a number");
}

int JsonObject::Int32(const char* name) const {
  const long long number = Int(name);
  // Int returns 0 for a missing member, so out of range here means the member exists and Member is
  // not null.
  if (number < INT_MIN || number > INT_MAX) OutOfRange(name, *Member(name), "int");
  return static_cast<int>(number);
}

// An integer member is converted to double, and a null one reads as 0.0.
double JsonObject::Float(const char* name) const {
  const Json* value = Member(name);
  if (value == nullptr || value->is_null()) return 0.0;
  if (!value->is_number()) WrongType(name, *value, "a number");
  return value->get<double>();
}

std::string JsonObject::Text(const char* name) const {
  const Json* value = Member(name);
  if (value == nullptr || value->is_null()) return {};
  if (!value->is_string()) WrongType(name, *value, "a text");
  return value->get<std::string>();
}

// Unlike Text, a missing member is an error, while null still reads as empty. A number or Boolean
// is turned into its text.
std::string JsonObject::ScalarText(const char* name) const {
  const Json* value = Member(name);
  if (value == nullptr) throw EBadAnswer(std::string("member \"") + name + "\" is missing");
  if (value->is_null()) return {};
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number() || value->is_boolean()) return ScalarNumberText(*value);
  WrongType(name, *value, "a text or number");
}

JsonObject JsonObject::Object(const char* name) const {
  const Json* value = Member(name);
  if (value == nullptr) throw EBadAnswer(std::string("member \"") + name + "\" is missing");
  if (!value->is_object()) WrongType(name, *value, "an object");
  return JsonObject(root_, value);
}

// Each element is a view into the shared document, so the views stay valid as long as any of them
// lives.
std::vector<JsonObject> JsonObject::ObjectArray(const char* name) const {
  const Json* value = Member(name);
  if (value == nullptr) throw EBadAnswer(std::string("member \"") + name + "\" is missing");
  if (!value->is_array()) WrongType(name, *value, "an array");
  std::vector<JsonObject> elements;
  elements.reserve(value->size());
  for (const Json& element : *value) {
    if (!element.is_object()) WrongType(name, element, "an array of objects");
    elements.push_back(JsonObject(root_, &element));
  }
  return elements;
}

// Every member must be an array of texts. Their messages are flattened in member order, with null
// as an empty text, and an error names the inner member rather than `name`. A missing member gives
// an empty list.
std::vector<std::string> JsonObject::TextsOfObject(const char* name) const {
  const Json* value = Member(name);
  if (value == nullptr) return {};
  if (!value->is_object()) WrongType(name, *value, "an object");
  std::vector<std::string> texts;
  for (const auto& [field, messages] : value->items()) {
    if (!messages.is_array()) WrongType(field.c_str(), messages, "an array of texts");
    for (const Json& message : messages) {
      if (message.is_null()) {
        texts.emplace_back();
      } else if (message.is_string()) {
        texts.push_back(message.get<std::string>());
      } else {
        WrongType(field.c_str(), message, "an array of texts");
      }
    }
  }
  return texts;
}

}  // namespace Korvane
