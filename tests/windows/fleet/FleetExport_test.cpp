// The fleet grid's export against the development service, read back with independent
// readers: the workbook with openpyxl (Debian's python3-openpyxl), the CSV file by the rules of
// RFC 4180. What the grid shows, in its order, filtered or not, with texts that need quoting,
// mobiles as text, the blank grid, the busy refusal and a failed write that keeps the old file.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "FleetTestSupport.h"
#include "QtTestMain.h"
#include "support/TempDir.h"
#include "windows/fleet/export/FleetExport.h"
#include "windows/fleet/export/TFormExportProgress.h"
#include "windows/fleet/VehicleCells.h"

using namespace fleettest;

namespace {

using Table = QList<QStringList>;

// The grid as it shows: the headings, then every visible data row.
Table GridTable(const TFormMain& window) {
  Table table;
  QStringList headings;
  for (int column = 0; column < fleet::kColumns; ++column) headings << window.grid->cell(column, 0);
  table << headings;
  for (int row = 1; row < window.grid->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < fleet::kColumns; ++column) cells << window.grid->cell(column, row);
    table << cells;
  }
  return table;
}

// The grid's table as the file carries it: a vehicle information that the record gives names a
// type caption that several groups show with its group ("其他(货厢结构)"), so that the import
// reads it back into that group.
Table AsTheFileCarriesIt(Table table, const TFormMain& window) {
  const fleet::TFleetGridModel& cells = *window.grid->cells();
  for (int row = 1; row < table.size(); ++row) {
    const Korvane::CarPtr& car = cells.storeCar(cells.storeIndex(row - 1));
    if (car && table[row][fleet::kInfoColumn] == QString::fromStdString(fleet::VehicleInfoText(*car)))
      table[row][fleet::kInfoColumn] = QString::fromStdString(fleet::VehicleInfoTextForFile(*car));
  }
  return table;
}

// Records of an RFC 4180 text: fields split at commas, quoted fields with doubled quotes and
// line breaks inside, records ended by CR LF.
Table ParseCsv(const QString& text) {
  Table records;
  QStringList record;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
        field += c;
        ++i;
      } else if (c == QLatin1Char('"')) {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == QLatin1Char('"')) {
      quoted = true;
    } else if (c == QLatin1Char(',')) {
      record << field;
      field.clear();
    } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
      record << field;
      records << record;
      record.clear();
      field.clear();
      ++i;
    } else {
      field += c;
    }
  }
  return records;
}

QByteArray FileBytes(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject ReadWorkbook(const std::string& path) {
  QProcess reader;
  reader.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(VANDREL_TESTS_DIR "/windows/fleet/read_xlsx.py"), QString::fromStdString(path)});
  if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
    qWarning() << reader.readAllStandardError();
    return {};
  }
  return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

Table RowsOf(const QJsonObject& workbook) {
  Table rows;
  for (const QJsonValue& row : workbook.value(QStringLiteral("rows")).toArray()) {
    QStringList cells;
    for (const QJsonValue& cell : row.toArray()) cells << cell.toString();
    rows << cells;
  }
  return rows;
}

// A spreadsheet cell breaks its lines with LF.
Table WithSpreadsheetLineBreaks(Table table) {
  for (QStringList& row : table)
    for (QString& cell : row) cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return table;
}

// The CSV's cells: the one that would start a formula ("=1+2", written by WriteAwkwardTexts)
// with its single quote before it.
Table WithFormulaQuoted(Table table) {
  for (QStringList& row : table)
    for (QString& cell : row)
      if (cell == QStringLiteral("=1+2")) cell.prepend(QLatin1Char('\''));
  return table;
}

// Texts that a CSV reader or a spreadsheet could take apart or turn into numbers.
void WriteAwkwardTexts(TFormMain& window) {
  window.grid->setCell(fleet::kRemarkColumn, 1, QStringLiteral("装货, 卸货\"快\"\r\n第二行"));
  window.grid->setCell(fleet::kDriverColumn, 2, QStringLiteral("\"王\""));
  window.grid->setCell(fleet::kRemarkColumn, 3, QStringLiteral("=1+2"));
  window.grid->setCell(fleet::kMobileColumn, 4, QStringLiteral("013912345678"));
}

}  // namespace

