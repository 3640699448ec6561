/*
 * Turns the first visible sheet of an .xlsx archive into numbered rows of cell texts.
 * ReadXlsxBytes reads the workbook, its relationships and the optional shared strings and styles,
 * then finds the sheet through ReadWorkbookInfo. ReadSheet streams the sheet, putting each
 * non-empty cell's text into a map keyed by sheet row, with a TReadBudget counting rows and cells.
 * Merged ranges are gathered while reading and filled only after every cell is in, so their first
 * cell's text is known. Rows without text are left out, and each failure comes back as TSheetRows
 * carrying only its error.
 */
#include "windows/fleet/import/XlsxReader.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <vector>

#include "windows/fleet/import/ReadBudget.h"
#include "windows/fleet/import/XlsxNumbers.h"
#include "windows/fleet/import/XlsxParts.h"

namespace fleetimport {
namespace {

// Columns a merged range may fill: far beyond any import's columns, short of a whole sheet row.
constexpr int kMergeColumnLimit = 256;
// The longest column name, "XFD".
constexpr qsizetype kColumnLetters = 3;

using TCells = std::map<int, std::vector<std::string>>;  // sheet row → cell texts

struct TCellRef {
  int row = 0;           // from 1; 0 when the reference has none
  int column = -1;       // from 0; -1 when the reference has none
  bool outside = false;  // past the sheet's last column (XFD) or row (1 048 576)
};

// "AB12": A gives 1, then 1*26+2 = 28, so column 27, row 12. A fourth letter marks the reference
// outside at once.
TCellRef ParseCellRef(QStringView ref) {
  TCellRef cell;
  qsizetype i = 0;
  int column = 0;
  for (; i < ref.size() && ref[i].isLetter(); ++i) {
    if (i >= kColumnLetters) {
      cell.outside = true;
      return cell;
    }
    column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
  }
  if (i > 0) cell.column = column - 1;
  long long row = 0;
  // Digits stop adding once the row passes kSheetRows, so a long run of digits cannot overflow.
  for (; i < ref.size() && ref[i].isDigit() && row <= kSheetRows; ++i) row = row * 10 + (ref[i].unicode() - '0');
  // The clamp to kSheetRows + 1 still marks such a row as outside.
  cell.row = static_cast<int>(std::min<long long>(row, kSheetRows + 1LL));
  cell.outside = cell.column >= kSheetColumns || cell.row > kSheetRows;
  return cell;
}

std::string OutsideTheSheet(QStringView ref) {
  // Only the first 32 characters of the reference go into the message.
  return "工作表中的单元格 \"" + ref.left(32).toString().toStdString() + "\" 超出了表格的范围(最大 XFD1048576)";
}

struct TSheetContext {
  const std::vector<std::string>& shared;
  const std::vector<bool>& dateStyles;
  bool date1904;
};

// The text a cell shows, from its type ("t"), its style ("s") and its value.
std::string CellText(const TSheetContext& context, QStringView type, int style, const std::string& value,
                     const std::string& inlineText) {
  if (type == u"inlineStr") return inlineText;
  if (type == u"s") {
    // Shared string "3" selects shared[3]; an empty or out-of-range index gives an empty cell.
    const std::size_t index = static_cast<std::size_t>(std::max(0, std::atoi(value.c_str())));
    return value.empty() || index >= context.shared.size() ? std::string() : context.shared[index];
  }
  // "1" is TRUE, any other non-empty value FALSE, and no value empty.
  if (type == u"b") return value == "1" ? "TRUE" : value.empty() ? std::string() : "FALSE";
  if (type == u"str" || type == u"e" || value.empty()) return value;
  // A cell with no style (-1) or a style past the styles read shows as a plain number.
  const bool isDate = style >= 0 && static_cast<std::size_t>(style) < context.dateStyles.size() &&
                      context.dateStyles[static_cast<std::size_t>(style)];
  return isDate ? DateText(value, context.date1904) : NumberText(value);
}

// The texts of one <c> element; the reader ends on its end element.
std::string ReadCell(QXmlStreamReader& reader, const TSheetContext& context) {
  const QXmlStreamAttributes attributes = reader.attributes();
  const QString type = attributes.value(QLatin1String("t")).toString();
  const QStringView styleText = attributes.value(QLatin1String("s"));
  const int style = styleText.isEmpty() ? -1 : styleText.toInt();
  std::string value, inlineText;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isEndElement() && reader.name() == u"c") break;
    if (!reader.isStartElement()) continue;
    if (reader.name() == u"v") value = reader.readElementText().toStdString();
    if (reader.name() == u"t") inlineText += reader.readElementText().toStdString();
    // Phonetic runs are skipped whole, so their <t> text stays out of the inline text, while the
    // <t> of each rich run is appended.
    if (reader.name() == u"rPh") reader.skipCurrentElement();
  }
  return CellText(context, type, style, value, inlineText);
}

