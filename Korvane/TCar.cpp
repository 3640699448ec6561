#include "Korvane/TCar.h"

#include <cstring>
#include <stdexcept>

namespace Korvane {
namespace {

constexpr std::size_t kHeaderBytes = CarTexts::kCount * sizeof(std::uint32_t);

// The block for these texts: the ends, then each text and its NUL.
std::unique_ptr<char[]> BuildBlock(const std::string_view (&texts)[CarTexts::kCount]) {
  std::size_t total = 0;
  for (const std::string_view text : texts) total += text.size() + 1;
  if (total == CarTexts::kCount) return nullptr;  // every text empty
  if (total > UINT32_MAX) throw std::length_error("vehicle record too long");
  auto block = std::make_unique_for_overwrite<char[]>(kHeaderBytes + total);
  std::uint32_t ends[CarTexts::kCount];
  char* out = block.get() + kHeaderBytes;
  std::uint32_t offset = 0;
  for (int i = 0; i < CarTexts::kCount; ++i) {
    if (!texts[i].empty()) std::memcpy(out + offset, texts[i].data(), texts[i].size());
    offset += static_cast<std::uint32_t>(texts[i].size());
    out[offset] = '\0';
    ends[i] = offset;
    ++offset;
  }
  std::memcpy(block.get(), ends, sizeof ends);
  return block;
}

std::size_t BlockBytes(const char* block) {
  std::uint32_t last = 0;
  std::memcpy(&last, block + kHeaderBytes - sizeof last, sizeof last);
  return kHeaderBytes + last + 1;
}

}  // namespace

CarTexts::CarTexts(const CarTexts& other) {
  if (!other.block_) return;
  const std::size_t bytes = BlockBytes(other.block_.get());
  block_ = std::make_unique_for_overwrite<char[]>(bytes);
  std::memcpy(block_.get(), other.block_.get(), bytes);
}

CarTexts& CarTexts::operator=(const CarTexts& other) {
  if (this != &other) *this = CarTexts(other);
  return *this;
}

std::uint32_t CarTexts::end(int index) const {
  std::uint32_t value = 0;
  std::memcpy(&value, block_.get() + index * sizeof value, sizeof value);
  return value;
}

std::uint32_t CarTexts::start(int index) const { return index == 0 ? 0 : end(index - 1) + 1; }

std::string_view CarTexts::get(int index) const {
  if (!block_) return {};
  const std::uint32_t from = start(index);
  return {text() + from, end(index) - from};
}

const char* CarTexts::c_str(int index) const { return block_ ? text() + start(index) : ""; }

void CarTexts::assign(const std::string_view (&texts)[kCount]) { block_ = BuildBlock(texts); }

void CarTexts::set(int index, std::string_view value) {
  // The new text may be a view into this very buffer: the old block lives until the new one
  // is built.
  std::string_view texts[kCount];
  for (int i = 0; i < kCount; ++i) texts[i] = i == index ? value : get(i);
  block_ = BuildBlock(texts);
}

std::size_t CarTexts::heapBytes() const { return block_ ? BlockBytes(block_.get()) : 0; }

}  // namespace Korvane
