// The vehicle import against the development service: the menu entries, a workbook of the
// client's own export and one of openpyxl with numbers in the mobile column imported and read
// back from the service field by field, a GBK CSV file, the preview's marks and counts, a row
// the service refuses with a network failure halfway (what was added stays, the failed rows'
// workbook lists the rest), cancel after the row in flight, and open locating when chosen.
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <fstream>

#include "FleetTestSupport.h"
#include "QtTestMain.h"
#include "platform/platform.h"
#include "support/TempDir.h"
#include "windows/fleet/export/FleetExport.h"
#include "windows/fleet/VehicleCells.h"
#include "windows/fleet/import/ImportPreviewModel.h"
#include "windows/fleet/import/TFormImportPreview.h"
#include "windows/fleet/import/TFormImportProgress.h"
#include "windows/fleet/import/TFormImportReading.h"
#include "windows/fleet/import/TFormImportSummary.h"
#include "windows/fleet/import/TVehicleImport.h"
#include "windows/fleet/import/XlsxReader.h"

using namespace fleettest;

namespace {

// The import with its dialogs answered by the test.
class TTestImport : public TVehicleImport {
 public:
  using TVehicleImport::TVehicleImport;

  std::function<int(TFormImportPreview&)> preview = [](TFormImportPreview&) { return TFormBase::mrOk; };
  std::function<void(TFormImportProgress&)> progressShown;
  std::function<void(TFormImportReading&)> readingShown;  // the reading's wait, shown at once
  std::function<void(const Korvane::CarPtr&)> added;
  QString importPath;
  QString failedRowsPath;  // "导出失败行" is pressed in the summary when set
  QString summary;
  QStringList summaryRows;  // the summary's list of failed rows: "<line> <plate> <reason>"
  bool previewShown = false;

 protected:
  QString chooseImportFile() override { return importPath; }
  QString chooseFailedRowsFile() override { return failedRowsPath; }
  int showPreview(TFormImportPreview& form) override {
    previewShown = true;
    return preview(form);
  }
  void showReading(TFormImportReading& reading) override {
    TVehicleImport::showReading(reading);
    if (readingShown) readingShown(reading);
  }
  std::chrono::milliseconds readingDelay() const override {
    return readingShown ? std::chrono::milliseconds(0) : TVehicleImport::readingDelay();
  }
  void showProgress(TFormImportProgress& progress) override {
    if (progressShown) progressShown(progress);
    TVehicleImport::showProgress(progress);
  }
  void showSummary(TFormImportSummary& form) override {
    summary = form.lb_summary->text();
    for (int row = 0; row < form.grid_failed->rowCount(); ++row)
      summaryRows << form.grid_failed->item(row, 0)->text() + ' ' + form.grid_failed->item(row, 1)->text() + ' ' +
                         form.grid_failed->item(row, 2)->text();
    if (!failedRowsPath.isEmpty()) form.btn_failed->click();
  }
  void vehicleAdded(const Korvane::CarPtr& car) override {
    if (added) added(car);
  }
};

bool WriteWorkbook(const QString& kind, const std::string& path) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(VANDREL_TESTS_DIR "/windows/fleet/write_import_workbooks.py"), kind,
                QString::fromStdString(path)});
  return python.waitForFinished(60000) && python.exitCode() == 0;
}

bool HasOpenpyxl() {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
  return python.waitForFinished(30000) && python.exitCode() == 0;
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

using CsvRow = std::vector<std::string>;

// A CSV of the template's columns in UTF-8: mobile, plate, driver, flow, types, length, tonnage.
std::string CsvOf(const std::vector<CsvRow>& rows) {
  std::string text = "随车手机,车牌号码,随车司机,期望流向,车型,车长,吨位\r\n";
  for (const CsvRow& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) text += (i ? ",\"" : "\"") + row[i] + "\"";
    text += "\r\n";
  }
  return text;
}