// Puts a cell's text in, within the budget (the empty cells its row grows by count too).
bool PutCell(TCells& cells, int row, int column, std::string text, TReadBudget& budget) {
  std::vector<std::string>& line = cells[row];
  const std::size_t size = line.size();
  // Row of size 2, text at column 4: grown is 3, and the budget is charged for the text plus the 2
  // empty cells before it.
  const std::size_t grown =
      static_cast<std::size_t>(column) + 1 > size ? static_cast<std::size_t>(column) + 1 - size : 0;
  if (!budget.take(row, text, grown > 0 ? grown - 1 : 0)) return false;
  if (grown > 0) line.resize(static_cast<std::size_t>(column) + 1);
  line[static_cast<std::size_t>(column)] = std::move(text);
  return true;
}

// Every cell of a merged range shows the first cell's text: in the rows that hold any cell
// (a merge over empty rows adds no vehicle), up to the merge column limit.
bool FillMergedRange(TCells& cells, QStringView range, TReadBudget& budget, std::string& error) {
  const qsizetype colon = range.indexOf(u':');
  if (colon < 0) return true;
  const TCellRef first = ParseCellRef(range.left(colon));
  const TCellRef last = ParseCellRef(range.mid(colon + 1));
  if (first.outside || last.outside) {
    error = OutsideTheSheet(range);
    return false;
  }
  // Ranges without a row or column, or with their ends reversed, are ignored.
  if (first.row < 1 || first.column < 0 || last.row < first.row || last.column < first.column) return true;
  const auto source = cells.find(first.row);
  // No text in the first cell means nothing to copy.
  if (source == cells.end() || static_cast<int>(source->second.size()) <= first.column) return true;
  const std::string text = source->second[static_cast<std::size_t>(first.column)];
  // When the first column already lies past the limit, no column is filled.
  const int lastColumn = std::min(last.column, kMergeColumnLimit);
  // Only rows already in the map are filled, and PutCell adds no map keys there, so the iteration
  // runs unchanged. The first cell is rewritten with its own text.
  for (auto row = cells.lower_bound(first.row); row != cells.end() && row->first <= last.row; ++row)
    for (int column = first.column; column <= lastColumn; ++column)
      if (!PutCell(cells, row->first, column, text, budget)) {
        error = budget.error();
        return false;
      }
  return true;
}

