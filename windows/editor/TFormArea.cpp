/*
 * Shows a three-level check tree (全国, its provinces, their cities) built from the shared area
 * table and keeps the node states consistent. toggleNode sets a node, passes the new state down
 * through its subtree and then recomputes each ancestor from its children. Every single change
 * goes through treeStateChanging, which can refuse it in single-city mode, and then
 * treeStateChange, which marks the selection as changed. When the mouse button is released, the
 * checked nodes are composed into names and codes in txt_area. The items are not checkable by the
 * toolkit itself, so the event filter turns check-box clicks and the Space key into toggles.
 */
#include "windows/editor/TFormArea.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <functional>

#include "shell/Colours.h"
#include "shell/Fonts.h"
#include "Korvane/AreaTable.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"

namespace {

const QString kCountry = QStringLiteral("全国");
const QString kConfirm = QStringLiteral("确认");

// A table line is "code name": CodeOf takes the first field and NameOf everything after the first
// space.
QString CodeOf(const QString& line) { return line.section(QLatin1Char(' '), 0, 0); }
QString NameOf(const QString& line) { return line.section(QLatin1Char(' '), 1); }
// The third and fourth digits decide: for a code like "1200", mid(2, 2) is "00", so it is a
// province.
bool IsProvinceCode(const QString& code) { return code.mid(2, 2) == QStringLiteral("00"); }

// Visits the subtree in display order: the node, then each child's subtree. The visitor
// answers true to stop.
bool VisitInDisplayOrder(QTreeWidgetItem* node, const std::function<bool(QTreeWidgetItem*)>& visit) {
  // Pre-order: a true answer from any node ends the whole walk and is passed back up.
  if (visit(node)) return true;
  for (int i = 0; i < node->childCount(); ++i)
    if (VisitInDisplayOrder(node->child(i), visit)) return true;
  return false;
}

// Any value other than checked or partly checked maps to Qt::Unchecked.
Qt::CheckState ToQt(int state) {
  switch (state) {
    case TFormArea::csChecked: return Qt::Checked;
    case TFormArea::csPartlyChecked: return Qt::PartiallyChecked;
    default: return Qt::Unchecked;
  }
}

void SetNodeState(QTreeWidgetItem* node, int state) { node->setCheckState(0, ToQt(state)); }

// The state of a node from its children's states.
int StateFromChildren(QTreeWidgetItem* node, const TFormArea& picker) {
  // Any partly checked child makes the node partly checked at once. Otherwise the node is
  // unchecked when no child is checked, checked when all are, and partly checked in between. For
  // example, 2 of 3 checked children give partly checked.
  int checked = 0;
  for (int i = 0; i < node->childCount(); ++i) {
    const int state = picker.nodeState(node->child(i));
    if (state == TFormArea::csPartlyChecked) return TFormArea::csPartlyChecked;
    if (state == TFormArea::csChecked) ++checked;
  }
  if (checked == 0) return TFormArea::csUnchecked;
  return checked == node->childCount() ? TFormArea::csChecked : TFormArea::csPartlyChecked;
}

QTreeWidgetItem* NewNode(QTreeWidgetItem* parent, const QString& text) {
  auto* node = new QTreeWidgetItem(parent, QStringList{text});
  // Not checkable by the toolkit itself: the picker toggles and cascades the states.
  node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  SetNodeState(node, TFormArea::csUnchecked);
  return node;
}

}  // namespace

// buildContent must run first: FormCreate places Panel1 and fills the tree that buildContent
// created.
TFormArea::TFormArea(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FormArea"));
  setWindowTitle(QStringLiteral("地区列表"));
  resize(324, 456);
  setPosition(TPosition::poMainFormCenter);
  buildContent();
  FormCreate();
}

