// What every fuzz target shares: a check that ends the run on a broken property (libFuzzer
// then saves the input; the corpus replay fails its test), and the input split into parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// The entry point of every target, called by libFuzzer or by the corpus replay.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
  std::abort();
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input cut at every byte 0x00 into `count` parts; missing parts are empty and the last
// part keeps the rest (its zero bytes included). Lets one input carry several texts.
inline std::vector<std::string> SplitParts(std::string_view input, std::size_t count) {
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    const std::size_t zero = input.find('\0');
    if (zero == std::string_view::npos) break;
    parts.emplace_back(input.substr(0, zero));
    input.remove_prefix(zero + 1);
  }
  parts.emplace_back(input);
  parts.resize(count);
  return parts;
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : ::fuzz::Fail(#condition, __FILE__, __LINE__))
#define FUZZ_FAIL(what) ::fuzz::Fail(what, __FILE__, __LINE__)
