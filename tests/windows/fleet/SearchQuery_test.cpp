// The vehicle search without the window: the words of a search text, which rows a search
// keeps over a small table of rows written out cell by cell, and the grid model's rows searched
// by their texts of the moment, whatever changed them.
#include <QTest>

#include <array>
#include <string>
#include <vector>

#include "QtTestMain.h"
#include "windows/fleet/search/SearchQuery.h"
#include "windows/fleet/grid/TFleetGridModel.h"

using fleet::TRowSearchText;
using fleet::TSearchQuery;

namespace {

using Cells = std::array<std::string, fleet::kColumns>;

// Plate, information, driver, mobile, position, time, destinations, status, remarks.
const std::vector<Cells>& Rows() {
  // Built once, on the first call, and shared by every test after it; the rows in rowsKept_data
  // are worked out against these exact cells. Changing one cell can change the plates a case
  // expects. The fourth row's destinations are 全国以外, which holds 全国 only as part of a longer cell.
  // The fifth row has an empty time cell and quotes inside its driver.
  static const std::vector<Cells> rows = {
      {"浙A12345", "前四后八,厢式,9.6米,30吨", "王建国", "13900001111", "浙江省,杭州市,西湖区", "24-01-02 03:04",
       "广州,深圳", "已注册", ""},
      {"苏E54321", "高栏,6.8米,10吨", "赵小平", "13012345678", "江苏省,南京市,鼓楼区", "24-01-03 08:00", "全国",
       "未注册", "a123 回头车"},
      {"粤B00001", "平板,9.6米,20吨", "Tom李", "13512340000", "广东省,广州市,天河区", "24-01-04 09:30", "杭州,广州",
       "已注册", "(急) *加急* 价格<=5000"},
      {"浙B9A999", "厢式,4.2米", "王xiao二", "13998765432", "浙江省,宁波市,鄞州区", "24-01-05 10:00", "全国以外",
       "未注册", "杭州 湾"},
      {"沪C906AB", "9.06米", "钱\"老\"三", "13700000000", "上海市,浦东新区", "", "杭州", "未注册", "常跑杭州"},
  };
  return rows;
}

// The lambda holds the Cells by reference, so the CellOf it returns must not outlive them. Its
// string& parameter is left unnamed and unused, since each cell is already a whole std::string to
// view.
TRowSearchText::CellOf CellsOf(const Cells& cells) {
  return [&cells](int column, std::string&) { return std::string_view(cells[column]); };
}

// The row's cells one by one, and joined.
fleet::TSearchRow RowOf(const Cells& cells) {
  // A row carries each cell as a copy and also a join of all of them.
  fleet::TSearchRow row;
  std::copy(cells.begin(), cells.end(), row.cells.begin());
  // Cells are joined in column order, empty ones included; the first row's remarks cell is empty.
  for (const std::string& cell : cells) row.join(cell);
  return row;
}

// The plates (column 0) of the rows that the search keeps. The rows it keeps going by the
// signature of their cells first must be the same.
QStringList Kept(const QString& text, int field, bool allWords) {
  // The query gets the search text as UTF-8, the form every cell is kept in.
  const TSearchQuery query(text.toStdString(), field, allWords);
  QStringList plates;
  QStringList bySignature;
  for (const Cells& cells : Rows()) {
    const fleet::TSearchRow row = RowOf(cells);
    // The plain way: the row's own cells and join, with no signature.
    if (query.matches(row)) plates << QString::fromStdString(cells[0]);
    // A signature over every column; a row must first pass mayMatch before matches is tried with
    // the signature, as a search that passes rows by would do.
    const fleet::TTextSignature signature = TRowSearchText(CellsOf(cells), fleet::kEveryColumn).signature();
    if (query.mayMatch(signature) && query.matches(row, &signature)) bySignature << QString::fromStdString(cells[0]);
  }
  // A difference means the signature dropped a row the plain match keeps, or kept one it does not.
  if (bySignature != plates) qWarning() << "kept going by the signatures:" << bySignature;
  // The marker list equals no expected list, so the QCOMPARE in rowsKept fails and prints both
  // lists.
  return bySignature == plates ? plates : QStringList{"(not the same by the signatures)"};
}

// SearchWords splits UTF-8 text; each word is turned back into a QString so QCOMPARE can print it.
QStringList Words(const QString& text) {
  QStringList words;
  for (const std::string& word : fleet::SearchWords(text.toStdString())) words << QString::fromStdString(word);
  return words;
}

// Only the plate is set; every other field keeps the value a new TCar gets.
Korvane::CarPtr Car(const std::string& plate) {
  auto car = std::make_shared<Korvane::TCar>();
  car->plate_number = plate;
  return car;
}

// A model holding one row for each plate, in the order given.
void Fill(fleet::TFleetGridModel& model, const std::vector<std::string>& plates) {
  // `plates` must not be empty, because its front car fills the first row.
  Korvane::CarList cars;
  for (const std::string& plate : plates) cars.push_back(Car(plate));
  // Row 0 is filled in place with the first car.
  model.fillRow(0, cars.front(), true);
  // The cars from index 1 on are appended. With 浙C1, 浙A1, 浙D1 and 浙B1, this yields four rows in
  // that order and no duplicate, as the first search in
  // modelRowsAreSearchedByTheirTextsAfterEveryChange requires.
  model.appendCars(cars, 1, true);
}

// The plates of the rows a search of `field` for any of the words keeps.
QStringList ShownBy(fleet::TFleetGridModel& model, const QString& words, int field) {
  // The third argument false asks for any of the words, not all.
  const TSearchQuery query(words.toStdString(), field, false);
  model.setFilter(query);
  QStringList plates;
  // With the filter set, rows() and cell() go over the kept rows only, so this loop reads the
  // plate of each row the search keeps.
  for (int row = 0; row < model.rows(); ++row) plates << model.cell(row, fleet::kPlateColumn);
  // The filter is removed so the next search starts from every row again.
  model.removeFilter();
  return plates;
}

// The same for the plate column, which a search of every column must agree with where the
// words stand in no other cell (it goes by the rows' signatures first).
QStringList Shown(fleet::TFleetGridModel& model, const QString& words) {
  // The plates used in the model tests are the only text their cars carry, so the plate field and
  // every column must keep the same rows.
  const QStringList plates = ShownBy(model, words, fleet::kPlateField);
  // Searching every column goes through the rows' signatures first, so agreeing with the plate
  // field also checks that path.
  const QStringList everyColumn = ShownBy(model, words, fleet::kAllFields);
  if (everyColumn != plates) qWarning() << "every column keeps" << everyColumn;
  return everyColumn == plates ? plates : QStringList{"(not the same in every column)"};
}

}  // namespace

