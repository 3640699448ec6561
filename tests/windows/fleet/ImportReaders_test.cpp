// The import's readers on their own: workbooks written by the client's export, by openpyxl and
// by hand (write_import_workbooks.py: the parts openpyxl does not write, cached formula values,
// inline and rich strings, hidden sheets, merged ranges), the archive limits, and CSV files in
// each encoding and line ending a spreadsheet saves.
#include <QProcess>
#include <QTest>

#include <fstream>

#include "QtTestMain.h"
#include "platform/platform.h"
#include "support/TempDir.h"
#include "windows/fleet/export/FleetExport.h"
#include "windows/fleet/import/CsvReader.h"
#include "windows/fleet/import/XlsxReader.h"

using namespace fleetimport;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Drops the line numbers so that expected tables compare cell text alone; LinesOf gives the other
// half, and together they show both what was read and where it stood.
Rows CellsOf(const TSheetRows& read) {
  Rows rows;
  for (const TSheetRow& row : read.rows) rows.push_back(row.cells);
  return rows;
}

// Gaps in the result show rows the reader skipped while keeping the sheet's own numbering, e.g.
// {1, 3, 4, 5} when sheet row 2 holds nothing.
std::vector<int> LinesOf(const TSheetRows& read) {
  std::vector<int> lines;
  for (const TSheetRow& row : read.rows) lines.push_back(row.line);
  return lines;
}

// Binary mode writes the bytes as given, with no line-end translation, so CR LF pairs, NUL and
// stray high bytes reach the reader exactly; the temporary stream closes and flushes at the end of
// the statement.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Writes a workbook of write_import_workbooks.py; false with the reason shown.
bool WriteWorkbook(const QString& kind, const std::string& path) {
  // Runs the script with the workbook kind and the target path; a run that does not finish within
  // 60 s, crashes or exits non-zero counts as failure, and its standard error goes to qWarning so
  // a failing QVERIFY shows the script's reason.
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(VANDREL_TESTS_DIR "/windows/fleet/write_import_workbooks.py"), kind,
                QString::fromStdString(path)});
  if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
    qWarning() << python.readAllStandardError();
    return false;
  }
  return true;
}

// True only if python3 can import openpyxl within 30 s; the openpyxl test skips on false instead
// of failing.
bool HasOpenpyxl() {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
  return python.waitForFinished(30000) && python.exitCode() == 0;
}

}  // namespace

// Each slot ending in _data supplies the rows that QtTest runs through its namesake, one run per
// newRow.
class ImportReadersTest : public QObject {
  Q_OBJECT

 private slots:
  void readsAWorkbookOfTheClientsExport();
  void readsAWorkbookOfOpenpyxlWithNumbers();
  void readsFormulasMergesHiddenSheetsAndStrings();
  void refusesWhatIsNoWorkbook_data();
  void refusesWhatIsNoWorkbook();
  void readsCsvFiles_data();
  void readsCsvFiles();
  void readsGb18030AndUtf16Files_data();
  void readsGb18030AndUtf16Files();
  void refusesACsvFileInNeitherEncoding_data();
  void refusesACsvFileInNeitherEncoding();
  void refusesABrokenUtf16File();
  void aReadStopsWhenCancelled();
  void refusesCraftedCsvFiles_data();
  void refusesCraftedCsvFiles();
  void aMergedRangeOverTheSheetFillsOnlyRowsWithCells();
  void reportsAFileThatCannotBeRead();
};

// The table's cells run row by row across the four headings, so its eight cells become two data
// rows under the heading row.
void ImportReadersTest::readsAWorkbookOfTheClientsExport() {
  fleet::TExportTable table;
  table.headings = {"车牌号码", "车辆信息", "随车手机", "备注"};
  table.widths = {80, 200, 90, 120};
  table.cells = {"浙A12345",     "半挂一拖二,厢式,4.2米,30吨",
                 "13912345678",  "装货, 卸货\"快\"\r\n第二行",
                 "沪B0000Z",     "",
                 "013800000001", "=1+2"};
  TempDir folder;
  const std::string path = folder.path() + "导出.xlsx";
  QCOMPARE(fleet::WriteXlsx(table, path), std::string());
  // ReadXlsxFile reports through the returned TSheetRows: rows on success, error text otherwise,
  // so the error must be empty before cells are compared.
  const TSheetRows read = ReadXlsxFile(path);
  QCOMPARE(read.error, std::string());
  // The workbook breaks lines with LF; everything else comes back as written.
  const Rows expected = {{"车牌号码", "车辆信息", "随车手机", "备注"},
                         {"浙A12345", "半挂一拖二,厢式,4.2米,30吨", "13912345678", "装货, 卸货\"快\"\n第二行"},
                         {"沪B0000Z", "", "013800000001", "=1+2"}};
  // The leading zero of "013800000001" and the formula-like "=1+2" come back as text, unchanged.
  QCOMPARE(CellsOf(read), expected);
  // No row of this workbook is empty, so the lines run 1, 2, 3 without gaps.
  QCOMPARE(LinesOf(read), std::vector<int>({1, 2, 3}));
}