// Vehicle `n` (1 to 9) with only its mobile 1391111000n, its plate 川A1111n and a driver.
CsvRow Plain(int n, const std::string& driver, const std::string& flow = "") {
  return {"1391111000" + std::to_string(n), "川A1111" + std::to_string(n), driver, flow, "", "", ""};
}

Korvane::CarPtr ServiceCar(FleetFixture& fixture, const std::string& plate) {
  for (const Korvane::CarPtr& car : fixture.serviceList())
    if (car->plate_number == plate) return car;
  return nullptr;
}

// A server in front of the fleet's proxy that passes the first `passed` adds on and drops the
// connection of every later one, as a network that fails in the middle of an import. With
// `answersLost`, only the answers are lost: the later adds reach the service, then the
// connection drops, once each for the next `answersLost` adds.
class FailingAfter {
 public:
  FailingAfter(const FleetFixture& fixture, int passed, int answersLost = 0)
      : target_(fixture.proxy.baseUrl()),
        server_([this, passed, answersLost](const testsupport::CapturedRequest& request) {
          if (PathOf(request.target) == "/car/add" && ++adds_ > passed) {
            if (adds_ > passed + answersLost && answersLost > 0)
              return testsupport::Reply::Json(Korvane::Http::PostForm(target_ + request.target, request.body));
            if (answersLost > 0) Korvane::Http::PostForm(target_ + request.target, request.body);
            return testsupport::Reply::Drop();
          }
          if (request.method == "POST")
            return testsupport::Reply::Json(Korvane::Http::PostForm(target_ + request.target, request.body));
          return testsupport::Reply::Json(Korvane::Http::Get(target_ + request.target));
        }) {
    Korvane::SetApiBaseUrl(server_.baseUrl());
  }
  ~FailingAfter() { Korvane::SetApiBaseUrl(target_); }

 private:
  std::string target_;
  std::atomic<int> adds_{0};
  testsupport::LoopbackServer server_;
};

// The fleet window shown with the demo fleet loaded, and a folder for the files.
struct ImportScene {
  FleetFixture fixture;
  TRecordingFormMain& window = fixture.show();
  TempDir folder;
  bool idle = fixture.waitUntilIdle();

  // A CSV file of the rows, in UTF-8 or in code page 936.
  QString csv(const std::vector<CsvRow>& rows, bool gbk = false) {
    const std::string path = folder.path() + "车辆.csv";
    WriteFile(path, gbk ? platform::Utf8ToCp936(CsvOf(rows)) : CsvOf(rows));
    return QString::fromStdString(path);
  }
};

}  // namespace

class ImportServiceTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void theMenusOfferTheImportBesideTheExport();
  void importsAWorkbookOfTheClientsExport();
  void theWholeFleetComesBackFieldForField();
  void importsAWorkbookOfOpenpyxlWithNumbers();
  void importsAGbkCsvFile();
  void thePreviewMarksFaultyRowsAndCancelSendsNothing();
  void thePreviewFiltersFaultyRowsAndTakesEnterAndEsc();
  void enterClosesTheSummary();
  void theReadingCanBeCancelled();
  void aRefusedRowAndANetworkFailureHalfway();
  void aLostAnswerIsSettledByTheVehicleList();
  void aPlateTheServiceHoldsAsSentCountsAsArrived();
  void cancelStopsAfterTheRowInFlight();
  void opensLocatingWhenChosen();
  void anUnreadableFileIsReportedAndNothingSent();

 private:
  std::unique_ptr<ImportScene> scene_;
};

void ImportServiceTest::init() {
  scene_ = std::make_unique<ImportScene>();
  QVERIFY(scene_->idle);
}

void ImportServiceTest::cleanup() { scene_.reset(); }