// Each slot named with _data fills a table that QTest runs its slot of the same name over, once
// per row.
class SearchQueryTest : public QObject {
  Q_OBJECT

 private slots:
  void wordsOfASearchText_data();
  void wordsOfASearchText();
  void wordFinderFindsTheWordAnywhere_data();
  void wordFinderFindsTheWordAnywhere();
  void signatureHoldsEveryWordOfTheText_data();
  void signatureHoldsEveryWordOfTheText();
  void rowsKept_data();
  void rowsKept();
  void blanksOnlyMakeAnEmptySearch();
  void fieldsSearchTheirColumns();
  void keptTextsHoldTheirColumns();
  void modelRowsAreSearchedByTheirTextsAfterEveryChange_data();
  void modelRowsAreSearchedByTheirTextsAfterEveryChange();
  void modelPreparesSearchTextsOnlyWhenAsked();
  void aFleetSearchedBeforeItsTextsAreMadeKeepsTheSameRows();
  void aStatusChangedInItsRecordIsFoundInEveryColumn();
};

void SearchQueryTest::wordsOfASearchText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("words");
  QTest::newRow("one word") << "杭州" << QStringList{"杭州"};
  // Spaces and tabs, in a run of any length, split the text just once, and blanks at both ends
  // give no empty word.
  QTest::newRow("runs of blanks") << "  杭州   广州\t9.6 " << QStringList{"杭州", "广州", "9.6"};
  QTest::newRow("control characters separate")
      << QString("杭州\x01广州\x7f深圳") << QStringList{"杭州", "广州", "深圳"};
  QTest::newRow("the ideographic space separates") << "杭州　广州" << QStringList{"杭州", "广州"};
  QTest::newRow("the no-break space separates") << QString("杭州 广州") << QStringList{"杭州", "广州"};
  QTest::newRow("blanks of every kind at both ends") << QString("　  杭州	　") << QStringList{"杭州"};
  // Only blanks split a text; a full-width comma stays inside its word.
  QTest::newRow("other wide characters are no blanks") << "杭州，广州" << QStringList{"杭州，广州"};
  // Inside quotes, every blank belongs to the word.
  QTest::newRow("quoted ideographic space stays") << "\"杭州　西湖\"" << QStringList{"杭州　西湖"};
  QTest::newRow("quoted with blanks") << "\"杭州 西湖\" 9.6" << QStringList{"杭州 西湖", "9.6"};
  // Inside quotes, two quotes in a row stand for one quote character.
  QTest::newRow("doubled quote inside") << "\"钱\"\"老\"\"三\"" << QStringList{"钱\"老\"三"};
  // A quote with no closing quote runs to the end of the text.
  QTest::newRow("quote left open") << "9.6 \"杭州 西" << QStringList{"9.6", "杭州 西"};
  QTest::newRow("text after the closing quote") << "\"杭州\"广州" << QStringList{"杭州", "广州"};
  // A quote that does not start a word is kept as a plain character.
  QTest::newRow("quote inside a word") << "钱\"老 三" << QStringList{"钱\"老", "三"};
  // Empty quotes still give a word, the empty one, whereas a text of blanks only gives no words.
  QTest::newRow("empty quotes") << "\"\" 杭州" << QStringList{"", "杭州"};
  QTest::newRow("nothing") << "" << QStringList{};
  QTest::newRow("blanks only") << " \t  " << QStringList{};
}

