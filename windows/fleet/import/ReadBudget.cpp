#include "windows/fleet/import/ReadBudget.h"

#include <algorithm>

namespace fleetimport {
namespace {

// Far more than any fleet's file: 100 000 vehicles in 20 columns are 2 000 000 cells. Every
// unpacked byte may add a cell (a CSV of commas) up to the cap, and text up to four times
// itself (a shared string may stand in several cells).
constexpr std::size_t kCellCap = 3'000'000;
constexpr std::size_t kBaseTextBytes = 16u * 1024u * 1024u;
constexpr std::size_t kTextBytesPerUnpackedByte = 4;

// A character that no cell of a spreadsheet holds and no vehicle field takes: the C0 controls
// but tab, line feed and carriage return, and DEL.
bool IsControl(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F; }

std::size_t CharacterCount(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

TReadBudget::TReadBudget(std::size_t unpackedBytes, TReadProgress* progress)
    : maxCells_(std::min(kCellCap, std::max<std::size_t>(100'000, unpackedBytes))),
      maxTextBytes_(kBaseTextBytes + kTextBytesPerUnpackedByte * unpackedBytes),
      progress_(progress) {}

bool TReadBudget::nextRow() {
  if (progress_ == nullptr) return true;
  progress_->rowsRead.fetch_add(1, std::memory_order_relaxed);
  return !progress_->stop.load(std::memory_order_relaxed) || fail(kReadCancelled);
}

bool TReadBudget::fail(std::string error) {
  if (error_.empty()) error_ = std::move(error);
  return false;
}

bool TReadBudget::take(int line, std::string_view text, std::size_t emptyBefore) {
  if (std::any_of(text.begin(), text.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); }))
    return fail("第 " + std::to_string(line) + " 行的单元格含有控制字符(如 NUL),不是表格能保存的文字");
  if (text.size() > kCellCharacters && CharacterCount(text) > kCellCharacters)
    return fail("第 " + std::to_string(line) + " 行的单元格超过了 " + std::to_string(kCellCharacters) + " 个字符");
  cells_ += emptyBefore + 1;
  textBytes_ += text.size();
  if (cells_ > maxCells_) return fail("文件超出了导入的限度:多于 " + std::to_string(maxCells_) + " 个单元格");
  if (textBytes_ > maxTextBytes_)
    return fail("文件超出了导入的限度:单元格的文字多于 " + std::to_string(maxTextBytes_ / (1024 * 1024)) + " MB");
  return true;
}

bool TReadBudget::takeColumns(int line, std::size_t columns) {
  if (columns <= static_cast<std::size_t>(kSheetColumns)) return true;
  return fail("第 " + std::to_string(line) + " 行多于 " + std::to_string(kSheetColumns) + " 列");
}

}  // namespace fleetimport
