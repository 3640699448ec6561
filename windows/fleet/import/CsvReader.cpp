/*
 * Turns the bytes of a CSV file into sheet rows: the bytes are decoded to UTF-8, then a one-pass
 * parser walks the text with a single index, reading records field by field while a read budget
 * counts rows, fields and columns. The first error stops the walk and leaves only its message.
 */
#include "windows/fleet/import/CsvReader.h"

#include <algorithm>

#include "windows/fleet/import/ReadBudget.h"
#include "windows/fleet/import/TextEncoding.h"

namespace fleetimport {
namespace {

// The characters after which the export put a single quote before a field.
bool StartsAFormula(std::string_view field) {
  // Example: "'=A1" loses its quote and gives "=A1"; "'abc" and a lone "'" are kept as they are.
  return !field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
}

std::string WithoutFormulaGuard(std::string field) {
  if (field.size() > 1 && field.front() == '\'' && StartsAFormula(std::string_view(field).substr(1))) field.erase(0, 1);
  return field;
}

class TCsvParser {
 public:
  TCsvParser(std::string_view text, std::size_t fileBytes, TReadProgress* progress = nullptr)
      : text_(text), budget_(fileBytes, progress) {}

  TSheetRows parse() {
    while (i_ < text_.size() && rows_.error.empty()) readRecord();
    // Rows read before an error are dropped, so a caller gets either all rows or only the error.
    if (!rows_.error.empty()) rows_.rows.clear();
    return std::move(rows_);
  }

 private:
  void readRecord() {
    if (!budget_.nextRow()) {
      rows_.error = budget_.error();
      return;
    }
    TSheetRow row;
    row.line = line_;
    bool ended = false;
    while (!ended) {
      const int fieldLine = line_;
      std::string field = WithoutFormulaGuard(readField());
      if (!rows_.error.empty()) return;
      // A field is charged with the line it began on, earlier than line_ for a quoted field with
      // line breaks; the column count is the one this field would make.
      if (!budget_.take(fieldLine, field) || !budget_.takeColumns(row.line, row.cells.size() + 1)) {
        rows_.error = budget_.error();
        return;
      }
      row.cells.push_back(std::move(field));
      // A record ends at the first character after a field that is not a comma; "a," at the end of
      // the text still reads a second, empty field.
      ended = i_ >= text_.size() || text_[i_] != ',';
      if (!ended) ++i_;
    }
    skipLineEnd();
    // Records whose cells are all empty, such as blank lines, are dropped, though the budget has
    // already counted them.
    if (std::any_of(row.cells.begin(), row.cells.end(), [](const std::string& cell) { return !cell.empty(); }))
      rows_.rows.push_back(std::move(row));
  }

  std::string readField() {
    std::string field;
    if (i_ < text_.size() && text_[i_] == '"') {
      ++i_;
      readQuoted(field);
    }
    // Text after a closing quote (or an unquoted field) runs to the next comma or line end.
    while (i_ < text_.size() && text_[i_] != ',' && text_[i_] != '\r' && text_[i_] != '\n') field += text_[i_++];
    return field;
  }

  // A quote that never closes would take the rest of the file into one cell: refused, naming
  // the line it opens on.
  void readQuoted(std::string& field) {
    const int opened = line_;
    while (i_ < text_.size()) {
      const char c = text_[i_++];
      if (c == '"') {
        if (i_ < text_.size() && text_[i_] == '"') {
          field += '"';
          ++i_;
          continue;
        }
        return;
      }
      // Counting line breaks inside quotes keeps later records' line numbers true.
      if (c == '\n') ++line_;
      field += c;
    }
    rows_.error = "第 " + std::to_string(opened) + " 行的引号没有结束:从那里到文件末尾成了一个单元格";
  }

  void skipLineEnd() {
    // Takes CR LF, LF or a lone CR as one line end; line_ advances even at the end of the text.
    if (i_ < text_.size() && text_[i_] == '\r') ++i_;
    if (i_ < text_.size() && text_[i_] == '\n') ++i_;
    ++line_;
  }

  std::string_view text_;
  TReadBudget budget_;
  std::size_t i_ = 0;
  int line_ = 1;
  TSheetRows rows_;
};

}  // namespace

TSheetRows ParseCsv(std::string_view text) { return TCsvParser(text, text.size()).parse(); }

TSheetRows ReadCsvBytes(std::string_view bytes, TReadProgress* progress) {
  int failedLine = 0;
  const std::string text = DecodeText(bytes, failedLine);
  if (failedLine > 0) {
    TSheetRows rows;
    // The two leading bytes only choose the error's wording; the decoding is DecodeText's.
    const bool utf16 = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
    rows.error = "文件第 " + std::to_string(failedLine) + " 行" +
                 (utf16 ? "不是有效的 UTF-16 编码" : "既不是有效的 UTF-8 编码,也不是有效的 GB18030 编码");
    return rows;
  }
  // The budget is sized by the file's bytes, not by the decoded text.
  return TCsvParser(text, bytes.size(), progress).parse();
}

TSheetRows ReadCsvFile(const std::string& path, TReadProgress* progress) {
  std::string bytes, error;
  if (!ReadWholeFile(path, bytes, error)) {
    TSheetRows rows;
    rows.error = error;
    return rows;
  }
  return ReadCsvBytes(bytes, progress);
}

}  // namespace fleetimport
