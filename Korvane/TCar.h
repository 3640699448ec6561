// One vehicle record: twenty texts kept in a single buffer.
//
// A fleet holds up to a hundred thousand records, and most of their texts are short. Twenty
// separate strings would cost twenty string objects and several allocations per vehicle;
// here a record is one small object and one buffer holding every text, each followed by a
// NUL. The fields still read and write like strings (`car->plate_number = "浙A12345"`,
// `car->plate_number == other`, `std::string plate = car->plate_number`); a write builds the
// buffer anew, which is cheap for a record and rare next to the reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/Prefetch.h"

namespace Korvane {

class TCar;

// The record's buffer: the width of the ends that follow (2 bytes while the texts take less
// than 64 KiB, as nearly every record's do, 4 otherwise), the end of each text (exclusive,
// before its NUL), then the texts.
class CarTexts {
 public:
  static constexpr int kCount = 20;

  CarTexts() = default;
  CarTexts(const CarTexts& other);
  CarTexts& operator=(const CarTexts& other);
  CarTexts(CarTexts&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  CarTexts& operator=(CarTexts&& other) noexcept;
  ~CarTexts() { delete[] block_; }

  std::string_view get(int index) const {
    if (block_ == nullptr) return {};
    const std::uint32_t from = start(index);
    return {text() + from, end(index) - from};
  }
  const char* c_str(int index) const;
  // The texts from `first` to `last` as they lie in the buffer, each parted from the next by
  // its NUL.
  std::string_view run(int first, int last) const {
    if (block_ == nullptr) return {};
    const std::uint32_t from = start(first);
    return {text() + from, end(last) - from};
  }
  void set(int index, std::string_view text);
  // All twenty texts at once, in one allocation.
  void assign(const std::string_view (&texts)[kCount]);
  // Bytes held on the heap (for the memory figures of the benchmarks).
  std::size_t heapBytes() const;
  // Asks the processor to start loading the buffer (its first 256 bytes: most records').
  void prefetch() const {
    if (block_ != nullptr) {
      platform::PrefetchForRead(block_);
      platform::PrefetchForRead(block_ + 64);
      platform::PrefetchForRead(block_ + 128);
      platform::PrefetchForRead(block_ + 192);
    }
  }

 private:
  std::uint32_t start(int index) const { return index == 0 ? 0 : end(index - 1) + 1; }
  std::uint32_t end(int index) const {
    if (narrow()) {
      std::uint16_t value = 0;
      std::memcpy(&value, block_ + 1 + index * sizeof value, sizeof value);
      return value;
    }
    std::uint32_t value = 0;
    std::memcpy(&value, block_ + 1 + index * sizeof value, sizeof value);
    return value;
  }
  std::size_t blockBytes() const;
  bool narrow() const { return block_[0] == sizeof(std::uint16_t); }
  const char* text() const { return block_ + 1 + kCount * static_cast<unsigned char>(block_[0]); }

  // Owned; a plain pointer rather than a smart one keeps the record a standard-layout class
  // with every standard library. None while every text is empty.
  char* block_ = nullptr;
};

// A text field of the record it is a member of. It holds nothing itself: it finds its record
// from its own address, as the fields are the record's first members, one byte each, in
// index order.
template <int Index>
class CarText {
 public:
  CarText() = default;
  CarText(const CarText&) = delete;  // the record copies its texts as a whole
  CarText& operator=(const CarText& other) { return *this = other.view(); }
  template <int Other>
  CarText& operator=(const CarText<Other>& other) {
    return *this = other.view();
  }

  CarText& operator=(std::string_view text);
  CarText& operator=(const std::string& text) { return *this = std::string_view(text); }
  CarText& operator=(const char* text) { return *this = std::string_view(text); }

  std::string_view view() const;
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }
  std::string str() const { return std::string(view()); }
  const char* c_str() const;

  bool empty() const { return view().empty(); }
  std::size_t size() const { return view().size(); }
  std::size_t find(std::string_view what, std::size_t from = 0) const { return view().find(what, from); }
  std::string substr(std::size_t from, std::size_t count = std::string::npos) const {
    return std::string(view().substr(from, count));
  }
  void clear() { *this = std::string_view(); }

  friend bool operator==(const CarText& text, std::string_view other) { return text.view() == other; }
  friend auto operator<=>(const CarText& text, std::string_view other) { return text.view() <=> other; }
  friend std::string operator+(const CarText& text, std::string_view other) {
    return std::string(text.view()).append(other);
  }
  friend std::string operator+(std::string other, const CarText& text) { return other.append(text.view()); }

 private:
  const TCar& record() const;
  TCar& record();
};

template <int Index>
std::ostream& operator<<(std::ostream& out, const CarText<Index>& text) {
  return out << text.view();
}

class TCar {
 public:
  enum Field : int {
    kRegisterContactNumber,
    kLocateNumber,
    kPlateNumber,
    kDriverName,
    kExpectedFlow,
    kDriverGender,
    kDriverIdNumber,
    kModel1,
    kModel2,
    kModel3,
    kModel4,
    kLength,
    kTonnage,
    kVolume,
    kWidth,
    kHeight,
    kDescription,
    kLocation,
    kLocatedTime,
    kLocateStatus
  };

  TCar() = default;
  TCar(const TCar& other) : texts(other.texts) {}
  TCar& operator=(const TCar& other) {
    texts = other.texts;
    return *this;
  }

  std::string_view text(Field field) const { return texts.get(field); }
  // The texts of the fields from `first` to `last`, each parted from the next by a NUL.
  std::string_view textsFrom(Field first, Field last) const { return texts.run(first, last); }
  void setText(Field field, std::string_view value) { texts.set(field, value); }

  CarText<kRegisterContactNumber> register_contact_number;
  CarText<kLocateNumber> locate_number;
  CarText<kPlateNumber> plate_number;
  CarText<kDriverName> driver_name;
  CarText<kExpectedFlow> expected_flow;
  CarText<kDriverGender> driver_gender;
  CarText<kDriverIdNumber> driver_id_number;
  CarText<kModel1> model_1;
  CarText<kModel2> model_2;
  CarText<kModel3> model_3;
  CarText<kModel4> model_4;
  CarText<kLength> length;
  CarText<kTonnage> tonnage;
  CarText<kVolume> volume;
  CarText<kWidth> width;
  CarText<kHeight> height;
  CarText<kDescription> description;
  CarText<kLocation> location;
  CarText<kLocatedTime> located_time;
  CarText<kLocateStatus> locate_status;

  // The texts the fields above read and write. Public only so that the record keeps the
  // standard layout the fields rely on to find it.
  CarTexts texts;
};

static_assert(std::is_standard_layout_v<TCar>);
static_assert(offsetof(TCar, locate_status) == TCar::kLocateStatus);

template <int Index>
const TCar& CarText<Index>::record() const {
  return *reinterpret_cast<const TCar*>(reinterpret_cast<const char*>(this) - Index);
}

template <int Index>
TCar& CarText<Index>::record() {
  return *reinterpret_cast<TCar*>(reinterpret_cast<char*>(this) - Index);
}

template <int Index>
std::string_view CarText<Index>::view() const {
  return record().texts.get(Index);
}

template <int Index>
const char* CarText<Index>::c_str() const {
  return record().texts.c_str(Index);
}

template <int Index>
CarText<Index>& CarText<Index>::operator=(std::string_view text) {
  record().texts.set(Index, text);
  return *this;
}

}  // namespace Korvane