void ImportReadersTest::readsAWorkbookOfOpenpyxlWithNumbers() {
  // QSKIP ends the test as skipped, so the suite still passes where openpyxl is absent.
  if (!HasOpenpyxl()) QSKIP("python3-openpyxl is not installed (scripts/setup installs it)");
  TempDir folder;
  const std::string path = folder.path() + "typed.xlsx";
  QVERIFY(WriteWorkbook(QStringLiteral("typed"), path));
  const TSheetRows read = ReadXlsxFile(path);
  QCOMPARE(read.error, std::string());
  // Typed cells come back as text: numbers in their short form (4.2, 30, 32.5), dates as
  // "2026-03-01" and date-times with seconds.
  const Rows expected = {{"随车手机", "车牌号码", "车长", "吨位", "登记日期", "随车司机"},
                         {"13912345678", "浙A12345", "4.2", "30", "2026-03-01", "张三"},
                         {"15800000002", "沪B0000Z", "17.5", "32.5", "2026-03-02 08:30:00", "李四"}};
  QCOMPARE(CellsOf(read), expected);
}

void ImportReadersTest::readsFormulasMergesHiddenSheetsAndStrings() {
  TempDir folder;
  const std::string path = folder.path() + "parts.xlsx";
  QVERIFY(WriteWorkbook(QStringLiteral("parts"), path));
  const TSheetRows read = ReadXlsxFile(path);
  QCOMPARE(read.error, std::string());
  // The last row's first five cells are empty strings and its row is longer than the rest, so a
  // row keeps blanks before its last filled cell.
  const Rows expected = {{"车牌号码", "随车手机", "期望流向", "备注", "日期"},
                         {"浙A12345", "13912345678", "杭州市", "装货", "2024-01-01"},
                         {"沪B00001", "13800000001", "杭州市", "", "2024-01-01 12:00:00"},
                         {"", "", "", "", "", "4.2", "TRUE"}};
  QCOMPARE(CellsOf(read), expected);
  // The sheet's empty row 2 is not returned, and the rows after it keep their sheet numbers.
  QCOMPARE(LinesOf(read), std::vector<int>({1, 3, 4, 5}));
}

void ImportReadersTest::refusesWhatIsNoWorkbook_data() {
  // An empty kind means the row's bytes are written as the file; otherwise the script builds the
  // named workbook.
  QTest::addColumn<QString>("kind");  // a workbook of write_import_workbooks.py, or empty for the bytes
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("error");
  // Plain text and an empty file get the same message, since neither is a zip archive.
  QTest::newRow("text") << QString() << QByteArray("车牌号码,随车手机\r\n") << "文件不是 Excel 工作簿(.xlsx)";
  QTest::newRow("empty") << QString() << QByteArray() << "文件不是 Excel 工作簿(.xlsx)";
  QTest::newRow("a zip without a workbook") << QStringLiteral("nozip") << QByteArray() << "文件中缺少 xl/workbook.xml";
  // The unpacked size is capped, so an archive that inflates past 64 MB is refused before its
  // sheet is used.
  QTest::newRow("zip bomb") << QStringLiteral("bomb") << QByteArray() << "文件解压后超过 64 MB";
  // The per-cell limit of 32767 characters is checked on the resolved text, so a short index into
  // one long shared string still trips it.
  QTest::newRow("a shared string of a million characters in 20 000 cells")
      << QStringLiteral("longshared") << QByteArray() << "第 1 行的单元格超过了 32767 个字符";
  // Cell references are checked against the sheet's bounds, column XFD and row 1048576; either one
  // out of range refuses the file.
  QTest::newRow("a cell past column XFD") << QStringLiteral("farcolumn") << QByteArray()
                                          << "工作表中的单元格 \"ZZZZZZ1\" 超出了表格的范围(最大 XFD1048576)";
  QTest::newRow("a cell past row 1048576") << QStringLiteral("farrow") << QByteArray()
                                           << "工作表中的单元格 \"A99999999999\" 超出了表格的范围(最大 XFD1048576)";
}