class FleetExportTest : public QObject {
  Q_OBJECT

 private slots:
  void theMenusOfferTheExportAtTheirEnds();
  void exportsWhatTheGridShows_data();
  void exportsWhatTheGridShows();
  void aBlankGridExportsTheHeadingsOnly_data();
  void aBlankGridExportsTheHeadingsOnly();
  void theCsvFileIsWhatExcelReads();
  void aCsvCellThatWouldStartAFormulaStartsWithAQuote();
  void aLargeExportShowsItsProgress();
  void rowsChangedDuringTheCopyRefuseTheExport();
  void refusedDuringADownload();
  void aFailedWriteKeepsTheOldFile_data();
  void aFailedWriteKeepsTheOldFile();
};

void FleetExportTest::theMenusOfferTheExportAtTheirEnds() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // The export is followed only by the import beside it ("导入车辆(&I)...").
  const QList<QAction*> popup = window.PopupMenu1->actions();
  QCOMPARE(popup[popup.size() - 2]->text(), QStringLiteral("导出列表(&X)..."));
  QCOMPARE(popup.last()->text(), QStringLiteral("导入车辆(&I)..."));
  QVERIFY(popup[popup.size() - 3]->isSeparator());
  QCOMPARE(popup[popup.size() - 4], window.N3);  // every earlier item keeps its place
  // In the settings menu the exit stays the last item, after the import and the export.
  const QList<QAction*> settings = window.N1->actions();
  QCOMPARE(settings.last(), window.N2);
  QCOMPARE(settings[settings.size() - 3]->text(), QStringLiteral("导出列表(&X)..."));
  QCOMPARE(settings[settings.size() - 4]->text(), QStringLiteral("导入车辆(&I)..."));
}

void FleetExportTest::exportsWhatTheGridShows_data() {
  QTest::addColumn<QString>("suffix");
  QTest::addColumn<QString>("view");  // "as loaded", "sorted" or "filtered"
  for (const char* suffix : {"xlsx", "csv"})
    for (const char* view : {"as loaded", "sorted", "filtered"})
      QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(suffix, view))) << suffix << view;
}

void FleetExportTest::exportsWhatTheGridShows() {
  QFETCH(QString, suffix);
  QFETCH(QString, view);
  FleetFixture fixture;
  TRecordingFormMain& window = fixture.show();
  WriteAwkwardTexts(window);
  if (view == QStringLiteral("sorted")) window.Sortgrid(fleet::kDriverColumn);
  if (view == QStringLiteral("filtered")) window.grid->cells()->setFilter([&](int store) { return store % 3 == 0; });
  const Table shown = AsTheFileCarriesIt(GridTable(window), window);
  TempDir folder;
  const std::string path = folder.path() + "/车辆列表 导出." + suffix.toStdString();
  window.exportPath = QString::fromStdString(path);
  window.N24->trigger();

  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].text,
           QStringLiteral("导出成功\r\n\r\n共导出 %1 辆车\r\n\r\n是否打开文件所在的文件夹?").arg(shown.size() - 1));
  Table written;
  if (suffix == QStringLiteral("csv")) {
    written = ParseCsv(QString::fromUtf8(FileBytes(path).mid(3)));
  } else {
    const QJsonObject workbook = ReadWorkbook(path);
    QCOMPARE(workbook.value(QStringLiteral("sheets")).toArray().first().toString(), QStringLiteral("车辆列表"));
    QCOMPARE(workbook.value(QStringLiteral("frozen")).toString(), QStringLiteral("A2"));
    QVERIFY(workbook.value(QStringLiteral("headingBold")).toBool());
    // Only texts: no mobile number became a number.
    QCOMPARE(workbook.value(QStringLiteral("types")).toArray(), QJsonArray({QStringLiteral("str")}));
    const QJsonArray widths = workbook.value(QStringLiteral("widths")).toArray();
    QCOMPARE(widths.size(), fleet::kColumns);
    QVERIFY(widths[1].toDouble() > widths[0].toDouble());  // 车辆信息 is wider than 车牌号码
    written = RowsOf(workbook);
  }
  QCOMPARE(written, suffix == QStringLiteral("csv") ? WithFormulaQuoted(shown) : WithSpreadsheetLineBreaks(shown));
  QVERIFY(!std::filesystem::exists(fleet::PartFileOf(path)));
}

