// The import's columns and checks without the service: the heading row in any order with the
// export's headings and the editor's captions, "车辆信息" split back, the editor's checks of a
// new vehicle with their exact texts (one faulty field per row), the look-ups in the pickers'
// tables, duplicates in the file and in the fleet list, and the template read back.
#include <QTest>

#include "QtTestMain.h"
#include "support/TempDir.h"
#include "windows/fleet/import/ImportChecks.h"
#include "windows/fleet/import/ImportTables.h"
#include "windows/fleet/import/ImportWorkbooks.h"
#include "windows/fleet/import/XlsxReader.h"

using namespace fleetimport;

namespace {

const QString kIllegal = QStringLiteral("\r\n\r\n~!#&%^&*()=+|\\[]{};':\",?/<>");

// A fleet of one vehicle, whose plate and mobile a new row may not take.
Korvane::TCars FleetOfOne() {
  auto car = std::make_shared<Korvane::TCar>();
  car->plate_number = "京B99999";
  car->locate_number = "13800000000";
  Korvane::TCars fleet;
  fleet.cars = Korvane::CarList{car};
  return fleet;
}

TLookupTables Tables() {
  const Korvane::TCars fleet = FleetOfOne();
  TLookupTables tables = LookupTablesOf();
  AddFleetKeys(tables, FleetKeysOf(&fleet));
  return tables;
}

TSheetRow Row(int line, std::vector<std::string> cells) { return TSheetRow{line, std::move(cells)}; }

// A ready row in the editor's field order, by the template's headings.
std::vector<std::string> ReadyCells() {
  return {"13912345678",
          "浙A12345",
          "张三",
          "男",
          "330102199001011234",
          "杭州市,宁波市",
          "半挂一拖二,厢式",
          "4.2",
          "30",
          "2.5",
          "3",
          "40",
          "常跑华东"};
}

TSheetRows TemplateSheet(std::vector<std::vector<std::string>> rows) {
  TSheetRows sheet;
  sheet.rows.push_back(Row(1, std::vector<std::string>(FieldHeadings().begin(), FieldHeadings().end())));
  int line = 2;
  for (auto& cells : rows) sheet.rows.push_back(Row(line++, std::move(cells)));
  return sheet;
}

std::vector<TCheckedRow> Checked(std::vector<std::vector<std::string>> rows) {
  std::string error;
  std::vector<TImportRow> imported = ImportRowsOf(TemplateSheet(std::move(rows)), error);
  return CheckImportRows(std::move(imported), Tables());
}

}  // namespace

class ImportChecksTest : public QObject {
  Q_OBJECT

 private slots:
  void readsColumnsByTheirHeadings();
  void refusesFilesWithoutVehicles_data();
  void refusesFilesWithoutVehicles();
  void oneFaultyFieldPerRow_data();
  void oneFaultyFieldPerRow();
  void aReadyRowCarriesItsCodes();
  void aQualifiedCaptionKeepsItsGroup_data();
  void aQualifiedCaptionKeepsItsGroup();
  void aNewVehicleNeedsOnlyMobileAndPlate();
  void aRepeatedPlateOrMobileIsRefusedAfterItsFirstReadyRow();
  void platesAreNormalisedAsTheEditorDoes();
  void headingsOnTwoRowsAreOneHeading();
  void theTemplateHoldsTheHeadings();
};

void ImportChecksTest::readsColumnsByTheirHeadings() {
  // A title, then the export's nine headings, shuffled, with an unknown column and captions with
  // blanks.
  TSheetRows sheet;
  sheet.rows = {Row(1, {"车辆导入"}),
                Row(2, {"备注", "定位时间", "随车手机", "其他", "车牌号码", "车辆信息", "司机姓名", "期望流向",
                        "服务状态", "车    宽", "性别 *"}),
                Row(4, {" 常跑 ", "2026-01-01", "13912345678", "x", "浙A12345", "半挂一拖二,厢式,4.2米,30吨", "张三",
                        "杭州市", "已注册", "2.5", "女"})};
  std::string error;
  const std::vector<TImportRow> rows = ImportRowsOf(sheet, error);
  QCOMPARE(error, std::string());
  QCOMPARE(rows.size(), std::size_t(1));
  const TImportRow& row = rows[0];
  QCOMPARE(row.line, 4);
  const std::array<std::string, kFieldCount> expected = {
      "13912345678", "浙A12345", "张三", "女", "", "杭州市", "半挂一拖二,厢式", "4.2", "30", "2.5", "", "", "常跑"};
  QCOMPARE(row.fields, expected);
}