void SearchQueryTest::wordsOfASearchText() {
  QFETCH(QString, text);
  QFETCH(QStringList, words);
  QCOMPARE(Words(text), words);
}

void SearchQueryTest::wordFinderFindsTheWordAnywhere_data() {
  QTest::addColumn<QString>("word");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("found");
  QTest::addColumn<bool>("foundInAnyCase");
  QTest::newRow("the whole text") << "杭州"
                                  << "杭州" << true << true;
  QTest::newRow("inside") << "杭州"
                          << "浙江杭州市" << true << true;
  QTest::newRow("at the end") << "州市"
                              << "浙江杭州市" << true << true;
  QTest::newRow("text shorter than the word") << "杭州"
                                              << "杭" << false << false;
  QTest::newRow("characters in another order") << "州杭"
                                               << "杭州" << false << false;
  // After aa matches and the third a fails against b, the finder must still find aab starting one
  // byte on.
  QTest::newRow("after a partial match") << "aab"
                                         << "aaab" << true << true;
  // ab is a start of abc that breaks at the second a, and that second a starts the match, so the
  // finder must not skip past it.
  QTest::newRow("after an overlapping start") << "abc"
                                              << "ababc" << true << true;
  QTest::newRow("the second place") << "浙A"
                                    << "浙B浙A" << true << true;
  QTest::newRow("cut off at the end") << "AB"
                                      << "xA" << false << false;
  QTest::newRow("a dot is no wildcard") << "9.6"
                                        << "906" << false << false;
  QTest::newRow("an empty word is everywhere") << ""
                                               << "" << true << true;
  QTest::newRow("an empty text holds no word") << "x"
                                               << "" << false << false;
  // The column `found` compares bytes as they are. The column `foundInAnyCase` also lets a Latin
  // letter match its other case.
  QTest::newRow("capitals for small letters") << "AB"
                                              << "xab" << false << true;
  QTest::newRow("small letters for capitals") << "b9a"
                                              << "浙B9A999" << false << true;
  // XIA matches and then fails, and the finder must then find XIAO one letter further on, in any
  // case only.
  QTest::newRow("letters only, after a near miss") << "xiao"
                                                   << "XIAXIAO" << false << true;
  QTest::newRow("letters only, cut off at the end") << "xiao"
                                                    << "XIA" << false << false;
  // '[' and '{' differ by the same 0x20 as a capital and its small letter, so ignoring case must
  // change letters only.
  QTest::newRow("other bytes keep their case-free value") << "["
                                                          << "{" << false << false;
}

void SearchQueryTest::wordFinderFindsTheWordAnywhere() {
  QFETCH(QString, word);
  QFETCH(QString, text);
  QFETCH(bool, found);
  QFETCH(bool, foundInAnyCase);
  const std::string wordUtf8 = word.toStdString();
  // Built with the word alone, the finder matches the exact bytes.
  QCOMPARE(fleet::TWordFinder(wordUtf8).occursIn(text.toStdString()), found);
  // The second argument true lets Latin letters match in either case.
  QCOMPARE(fleet::TWordFinder(wordUtf8, true).occursIn(text.toStdString()), foundInAnyCase);
}