bool ReadSheet(const std::string& xml, const TSheetContext& context, TCells& cells, TReadBudget& budget,
               std::string& error) {
  std::vector<QString> merged;
  QXmlStreamReader reader(QByteArray::fromStdString(xml));
  int row = 0, column = -1;
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    if (reader.name() == u"row") {
      // Every <row> counts against the budget, even one that ends up holding no text.
      if (!budget.nextRow()) {
        error = budget.error();
        return false;
      }
      const int numbered = reader.attributes().value(QLatin1String("r")).toInt();
      // A row without "r" follows the previous one. Resetting the column lets cells without
      // references count again from column A.
      row = numbered > 0 ? numbered : row + 1;
      column = -1;
    } else if (reader.name() == u"c") {
      const QStringView refText = reader.attributes().value(QLatin1String("r"));
      const TCellRef ref = ParseCellRef(refText);
      // A cell without a column follows the previous cell in its row.
      column = ref.column >= 0 ? ref.column : column + 1;
      if (ref.outside || column >= kSheetColumns || row > kSheetRows) {
        // With no reference, the message names the row number instead.
        const QString where = refText.isEmpty() ? QStringLiteral("第 %1 行").arg(row) : refText.toString();
        error = OutsideTheSheet(where);
        return false;
      }
      std::string text = ReadCell(reader, context);
      // Empty texts are never stored, so such cells neither grow a row nor use the budget. A
      // reference's own row wins over the enclosing <row>.
      if (!text.empty() && !PutCell(cells, ref.row > 0 ? ref.row : row, column, std::move(text), budget)) {
        error = budget.error();
        return false;
      }
    } else if (reader.name() == u"mergeCell") {
      // Merges are only collected here; filling waits until every cell has been read.
      merged.push_back(reader.attributes().value(QLatin1String("ref")).toString());
    }
  }
  // The reader's error is checked after the loop, so a damaged sheet fails even after cells were
  // read.
  if (reader.hasError()) {
    error = "工作表已损坏:" + reader.errorString().toStdString();
    return false;
  }
  for (const QString& range : merged)
    if (!FillMergedRange(cells, range, budget, error)) return false;
  return true;
}

bool HasText(const std::vector<std::string>& cells) {
  return std::any_of(cells.begin(), cells.end(), [](const std::string& cell) { return !cell.empty(); });
}

TSheetRows Failed(std::string error) {
  TSheetRows rows;
  rows.error = std::move(error);
  return rows;
}

// An optional part: empty when the workbook has none.
bool ReadOptional(TZipArchive& archive, const std::string& name, std::string& content, std::string& error) {
  // A missing part leaves `content` empty and counts as success.
  if (!archive.contains(name)) return true;
  return archive.read(name, content, error);
}

}  // namespace

TSheetRows ReadXlsxBytes(std::string bytes, std::size_t unpackLimit, TReadProgress* progress) {
  TZipArchive archive(std::move(bytes), unpackLimit);
  if (!archive.isOpen()) return Failed("文件不是 Excel 工作簿(.xlsx)");
  std::string error, workbookXml, relationshipsXml, sharedXml, stylesXml, sheetXml;
  // Short-circuiting stops at the first failing part, whose reason is returned.
  if (!archive.read("xl/workbook.xml", workbookXml, error) ||
      !archive.read("xl/_rels/workbook.xml.rels", relationshipsXml, error) ||
      !ReadOptional(archive, "xl/sharedStrings.xml", sharedXml, error) ||
      !ReadOptional(archive, "xl/styles.xml", stylesXml, error))
    return Failed(error);
  TWorkbookInfo info;
  if (!ReadWorkbookInfo(workbookXml, relationshipsXml, info, error) ||
      !archive.read(info.firstSheetPath, sheetXml, error))
    return Failed(error);
  const std::vector<std::string> shared = ReadSharedStrings(sharedXml);
  const std::vector<bool> dateStyles = ReadDateStyles(stylesXml);
  TCells cells;
  // The budget is sized from the sheet's and shared strings' bytes together.
  TReadBudget budget(sheetXml.size() + sharedXml.size(), progress);
  if (!ReadSheet(sheetXml, TSheetContext{shared, dateStyles, info.date1904}, cells, budget, error))
    return Failed(error);
  TSheetRows rows;
  rows.rows.reserve(cells.size());
  // The map keeps rows in ascending sheet order; each kept row's texts are moved out.
  for (auto& [line, texts] : cells)
    if (HasText(texts)) rows.rows.push_back(TSheetRow{line, std::move(texts)});
  return rows;
}

TSheetRows ReadXlsxFile(const std::string& path, TReadProgress* progress) {
  std::string bytes, error;
  if (!ReadWholeFile(path, bytes, error)) return Failed(error);
  // Files are unpacked within the archive's default limit.
  return ReadXlsxBytes(std::move(bytes), TZipArchive::kDefaultLimit, progress);
}

}  // namespace fleetimport
