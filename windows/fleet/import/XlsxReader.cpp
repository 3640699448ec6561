#include "windows/fleet/import/XlsxReader.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <vector>

#include "windows/fleet/import/XlsxNumbers.h"
#include "windows/fleet/import/XlsxParts.h"

namespace fleetimport {
namespace {

// Columns a merged range may fill: far beyond any import's columns, short of a whole sheet row.
constexpr int kMergeColumnLimit = 256;

using TCells = std::map<int, std::vector<std::string>>;  // sheet row → cell texts

struct TCellRef {
  int row = 0;     // from 1; 0 when the reference has none
  int column = -1;  // from 0; -1 when the reference has none
};

TCellRef ParseCellRef(QStringView ref) {
  TCellRef cell;
  qsizetype i = 0;
  int column = 0;
  for (; i < ref.size() && ref[i].isLetter(); ++i) column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
  if (i > 0) cell.column = column - 1;
  int row = 0;
  for (; i < ref.size() && ref[i].isDigit(); ++i) row = row * 10 + (ref[i].unicode() - '0');
  cell.row = row;
  return cell;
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
    const std::size_t index = static_cast<std::size_t>(std::max(0, std::atoi(value.c_str())));
    return value.empty() || index >= context.shared.size() ? std::string() : context.shared[index];
  }
  if (type == u"b") return value == "1" ? "TRUE" : value.empty() ? std::string() : "FALSE";
  if (type == u"str" || type == u"e" || value.empty()) return value;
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
    if (reader.name() == u"rPh") reader.skipCurrentElement();
  }
  return CellText(context, type, style, value, inlineText);
}

void PutCell(TCells& cells, int row, int column, std::string text) {
  std::vector<std::string>& line = cells[row];
  if (static_cast<int>(line.size()) <= column) line.resize(static_cast<std::size_t>(column) + 1);
  line[static_cast<std::size_t>(column)] = std::move(text);
}

// Every cell of a merged range shows the first cell's text.
void FillMergedRange(TCells& cells, QStringView range) {
  const qsizetype colon = range.indexOf(u':');
  if (colon < 0) return;
  const TCellRef first = ParseCellRef(range.left(colon));
  const TCellRef last = ParseCellRef(range.mid(colon + 1));
  if (first.row < 1 || first.column < 0 || last.row < first.row || last.column < first.column) return;
  const auto source = cells.find(first.row);
  if (source == cells.end() || static_cast<int>(source->second.size()) <= first.column) return;
  const std::string text = source->second[static_cast<std::size_t>(first.column)];
  const int lastRow = std::min(last.row, cells.empty() ? 0 : cells.rbegin()->first);
  const int lastColumn = std::min(last.column, kMergeColumnLimit);
  for (int row = first.row; row <= lastRow; ++row)
    for (int column = first.column; column <= lastColumn; ++column) PutCell(cells, row, column, text);
}

bool ReadSheet(const std::string& xml, const TSheetContext& context, TCells& cells, std::string& error) {
  std::vector<QString> merged;
  QXmlStreamReader reader(QByteArray::fromStdString(xml));
  int row = 0, column = -1;
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    if (reader.name() == u"row") {
      const int numbered = reader.attributes().value(QLatin1String("r")).toInt();
      row = numbered > 0 ? numbered : row + 1;
      column = -1;
    } else if (reader.name() == u"c") {
      const TCellRef ref = ParseCellRef(reader.attributes().value(QLatin1String("r")));
      column = ref.column >= 0 ? ref.column : column + 1;
      std::string text = ReadCell(reader, context);
      if (!text.empty()) PutCell(cells, ref.row > 0 ? ref.row : row, column, std::move(text));
    } else if (reader.name() == u"mergeCell") {
      merged.push_back(reader.attributes().value(QLatin1String("ref")).toString());
    }
  }
  if (reader.hasError()) {
    error = "工作表已损坏: " + reader.errorString().toStdString();
    return false;
  }
  for (const QString& range : merged) FillMergedRange(cells, range);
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
  if (!archive.contains(name)) return true;
  return archive.read(name, content, error);
}

}  // namespace

TSheetRows ReadXlsxBytes(std::string bytes, std::size_t unpackLimit) {
  TZipArchive archive(std::move(bytes), unpackLimit);
  if (!archive.isOpen()) return Failed("文件不是 Excel 工作簿(.xlsx)");
  std::string error, workbookXml, relationshipsXml, sharedXml, stylesXml, sheetXml;
  if (!archive.read("xl/workbook.xml", workbookXml, error) ||
      !archive.read("xl/_rels/workbook.xml.rels", relationshipsXml, error) ||
      !ReadOptional(archive, "xl/sharedStrings.xml", sharedXml, error) ||
      !ReadOptional(archive, "xl/styles.xml", stylesXml, error))
    return Failed(error);
  TWorkbookInfo info;
  if (!ReadWorkbookInfo(workbookXml, relationshipsXml, info, error) || !archive.read(info.firstSheetPath, sheetXml, error))
    return Failed(error);
  const std::vector<std::string> shared = ReadSharedStrings(sharedXml);
  const std::vector<bool> dateStyles = ReadDateStyles(stylesXml);
  TCells cells;
  if (!ReadSheet(sheetXml, TSheetContext{shared, dateStyles, info.date1904}, cells, error)) return Failed(error);
  TSheetRows rows;
  rows.rows.reserve(cells.size());
  for (auto& [line, texts] : cells)
    if (HasText(texts)) rows.rows.push_back(TSheetRow{line, std::move(texts)});
  return rows;
}

TSheetRows ReadXlsxFile(const std::string& path) {
  std::string bytes, error;
  if (!ReadWholeFile(path, bytes, error)) return Failed(error);
  return ReadXlsxBytes(std::move(bytes));
}

}  // namespace fleetimport