void SearchQueryTest::signatureHoldsEveryWordOfTheText_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("word");
  QTest::addColumn<bool>("held");
  QTest::newRow("a word of the text") << QByteArray("浙江省,杭州市") << QByteArray("杭州") << true;
  QTest::newRow("the whole text") << QByteArray("浙A12345") << QByteArray("浙A12345") << true;
  QTest::newRow("Latin letters in the other case") << QByteArray("Tom李") << QByteArray("TOM") << true;
  // A word after an incomplete character, before stray continuation bytes, or cut short itself
  // must still be held. The signature may never say no to a word the text holds, however broken
  // the bytes are.
  QTest::newRow("a word after a broken character") << QByteArray("\xe4\xb8中") << QByteArray("中") << true;
  QTest::newRow("a word before stray continuation bytes") << QByteArray(
                                                                 "中\x80\x80"
                                                                 "A")
                                                          << QByteArray("中") << true;
  QTest::newRow("a text cut inside its last character") << QByteArray("ab\xe4\xb8") << QByteArray("b\xe4\xb8") << true;
  QTest::newRow("a letter after a character cut short") << QByteArray(
                                                               "车\xe4"
                                                               "A")
                                                        << QByteArray("A") << true;
  QTest::newRow("a word cut inside its last character") << QByteArray("杭州") << QByteArray("杭\xe5") << true;
  QTest::newRow("four-byte characters") << QByteArray("车\xf0\x9f\x9a\x9a") << QByteArray("\xf0\x9f\x9a\x9a") << true;
  // Digits, signs and blanks get a yes whatever the text, so they never rule a row out; only
  // characters and letters the text lacks do.
  QTest::newRow("digits and signs are in every text") << QByteArray("王建国") << QByteArray("9.6, 13-") << true;
  QTest::newRow("characters the text lacks") << QByteArray("浙A12345") << QByteArray("杭州") << false;
  QTest::newRow("a letter the text lacks") << QByteArray("浙A12345") << QByteArray("浙B") << false;
}

// A word that occurs in a text, bytes as they are and Latin letters in any case, is held by the
// text's signature, however broken its UTF-8; the signature is what lets a search pass rows by.
void SearchQueryTest::signatureHoldsEveryWordOfTheText() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, word);
  QFETCH(bool, held);
  // add takes the text's bytes; a row's signature is built the same way from its cells.
  fleet::TTextSignature signature;
  signature.add(text.toStdString());
  // mayHold can answer yes for a word the text lacks, as digits do. It answers no only where a
  // word cannot occur, and those are the only cases expected false.
  QCOMPARE(signature.mayHold(fleet::TTextSignature::Of(word.toStdString())), held);
}