void ImportServiceTest::theMenusOfferTheImportBesideTheExport() {
  const TFormMain& window = scene_->window;
  const QList<QAction*> popup = window.PopupMenu1->actions();
  QCOMPARE(popup.last()->text(), QStringLiteral("导入车辆(&I)..."));
  QCOMPARE(popup[popup.size() - 2], window.N24);
  // In the settings menu: import, export, a separator, and the exit as the last item.
  QStringList settings;
  for (const QAction* action : window.N1->actions())
    settings << (action->isSeparator() ? QStringLiteral("-") : action->text());
  QCOMPARE(settings.mid(settings.size() - 4),
           QStringList({QStringLiteral("导入车辆(&I)..."), QStringLiteral("导出列表(&X)..."), QStringLiteral("-"),
                        QStringLiteral("退出系统")}));
  QCOMPARE(window.N1->actions().last(), window.N2);
}

void ImportServiceTest::importsAWorkbookOfTheClientsExport() {
  auto& [fixture, window, folder, idle] = *scene_;
  const Korvane::CarList before = fixture.serviceList();
  const std::string path = folder.path() + "车辆列表.xlsx";
  QCOMPARE(fleet::WriteXlsx(fleet::ExportTableOf(*window.grid), path), std::string());
  // Five vehicles leave the service; the window loads the fleet without them.
  fixture.keepVehicles(before.size() - 5);
  window.btn_refreshClick();
  QVERIFY(fixture.waitUntilIdle());
  const int shownBefore = window.grid->dataRows();

  TTestImport import(window);
  int ready = 0, faulty = 0;
  import.preview = [&](TFormImportPreview & preview) { ready = preview.readyRows();
  faulty = preview.faultyRows();
  return TFormBase::mrOk;
};
import.importFile(QString::fromStdString(path));
QCOMPARE(ready, 5);
QCOMPARE(faulty, int(before.size()) - 5);  // still in the fleet: "随车手机已经添加!"
QCOMPARE(import.counts().added, 5);
for (const fleetimport::TRefusedRow& refused : import.failedRows())
  QCOMPARE(refused.reason, std::string("随车手机已经添加!"));
// Each removed vehicle is back with what the export showed of it.
for (std::size_t i = before.size() - 5; i < before.size(); ++i) {
  const Korvane::TCar& original = *before[i];
  const Korvane::CarPtr back = ServiceCar(fixture, original.plate_number);
  QVERIFY2(back != nullptr, original.plate_number.c_str());
  QCOMPARE(back->locate_number.str(), original.locate_number.str());
  QCOMPARE(back->driver_name.str(), original.driver_name.str());
  QCOMPARE(fleet::VehicleInfoText(*back), fleet::VehicleInfoText(original));
  QCOMPARE(back->description.str(), original.description.str());
  QCOMPARE(back->expected_flow.str(), original.expected_flow.str());
}
QCOMPARE(window.grid->dataRows(), shownBefore + 5);
QCOMPARE(window.statusBar->text(0), QStringLiteral("登记:%1").arg(before.size()));
QCOMPARE(
    import.summary,
    QStringLiteral("导入结束\r\n\r\n成功添加:5 辆\r\n检查未通过:%1 辆\r\n服务拒绝:0 辆\r\n未发送:0 辆").arg(faulty));
}

