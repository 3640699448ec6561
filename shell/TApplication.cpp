#include "shell/TApplication.h"

#include <QEvent>
#include <QThreadPool>

#include <exception>
#include <utility>

#include "shell/ErrorReport.h"

namespace {

// A window of the application on screen again: restored from the taskbar, or activated (a
// window that appeared meanwhile, such as a message box, brought forward by the user).
bool ComesBack(QObject* watched, const QEvent* event) {
  if (event->type() != QEvent::WindowStateChange && event->type() != QEvent::WindowActivate) return false;
  if (!watched->isWidgetType()) return false;
  const auto* window = static_cast<const QWidget*>(watched);
  return window->isWindow() && window->isVisible() && !window->isMinimized();
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The message loop ends when the main window closes or on Terminate, never because the
  // last visible window went away (the login window hides itself after sign-in).
  setQuitOnLastWindowClosed(false);
#if defined(Q_OS_WIN)
  // Qt's painting splits a fill of a hundred lines or more over the threads of the global
  // pool and waits for them. On Windows each hand-over to a sleeping thread costs more than
  // filling a few lines: a fill of 14 x 598 pixels with a gradient took 0.48 ms with two pool
  // threads and 0.18 ms with one (0.08 ms natively on Linux). One helper thread keeps the
  // hand-overs few; the client's own background work uses no thread of that pool.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
#endif
}

TApplication::~TApplication() {
  while (!forms_.empty()) forms_.pop_back();
}

TApplication* TApplication::Instance() { return qobject_cast<TApplication*>(QCoreApplication::instance()); }

// The application's name, not its display name: the window system appends a display name to
// the title of every window.
void TApplication::setTitle(const QString& title) { setApplicationName(title); }

QString TApplication::title() const { return applicationName(); }

int TApplication::Run() {
  if (mainForm_ != nullptr) mainForm_->show();
  return exec();
}

void TApplication::Minimize() {
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* window : topLevelWidgets())
    if (window->isVisible() && !window->isMinimized()) windows.emplace_back(window);
  for (QWidget* window : windows) window->showMinimized();
  minimized_.insert(minimized_.end(), windows.begin(), windows.end());
  if (!minimized_.empty()) installEventFilter(this);
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
  if (!minimized_.empty() && ComesBack(watched, event)) restoreMinimized();
  return QApplication::eventFilter(watched, event);
}

// Each window comes back in the state it was minimised from (a maximised window maximised).
void TApplication::restoreMinimized() {
  removeEventFilter(this);
  const std::vector<QPointer<QWidget>> windows = std::move(minimized_);
  minimized_.clear();
  for (QWidget* window : windows)
    if (window != nullptr && window->isMinimized())
      window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

void TApplication::Terminate() { quit(); }

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& failure) {
    ShowErrorReport(QString::fromUtf8(failure.what()));
  } catch (...) {
    ShowErrorReport(QStringLiteral("未知错误"));
  }
  return false;
}
