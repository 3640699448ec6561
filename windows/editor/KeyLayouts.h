// Where the keys of the key pads stand. The plate key layout serves the editor's plate key
// pad and the plate keyboard window alike: the 31 province abbreviations in six columns on the
// left, the 26 letters and the ten digits in seven columns on the right, six rows each, with
// the wide keys 退格, 清除 and 关闭 at the right end of rows 4 to 6. The number pad has the
// digits and "." in three columns and 退格, 清空 and 关闭 in a column of taller keys.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class QWidget;
class TKey;

namespace keys {

inline const QString kBack = QStringLiteral("退格");
inline const QString kClear = QStringLiteral("清除");
inline const QString kEmpty = QStringLiteral("清空");
inline const QString kClose = QStringLiteral("关闭");

// 退格, 清除, 清空 and 关闭 edit the box or close the pad; every other key types its caption.
bool IsCommandKey(const QString& caption);

// The key of `keys` with this caption, or nullptr.
TKey* FindKey(const QList<TKey*>& keys, const QString& caption);

// The plate keys, in table order (province block row by row, then the letter and digit block
// row by row): the province block on `provinceBlock` with its first key at `provinceOrigin`,
// the letter and digit block on `letterBlock` from left 208, top 8, the wide keys at left 353,
// tops 95, 124 and 153.
QList<TKey*> AddPlateKeys(QWidget* provinceBlock, QPoint provinceOrigin, QWidget* letterBlock);

// The number keys on `pad`, in table order: the digits from left 10, top 7 (0 twice as wide
// in the last row, then "."), and 退格, 清空, 关闭 53 x 29 at left 98, tops 7, 48 and 89.
QList<TKey*> AddNumberKeys(QWidget* pad);

}  // namespace keys