void FleetExportTest::aBlankGridExportsTheHeadingsOnly_data() {
  QTest::addColumn<QString>("suffix");
  QTest::newRow("xlsx") << "xlsx";
  QTest::newRow("csv") << "csv";
}

void FleetExportTest::aBlankGridExportsTheHeadingsOnly() {
  QFETCH(QString, suffix);
  FleetFixture fixture;
  fixture.keepVehicles(0);
  TRecordingFormMain& window = fixture.show();
  QCOMPARE(window.grid->dataRows(), 1);  // the blank row
  TempDir folder;
  const std::string path = folder.path() + "/empty." + suffix.toStdString();
  window.exportPath = QString::fromStdString(path);
  window.exportListClick();
  const Table written = suffix == QStringLiteral("csv") ? ParseCsv(QString::fromUtf8(FileBytes(path).mid(3)))
                                                        : RowsOf(ReadWorkbook(path));
  QCOMPARE(written, GridTable(window).mid(0, 1));
  QVERIFY(fixture.watcher.shown()[0].text.contains(QStringLiteral("共导出 0 辆车")));
}

void FleetExportTest::theCsvFileIsWhatExcelReads() {
  FleetFixture fixture;
  TRecordingFormMain& window = fixture.show();
  WriteAwkwardTexts(window);
  TempDir folder;
  const std::string path = folder.path() + "/list.csv";
  window.exportPath = QString::fromStdString(path);
  window.exportListClick();
  const QByteArray bytes = FileBytes(path);
  QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
  QVERIFY(bytes.contains("\r\n"));
  // Every line break outside the quoted remark is CR LF.
  const QByteArray withoutRemark = QByteArray(bytes).replace("\"装货, 卸货\"\"快\"\"\r\n第二行\"", "R");
  QVERIFY2(withoutRemark.size() < bytes.size(), "the remark is quoted with its quotes doubled");
  QCOMPARE(withoutRemark.count('\n'), withoutRemark.count("\r\n"));
  QVERIFY(bytes.contains(",\"\"\"王\"\"\","));
  QVERIFY(bytes.contains(",013912345678,"));
}

void FleetExportTest::aCsvCellThatWouldStartAFormulaStartsWithAQuote() {
  fleet::TExportTable table;
  table.headings = {"a", "b"};
  table.cells = {"=1+2", "+8613912345678", "-5", "@SUM(A1)", "\tx", "\rx", "=\"q\",1", "a=b", "", "'x"};
  TempDir folder;
  const std::string path = folder.path() + "/formulas.csv";
  QCOMPARE(fleet::WriteCsv(table, path), std::string());
  QCOMPARE(FileBytes(path).mid(3), QByteArray("a,b\r\n"
                                              "'=1+2,'+8613912345678\r\n"
                                              "'-5,'@SUM(A1)\r\n"
                                              "'\tx,\"'\rx\"\r\n"
                                              "\"'=\"\"q\"\",1\",a=b\r\n"
                                              ",'x\r\n"));
}