// The whole development fleet exported, every vehicle removed from the service, and the file
// imported: each vehicle is back with every field the export carries, its type codes among
// them (a vehicle whose only type is "其他" of the second or third group included).
void ImportServiceTest::theWholeFleetComesBackFieldForField() {
  auto& [fixture, window, folder, idle] = *scene_;
  fixture.addVehicle("鲁C60001", "13966600001", [](Korvane::TCar& car) { car.model_2 = "CM2_99"; });
  fixture.addVehicle("鲁C60002", "13966600002", [](Korvane::TCar& car) { car.model_3 = "CM3_99"; });
  window.btn_refreshClick();
  QVERIFY(fixture.waitUntilIdle());
  const Korvane::CarList before = fixture.serviceList();
  const std::string path = folder.path() + "车辆列表.xlsx";
  QCOMPARE(fleet::WriteXlsx(fleet::ExportTableOf(*window.grid), path), std::string());
  fixture.keepVehicles(0);
  window.btn_refreshClick();
  QVERIFY(fixture.waitUntilIdle());

  TTestImport import(window);
  int faulty = -1;
  import.preview = [&](TFormImportPreview & preview) { faulty = preview.faultyRows();
  return TFormBase::mrOk;
};
import.importFile(QString::fromStdString(path));
for (const fleetimport::TRefusedRow& refused : import.failedRows())
  qWarning("line %d: %s", refused.row.line, refused.reason.c_str());
QCOMPARE(faulty, 0);
QCOMPARE(import.counts().added, int(before.size()));
for (const Korvane::CarPtr& original : before) {
  const Korvane::CarPtr back = ServiceCar(fixture, original->plate_number);
  QVERIFY2(back != nullptr, original->plate_number.c_str());
  const std::string plate = original->plate_number.str();
  QCOMPARE(back->locate_number.str() + " " + plate, original->locate_number.str() + " " + plate);
  QCOMPARE(back->driver_name.str() + " " + plate, original->driver_name.str() + " " + plate);
  const auto types = [](const Korvane::TCar& car) {
    return car.model_1.str() + "," + car.model_2.str() + "," + car.model_3.str() + "," + car.model_4.str();
  };
  QCOMPARE(types(*back) + " " + plate, types(*original) + " " + plate);
  QCOMPARE(back->length.str() + " " + plate, original->length.str() + " " + plate);
  QCOMPARE(back->tonnage.str() + " " + plate, original->tonnage.str() + " " + plate);
  QCOMPARE(back->expected_flow.str() + " " + plate, original->expected_flow.str() + " " + plate);
  QCOMPARE(back->description.str() + " " + plate, original->description.str() + " " + plate);
}
}

void ImportServiceTest::importsAWorkbookOfOpenpyxlWithNumbers() {
  if (!HasOpenpyxl()) QSKIP("python3-openpyxl is not installed (scripts/setup installs it)");
  auto& [fixture, window, folder, idle] = *scene_;
  const std::string path = folder.path() + "typed.xlsx";
  QVERIFY(WriteWorkbook(QStringLiteral("typed"), path));
  TTestImport import(window);
  import.importFile(QString::fromStdString(path));
  QCOMPARE(import.counts().added, 1);
  QCOMPARE(import.counts().refusedByChecks, 1);
  QCOMPARE(import.failedRows()[0].reason, std::string("吨位\"32.5\"不在可选的吨位中!"));
  const Korvane::CarPtr added = ServiceCar(fixture, "浙A12345");
  QVERIFY(added != nullptr);
  QCOMPARE(added->locate_number.str(), std::string("13912345678"));
  QCOMPARE(added->driver_name.str(), std::string("张三"));
  QCOMPARE(added->driver_gender.str(), std::string("男"));
  QCOMPARE(added->length.str(), std::string("4.2"));
  QCOMPARE(added->tonnage.str(), std::string("30"));
  QCOMPARE(Korvane::FindCar("浙A12345")->locate_number.str(), std::string("13912345678"));
}

void ImportServiceTest::importsAGbkCsvFile() {
  auto& [fixture, window, folder, idle] = *scene_;
  const QString path =
      scene_->csv({{"13911110001", "川A11111", "王五", "杭州市,宁波市", "半挂一拖二,厢式,冷藏车", "17.5", "30"},
                   Plain(2, "赵六", "全国")},
                  true);
  TTestImport import(window);
  import.importFile(path);
  QCOMPARE(import.counts().added, 2);
  const Korvane::CarPtr first = ServiceCar(fixture, "川A11111");
  QVERIFY(first != nullptr);
  QCOMPARE(first->driver_name.str(), std::string("王五"));
  QCOMPARE(first->model_1.str() + first->model_2.str() + first->model_3.str(), std::string("CM1_01CM2_04CM3_01"));
  QCOMPARE(first->length.str(), std::string("17.5"));
  QCOMPARE(first->expected_flow.str(), std::string("杭州市,宁波市"));
  // The fleet list keeps the names, as the editor leaves it.
  QCOMPARE(Korvane::FindCar("川A11111")->expected_flow.str(), std::string("杭州市,宁波市"));
  QVERIFY(ServiceCar(fixture, "川A11112") != nullptr);
}