void TFormArea::buildContent() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAutoFillBackground(true);
  QPalette palette = Panel1->palette();
  palette.setColor(QPalette::Window, kWindowColour);
  Panel1->setPalette(palette);
  Panel1->setFont(SimSunFont(12));

  tree = new QTreeWidget(Panel1);
  tree->setAccessibleName(QStringLiteral("地区列表"));
  tree->setObjectName(QStringLiteral("tree"));
  tree->setGeometry(0, 0, 312, 353);
  tree->setIndentation(19);
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  // The filter is installed twice: key presses reach the tree itself, while mouse events reach its
  // viewport.
  tree->installEventFilter(this);
  tree->viewport()->installEventFilter(this);

  Label1 = new QLabel(QStringLiteral("所选地区:"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(8, 367);
  Label1->adjustSize();

  txt_area = new TAreaEdit(Panel1);
  txt_area->setObjectName(QStringLiteral("txt_area"));
  txt_area->setGeometry(80, 363, 227, 21);

  AdvGlowButton1 = new TGlowButton(QStringLiteral("确定"), Panel1);
  AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
  AdvGlowButton1->setGeometry(256, 392, 52, 20);
  // With autoDefault off, the button is not made the default button just because it has focus.
  AdvGlowButton1->setAutoDefault(false);
  connect(AdvGlowButton1, &QPushButton::clicked, this, &TFormArea::AdvGlowButton1Click);
}

void TFormArea::FormCreate() {
  TFormBase::FormCreate();
  compactTitleBar();
  hideMinButton();
  placeContent(Panel1);
  // The tree spans the content panel's width above the selection row.
  tree->setGeometry(0, 0, Panel_main->width(), 353);
  loadAreas();
  buildTree();
}

// The static list is built once, on the first call, from Korvane::AreaTable: each code and name is
// decoded from UTF-8 and joined by a space. Every picker then copies it into areaList.
void TFormArea::loadAreas() {
  // One table for every picker: the list is built once and shared.
  static const QStringList table = [] {
    QStringList lines;
    for (const Korvane::TAreaEntry& area : Korvane::AreaTable())
      lines.append(QString::fromUtf8(area.code.data(), static_cast<qsizetype>(area.code.size())) + QLatin1Char(' ') +
                   QString::fromUtf8(area.name.data(), static_cast<qsizetype>(area.name.size())));
    return lines;
  }();
  areaList = table;
}

void TFormArea::buildTree() {
  tree->clear();
  // The root does not come from the table, and it gets the same non-checkable flags as NewNode
  // gives.
  auto* root = new QTreeWidgetItem(tree, QStringList{kCountry});
  root->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  SetNodeState(root, csUnchecked);
  QTreeWidgetItem* province = nullptr;
  // A line that does not split into exactly two parts is skipped. Each city hangs under the last
  // province line seen, so the tree relies on the table's code order. A city line before any
  // province line is dropped.
  for (const QString& line : areaList) {
    const QStringList parts = line.split(QLatin1Char(' '));
    if (parts.size() != 2) continue;
    if (IsProvinceCode(parts[0]))
      province = NewNode(root, parts[1]);
    else if (province != nullptr)
      NewNode(province, parts[1]);
  }
}

// ---- Showing ---------------------------------------------------------------------------

void TFormArea::FormShow() {
  // With names already in the box, those nodes are checked on top of the current states and
  // nothing is cleared. With an empty box, every node is reset and the root is expanded.
  if (!txt_area->text().isEmpty()) {
    checkNames(txt_area->text());
    return;
  }
  VisitInDisplayOrder(rootNode(), [](QTreeWidgetItem* node) {
    SetNodeState(node, csUnchecked);
    return false;
  });
  rootNode()->setExpanded(true);
}

void TFormArea::checkNames(const QString& names) {
  // Only SetNodeState is used here. That skips changeState, so there is no single-city check, no
  // cascade, no ancestor update and no changed_ flag. A name that is not found is skipped, and the
  // current item ends on the last name found.
  for (const QString& item : names.split(QLatin1Char(','))) {
    QTreeWidgetItem* node = findNode(item);
    if (node == nullptr) continue;
    tree->setCurrentItem(node);
    SetNodeState(node, csChecked);
  }
}

// ---- Nodes -----------------------------------------------------------------------------

QTreeWidgetItem* TFormArea::rootNode() const { return tree->topLevelItem(0); }

// Pre-order search: when two nodes share a text, the one met first wins.
QTreeWidgetItem* TFormArea::findNode(const QString& text) const {
  QTreeWidgetItem* found = nullptr;
  VisitInDisplayOrder(rootNode(), [&](QTreeWidgetItem* node) {
    if (node->text(0) != text) return false;
    found = node;
    return true;
  });
  return found;
}

int TFormArea::nodeState(QTreeWidgetItem* node) const {
  switch (node->checkState(0)) {
    case Qt::Checked: return csChecked;
    case Qt::PartiallyChecked: return csPartlyChecked;
    default: return csUnchecked;
  }
}

// The single-city check uses this to find the city that is already chosen.
QTreeWidgetItem* TFormArea::firstCheckedNode() const {
  QTreeWidgetItem* found = nullptr;
  VisitInDisplayOrder(rootNode(), [&](QTreeWidgetItem* node) {
    if (nodeState(node) != csChecked) return false;
    found = node;
    return true;
  });
  return found;
}

// ---- Check states ----------------------------------------------------------------------

void TFormArea::toggleNode(QTreeWidgetItem* node) {
  // A partly checked node becomes checked, as an unchecked one does.
  const int state = nodeState(node) == csChecked ? csUnchecked : csChecked;
  // When the node itself is refused, its subtree and ancestors stay untouched.
  if (!changeState(node, state)) return;
  cascadeDown(node, state);
  recomputeAncestors(node);
}

// A node already in the asked state counts as a success. This lets cascadeDown carry on into that
// node's children.
bool TFormArea::changeState(QTreeWidgetItem* node, int state) {
  if (nodeState(node) == state) return true;
  if (!treeStateChanging(node, state)) return false;
  SetNodeState(node, state);
  treeStateChange(node);
  return true;
}

void TFormArea::cascadeDown(QTreeWidgetItem* node, int state) {
  // Leaves end the descent.
  if (node->childCount() == 0) return;
  for (int i = 0; i < node->childCount(); ++i) {
    QTreeWidgetItem* child = node->child(i);
    // A refused child keeps its state, and so does its subtree.
    if (changeState(child, state)) cascadeDown(child, state);
  }
  // With a child that kept its state the node follows its children instead.
  const int actual = StateFromChildren(node, *this);
  if (actual != state) changeState(node, actual);
}

void TFormArea::recomputeAncestors(QTreeWidgetItem* node) {
  // Walks up to the root, recomputing each parent from its children. The changing handler may
  // still refuse each of these changes.
  for (QTreeWidgetItem* parent = node->parent(); parent != nullptr; parent = parent->parent())
    changeState(parent, StateFromChildren(parent, *this));
}

bool TFormArea::treeStateChanging(QTreeWidgetItem* node, int newState) {
  // Only a change to checked in single-city mode is vetted; unchecking and partial states always
  // pass.
  if (!onlyOneCity || newState != csChecked) return true;
  // A node with children is not a city, so it is refused with a message.
  if (node->childCount() > 0) {
    FormMsg->showInfo(QStringLiteral("提示"), QStringLiteral("[") + node->text(0) + QStringLiteral("]不是一个城市!"),
                      kConfirm);
    return false;
  }
  // Any checked node refuses a second one. toggleNode only checks a node that is not yet checked,
  // so the node found is always another one.
  if (QTreeWidgetItem* checked = firstCheckedNode()) {
    FormMsg->showInfo(
        QStringLiteral("提示"),
        QStringLiteral("您已经选择了[") + checked->text(0) + QStringLiteral("]\r\n\r\n所在地只能选择一个城市!"),
        kConfirm);
    return false;
  }
  return true;
}

// Only marks the change; the texts are composed later, in treeMouseUp.
void TFormArea::treeStateChange(QTreeWidgetItem*) { changed_ = true; }

void TFormArea::treeMouseUp() {
  // Without a change since the last time, the box keeps its texts.
  if (!changed_) return;
  QString names = getCheckedNames(rootNode());
  // For example, cities A and B checked under a partly checked province give "A,B," and then
  // "A,B". With every province checked the text is "全国", and its codes are "".
  if (names.endsWith(QLatin1Char(','))) names.chop(1);
  txt_area->setText(names);
  // The codes come from the names just written, so both texts always match.
  txt_area->setHiddenValue(getAreaCodes(txt_area->text()));
  changed_ = false;
}

void TFormArea::AdvGlowButton1Click() { done(mrOk); }

// ---- Names and codes -------------------------------------------------------------------

QString TFormArea::getCheckedNames(QTreeWidgetItem* node) const {
  // A checked child adds its own name and is not searched further. An unchecked or partly checked
  // child with children is searched for its checked names. When every child is checked, the node's
  // name replaces theirs: a province P with cities A and B both checked gives "P,".
  QString gathered;
  bool allChecked = true;
  for (int i = 0; i < node->childCount(); ++i) {
    QTreeWidgetItem* child = node->child(i);
    if (nodeState(child) == csChecked) {
      gathered += child->text(0) + QLatin1Char(',');
      continue;
    }
    allChecked = false;
    if (child->childCount() > 0) gathered += getCheckedNames(child);
  }
  return allChecked ? node->text(0) + QLatin1Char(',') : gathered;
}

QString TFormArea::getAreaCodes(const QString& names) const {
  // Empty and "全国" both mean no restriction and give an empty codes text.
  if (names == kCountry || names.isEmpty()) return QString();
  QString codes;
  // Each name adds its codes and a ","; an unknown name adds an empty item. chop removes the
  // trailing ",", so "A,B" gives "codeA,codeB".
  for (const QString& item : names.split(QLatin1Char(','))) codes += getAreaCode(item) + QLatin1Char(',');
  codes.chop(1);
  return codes;
}

QString TFormArea::getAreaCode(const QString& name) const {
  // The first line with that name decides, as in getAllAreaCodes.
  for (const QString& line : areaList)
    if (NameOf(line) == name) return codeOfLine(line);
  return QString();
}

QString TFormArea::codeOfLine(const QString& line) const {
  const QString code = CodeOf(line);
  // A city code is returned as it is. A province expands to its city codes: with cities 1201 and
  // 1202, province 1200 gives "1201,1202". A province without city lines keeps its own code.
  if (!IsProvinceCode(code)) return code;
  const QString cities = getCityCodes(code.left(2));
  return cities.isEmpty() ? code : cities;
}

QHash<QString, QString> TFormArea::getAllAreaCodes() const {
  QHash<QString, QString> codes;
  // The first line of a name is its area, as getAreaCode finds it.
  for (const QString& line : areaList)
    if (!codes.contains(NameOf(line))) codes.insert(NameOf(line), codeOfLine(line));
  return codes;
}

QString TFormArea::getCityCodes(const QString& provinceDigits) const {
  QStringList codes;
  for (const QString& line : areaList) {
    const QString code = CodeOf(line);
    // The first two digits must match and province lines are left out, so only cities of that
    // province are collected.
    if (code.startsWith(provinceDigits) && !IsProvinceCode(code)) codes.append(code);
  }
  return codes.join(QLatin1Char(','));
}

// ---- Mouse and keys --------------------------------------------------------------------

QRect TFormArea::checkBoxRect(QTreeWidgetItem* node) const {
  // Fills in the style option the way the view draws the item, then asks the current style where
  // it puts the check indicator.
  QStyleOptionViewItem option;
  option.initFrom(tree);
  option.rect = tree->visualItemRect(node);
  option.font = tree->font();
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = node->text(0);
  option.checkState = node->checkState(0);
  // visualItemRect is in viewport coordinates, so the result is too, which matches the positions
  // of mouse events.
  return tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
}

QTreeWidgetItem* TFormArea::checkBoxAt(const QPoint& position) const {
  QTreeWidgetItem* node = tree->itemAt(position);
  // A click beside the box gives nullptr, so the view's own selection and expanding go on as
  // usual.
  return node != nullptr && checkBoxRect(node).contains(position) ? node : nullptr;
}

bool TFormArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        // Press and double click both toggle and are consumed, so the view never sees them as
        // clicks on the item.
        if (QTreeWidgetItem* node = checkBoxAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
          tree->setCurrentItem(node);
          toggleNode(node);
          return true;
        }
        break;
      // The release is not consumed; it only composes the texts after a toggle.
      case QEvent::MouseButtonRelease: treeMouseUp(); break;
      default: break;
    }
  } else if (watched == tree && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Space without modifiers is always consumed, even when there is no current item to toggle.
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
      if (QTreeWidgetItem* node = tree->currentItem()) toggleNode(node);
      return true;
    }
  }
  // Every other event goes to the base filter.
  return TFormBase::eventFilter(watched, event);
}