void SearchQueryTest::rowsKept_data() {
  QTest::addColumn<int>("field");
  QTest::addColumn<bool>("allWords");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("plates");
  // Named flags for the allWords column, so each row reads as all or any.
  const bool all = true;
  const bool any = false;

  // 浙A12345 has 杭州 in its position, 广州 in its destinations and 9.6 in its information. 粤B00001 has
  // the same three words in other cells, so all three may come from different cells.
  QTest::newRow("every column, all of three words in any cells")
      << int(fleet::kAllFields) << all << "杭州 广州 9.6" << QStringList{"浙A12345", "粤B00001"};
  QTest::newRow("every column, any of three words") << int(fleet::kAllFields) << any << "杭州 广州 9.6"
                                                    << QStringList{"浙A12345", "粤B00001", "浙B9A999", "沪C906AB"};
  QTest::newRow("plate, any of 浙 苏") << int(fleet::kPlateField) << any << "浙 苏"
                                       << QStringList{"浙A12345", "苏E54321", "浙B9A999"};
  QTest::newRow("plate, all of 浙 苏") << int(fleet::kPlateField) << all << "浙 苏" << QStringList{};
  // A single field compares letters exactly, so a123 misses the plate 浙A12345.
  QTest::newRow("plate keeps the case of its letters") << int(fleet::kPlateField) << all << "a123" << QStringList{};
  QTest::newRow("plate with the letters as shown")
      << int(fleet::kPlateField) << all << "A123" << QStringList{"浙A12345"};
  // Every column ignores case: a123 finds the plate of 浙A12345 and the remarks of 苏E54321.
  QTest::newRow("every column ignores the case of Latin letters")
      << int(fleet::kAllFields) << all << "a123" << QStringList{"浙A12345", "苏E54321"};
  QTest::newRow("every column, capitals typed") << int(fleet::kAllFields) << all << "TOM" << QStringList{"粤B00001"};
  QTest::newRow("driver as shown") << int(fleet::kDriverField) << all << "Tom" << QStringList{"粤B00001"};
  // The driver field compares exactly, so tom misses Tom李.
  QTest::newRow("driver in other case") << int(fleet::kDriverField) << all << "tom" << QStringList{};
  QTest::newRow("small letter of a plate's capital") << int(fleet::kPlateField) << all << "b" << QStringList{};
  QTest::newRow("small letters in a cell without capitals")
      << int(fleet::kDriverField) << all << "xiao" << QStringList{"浙B9A999"};
  QTest::newRow("capitals for a cell without capitals") << int(fleet::kDriverField) << all << "Xiao" << QStringList{};
  QTest::newRow("every column, capitals for small letters")
      << int(fleet::kAllFields) << all << "XIAO" << QStringList{"浙B9A999"};
  QTest::newRow("information, both of 9.6 30") << int(fleet::kInfoField) << all << "9.6 30" << QStringList{"浙A12345"};
  QTest::newRow("information, either of 9.6 30")
      << int(fleet::kInfoField) << any << "9.6 30" << QStringList{"浙A12345", "粤B00001"};
  QTest::newRow("a dot is a dot") << int(fleet::kAllFields) << all << "9.6" << QStringList{"浙A12345", "粤B00001"};
  QTest::newRow("mobile, any of 130 139")
      << int(fleet::kMobileField) << any << "130 139" << QStringList{"浙A12345", "苏E54321", "浙B9A999"};
  QTest::newRow("position, any of 杭州 广州")
      << int(fleet::kPositionField) << any << "杭州 广州" << QStringList{"浙A12345", "粤B00001"};
  QTest::newRow("position only, not the remarks") << int(fleet::kPositionField) << all << "湾" << QStringList{};
  // 广州 keeps 浙A12345 and 粤B00001 by their destinations, and 苏E54321 because its cell is exactly
  // 全国. 浙B9A999, whose cell is 全国以外, is not kept.
  QTest::newRow("destinations, one word keeps 全国 too")
      << int(fleet::kFlowField) << all << "广州" << QStringList{"浙A12345", "苏E54321", "粤B00001"};
  // Both words are required; 苏E54321's 全国 does not make it kept, and 粤B00001 holds both words
  // itself.
  QTest::newRow("destinations, 全国 answers the last word only")
      << int(fleet::kFlowField) << all << "杭州 广州" << QStringList{"粤B00001"};
  QTest::newRow("destinations, 全国 with any word")
      << int(fleet::kFlowField) << any << "杭州 深圳" << QStringList{"浙A12345", "苏E54321", "粤B00001", "沪C906AB"};
  QTest::newRow("destinations, 全国 exactly") << int(fleet::kFlowField) << all << "上海" << QStringList{"苏E54321"};
  QTest::newRow("destinations, the word itself")
      << int(fleet::kFlowField) << all << "全国" << QStringList{"苏E54321", "浙B9A999"};
  // Searched in every column, 上海 keeps only the row whose position holds it; 全国 answers nothing
  // there.
  QTest::newRow("every column, 全国 is no answer there")
      << int(fleet::kAllFields) << all << "上海" << QStringList{"沪C906AB"};
  // The eight bytes are a quote, 45, a NUL, 前 and a quote: the end of the first row's plate and
  // the start of its information. A join that put a NUL between cells would match it.
  QTest::newRow("a quoted NUL never joins two cells")
      << int(fleet::kAllFields) << all << QString::fromUtf8("\"45\0前\"", 8) << QStringList{};
  // Each word is the end of one cell and the start of the next in a row of the table. For example,
  // 州未 is the end of 沪C906AB's destinations 杭州 followed by its status 未注册.
  QTest::newRow("a word never spans two cells")
      << int(fleet::kAllFields) << any << "45前 吨王 建国139 区24 州未" << QStringList{};
  QTest::newRow("several blanks are one")
      << int(fleet::kInfoField) << all << "  9.6     30  " << QStringList{"浙A12345"};
  QTest::newRow("quoted word with a blank")
      << int(fleet::kAllFields) << all << "\"杭州 湾\"" << QStringList{"浙B9A999"};
  QTest::newRow("quoted word with a doubled quote")
      << int(fleet::kDriverField) << all << "\"钱\"\"老\"" << QStringList{"沪C906AB"};
  // Brackets, stars and <= are matched as the characters they are, all in 粤B00001's remarks.
  QTest::newRow("pattern characters are plain")
      << int(fleet::kAllFields) << all << "(急) *加急* <=5000" << QStringList{"粤B00001"};
  QTest::newRow("a star is no wildcard") << int(fleet::kAllFields) << any << "浙* 9.?米 [浙苏]" << QStringList{};
  QTest::newRow("left to right, all") << int(fleet::kAllFields) << all << "已注册 广州 深圳" << QStringList{"浙A12345"};
  QTest::newRow("left to right, any") << int(fleet::kAllFields) << any << "回头车 宁波"
                                      << QStringList{"苏E54321", "浙B9A999"};
  QTest::newRow("nothing matches") << int(fleet::kAllFields) << all << "乌鲁木齐" << QStringList{};
}

