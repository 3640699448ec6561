// The parameters of a signed service request, decoded: what the client really sent.
#pragma once

#include <map>
#include <string>

#include "Korvane/Codec.h"

namespace testsupport {

using Parameters = std::map<std::string, std::string>;

// The signed parameters of a request target ("/car/list?key=..&parameters=..&sign=.."),
// decoded.
inline Parameters DecodedParameters(const std::string& target) {
  Parameters decoded;
  const std::size_t query = target.find('?');
  if (query == std::string::npos) return decoded;
  std::string encoded;
  std::size_t start = query + 1;
  // The <= bound visits the empty piece after a trailing '&' once; start then passes size and the
  // loop ends.
  while (start <= target.size()) {
    std::size_t end = target.find('&', start);
    if (end == std::string::npos) end = target.size();
    const std::string pair = target.substr(start, end - start);
    // Only the pair named "parameters" is kept (11 is the length of "parameters="), and a later
    // one replaces an earlier one; without it, encoded stays empty.
    if (pair.rfind("parameters=", 0) == 0) encoded = Korvane::UrlDecode(pair.substr(11));
    start = end + 1;
  }
  const std::string text = Korvane::Base64Decode(encoded);
  start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    // Pieces without '=' are skipped, and a repeated name keeps its last value: "a=1&a=2" gives a
    // = "2".
    if (equals != std::string::npos)
      decoded[Korvane::UrlDecode(pair.substr(0, equals))] = Korvane::UrlDecode(pair.substr(equals + 1));
    start = end + 1;
  }
  return decoded;
}

}  // namespace testsupport