void ImportChecksTest::refusesFilesWithoutVehicles_data() {
  QTest::addColumn<int>("rows");  // 0: nothing, 1: the headings, 2: a heading row naming nothing known
  QTest::addColumn<QString>("error");
  QTest::newRow("empty") << 0 << "文件中没有内容";
  QTest::newRow("headings only") << 1 << "文件中只有表头,没有车辆";
  QTest::newRow("no heading row") << 2 << "未找到表头:没有\"车牌号码\"或\"随车手机\"列";
}

void ImportChecksTest::refusesFilesWithoutVehicles() {
  QFETCH(int, rows);
  QFETCH(QString, error);
  TSheetRows sheet;
  if (rows == 1) sheet = TemplateSheet({});
  if (rows == 2) sheet.rows = {Row(1, {"13912345678", "浙A12345"}), Row(2, {"13912345679", "浙A12346"})};
  std::string found;
  QVERIFY(ImportRowsOf(sheet, found).empty());
  QCOMPARE(QString::fromStdString(found), error);
}

void ImportChecksTest::oneFaultyFieldPerRow_data() {
  QTest::addColumn<int>("field");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("fault");
  const auto add = [](const char* name, TImportField field, const char* value, const QString& fault) {
    QTest::newRow(name) << static_cast<int>(field) << QString::fromUtf8(value) << fault;
  };
  add("no mobile", kMobile, "", QStringLiteral("请输入随车手机!"));
  add("invalid mobile", kMobile, "1391234567", QStringLiteral("手机号码无效!"));
  add("mobile in the fleet", kMobile, "13800000000", QStringLiteral("随车手机已经添加!"));
  add("no plate", kPlate, "", QStringLiteral("请输入车牌号码!"));
  add("malformed plate", kPlate, "浙12345", QStringLiteral("车牌号码格式不正确!"));
  add("plate in the fleet", kPlate, "京B99999", QStringLiteral("车牌号码已经添加!"));
  add("driver with #", kDriver, "张#三", QStringLiteral("随车司机不能包含以下字符:") + kIllegal);
  add("width", kWidth, "2.5米", QStringLiteral("车宽数据无效!"));
  add("height", kHeight, "高", QStringLiteral("车高数据无效!"));
  add("volume", kVolume, "1.2.3", QStringLiteral("容积数据无效!"));
  add("remarks with <", kMemo, "a<b", QStringLiteral("备注不能包含以下字符:") + kIllegal);
  add("gender", kGender, "男性", QStringLiteral("性别只能是\"男\"或\"女\"!"));
  // What the reader makes of an 18-digit number cell (NumberText).
  add("an ID number kept as a number", kIdNumber, "3.30102198001011e+17",
      QStringLiteral("身份证号码存成了数字,末几位已经丢失!请把该列设为文本格式,重新输入后再导入"));
  add("a lower-case plate of the fleet", kPlate, "京b99999", QStringLiteral("车牌号码已经添加!"));
  add("unknown type", kModel, "半挂一拖二,飞机", QStringLiteral("车型\"飞机\"不存在或重复!"));
  add("types out of order", kModel, "厢式,半挂一拖二", QStringLiteral("车型\"半挂一拖二\"不存在或重复!"));
  add("unknown area", kFlow, "杭州市,火星", QStringLiteral("期望流向中的地区\"火星\"不存在!"));
  add("all the country and a city", kFlow, "全国,杭州市", QStringLiteral("期望流向选择了\"全国\",不能再选择其他地区!"));
  add("a city twice", kFlow, "杭州市,杭州", QStringLiteral("期望流向中的地区\"杭州市\"重复!"));
  add("a province and its own city", kFlow, "杭州市,浙江省",
      QStringLiteral("期望流向中的\"杭州市\"已包含在\"浙江省\"中!"));
  add("length off the menu", kLength, "4.1", QStringLiteral("车长\"4.1\"不在可选的车长中!"));
  add("tonnage off the menu", kTonnage, "31吨", QStringLiteral("吨位\"31\"不在可选的吨位中!"));
}

