// Sorting grid texts: case-insensitive locale order through collation keys, against the
// collator itself, with equal texts, empty texts and many duplicates.
#include <QCollator>
#include <QLocale>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "QtTestMain.h"
#include "windows/fleet/grid/GridSort.h"

namespace {

std::vector<QString> Texts(const QStringList& list) { return {list.begin(), list.end()}; }

QStringList InOrder(const std::vector<QString>& texts, const std::vector<int>& order) {
  QStringList sorted;
  for (const int i : order) sorted << texts[i];
  return sorted;
}

// True when every neighbour pair is in order by the collator.
bool CollatorAgrees(const QStringList& sorted) {
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  for (qsizetype i = 1; i < sorted.size(); ++i)
    if (collator.compare(sorted[i - 1], sorted[i]) > 0) return false;
  return true;
}

// A text of the characters grid cells hold: plates, names, places, numbers and separators.
QString RandomText(std::mt19937& random) {
  static const QString alphabet = QStringLiteral("浙苏京沪粤AaBbZz0189 .,:-王李张赵杭州南京市米吨");
  const int length = std::uniform_int_distribution<int>(0, 8)(random);
  QString text;
  for (int i = 0; i < length; ++i) text += alphabet[std::uniform_int_distribution<int>(0, alphabet.size() - 1)(random)];
  return text;
}

class LocaleScope {
 public:
  explicit LocaleScope(const QLocale& locale) : saved_(QLocale()) { QLocale::setDefault(locale); }
  ~LocaleScope() { QLocale::setDefault(saved_); }

 private:
  QLocale saved_;
};

}  // namespace

class GridSortTest : public QObject {
  Q_OBJECT

 private slots:
  void sortsAscendingWithoutCase_data();
  void sortsAscendingWithoutCase();
  void chineseFollowsTheLocale_data();
  void chineseFollowsTheLocale();
  void keysCompareAsTheCollatorDoes_data();
  void keysCompareAsTheCollatorDoes();
  void accentedAndCompatibilityCharacters_data();
  void accentedAndCompatibilityCharacters();
  void manyEqualTextsSortQuickly();
  void aLargeListIsSortedOnTwoThreadsAsTheCollatorOrders();
  void quicksortSortsAPartOnly();
  void rowsOnThreadsAreSharedByAKeptThread();
};

void GridSortTest::sortsAscendingWithoutCase_data() {
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<QStringList>("sorted");
  QTest::newRow("a and A together") << QStringList{"b", "A", "B", "a"} << QStringList{};
  QTest::newRow("plates") << QStringList{"浙B2", "浙A1", "浙a3", "苏E5"} << QStringList{};
  QTest::newRow("empty first") << QStringList{"x", "", "a", ""} << QStringList{"", "", "a", "x"};
  QTest::newRow("prefix first") << QStringList{"9.6米,30吨", "9.6米", "9.6"}
                                << QStringList{"9.6", "9.6米", "9.6米,30吨"};
  QTest::newRow("one text") << QStringList{"x"} << QStringList{"x"};
  QTest::newRow("none") << QStringList{} << QStringList{};
  QTest::newRow("digits by character") << QStringList{"10", "9", "1"} << QStringList{"1", "10", "9"};
}

void GridSortTest::sortsAscendingWithoutCase() {
  QFETCH(QStringList, texts);
  QFETCH(QStringList, sorted);
  const std::vector<QString> list = Texts(texts);
  const QStringList result = InOrder(list, fleet::SortedOrder(list));
  QCOMPARE(result.size(), texts.size());
  QVERIFY2(CollatorAgrees(result), qPrintable(result.join(QLatin1Char('|'))));
  if (!sorted.isEmpty()) QCOMPARE(result, sorted);
  // Texts that differ only in case stay neighbours, whichever comes first.
  for (qsizetype i = 0; i < result.size(); ++i)
    for (qsizetype j = i + 2; j < result.size(); ++j)
      if (result[i].compare(result[j], Qt::CaseInsensitive) == 0)
        for (qsizetype k = i + 1; k < j; ++k) QCOMPARE(result[k].compare(result[i], Qt::CaseInsensitive), 0);
}

void GridSortTest::chineseFollowsTheLocale_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QStringList>("sorted");
  // zh_CN orders Chinese by pinyin: li, wang, zhang; C by code point: 张 U+5F20 first.
  QTest::newRow("zh_CN") << "zh_CN" << QStringList{"李四", "王五", "张三"};
  QTest::newRow("C") << "C" << QStringList{"张三", "李四", "王五"};
}

void GridSortTest::chineseFollowsTheLocale() {
  QFETCH(QString, locale);
  QFETCH(QStringList, sorted);
  const LocaleScope scope{QLocale(locale)};
  const std::vector<QString> list = Texts({"王五", "张三", "李四"});
  QCOMPARE(InOrder(list, fleet::SortedOrder(list)), sorted);
}