// The preview shows only the faulty rows on request, its state column as wide as the longest
// reason; Enter imports and Esc cancels.
void ImportServiceTest::thePreviewFiltersFaultyRowsAndTakesEnterAndEsc() {
  auto& [fixture, window, folder, idle] = *scene_;
  CsvRow invalidMobile = Plain(2, "赵六");
  invalidMobile[0] = "1391111";
  const QString path = scene_->csv({Plain(1, "甲"), invalidMobile, Plain(3, "丙")});
  for (const int key : {int(Qt::Key_Escape), int(Qt::Key_Return)}) {
    TTestImport import(window);
    int shown = -1, faultyShown = -1, stateWidth = 0, reasonWidth = 0;
    QString gridName;
    import.preview = [&](TFormImportPreview & preview)->int { shown = preview.grid->model()->rowCount();
    preview.chb_faulty->setChecked(true);
    faultyShown = preview.grid->model()->rowCount();
    stateWidth = preview.grid->columnWidth(TImportPreviewModel::kStateColumn);
    reasonWidth = preview.grid->fontMetrics().horizontalAdvance(
        preview.grid->model()->index(0, TImportPreviewModel::kStateColumn).data().toString());
    gridName = preview.grid->accessibleName();
    preview.show();
    QTest::keyClick(preview.grid, static_cast<Qt::Key>(key));
    return preview.result();
  };
  import.importFile(path);
  QCOMPARE(shown, 3);
  QCOMPARE(faultyShown, 1);
  QCOMPARE(gridName, QStringLiteral("导入预览"));
  QVERIFY2(stateWidth > reasonWidth, qPrintable(QStringLiteral("%1 <= %2").arg(stateWidth).arg(reasonWidth)));
  QCOMPARE(import.counts().added, key == Qt::Key_Return ? 2 : 0);
}
}

// A file that takes a while shows the wait of its reading and checking; 取消 there ends the
// import: no preview, no box, nothing sent.
void ImportServiceTest::theReadingCanBeCancelled() {
  auto& [fixture, window, folder, idle] = *scene_;
  std::vector<CsvRow> rows;
  for (int n = 0; n < 50000; ++n)
    rows.push_back({"139" + std::to_string(10000000 + n), "川A" + std::to_string(10000 + n % 90000)});
  const QString path = scene_->csv(rows);
  const std::size_t before = fixture.serviceList().size();
  TTestImport import(window);
  QString firstText;
  import.readingShown = [&firstText](TFormImportReading & reading) { firstText = reading.lb_rows->text();
  reading.btn_cancel->click();
};
import.importFile(path);
QVERIFY(firstText.startsWith(QStringLiteral("正在")));
QVERIFY(!import.previewShown);
QCOMPARE(fixture.watcher.shown().size(), std::size_t(0));
QCOMPARE(import.counts().added, 0);
QCOMPARE(fixture.serviceList().size(), before);
}