void ImportChecksTest::oneFaultyFieldPerRow() {
  QFETCH(int, field);
  QFETCH(QString, value);
  QFETCH(QString, fault);
  std::vector<std::string> cells = ReadyCells();
  cells[static_cast<std::size_t>(field)] = value.toStdString();
  const std::vector<TCheckedRow> checked = Checked({ReadyCells(), cells});
  QVERIFY2(checked[0].ready(), checked[0].fault.c_str());
  // The second row repeats the first one's plate and mobile unless its fault is found first.
  QCOMPARE(QString::fromStdString(checked[1].fault), fault);
  QCOMPARE(checked[1].faultField, field);
}

void ImportChecksTest::aReadyRowCarriesItsCodes() {
  std::vector<std::string> cells = ReadyCells();
  cells[kModel] = "其他，其他、冷藏车";  // the first "其他" of each group in turn
  cells[kFlow] = "杭州, 北京市";         // the grid shows cities without their "市"
  cells[kLength] = "17.5米";
  const std::vector<TCheckedRow> checked = Checked({cells});
  QVERIFY2(checked[0].ready(), checked[0].fault.c_str());
  QCOMPARE(checked[0].modelCodes, std::string("CM1_99,CM2_99,CM3_01,"));
  QCOMPARE(checked[0].row[kModel], std::string("其他,其他,冷藏车"));
  QCOMPARE(checked[0].flowCodes, std::string("330100,110000"));
  QCOMPARE(checked[0].row[kFlow], std::string("杭州市,北京市"));
  QCOMPARE(checked[0].row[kFlow], std::string("杭州市,北京市"));
  QCOMPARE(checked[0].row[kLength], std::string("17.5"));
}

// A caption several groups show names its group as the export writes it: a vehicle whose only
// type is "其他" of the second or the third group keeps it.
void ImportChecksTest::aQualifiedCaptionKeepsItsGroup_data() {
  QTest::addColumn<QString>("captions");
  QTest::addColumn<QString>("codes");
  QTest::newRow("其他 of the second group") << "其他(货厢结构)"
                                            << ",CM2_99,,";
  QTest::newRow("其他 of the third group") << "其他(特殊功能)"
                                           << ",,CM3_99,";
  QTest::newRow("其他 of the first group, named") << "其他(拖挂及轮轴)"
                                                  << "CM1_99,,,";
  QTest::newRow("with a type of a later group") << "其他(货厢结构),冷藏车"
                                                << ",CM2_99,CM3_01,";
}

void ImportChecksTest::aQualifiedCaptionKeepsItsGroup() {
  QFETCH(QString, captions);
  QFETCH(QString, codes);
  std::vector<std::string> cells = ReadyCells();
  cells[kModel] = captions.toStdString();
  const std::vector<TCheckedRow> checked = Checked({cells});
  QVERIFY2(checked[0].ready(), checked[0].fault.c_str());
  QCOMPARE(QString::fromStdString(checked[0].modelCodes), codes);
}

void ImportChecksTest::aNewVehicleNeedsOnlyMobileAndPlate() {
  std::vector<std::string> cells(kFieldCount);
  cells[kMobile] = "13912345678";
  cells[kPlate] = "浙A12345";
  const std::vector<TCheckedRow> checked = Checked({cells});
  QVERIFY2(checked[0].ready(), checked[0].fault.c_str());
  QCOMPARE(checked[0].modelCodes, std::string());
  QCOMPARE(checked[0].flowCodes, std::string());
}

