// The fuzz targets' own view of an answer envelope, read straight from the JSON text: a
// success is a JSON object whose member "success" is the Boolean true, nothing else.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace fuzz {

inline bool EnvelopeIsSuccess(std::string_view json) {
  const auto root = nlohmann::ordered_json::parse(json.begin(), json.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) return false;
  const auto success = root.find("success");
  return success != root.end() && success->is_boolean() && success->get<bool>();
}

}  // namespace fuzz