// Enter in the summary closes it; it does not export the failed rows again.
void ImportServiceTest::enterClosesTheSummary() {
  fleetimport::TRefusedRow refused;
  refused.row.line = 4;
  refused.row.fields[fleetimport::kPlate] = "浙B20002";
  refused.reason = "手机号码无效!";
  TFormImportSummary summary(TImportCounts{1, 1, 0, 0}, nullptr, {refused});
  int exports = 0;
  summary.onExportFailed = [&exports] { ++exports; };
  summary.show();
  QVERIFY(QTest::qWaitForWindowExposed(&summary));
  QCOMPARE(summary.grid_failed->item(0, 2)->text(), QStringLiteral("手机号码无效!"));
  QTest::keyClick(summary.focusWidget() ? summary.focusWidget() : &summary, Qt::Key_Return);
  QCOMPARE(summary.result(), int(TFormBase::mrOk));
  QCOMPARE(exports, 0);
}

void ImportServiceTest::thePreviewMarksFaultyRowsAndCancelSendsNothing() {
  auto& [fixture, window, folder, idle] = *scene_;
  CsvRow invalidMobile = Plain(2, "赵六");
  invalidMobile[0] = "1391111000";
  const QString path = scene_->csv({Plain(1, "王五"), invalidMobile, Plain(3, "孙七", "火星")});
  TTestImport import(window);
  QString counts;
  bool openChecked = true, importEnabled = false;
  QVariant faultyMobile, readyMobile;
  QString state;
  const std::string templatePath = folder.path() + "模板.xlsx";
  import.preview = [&](TFormImportPreview & preview) { counts = preview.lb_counts->text();
  openChecked = preview.chb_open->isChecked();
  importEnabled = preview.btn_import->isEnabled();
  const QAbstractItemModel* model = preview.grid->model();
  const int mobile = TImportPreviewModel::kFirstFieldColumn + fleetimport::kMobile;
  faultyMobile = model->data(model->index(1, mobile), Qt::BackgroundRole);
  readyMobile = model->data(model->index(0, mobile), Qt::BackgroundRole);
  state = model->data(model->index(2, TImportPreviewModel::kStateColumn), Qt::DisplayRole).toString();
  // "导出导入模板" writes the empty template.
  preview.chooseTemplateFile = [&] { return QString::fromStdString(templatePath); };
  QTest::mouseClick(preview.btn_template, Qt::LeftButton);
  return TFormBase::mrCancel;
};
import.importFile(path);
QCOMPARE(counts, QStringLiteral("共 3 行:可导入 1 行,有误 2 行"));
QVERIFY(!openChecked);
QVERIFY(importEnabled);
QVERIFY(faultyMobile.isValid());
QVERIFY(!readyMobile.isValid());
QCOMPARE(state, QStringLiteral("期望流向中的地区\"火星\"不存在!"));
QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
QCOMPARE(fixture.watcher.shown()[0].text, QStringLiteral("导入模板已保存"));
const fleetimport::TSheetRows written = fleetimport::ReadXlsxFile(templatePath);
QCOMPARE(written.rows.size(), std::size_t(1));
QCOMPARE(QString::fromStdString(written.rows[0].cells[0]), QStringLiteral("随车手机"));
QVERIFY(fixture.proxy.callsOf("/car/add").empty());
QVERIFY(import.summary.isEmpty());
}