void SearchQueryTest::rowsKept() {
  QFETCH(int, field);
  QFETCH(bool, allWords);
  QFETCH(QString, text);
  QFETCH(QStringList, plates);
  QCOMPARE(Kept(text, field, allWords), plates);
}

void SearchQueryTest::blanksOnlyMakeAnEmptySearch() {
  // Tabs and spaces alone give no words, so the query is empty.
  QVERIFY(TSearchQuery("   \t ", fleet::kAllFields, true).empty());
  // The ideographic and no-break spaces count as blanks here too.
  QVERIFY(TSearchQuery("\u3000 \u00a0\u3000", fleet::kAllFields, true).empty());
  QVERIFY(TSearchQuery("", fleet::kPlateField, false).empty());
  QVERIFY(!TSearchQuery(" 杭州 ", fleet::kAllFields, true).empty());
}

void SearchQueryTest::fieldsSearchTheirColumns() {
  // Field 0 is every column, so it has no column, shown as -1. The fields after it give columns 0
  // to 4 and then 6. Column 5, the time, has no field of its own.
  const int columns[fleet::kSearchFields] = {-1, 0, 1, 2, 3, 4, 6};
  for (int field = 0; field < fleet::kSearchFields; ++field) QCOMPARE(fleet::SearchColumn(field), columns[field]);
}

// A row keeps the cells of the columns it is given, each as it was, whatever the others; the
// columns it does not keep give nothing.
void SearchQueryTest::keptTextsHoldTheirColumns() {
  // Cells of 粤B00001, changed below so that each kind of cell is tried.
  Cells cells = Rows()[2];
  // The length 7 keeps the NUL and 李 after it; a C string would stop at Tom.
  cells[fleet::kDriverColumn] = std::string("Tom\0李", 7);  // a NUL inside a cell stays
  cells[fleet::kFlowColumn].clear();
  // 70000 bytes is more than 65535, the most a two-byte length can count.
  cells[fleet::kRemarkColumn] = std::string(70000, 'r');  // longer than two bytes count
  // One bit per column, the bit's place being the column's number.
  const std::uint16_t some = 1U << fleet::kDriverColumn | 1U << fleet::kFlowColumn | 1U << fleet::kRemarkColumn;
  for (const std::uint16_t columns : {some, fleet::kEveryColumn}) {
    const TRowSearchText kept(CellsOf(cells), columns);
    for (int column = 0; column < fleet::kColumns; ++column) {
      // A column is kept exactly where its bit is set in the mask.
      const bool held = (columns >> column & 1U) != 0;
      QCOMPARE(kept.holds(column), held);
      // A kept cell must come back with the same bytes and length, empty cells and NULs included.
      // A cell not kept comes back as an empty view.
      QCOMPARE(kept.cell(column), held ? std::string_view(cells[column]) : std::string_view());
    }
  }
  // A default-made TRowSearchText tests false and holds no column.
  QVERIFY(!TRowSearchText());
  QVERIFY(!TRowSearchText().holds(0));
}

