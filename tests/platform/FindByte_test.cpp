// Finding a byte as memchr does: at every place of runs of every length around the 16-byte
// steps, bytes above 0x7f included, and never beyond the run's end.
#include "platform/FindByte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Finder = std::function<const char*(const char*, char, std::size_t)>;

std::vector<std::pair<const char*, Finder>> Finders() {
  std::vector<std::pair<const char*, Finder>> finders{{"FindByte", platform::FindByte}};
#if defined(VANDREL_HAS_SSE2)
  finders.emplace_back("FindByteSse2", platform::FindByteSse2);
#endif
  return finders;
}

TEST(FindByteTest, FindsTheFirstPlaceAsMemchrDoesAndNothingPastTheEnd) {
  for (const auto& [name, find] : Finders()) {
    for (const char wanted : {'x', '\0', '\x80', '\xe5', '\xff'}) {
      for (std::size_t length = 0; length <= 49; ++length) {
        // The run is followed by the wanted byte: a search that reads past its end finds it.
        std::string bytes(length, 'a');
        bytes += wanted;
        const char* run = bytes.data();
        EXPECT_EQ(find(run, wanted, length), nullptr) << name << " length " << length;
        for (std::size_t place = 0; place < length; ++place) {
          std::string with = bytes;
          with[place] = wanted;
          if (place + 3 < length) with[place + 3] = wanted;  // a later one does not count
          EXPECT_EQ(find(with.data(), wanted, length), with.data() + place)
              << name << " length " << length << " place " << place << " byte " << int(wanted);
        }
      }
    }
  }
}

TEST(FindByteTest, AnUnalignedStartIsSearchedFromWhereItStands) {
  const std::string text = "0123456789abcdef0123456789ABCDEF冷链带尾板";
  for (const auto& [name, find] : Finders()) {
    for (std::size_t from = 0; from < 20; ++from) {
      const std::size_t count = text.size() - from;
      for (const char wanted : {'A', 'f', '0', text[text.size() - 1]}) {
        const auto expected = std::find(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), wanted);
        const char* found = find(text.data() + from, wanted, count);
        EXPECT_EQ(found, expected == text.end() ? nullptr : &*expected) << name << " from " << from;
      }
    }
  }
}

}  // namespace