void FleetExportTest::aLargeExportShowsItsProgress() {
  FleetFixture fixture;
  TRecordingFormMain& window = fixture.show();
  // 12 000 more rows of one demo vehicle: more than an export shows without progress.
  const Korvane::CarList more(12'000, Korvane::CurrentCars()->cars->front());
  window.grid->cells()->appendCars(more, 0, true);
  const int rows = window.grid->dataRows();
  TempDir folder;
  const std::string path = folder.path() + "/large.csv";
  window.exportPath = QString::fromStdString(path);
  int highest = -1;
  bool seen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<TFormExportProgress*>(widget); progress && progress->isVisible()) {
        seen = true;
        QCOMPARE(progress->pb_rows->maximum(), rows);
        highest = std::max(highest, progress->pb_rows->value());
      }
  });
  watch.start(1);
  window.exportListClick();
  watch.stop();
  QVERIFY(seen);
  QVERIFY2(highest >= 0 && highest <= rows, qPrintable(QString::number(highest)));
  QCOMPARE(ParseCsv(QString::fromUtf8(FileBytes(path).mid(3))).size(), rows + 1);
  for (QWidget* widget : QApplication::topLevelWidgets())
    QVERIFY(qobject_cast<TFormExportProgress*>(widget) == nullptr || !widget->isVisible());
}

void FleetExportTest::rowsChangedDuringTheCopyRefuseTheExport() {
  FleetFixture fixture;
  TRecordingFormMain& window = fixture.show();
  const Korvane::CarList more(12'000, Korvane::CurrentCars()->cars->front());
  window.grid->cells()->appendCars(more, 0, true);
  TempDir folder;
  const std::string path = folder.path() + "/changed.csv";
  window.exportPath = QString::fromStdString(path);
  // Something on a timer removes a row while the texts are being copied.
  QTimer::singleShot(0, [&] { window.grid->cells()->removeRowAt(0); });
  window.exportListClick();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].text, QStringLiteral("导出失败\r\n\r\n车辆列表在导出时发生了变化,请重新导出"));
  QVERIFY(!std::filesystem::exists(path));
}

void FleetExportTest::refusedDuringADownload() {
  FleetFixture fixture(1000 - FleetFixture::kDemoVehicles);
  fixture.proxy.holdPage(2);
  TRecordingFormMain& window = fixture.show();
  QVERIFY(window.busy);
  TempDir folder;
  window.exportPath = QString::fromStdString(folder.path() + "/list.xlsx");
  window.N25->trigger();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].text, QStringLiteral("系统正在处理数据,请稍候!"));
  QVERIFY(!std::filesystem::exists(folder.path() + "/list.xlsx"));
  fixture.proxy.releaseHeldPages();
  QVERIFY(fixture.waitUntilIdle());
}

void FleetExportTest::aFailedWriteKeepsTheOldFile_data() {
  QTest::addColumn<QString>("suffix");
  QTest::newRow("xlsx") << "xlsx";
  QTest::newRow("csv") << "csv";
}

void FleetExportTest::aFailedWriteKeepsTheOldFile() {
  QFETCH(QString, suffix);
  FleetFixture fixture;
  TRecordingFormMain& window = fixture.show();
  TempDir folder;
  const std::string path = folder.path() + "/list." + suffix.toStdString();
  testsupport::TempHome::WriteBytes(path, "the old export");
  // The place the new file is written first cannot be written (a folder is in the way).
  std::filesystem::create_directory(fleet::PartFileOf(path));
  window.exportPath = QString::fromStdString(path);
  const Table before = GridTable(window);
  window.exportListClick();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].caption, QStringLiteral("提示"));
  QVERIFY2(fixture.watcher.shown()[0].text.startsWith(QStringLiteral("导出失败\r\n\r\n")),
           qPrintable(fixture.watcher.shown()[0].text));
  QCOMPARE(FileBytes(path), QByteArray("the old export"));
  QCOMPARE(GridTable(window), before);
  // A folder that does not exist says so too.
  window.exportPath = QString::fromStdString(folder.path() + "/missing/list." + suffix.toStdString());
  window.exportListClick();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(2));
  QVERIFY(fixture.watcher.shown()[1].text.startsWith(QStringLiteral("导出失败\r\n\r\n")));
}

VANDREL_QTEST_MAIN(FleetExportTest)
#include "FleetExport_test.moc"
