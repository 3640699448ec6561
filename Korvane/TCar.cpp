#include "Korvane/TCar.h"

#include <cstring>
#include <stdexcept>

namespace Korvane {
namespace {

// The bytes before the texts: their ends' width, then the ends.
std::size_t HeaderBytes(std::size_t width) { return 1 + CarTexts::kCount * width; }

template <typename End>
void WriteEnds(char* at, const std::uint32_t (&ends)[CarTexts::kCount]) {
  for (int i = 0; i < CarTexts::kCount; ++i) {
    const End end = static_cast<End>(ends[i]);
    std::memcpy(at + i * sizeof end, &end, sizeof end);
  }
}

// The block for these texts: the ends' width and the ends, then each text and its NUL.
char* BuildBlock(const std::string_view (&texts)[CarTexts::kCount]) {
  std::size_t total = 0;
  for (const std::string_view text : texts) total += text.size() + 1;
  if (total == CarTexts::kCount) return nullptr;  // every text empty
  if (total > UINT32_MAX) throw std::length_error("vehicle record too long");
  const std::size_t width = total <= UINT16_MAX ? sizeof(std::uint16_t) : sizeof(std::uint32_t);
  const std::size_t header = HeaderBytes(width);
  char* block = new char[header + total];
  std::uint32_t ends[CarTexts::kCount];
  char* out = block + header;
  std::uint32_t offset = 0;
  for (int i = 0; i < CarTexts::kCount; ++i) {
    if (!texts[i].empty()) std::memcpy(out + offset, texts[i].data(), texts[i].size());
    offset += static_cast<std::uint32_t>(texts[i].size());
    out[offset] = '\0';
    ends[i] = offset;
    ++offset;
  }
  block[0] = static_cast<char>(width);
  if (width == sizeof(std::uint16_t))
    WriteEnds<std::uint16_t>(block + 1, ends);
  else
    WriteEnds<std::uint32_t>(block + 1, ends);
  return block;
}

}  // namespace

std::size_t CarTexts::blockBytes() const {
  return HeaderBytes(static_cast<unsigned char>(block_[0])) + end(kCount - 1) + 1;
}

CarTexts::CarTexts(const CarTexts& other) {
  if (other.block_ == nullptr) return;
  const std::size_t bytes = other.blockBytes();
  block_ = new char[bytes];
  std::memcpy(block_, other.block_, bytes);
}

CarTexts& CarTexts::operator=(const CarTexts& other) {
  if (this != &other) *this = CarTexts(other);
  return *this;
}

CarTexts& CarTexts::operator=(CarTexts&& other) noexcept {
  if (this != &other) {
    delete[] block_;
    block_ = std::exchange(other.block_, nullptr);
  }
  return *this;
}

const char* CarTexts::c_str(int index) const { return block_ != nullptr ? text() + start(index) : ""; }

void CarTexts::assign(const std::string_view (&texts)[kCount]) {
  char* built = BuildBlock(texts);
  delete[] block_;
  block_ = built;
}

void CarTexts::set(int index, std::string_view value) {
  // The new text may be a view into this very buffer: the old block lives until the new one
  // is built.
  std::string_view texts[kCount];
  for (int i = 0; i < kCount; ++i) texts[i] = i == index ? value : get(i);
  assign(texts);
}

std::size_t CarTexts::heapBytes() const { return block_ != nullptr ? blockBytes() : 0; }

}  // namespace Korvane