void SearchQueryTest::modelRowsAreSearchedByTheirTextsAfterEveryChange_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<QString>("newWords");
  QTest::addColumn<QStringList>("newShown");
  QTest::addColumn<QString>("oldWords");
  // Each row names a change, the words and plates a search must then show, and words of the old
  // text that must find nothing. The last check fails if a row's texts were kept from before the
  // change.
  QTest::newRow("a cell written") << "setCell"
                                  << "沪E1" << QStringList{"沪E1"} << "浙C1";
  QTest::newRow("a row filled") << "fill"
                                << "沪Z1" << QStringList{"沪Z1"} << "浙C1";
  // Blanking or removing row 0 loses 浙C1; the other three rows keep their order.
  QTest::newRow("a row blanked") << "blank"
                                 << "浙" << QStringList{"浙A1", "浙D1", "浙B1"} << "浙C1";
  QTest::newRow("a row removed") << "remove"
                                 << "浙" << QStringList{"浙A1", "浙D1", "浙B1"} << "浙C1";
  // The new top row holds nothing 沪 could find, and the four rows of 浙 shift down by one.
  QTest::newRow("a row inserted") << "insert"
                                  << "浙" << QStringList{"浙C1", "浙A1", "浙D1", "浙B1"} << "沪";
  QTest::newRow("rows appended") << "append"
                                 << "沪" << QStringList{"沪E1"} << "浙E1";
  // Two cars are written over rows from the top, so 浙C1 and 浙A1 are gone.
  QTest::newRow("rows refilled") << "refill"
                                 << "沪" << QStringList{"沪X1", "沪Y1"} << "浙C1 浙A1";
  // Sorting by column 0 gives 浙A1, 浙B1, 浙C1, 浙D1. The refill then overwrites the first two,
  // leaving 沪X1, 沪Y1, 浙C1, 浙D1.
  QTest::newRow("rows sorted, then refilled")
      << "sort, refill"
      << "沪 浙C1 浙D1" << QStringList{"沪X1", "沪Y1", "浙C1", "浙D1"} << "浙A1 浙B1";
  // Reversing gives 浙B1, 浙D1, 浙A1, 浙C1, so the write to row 0 replaces 浙B1.
  QTest::newRow("rows reversed, then a cell written") << "reverse, setCell"
                                                      << "沪" << QStringList{"沪E1"} << "浙B1";
}

void SearchQueryTest::modelRowsAreSearchedByTheirTextsAfterEveryChange() {
  QFETCH(QString, change);
  QFETCH(QString, newWords);
  QFETCH(QStringList, newShown);
  QFETCH(QString, oldWords);
  fleet::TFleetGridModel model;
  Fill(model, {"浙C1", "浙A1", "浙D1", "浙B1"});
  // Every row's search texts made by a first search.
  QCOMPARE(Shown(model, QStringLiteral("浙")), (QStringList{"浙C1", "浙A1", "浙D1", "浙B1"}));
  // Each if applies only the change its row names; the others do nothing.
  if (change == "setCell") model.setCell(0, 0, QStringLiteral("沪E1"));
  if (change == "fill") model.fillRow(0, Car("沪Z1"), true);
  if (change == "blank") model.blankRow(0);
  if (change == "remove") model.removeRowAt(0);
  if (change == "insert") model.insertTopRow();
  if (change == "append") model.appendCars({Car("沪E1")}, 0, true);
  if (change == "refill") model.refillRows({Car("沪X1"), Car("沪Y1")}, true);
  if (change == "sort, refill") {
    model.reorder(model.ascendingOrder(0));
    model.refillRows({Car("沪X1"), Car("沪Y1")}, true);
  }
  if (change == "reverse, setCell") {
    model.reverseRows();
    model.setCell(0, 0, QStringLiteral("沪E1"));
  }
  QCOMPARE(Shown(model, newWords), newShown);
  QCOMPARE(Shown(model, oldWords), QStringList{});
}

void SearchQueryTest::modelPreparesSearchTextsOnlyWhenAsked() {
  fleet::TFleetGridModel model;
  Fill(model, {"浙C1", "浙A1", "浙D1", "浙B1"});
  // 20 ms of event loop, to show no texts are made while preparing is off.
  QTest::qWait(20);
  QVERIFY(!model.searchTextsReady());
  // With preparing on, the texts are made in the event loop's idle time. QTRY_VERIFY keeps the
  // loop running until they are ready or its timeout passes.
  model.setSearchTextsPrepared(true);
  QTRY_VERIFY(model.searchTextsReady());
  // A row changed gets its texts anew, in the event loop's next idle time.
  model.fillRow(2, Car("沪Z1"), true);
  // A filled row makes the texts not ready at once, before any idle time.
  QVERIFY(!model.searchTextsReady());
  QTRY_VERIFY(model.searchTextsReady());
  QCOMPARE(Shown(model, QStringLiteral("沪")), QStringList{"沪Z1"});
  // With preparing off again, an appended row is left without texts, even after waiting.
  model.setSearchTextsPrepared(false);
  model.appendCars({Car("沪E1")}, 0, true);
  QTest::qWait(20);
  QVERIFY(!model.searchTextsReady());
}

