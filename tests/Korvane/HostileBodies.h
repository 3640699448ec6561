// JSON pieces that test the readers' limits: deep nesting and objects of many members.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// `levels` arrays, each inside the one before: "[[[]]]" for 3.
inline std::string Nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// An object of `members` members "m0":0, "m1":0, ...
inline std::string ObjectOfMembers(std::size_t members) {
  std::string object = "{";
  for (std::size_t i = 0; i < members; ++i) object += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":0";
  return object + "}";
}

}  // namespace testsupport
