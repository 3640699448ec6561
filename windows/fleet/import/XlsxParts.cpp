/*
 * Reads the workbook's side parts, each from its own XML string, with Qt's streaming reader and no
 * shared state. ReadRelationships maps relationship ids to targets, which ReadWorkbookInfo uses to
 * turn the first visible sheet's r:id into an archive member; it also picks up the 1904 date flag.
 * ReadSharedStrings keeps every string item in order, so a cell's index selects its text.
 * ReadDateStyles records, for each cellXfs format in order, whether it shows a date.
 */
#include "windows/fleet/import/XlsxParts.h"

#include <QXmlStreamReader>

#include <map>

#include "windows/fleet/import/XlsxNumbers.h"

namespace fleetimport {
namespace {

std::string Utf8(QStringView text) { return text.toString().toStdString(); }

bool IsTrue(QStringView value) { return value == u"1" || value == u"true"; }

// A relationship's target as an archive member: relative to xl/, or absolute from the root.
std::string MemberOf(const std::string& target) {
  // "/xl/worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and "worksheets/sheet1.xml"
  // becomes "xl/worksheets/sheet1.xml".
  if (!target.empty() && target.front() == '/') return target.substr(1);
  return "xl/" + target;
}

std::map<std::string, std::string> ReadRelationships(const std::string& xml) {
  std::map<std::string, std::string> targets;
  QXmlStreamReader reader(QByteArray::fromStdString(xml));
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement() || reader.name() != u"Relationship") continue;
    const QXmlStreamAttributes attributes = reader.attributes();
    // A repeated Id keeps the later target.
    targets[Utf8(attributes.value(QLatin1String("Id")))] = Utf8(attributes.value(QLatin1String("Target")));
  }
  return targets;
}

// The text of a <si> or <is> element: its <t> texts, without those of phonetic runs (<rPh>).
std::string StringItemText(QXmlStreamReader& reader) {
  std::string text;
  const QString itemName = reader.name().toString();
  // Counts open <rPh> elements, so a <t> inside a phonetic run, however deeply nested, is skipped.
  int phonetic = 0;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == u"rPh") ++phonetic;
    if (reader.isEndElement() && reader.name() == u"rPh") --phonetic;
    if (reader.isStartElement() && reader.name() == u"t" && phonetic == 0)
      text += reader.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
    // The item's name is taken before the loop because the reader moves on; stopping at its own
    // end tag leaves the caller's loop just after this item.
    if (reader.isEndElement() && reader.name() == itemName) break;
  }
  return text;
}

}  // namespace

bool ReadWorkbookInfo(const std::string& workbookXml, const std::string& relationshipsXml, TWorkbookInfo& info,
                      std::string& error) {
  const std::map<std::string, std::string> targets = ReadRelationships(relationshipsXml);
  QXmlStreamReader reader(QByteArray::fromStdString(workbookXml));
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    const QXmlStreamAttributes attributes = reader.attributes();
    // A workbookPr without date1904 leaves the 1900 system.
    if (reader.name() == u"workbookPr") info.date1904 = IsTrue(attributes.value(QLatin1String("date1904")));
    // Once a sheet has been found, later sheets are skipped, but the loop still runs to the end so
    // that a damaged document is reported.
    if (reader.name() != u"sheet" || !info.firstSheetPath.empty()) continue;
    const QStringView state = attributes.value(QLatin1String("state"));
    if (state == u"hidden" || state == u"veryHidden") continue;
    // The relationship id is r:id in the relationships namespace, whatever its prefix.
    for (const QXmlStreamAttribute& attribute : attributes) {
      // The attribute is matched by its local name only. An id with no relationship leaves the
      // path empty, so the next visible sheet is tried.
      if (attribute.name() != u"id") continue;
      const auto target = targets.find(Utf8(attribute.value()));
      if (target != targets.end()) info.firstSheetPath = MemberOf(target->second);
    }
  }
  if (reader.hasError()) {
    error = "工作簿已损坏:" + reader.errorString().toStdString();
    return false;
  }
  if (info.firstSheetPath.empty()) {
    error = "工作簿中没有可见的工作表";
    return false;
  }
  return true;
}

std::vector<std::string> ReadSharedStrings(const std::string& xml) {
  std::vector<std::string> strings;
  QXmlStreamReader reader(QByteArray::fromStdString(xml));
  while (!reader.atEnd()) {
    reader.readNext();
    // Every <si> is kept, even an empty one, so positions stay equal to the indexes that cells
    // store.
    if (reader.isStartElement() && reader.name() == u"si") strings.push_back(StringItemText(reader));
  }
  return strings;
}

std::vector<bool> ReadDateStyles(const std::string& xml) {
  std::map<int, std::string> customCodes;
  std::vector<bool> dates;
  bool inCellFormats = false;
  QXmlStreamReader reader(QByteArray::fromStdString(xml));
  while (!reader.atEnd()) {
    reader.readNext();
    // Clearing the flag at </cellXfs> keeps the <xf> entries of other lists, such as cellStyleXfs,
    // out of `dates`.
    if (reader.isEndElement() && reader.name() == u"cellXfs") inCellFormats = false;
    if (!reader.isStartElement()) continue;
    const QXmlStreamAttributes attributes = reader.attributes();
    // Custom codes are only known once read, so a cellXfs entry can match only the numFmt elements
    // that came before it.
    if (reader.name() == u"numFmt") {
      customCodes[attributes.value(QLatin1String("numFmtId")).toInt()] =
          Utf8(attributes.value(QLatin1String("formatCode")));
    } else if (reader.name() == u"cellXfs") {
      inCellFormats = true;
    } else if (reader.name() == u"xf" && inCellFormats) {
      // A missing numFmtId reads as 0 (General), which is no date.
      const int id = attributes.value(QLatin1String("numFmtId")).toInt();
      const auto custom = customCodes.find(id);
      dates.push_back(IsDateFormat(id, custom == customCodes.end() ? std::string() : custom->second));
    }
  }
  return dates;
}

}  // namespace fleetimport