// A fleet large enough to be searched on two threads, none of its rows' texts made yet: the
// search reads the cells made from the records and keeps the rows of the words, on both sides
// of where the rows are split, whatever the membership; it leaves the texts to the idle time,
// and keeps the same rows once they are made.
void SearchQueryTest::aFleetSearchedBeforeItsTextsAreMadeKeepsTheSameRows() {
  // 40000 rows, so searches run while no row's texts exist yet.
  constexpr int kRows = 40000;
  Korvane::CarList cars;
  QStringList cityOrDriver;
  QStringList typeOrFlow;
  for (int i = 0; i < kRows; ++i) {
    Korvane::CarPtr car = Car("浙A" + std::to_string(100000 + i));
    // i % 997 == 0 holds for 0, 997 and so on up to 39880, which is 41 rows; the position search
    // below must keep exactly 41.
    car->location = i % 997 == 0 ? "江苏省,南京市,鼓楼区" : "浙江省,杭州市,西湖区";
    car->driver_name = i % 1009 == 0 ? "Tom李" : "王建国";
    // The kept lists go by the shown words: row 0 is a multiple of all four primes, so it lands in
    // both lists once each.
    car->model_2 = i % 1013 == 0 ? "CM2_02" : "CM2_01";  // shown as 平板 and 普通
    car->expected_flow = i % 1019 == 0 ? "乌鲁木齐市,上海市" : "上海市";
    if (i % 997 == 0 || i % 1009 == 0) cityOrDriver << QString::fromStdString(car->plate_number);
    if (i % 1013 == 0 || i % 1019 == 0) typeOrFlow << QString::fromStdString(car->plate_number);
    cars.push_back(std::move(car));
  }
  fleet::TFleetGridModel model;
  model.fillRow(0, cars.front(), true);
  model.appendCars(cars, 1, true);
  // The same as ShownBy, but taking the text as a string_view, so the NUL case can pass bytes.
  const auto kept = [&model](std::string_view words, int field) {
    model.setFilter(TSearchQuery(words, field, false));
    QStringList plates;
    for (int row = 0; row < model.rows(); ++row) plates << model.cell(row, fleet::kPlateColumn);
    model.removeFilter();
    return plates;
  };
  const auto searchEveryWay = [&] {
    QCOMPARE(kept("南京 tom", fleet::kAllFields), cityOrDriver);
    QCOMPARE(kept("平板 乌鲁木齐", fleet::kAllFields), typeOrFlow);
    // The nine bytes quote 上海 followed by a NUL. 上海 is always followed by 市 within its cell, so
    // only a join with a NUL after a cell could match.
    QCOMPARE(kept(std::string_view("\"上海\0\"", 9), fleet::kAllFields), QStringList{});  // read cell by cell
    // tom in lower case finds Tom李 only because every column ignores case; here 南京 is searched in
    // the position field alone.
    QCOMPARE(kept("南京", fleet::kPositionField).size(), 41);
  };
  searchEveryWay();
  // Searching did not make the texts; they are still left to the idle time.
  QVERIFY(!model.searchTextsReady());
  model.setSearchTextsPrepared(true);
  QTRY_VERIFY(model.searchTextsReady());
  searchEveryWay();
  // After this refill, with false, no position holds 南京, and every one of the 40000 rows holds
  // 新版客户端 in some cell, as the two checks require.
  model.refillRows(cars, false);
  QCOMPARE(kept("南京", fleet::kPositionField), QStringList{});
  QCOMPARE(kept("新版客户端", fleet::kAllFields).size(), kRows);
}

// The status cell shows the record's state as it is: a record opened in place is found by its
// new status in every column, though its row's texts were made before.
void SearchQueryTest::aStatusChangedInItsRecordIsFoundInEveryColumn() {
  fleet::TFleetGridModel model;
  Korvane::CarPtr car = Car("浙C1");
  // With status 0, the search for 已注册 keeps nothing.
  car->locate_status = "0";
  model.fillRow(0, car, true);
  QCOMPARE(ShownBy(model, QStringLiteral("已注册"), fleet::kAllFields), QStringList{});
  // The record is changed through the shared pointer the model holds, with no call to the model.
  // The next search must still see it, so the status cell is read from the record when searched.
  car->locate_status = "1";
  QCOMPARE(ShownBy(model, QStringLiteral("已注册"), fleet::kAllFields), QStringList{"浙C1"});
}

VANDREL_QTEST_MAIN(SearchQueryTest)
#include "SearchQuery_test.moc"