void GridSortTest::keysCompareAsTheCollatorDoes_data() {
  QTest::addColumn<QString>("locale");
  QTest::newRow("C") << "C";
  QTest::newRow("zh_CN") << "zh_CN";
  QTest::newRow("en_US") << "en_US";
}

void GridSortTest::keysCompareAsTheCollatorDoes() {
  QFETCH(QString, locale);
  const LocaleScope scope{QLocale(locale)};
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::mt19937 random(20240517);
  std::vector<QString> texts;
  for (int i = 0; i < 400; ++i) texts.push_back(RandomText(random));
  const fleet::TCollationKeys keys(texts);
  for (int a = 0; a < 400; ++a)
    for (int b = 0; b < 400; b += 7) {
      const int expected = collator.compare(texts[a], texts[b]);
      const int got = keys.compare(a, b);
      QVERIFY2(
          (expected < 0) == (got < 0) && (expected > 0) == (got > 0),
          qPrintable(
              QStringLiteral("'%1' vs '%2': collator %3, keys %4").arg(texts[a], texts[b]).arg(expected).arg(got)));
    }
}

void GridSortTest::accentedAndCompatibilityCharacters_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("a");
  QTest::addColumn<QString>("b");
  QTest::addColumn<int>("order");  // of a against b by the keys
  QTest::addColumn<bool>("asCollator");
  struct Pair {
    const char* name;
    QString a, b;
  };
  const Pair pairs[] = {
      {"accent before a later letter", QStringLiteral("éa"), QStringLiteral("eb")},
      {"accent, equal otherwise", QStringLiteral("é"), QStringLiteral("e")},
      {"roman numeral three", QStringLiteral("国Ⅲ"), QStringLiteral("国IV")},
      {"square metre sign", QStringLiteral("㎡"), QStringLiteral("m3")},
      {"ligature", QStringLiteral("ﬁx"), QStringLiteral("fiy")},
      {"full-width letter", QStringLiteral("Ａb"), QStringLiteral("ac")},
      {"capital", QStringLiteral("Éa"), QStringLiteral("éa")},
  };
  // Per locale and pair: the keys' order, and whether the collator orders the pair so too.
  // C orders by code point; zh_CN's pinyin order makes é a letter of its own before e; en_US
  // weighs accents after letters. Compatibility characters decide by their own place.
  const struct {
    const char* locale;
    int order[7];
    bool asCollator[7];
  } locales[] = {
      {"C", {1, 1, 1, 1, 1, 1, 0}, {true, true, true, true, true, true, true}},
      {"zh_CN", {-1, -1, 1, 1, 1, -1, 0}, {true, true, false, false, false, true, true}},
      {"en_US", {1, 1, 1, 1, 1, -1, 0}, {false, true, false, false, false, true, true}},
  };
  for (const auto& l : locales)
    for (int i = 0; i < 7; ++i)
      QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(l.locale), QLatin1String(pairs[i].name))))
          << QString::fromLatin1(l.locale) << pairs[i].a << pairs[i].b << l.order[i] << l.asCollator[i];
}

// Texts with characters the collator weighs as another character or as two follow the rule
// stated with TCollationKeys (the first differing character decides by its own place), and
// sort the same way in a list; where the collator orders them otherwise, the table says so.
void GridSortTest::accentedAndCompatibilityCharacters() {
  QFETCH(QString, locale);
  QFETCH(QString, a);
  QFETCH(QString, b);
  QFETCH(int, order);
  QFETCH(bool, asCollator);
  const LocaleScope scope{QLocale(locale)};
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  const fleet::TCollationKeys keys(std::vector<QString>{a, b});
  const auto sign = [](int value) { return (value > 0) - (value < 0); };
  QCOMPARE(sign(keys.compare(0, 1)), order);
  QCOMPARE(sign(keys.compare(1, 0)), -order);
  QCOMPARE(sign(collator.compare(a, b)) == order, asCollator);
  const std::vector<int> sorted = fleet::SortedOrder({a, b});
  if (order != 0) QCOMPARE(sorted.front(), order < 0 ? 0 : 1);
}

void GridSortTest::manyEqualTextsSortQuickly() {
  // A status column holds two texts only; equal texts must not make the sort quadratic (a
  // quadratic sort of this many rows would not end within the test's time).
  std::vector<QString> texts;
  for (int i = 0; i < 200000; ++i) texts.push_back(i % 3 == 0 ? QStringLiteral("已注册") : QStringLiteral("未注册"));
  const std::vector<int> order = fleet::SortedOrder(texts);
  const QString first = texts[order.front()];
  const auto firstOther = std::find_if(order.begin(), order.end(), [&](int i) { return texts[i] != first; });
  QVERIFY(std::all_of(firstOther, order.end(), [&](int i) { return texts[i] != first; }));
  std::vector<int> all = order;
  std::sort(all.begin(), all.end());
  for (int i = 0; i < static_cast<int>(all.size()); ++i) QCOMPARE(all[i], i);
}

