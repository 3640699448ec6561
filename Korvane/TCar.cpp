#include "Korvane/TCar.h"

#include <cstring>
#include <stdexcept>

namespace Korvane {
namespace {

constexpr std::size_t kHeaderBytes = CarTexts::kCount * sizeof(std::uint32_t);

// The block for these texts: the ends, then each text and its NUL.
char* BuildBlock(const std::string_view (&texts)[CarTexts::kCount]) {
  std::size_t total = 0;
  for (const std::string_view text : texts) total += text.size() + 1;
  if (total == CarTexts::kCount) return nullptr;  // every text empty
  if (total > UINT32_MAX) throw std::length_error("vehicle record too long");
  char* block = new char[kHeaderBytes + total];
  std::uint32_t ends[CarTexts::kCount];
  char* out = block + kHeaderBytes;
  std::uint32_t offset = 0;
  for (int i = 0; i < CarTexts::kCount; ++i) {
    if (!texts[i].empty()) std::memcpy(out + offset, texts[i].data(), texts[i].size());
    offset += static_cast<std::uint32_t>(texts[i].size());
    out[offset] = '\0';
    ends[i] = offset;
    ++offset;
  }
  std::memcpy(block, ends, sizeof ends);
  return block;
}

std::size_t BlockBytes(const char* block) {
  std::uint32_t last = 0;
  std::memcpy(&last, block + kHeaderBytes - sizeof last, sizeof last);
  return kHeaderBytes + last + 1;
}

}  // namespace

CarTexts::CarTexts(const CarTexts& other) {
  if (other.block_ == nullptr) return;
  const std::size_t bytes = BlockBytes(other.block_);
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

std::size_t CarTexts::heapBytes() const { return block_ != nullptr ? BlockBytes(block_) : 0; }

}  // namespace Korvane
