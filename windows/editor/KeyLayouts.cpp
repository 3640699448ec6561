/*
 * Builds the TKey buttons of the plate key pad and the number pad at fixed pixel places and
 * returns them in table order. Each key is created as a child of the widget it is drawn on. AddRow
 * lays out one key per character, TKey::kPitch apart. Callers then look keys up by caption with
 * FindKey and use IsCommandKey to tell the editing and closing keys from the keys that type their
 * caption.
 */
#include "windows/editor/KeyLayouts.h"

#include "windows/editor/TKey.h"

namespace keys {
namespace {

// The province abbreviations, six a row.
const char* const kProvinceRows[] = {"京津沪渝冀晋", "辽吉黑苏浙皖", "闽赣鲁豫鄂湘",
                                     "粤琼川贵云陕", "甘青藏桂蒙宁", "新"};
// The letters and digits, seven a row; rows 4 to 6 end with a wide key.
const char* const kLetterRows[] = {"ABCDEFG", "HIJKLMN", "OPQRSTU", "VWXYZ", "12345", "67890"};

// Top-left of the first letter key; each further row of letters and digits starts one pitch lower.
const QPoint kLetterOrigin(208, 8);
constexpr int kWideLeft = 353;
// One top for each wide key, 29 pixels apart; they stand in one column at left 353, to the right
// of the shorter rows.
constexpr int kWideTops[] = {95, 124, 153};

const QPoint kDigitOrigin(10, 7);
constexpr int kNumberCommandLeft = 98;
constexpr int kNumberCommandTops[] = {7, 48, 89};
constexpr int kNumberCommandHeight = 29;

// The key's place is absolute in `parent`, which as its Qt parent owns and deletes it.
TKey* AddKey(QWidget* parent, const QString& caption, const QRect& place) {
  auto* key = new TKey(caption, parent);
  key->setGeometry(place);
  return key;
}

// One row of character keys from `origin`, a key for each character of `captions`.
void AddRow(QList<TKey*>& keys, QWidget* parent, const QString& captions, QPoint origin) {
  // The column index sets the left edge. For example, column 2 with origin x 208 gives 208 + 2 *
  // kPitch. mid(column, 1) takes one UTF-16 unit, so each caption is one character.
  for (qsizetype column = 0; column < captions.size(); ++column)
    keys << AddKey(parent, captions.mid(column, 1),
                   QRect(origin.x() + static_cast<int>(column) * TKey::kPitch, origin.y(), TKey::kSize, TKey::kSize));
}

}  // namespace

// A plain caption comparison, so a key counts as a command key only by its text.
bool IsCommandKey(const QString& caption) {
  return caption == kBack || caption == kClear || caption == kEmpty || caption == kClose;
}

// The first key with a matching caption wins; the search is linear over the list.
TKey* FindKey(const QList<TKey*>& keys, const QString& caption) {
  for (TKey* key : keys)
    if (key->caption() == caption) return key;
  return nullptr;
}

QList<TKey*> AddPlateKeys(QWidget* provinceBlock, QPoint provinceOrigin, QWidget* letterBlock) {
  QList<TKey*> keys;
  // The province rows start at the caller's origin and step down one pitch per row: five full rows
  // of six and a last row of one, 31 keys.
  int top = provinceOrigin.y();
  for (const char* row : kProvinceRows) {
    AddRow(keys, provinceBlock, QString::fromUtf8(row), QPoint(provinceOrigin.x(), top));
    top += TKey::kPitch;
  }
  // The letter and digit block starts again at top 8, on its own widget.
  top = kLetterOrigin.y();
  for (const char* row : kLetterRows) {
    AddRow(keys, letterBlock, QString::fromLatin1(row), QPoint(kLetterOrigin.x(), top));
    top += TKey::kPitch;
  }
  // The wide keys come last, after the 36 letter and digit keys, so the list holds 70 keys.
  const QString wide[] = {kBack, kClear, kClose};
  for (int i = 0; i < 3; ++i)
    keys << AddKey(letterBlock, wide[i], QRect(kWideLeft, kWideTops[i], TKey::kWideWidth, TKey::kSize));
  return keys;
}

QList<TKey*> AddNumberKeys(QWidget* pad) {
  QList<TKey*> keys;
  int top = kDigitOrigin.y();
  for (const char* row : {"123", "456", "789"}) {
    AddRow(keys, pad, QString::fromLatin1(row), QPoint(kDigitOrigin.x(), top));
    top += TKey::kPitch;
  }
  // Key 0 spans the first two columns: its width is one key plus one pitch.
  keys << AddKey(pad, QStringLiteral("0"), QRect(kDigitOrigin.x(), top, TKey::kSize + TKey::kPitch, TKey::kSize));
  keys << AddKey(pad, QStringLiteral("."), QRect(kDigitOrigin.x() + 2 * TKey::kPitch, top, TKey::kSize, TKey::kSize));
  // The command keys form one column to the right of the digits and are taller than the character
  // keys.
  const QString commands[] = {kBack, kEmpty, kClose};
  for (int i = 0; i < 3; ++i)
    keys << AddKey(pad, commands[i],
                   QRect(kNumberCommandLeft, kNumberCommandTops[i], TKey::kWideWidth, kNumberCommandHeight));
  return keys;
}

}  // namespace keys