void GridSortTest::aLargeListIsSortedOnTwoThreadsAsTheCollatorOrders() {
  // Enough rows for the keys to be read and sorted in two halves on two threads; characters
  // no sort has met yet turn up in both halves, and after the known ones in each.
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::mt19937 random(20261212);
  std::uniform_int_distribution<int> unseen(0x5000, 0x5000 + 2999);
  std::vector<QString> texts;
  for (int i = 0; i < 50000; ++i) {
    QString text = RandomText(random);
    if (i % 2 == 0) text += QChar(unseen(random));
    if (i % 5 == 0) text.prepend(QChar(unseen(random)));
    texts.push_back(text);
  }
  const fleet::TCollationKeys keys(texts);
  for (int a = 0; a < 25000; a += 11) {
    const int b = 49999 - a;  // the other half
    const int expected = collator.compare(texts[a], texts[b]);
    const int got = keys.compare(a, b);
    QVERIFY2((expected < 0) == (got < 0) && (expected > 0) == (got > 0),
             qPrintable(QStringLiteral("'%1' vs '%2'").arg(texts[a], texts[b])));
  }
  const std::vector<int> order = fleet::SortedOrder(texts);
  QVERIFY(CollatorAgrees(InOrder(texts, order)));
  std::vector<int> all = order;
  std::sort(all.begin(), all.end());
  for (int i = 0; i < static_cast<int>(all.size()); ++i) QCOMPARE(all[i], i);
}

void GridSortTest::quicksortSortsAPartOnly() {
  const std::vector<QString> texts = Texts({"e", "d", "c", "b", "a"});
  const fleet::TCollationKeys keys(texts);
  std::vector<int> indexes{0, 1, 2, 3, 4};
  fleet::Quicksort(indexes, 1, 3, keys);
  QCOMPARE(indexes, (std::vector<int>{0, 3, 2, 1, 4}));
}

void GridSortTest::rowsOnThreadsAreSharedByAKeptThread() {
  if (std::thread::hardware_concurrency() < 2) QSKIP("one core: the rows are not shared");
  constexpr int kRows = 100000;
  // Slices a thread has run so far: a thread started anew for a call starts at none.
  static thread_local int slicesRun = 0;
  struct Slice {
    int first, last, runBefore;
    bool here;
  };
  // The other half, when `nested`, asks for rows on threads itself: it gets them all, at once.
  std::atomic<int> nestedRows{0};
  const auto share = [&nestedRows](int rows, bool nested) {
    std::mutex lock;
    std::vector<Slice> slices;
    const std::thread::id caller = std::this_thread::get_id();
    fleet::ForRowsOnThreads(rows, [&](int first, int last) {
      const bool here = std::this_thread::get_id() == caller;
      if (nested && !here) fleet::ForRowsOnThreads(rows, [&](int from, int to) { nestedRows += to - from; });
      const std::lock_guard guard(lock);
      slices.push_back({first, last, slicesRun++, here});
    });
    std::sort(slices.begin(), slices.end(), [](const Slice& a, const Slice& b) { return a.first < b.first; });
    return slices;
  };
  std::vector<Slice> first = share(kRows, false);
  QCOMPARE(first.size(), std::size_t(2));
  QCOMPARE(first[0].first, 0);
  QCOMPARE(first[0].last, first[1].first);
  QCOMPARE(first[1].last, kRows);
  QVERIFY(first[0].here != first[1].here);
  // The next call's other half runs on the thread that ran the last one's: it is kept.
  const std::vector<Slice> second = share(kRows, true);
  const Slice& other = second[0].here ? second[1] : second[0];
  const Slice& before = first[0].here ? first[1] : first[0];
  QVERIFY2(other.runBefore > before.runBefore, "the other half ran on a thread started for it");
  QCOMPARE(nestedRows.load(), kRows);

  // A half that fails is reported once the other half has ended, which still uses the work.
  std::atomic<bool> otherEnded{false};
  const std::thread::id caller = std::this_thread::get_id();
  bool thrown = false;
  try {
    fleet::ForRowsOnThreads(kRows, [&](int, int) {
      if (std::this_thread::get_id() == caller) throw std::runtime_error("this half failed");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      otherEnded = true;
    });
  } catch (const std::runtime_error&) {
    thrown = true;
    QVERIFY(otherEnded);
  }
  QVERIFY(thrown);
}

VANDREL_QTEST_MAIN(GridSortTest)
#include "GridSort_test.moc"