// A merged range over a whole sheet fills the rows that hold a cell, not the empty ones between.
void ImportReadersTest::aMergedRangeOverTheSheetFillsOnlyRowsWithCells() {
  TempDir folder;
  const std::string path = folder.path() + "merge.xlsx";
  QVERIFY(WriteWorkbook(QStringLiteral("bigmerge"), path));
  const TSheetRows read = ReadXlsxFile(path);
  QCOMPARE(read.error, std::string());
  // The merged range spans every row from 1 to 200000, yet only the two rows holding a cell are
  // returned.
  QCOMPARE(LinesOf(read), std::vector<int>({1, 200000}));
  // The row's width comes from the merged range's columns, 256 of them.
  QCOMPARE(read.rows[0].cells.size(), std::size_t(256));  // A to IV
  // Inside a merged range every cell shows the range's first.
  QCOMPARE(read.rows[1].cells.size(), std::size_t(256));
  // The last column of row 200000 shows the text of the range's top-left cell.
  QCOMPARE(read.rows[1].cells[255], std::string("车牌号码"));
}

void ImportReadersTest::refusesWhatIsNoWorkbook() {
  QFETCH(QString, kind);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, error);
  TempDir folder;
  const std::string path = folder.path() + "bad.xlsx";
  if (kind.isEmpty())
    WriteFile(path, bytes.toStdString());
  else
    QVERIFY(WriteWorkbook(kind, path));
  const TSheetRows read = ReadXlsxFile(path);
  // A refused file gives its error and no rows at all, never a partial read.
  QCOMPARE(QString::fromStdString(read.error), error);
  QVERIFY(read.rows.empty());
}

void ImportReadersTest::readsCsvFiles_data() {
  QTest::addColumn<QByteArray>("bytes");
  // The same table in GBK, converted with the platform helper; every row below must decode to the
  // same three rows.
  const std::string gbk = platform::Utf8ToCp936("车牌号码,随车司机\r\n浙A12345,\"张三\r\n李四\"\r\n沪B0000Z,王五\r\n");
  QTest::newRow("GBK, CR LF, a quoted line break") << QByteArray::fromStdString(gbk);
  QTest::newRow("UTF-8 with BOM, CR LF") << QByteArray(
      "\xEF\xBB\xBF车牌号码,随车司机\r\n浙A12345,\"张三\r\n李四\"\r\n沪B0000Z,王五\r\n");
  // The blank line between the rows is skipped, so the expected table still has three rows.
  QTest::newRow("UTF-8, LF, no last line end")
      << QByteArray("车牌号码,随车司机\n浙A12345,\"张三\r\n李四\"\n\n沪B0000Z,王五");
  // A lone CR ends a row here, yet the CR LF inside quotes stays part of the cell.
  QTest::newRow("UTF-8, CR") << QByteArray("车牌号码,随车司机\r浙A12345,\"张三\r\n李四\"\r沪B0000Z,\"王五\"");
}

void ImportReadersTest::readsCsvFiles() {
  QFETCH(QByteArray, bytes);
  const TSheetRows read = ReadCsvBytes(bytes.toStdString());
  QCOMPARE(read.error, std::string());
  // The quoted line break stays "\r\n" whatever line ending the file itself uses.
  const Rows expected = {{"车牌号码", "随车司机"}, {"浙A12345", "张三\r\n李四"}, {"沪B0000Z", "王五"}};
  QCOMPARE(CellsOf(read), expected);
  QCOMPARE(read.rows[1].line, 2);
}

// Names GBK does not hold (刘䶮 with U+4DAE, and U+20000 in four bytes) in a GB18030 file, and
// the same text as UTF-16 with either byte order.
void ImportReadersTest::readsGb18030AndUtf16Files_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("GB18030") << QByteArray(
      "\xB3\xB5\xC5\xC6\xBA\xC5\xC2\xEB,\xCB\xE6\xB3\xB5\xCB\xBE\xBB\xFA\r\n"
      "\xD5\xE3"
      "A12345,\xC1\xF5\xFE\x9F\x95\x32\x82\x36\r\n");
  // The same text as the GB18030 row, to be encoded below as UTF-16.
  const QString text = QStringLiteral("车牌号码,随车司机\r\n浙A12345,刘䶮\U00020000\r\n");
  QByteArray little("\xFF\xFE"), big("\xFE\xFF");
  // QString iterates UTF-16 code units, so U+20000 goes out as its surrogate pair; each unit is
  // written low byte first after FF FE, and high byte first after FE FF.
  for (const QChar unit : text) {
    little.append(static_cast<char>(unit.unicode() & 0xFF)).append(static_cast<char>(unit.unicode() >> 8));
    big.append(static_cast<char>(unit.unicode() >> 8)).append(static_cast<char>(unit.unicode() & 0xFF));
  }
  QTest::newRow("UTF-16, little-endian") << little;
  QTest::newRow("UTF-16, big-endian") << big;
}

void ImportReadersTest::readsGb18030AndUtf16Files() {
  QFETCH(QByteArray, bytes);
  const TSheetRows read = ReadCsvBytes(bytes.toStdString());
  QCOMPARE(QString::fromStdString(read.error), QString());
  // The surrogate pair must come back as one character in the UTF-8 cell.
  const Rows expected = {{"车牌号码", "随车司机"}, {"浙A12345", "刘䶮\U00020000"}};
  QCOMPARE(CellsOf(read), expected);
}

