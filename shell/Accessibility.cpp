#include "shell/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextEdit>

#include <limits>

namespace accessibility {
namespace {

// The role a widget is presented with, kept as a property of the widget.
constexpr const char* kRoleProperty = "vandrelAccessibleRole";

// A click in the middle of `control`, as the mouse gives it: press, then release.
void ClickInTheMiddle(QWidget* control) {
  if (!control->isEnabled()) return;
  const QPointF middle = QRectF(control->rect()).center();
  const QPointF global = control->mapToGlobal(middle);
  QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(control, &press);
  QApplication::sendEvent(control, &release);
}

// A widget presented with another role; a button presses like a click in its middle.
class PresentedWidget : public QAccessibleWidget {
 public:
  PresentedWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QStringList actionNames() const override {
    return role() == QAccessible::Button ? QStringList{pressAction()} : QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (role() != QAccessible::Button || action != pressAction()) {
      QAccessibleWidget::doAction(action);
      return;
    }
    ClickInTheMiddle(widget());
  }
};

// Space, Enter and Return click a picture that acts, and a focus frame shows that it has the
// focus (the style draws it once the keyboard moved the focus in the window, as Windows shows
// focus cues only after keyboard use, so a window used with the mouse keeps its designed look);
// made a child of the picture, so it goes with it.
class KeyboardButton : public QObject {
 public:
  explicit KeyboardButton(QWidget* control) : QObject(control) { control->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* control = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress) return pressedByKey(control, static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::Paint && control->hasFocus()) {
      // The picture paints itself first; the frame goes over it.
      static_cast<QObject*>(control)->event(event);
      QPainter painter(control);
      QStyleOptionFocusRect frame;
      frame.initFrom(control);
      frame.rect = control->rect().adjusted(1, 1, -1, -1);
      control->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, control);
      return true;
    }
    return false;
  }

 private:
  static bool pressedByKey(QWidget* control, const QKeyEvent* key) {
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (!key->isAutoRepeat()) ClickInTheMiddle(control);
    return true;
  }
};

QAccessibleInterface* PresentedWidgetFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  const QVariant role = widget->property(kRoleProperty);
  if (!role.isValid()) return nullptr;
  return new PresentedWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

void Present(QWidget* control, QAccessible::Role role, const QString& name) {
  static const bool installed = [] {
    QAccessible::installFactory(PresentedWidgetFactory);
    return true;
  }();
  (void)installed;
  control->setProperty(kRoleProperty, static_cast<int>(role));
  control->setAccessibleName(name);
}

bool IsNameable(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr ||
         qobject_cast<const QTextEdit*>(widget) != nullptr || qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
         qobject_cast<const QAbstractItemView*>(widget) != nullptr;
}

// The label whose caption stands nearest to the left of `box` on its row, in `form`.
const QLabel* CaptionOf(const QWidget* box, const QList<QLabel*>& labels, const QWidget* form) {
  const QRect boxRect(box->mapTo(form, QPoint(0, 0)), box->size());
  const QLabel* nearest = nullptr;
  int nearestGap = std::numeric_limits<int>::max();
  for (const QLabel* label : labels) {
    if (label->isHidden() || NameFromCaption(label->text()).isEmpty()) continue;
    const QRect labelRect(label->mapTo(form, QPoint(0, 0)), label->size());
    const int middle = labelRect.center().y();
    if (middle < boxRect.top() || middle > boxRect.bottom()) continue;
    const int gap = boxRect.left() - labelRect.right();
    if (gap < -2 || gap >= nearestGap) continue;
    nearest = label;
    nearestGap = gap;
  }
  return nearest;
}

}  // namespace

void PresentAsButton(QWidget* control, const QString& name) { Present(control, QAccessible::Button, name); }

void OperateFromKeyboard(QWidget* control) {
  control->setFocusPolicy(Qt::StrongFocus);
  new KeyboardButton(control);
}

void PresentAsStatusBar(QWidget* control, const QString& text) { Present(control, QAccessible::StatusBar, text); }

QString NameFromCaption(const QString& caption) {
  QString name;
  for (const QChar c : caption)
    if (!c.isSpace() && c != QLatin1Char('&')) name += c;
  while (!name.isEmpty() &&
         (name.endsWith(QLatin1Char(':')) || name.endsWith(QChar(0xFF1A)) || name.endsWith(QLatin1Char('*'))))
    name.chop(1);
  return name;
}

void NameEditsByTheirLabels(QWidget* form) {
  const QList<QLabel*> labels = form->findChildren<QLabel*>();
  for (QWidget* box : form->findChildren<QWidget*>()) {
    if (!IsNameable(box) || !box->accessibleName().isEmpty()) continue;
    if (const QLabel* caption = CaptionOf(box, labels, form)) box->setAccessibleName(NameFromCaption(caption->text()));
  }
}

}  // namespace accessibility