void ImportServiceTest::aRefusedRowAndANetworkFailureHalfway() {
  auto& [fixture, window, folder, idle] = *scene_;
  // The service has the second plate since the window loaded: the check cannot see it.
  fixture.addVehicle("川A11112", "13911119999", [](Korvane::TCar&) {});
  const QString path = scene_->csv({Plain(1, "甲"), Plain(2, "乙"), Plain(3, "丙"), Plain(4, "丁"), Plain(5, "戊")});
  TTestImport import(window);
  import.failedRowsPath = QString::fromStdString(folder.path() + "失败.xlsx");
  {
    // The fourth add meets a dropped connection.
    const FailingAfter network(fixture, 3);
    import.importFile(path);
  }
  const TImportCounts counts = import.counts();
  QCOMPARE(counts.added, 2);
  QCOMPARE(counts.refusedByService, 1);
  QCOMPARE(counts.notSent, 2);
  // The usual failure box, then the box of the failed rows' workbook.
  QVERIFY(fixture.watcher.shown().size() >= 2);
  QCOMPARE(fixture.watcher.shown()[0].caption, QStringLiteral("提示"));
  QVERIFY(fixture.watcher.shown()[0].text.contains(QStringLiteral("请检查本机网络连接是否正常!")));
  QCOMPARE(fixture.watcher.shown()[1].text, QStringLiteral("失败行已导出\r\n\r\n共 3 行"));
  // What was added stays, in the fleet list and at the service.
  QVERIFY(Korvane::FindCar("川A11111") && Korvane::FindCar("川A11113"));
  QVERIFY(!Korvane::FindCar("川A11114"));
  QVERIFY(ServiceCar(fixture, "川A11113") != nullptr);
  QVERIFY(ServiceCar(fixture, "川A11114") == nullptr);
  // The failed rows' workbook lists the refused row with the service's message and the rest.
  const fleetimport::TSheetRows failed = fleetimport::ReadXlsxFile(import.failedRowsPath.toStdString());
  QCOMPARE(failed.error, std::string());
  QCOMPARE(failed.rows.size(), std::size_t(4));
  QCOMPARE(failed.rows[0].cells.back(), std::string("失败原因"));
  QCOMPARE(failed.rows[0].cells[fleetimport::kFieldCount], std::string("原行号"));
  QCOMPARE(failed.rows[1].cells[fleetimport::kPlate], std::string("川A11112"));
  QCOMPARE(failed.rows[1].cells[fleetimport::kFieldCount], std::string("3"));  // its line in the CSV
  QVERIFY(failed.rows[1].cells.back().find("[代码:") != std::string::npos);
  QCOMPARE(failed.rows[2].cells[fleetimport::kPlate], std::string("川A11114"));
  QCOMPARE(failed.rows[2].cells.back(), std::string("未发送:网络连接失败"));
  QCOMPARE(failed.rows[3].cells[fleetimport::kPlate], std::string("川A11115"));
  QCOMPARE(failed.rows[3].cells[fleetimport::kFieldCount], std::string("6"));
  // The summary lists the same rows: line, plate, reason.
  QCOMPARE(import.summaryRows.size(), 3);
  QVERIFY(import.summaryRows[0].startsWith(QStringLiteral("3 川A11112 ")));
  QCOMPARE(import.summaryRows[1], QStringLiteral("5 川A11114 未发送:网络连接失败"));
  QCOMPARE(import.summaryRows[2], QStringLiteral("6 川A11115 未发送:网络连接失败"));
}

// The connection drops after the service stored the second vehicle, before its answer: the
// vehicle list shows it arrived, and the sending goes on. At the end the grid and the count
// equal what the service holds.
void ImportServiceTest::aLostAnswerIsSettledByTheVehicleList() {
  auto& [fixture, window, folder, idle] = *scene_;
  const std::size_t before = fixture.serviceList().size();
  const int shownBefore = window.grid->dataRows();
  const QString path = scene_->csv({Plain(1, "甲"), Plain(2, "乙"), Plain(3, "丙")});
  TTestImport import(window);
  {
    const FailingAfter network(fixture, 1, 1);
    import.importFile(path);
  }
  const TImportCounts counts = import.counts();
  QCOMPARE(counts.added, 3);
  QCOMPARE(counts.notSent, 0);
  QCOMPARE(counts.refusedByService, 0);
  QCOMPARE(fixture.serviceList().size(), before + 3);
  QCOMPARE(window.grid->dataRows(), shownBefore + 3);
  QVERIFY(Korvane::FindCar("川A11112"));
  QCOMPARE(window.statusBar->text(0), QStringLiteral("登记:%1").arg(before + 3));
}