void ImportChecksTest::aRepeatedPlateOrMobileIsRefusedAfterItsFirstReadyRow() {
  std::vector<std::string> faulty = ReadyCells(), samePlate = ReadyCells(), sameMobile = ReadyCells();
  faulty[kMobile] = "13900000001";
  faulty[kWidth] = "x";  // refused: its plate stays free
  samePlate[kMobile] = "13900000002";
  sameMobile[kPlate] = "浙A54321";
  const std::vector<TCheckedRow> checked = Checked({faulty, ReadyCells(), samePlate, sameMobile});
  QCOMPARE(checked[0].fault, std::string("车宽数据无效!"));
  QVERIFY(checked[1].ready());
  QCOMPARE(checked[2].fault, std::string("车牌号码与第 3 行重复!"));
  QCOMPARE(checked[2].faultField, int(kPlate));
  QCOMPARE(checked[3].fault, std::string("随车手机与第 3 行重复!"));
  QCOMPARE(checked[3].faultField, int(kMobile));
}

// A title, then headings on two rows: "车牌号码" merged down over both, "司机信息" merged across
// the driver's three columns (a merged cell's text stands in every cell it covers, as the
// reader gives it).
void ImportChecksTest::headingsOnTwoRowsAreOneHeading() {
  TSheetRows sheet;
  sheet.rows = {Row(1, {"车队车辆登记表"}), Row(2, {"车牌号码", "司机信息", "司机信息", "司机信息", "车辆信息"}),
                Row(3, {"车牌号码", "司机姓名", "随车手机", "性别", "车辆信息"}),
                Row(4, {"浙A12345", "张三", "13912345678", "男", "厢式,4.2米,10吨"})};
  std::string error;
  const std::vector<TImportRow> rows = ImportRowsOf(sheet, error);
  QCOMPARE(QString::fromStdString(error), QString());
  QCOMPARE(rows.size(), std::size_t(1));
  QCOMPARE(rows[0].line, 4);
  QCOMPARE(rows[0][kPlate], std::string("浙A12345"));
  QCOMPARE(rows[0][kDriver], std::string("张三"));
  QCOMPARE(rows[0][kMobile], std::string("13912345678"));
  QCOMPARE(rows[0][kGender], std::string("男"));
  QCOMPARE(rows[0][kLength], std::string("4.2"));
  const std::vector<TCheckedRow> checked = CheckImportRows(rows, Tables());
  QVERIFY2(checked[0].ready(), checked[0].fault.c_str());
}

// A plate is checked and sent as the editor's box holds it: upper case.
void ImportChecksTest::platesAreNormalisedAsTheEditorDoes() {
  std::vector<std::string> lower = ReadyCells(), upper = ReadyCells();
  lower[kPlate] = "苏b00001";
  upper[kPlate] = "苏B00001";
  upper[kMobile] = "13900000002";
  const std::vector<TCheckedRow> checked = Checked({lower, upper});
  QVERIFY2(checked[0].ready(), checked[0].fault.c_str());
  QCOMPARE(checked[0].row[kPlate], std::string("苏B00001"));
  QCOMPARE(checked[1].fault, std::string("车牌号码与第 2 行重复!"));
}

void ImportChecksTest::theTemplateHoldsTheHeadings() {
  TempDir folder;
  const std::string path = folder.path() + "导入模板.xlsx";
  QCOMPARE(WriteImportTemplate(path), std::string());
  const TSheetRows read = ReadXlsxFile(path);
  QCOMPARE(read.rows.size(), std::size_t(1));
  QCOMPARE(read.rows[0].cells, std::vector<std::string>(FieldHeadings().begin(), FieldHeadings().end()));
  std::string error;
  QVERIFY(ImportRowsOf(read, error).empty());
  QCOMPARE(error, std::string("文件中只有表头,没有车辆"));
}

VANDREL_QTEST_MAIN(ImportChecksTest)
#include "ImportChecks_test.moc"