void ImportReadersTest::refusesACsvFileInNeitherEncoding_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("line");
  // Line 2 is UTF-8 (and, as bytes, no GBK), line 3 GBK: the file is neither from line 3 on.
  const QByteArray mixed =
      QByteArray("a,b\r\n浙A12345,张三丰\r\n") + QByteArray::fromStdString(platform::Utf8ToCp936("沪B0000Z,王五\r\n"));
  QTest::newRow("UTF-8 then GBK") << mixed << 3;
  QTest::newRow("a byte no encoding has") << QByteArray("a\nb\nc\xFF\n") << 3;
  QTest::newRow("a BOM before GBK") << QByteArray(
                                           "\xEF\xBB\xBF"
                                           "a\n") +
                                           QByteArray::fromStdString(platform::Utf8ToCp936("王五\n"))
                                    << 2;
  QTest::newRow("GB18030, then a broken four-byte sequence on line 3")
      << QByteArray("a\n\xC1\xF5\xFE\x9F\nb\x95\x32\x82\n") << 3;
}

void ImportReadersTest::refusesACsvFileInNeitherEncoding() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, line);
  const TSheetRows read = ReadCsvBytes(bytes.toStdString());
  QCOMPARE(QString::fromStdString(read.error),
           QStringLiteral("文件第 %1 行既不是有效的 UTF-8 编码,也不是有效的 GB18030 编码").arg(line));
  QVERIFY(read.rows.empty());
}

void ImportReadersTest::refusesCraftedCsvFiles_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("error");
  QTest::newRow("an unclosed quote") << QByteArray("车牌号码,随车司机\r\n浙A12345,\"张三\r\n沪B00001,李四\r\n")
                                     << "第 2 行的引号没有结束:从那里到文件末尾成了一个单元格";
  QTest::newRow("a NUL byte") << QByteArray("车牌号码,随车司机\r\n浙A12345,张") + QByteArray(1, '\0') +
                                     QByteArray("三\r\n")
                              << "第 2 行的单元格含有控制字符(如 NUL),不是表格能保存的文字";
  QTest::newRow("another control character")
      << QByteArray("a\nb\nc\x1B[31m\n") << "第 3 行的单元格含有控制字符(如 NUL),不是表格能保存的文字";
  QTest::newRow("more columns than a sheet") << QByteArray("a\n") + QByteArray(16384, ',') + "b\n"
                                             << "第 2 行多于 16384 列";
}

void ImportReadersTest::refusesCraftedCsvFiles() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, error);
  const TSheetRows read = ReadCsvBytes(bytes.toStdString());
  QCOMPARE(QString::fromStdString(read.error), error);
  QVERIFY(read.rows.empty());
}

// The reading counts its rows and stops at the next one once asked to.
void ImportReadersTest::aReadStopsWhenCancelled() {
  const std::string csv = "a,b\n1,2\n3,4\n";
  fleetimport::TReadProgress progress;
  // Three rows read, and rowsRead counts each of them.
  QCOMPARE(ReadCsvBytes(csv, &progress).rows.size(), std::size_t(3));
  QCOMPARE(progress.rowsRead.load(), 3);
  // The same progress is reused with stop set, so the second read ends at once with kReadCancelled
  // and returns no rows.
  progress.stop = true;
  const TSheetRows stopped = ReadCsvBytes(csv, &progress);
  QCOMPARE(stopped.error, std::string(fleetimport::kReadCancelled));
  QVERIFY(stopped.rows.empty());
}

void ImportReadersTest::refusesABrokenUtf16File() {
  // A lone high surrogate on line 2.
  const QByteArray bytes(
      "\xFF\xFE"
      "a\0\n\0b\0\x00\xD8\n\0",
      12);
  const TSheetRows read = ReadCsvBytes(bytes.toStdString());
  QCOMPARE(QString::fromStdString(read.error), QStringLiteral("文件第 2 行不是有效的 UTF-16 编码"));
}

void ImportReadersTest::reportsAFileThatCannotBeRead() {
  TempDir folder;
  // The file is never created inside the temporary folder, so both readers must fail to open it
  // and report the same prefix.
  const std::string missing = folder.path() + "gone.csv";
  QVERIFY(QString::fromStdString(ReadCsvFile(missing).error).startsWith(QStringLiteral("无法读取文件")));
  QVERIFY(QString::fromStdString(ReadXlsxFile(missing).error).startsWith(QStringLiteral("无法读取文件")));
}

// The macro supplies the main function that runs ImportReadersTest.
VANDREL_QTEST_MAIN(ImportReadersTest)
#include "ImportReaders_test.moc"