// A row whose plate the service holds already, as the row has it (an earlier import whose
// answer was lost): it counts as arrived and comes into the grid. The same plate with another
// mobile stays refused.
void ImportServiceTest::aPlateTheServiceHoldsAsSentCountsAsArrived() {
  auto& [fixture, window, folder, idle] = *scene_;
  fixture.addVehicle("川A11111", "13911110001", [](Korvane::TCar& car) {
    car.driver_name = "甲";
    car.model_1 = "";
    car.model_2 = "";
    car.length = "";
    car.tonnage = "";
  });
  fixture.addVehicle("川A11112", "13911119999", [](Korvane::TCar&) {});
  const QString path = scene_->csv({Plain(1, "甲"), Plain(2, "乙")});
  TTestImport import(window);
  import.importFile(path);
  const TImportCounts counts = import.counts();
  QCOMPARE(counts.added, 1);
  QCOMPARE(counts.refusedByService, 1);
  QVERIFY(Korvane::FindCar("川A11111"));
  QVERIFY(!Korvane::FindCar("川A11112"));
}

void ImportServiceTest::cancelStopsAfterTheRowInFlight() {
  auto& [fixture, window, folder, idle] = *scene_;
  const QString path = scene_->csv({Plain(1, "甲"), Plain(2, "乙"), Plain(3, "丙")});
  fixture.proxy.holdPath("/car/add");
  TTestImport import(window);
  QString inFlight, whileCancelling;
  bool held = false;
  import.progressShown = [&](TFormImportProgress& progress) {
    // "取消" while the first row is held at the service, then the row is let through.
    QTimer::singleShot(0, &progress, [&] {
      held = QTest::qWaitFor(
          [&] { return fixture.proxy.heldRequests() == 1 && progress.lb_rows->text().contains("川A");
}, 10000);
inFlight = progress.lb_rows->text();
QTest::mouseClick(progress.btn_cancel, Qt::LeftButton);
whileCancelling = progress.lb_rows->text();
fixture.proxy.releasePath("/car/add");
});
}
;
import.importFile(path);
QVERIFY(held);
QCOMPARE(inFlight, QStringLiteral("正在导入第 1 / 3 辆车:川A11111"));
QCOMPARE(whileCancelling, QStringLiteral("正在取消..."));
QCOMPARE(import.counts().added, 1);
QCOMPARE(import.counts().notSent, 2);
QCOMPARE(fixture.proxy.callsOf("/car/add").size(), std::size_t(1));
QCOMPARE(import.failedRows()[0].reason, std::string("未发送:导入已取消"));
}

void ImportServiceTest::opensLocatingWhenChosen() {
  auto& [fixture, window, folder, idle] = *scene_;
  const QString path = scene_->csv({Plain(1, "甲"), Plain(2, "乙")});
  TTestImport import(window);
  import.preview = [](TFormImportPreview & preview) { preview.chb_open->setChecked(true);
  return TFormBase::mrOk;
};
SystemBoxWatcher outcomes;  // the window's boxes of the open-locate answers
import.importFile(path);
QCOMPARE(import.counts().added, 2);
QVERIFY(QTest::qWaitFor([&] { return outcomes.texts.size() == 2; }, 10000));
const std::vector<Parameters> calls = fixture.proxy.callsOf("/car/open_locate");
QCOMPARE(std::set<std::string>({calls[0].at("plate_number"), calls[1].at("plate_number")}),
         std::set<std::string>({"川A11111", "川A11112"}));
}

void ImportServiceTest::anUnreadableFileIsReportedAndNothingSent() {
  auto& [fixture, window, folder, idle] = *scene_;
  TTestImport import(window);
  import.importPath = QString::fromStdString(folder.path() + "gone.xlsx");
  import.run();
  QVERIFY(!import.previewShown);
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QVERIFY(fixture.watcher.shown()[0].text.startsWith(QStringLiteral("导入失败\r\n\r\n无法读取文件")));
  QVERIFY(fixture.proxy.callsOf("/car/add").empty());
}

VANDREL_QTEST_MAIN(ImportServiceTest)
#include "ImportService_test.moc"
