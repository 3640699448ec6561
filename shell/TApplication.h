// The application object: owns the windows of the fixed set, knows the main window, ends the
// message loop, and reports every failure that escapes an event handler.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  // Destroys the windows it owns, the last created first.
  ~TApplication() override;

  // The running application object, nullptr when there is none of this class.
  static TApplication* Instance();

  // The application title: the name of the application (the window class of its windows, the
  // text of its taskbar button, the caption of the error report). Each window's own title stays
  // its caption alone.
  void setTitle(const QString& title);
  QString title() const;

  // Creates one window of the fixed set into its program-wide reference; the application owns
  // it until the process ends. The first window created becomes the main window.
  template <typename T>
  void CreateForm(T*& reference) {
    auto form = std::make_unique<T>();
    reference = form.get();
    if (mainForm_ == nullptr) mainForm_ = reference;
    forms_.push_back(std::move(form));
  }

  QWidget* mainForm() const { return mainForm_; }

  // Shows the main window and runs the message loop until Terminate or the main window closes.
  int Run();
  // Minimises every visible window of the application. They come back together: as soon as
  // one window of the application is restored or activated, the others are restored too.
  void Minimize();
  // Ends the message loop.
  void Terminate();

  // Dispatches one event; a failure that escapes its handler goes to the error report and the
  // client carries on.
  bool notify(QObject* receiver, QEvent* event) override;

 protected:
  // While the application is minimised: watches for one of its windows coming back.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void restoreMinimized();

  std::vector<std::unique_ptr<QWidget>> forms_;
  QWidget* mainForm_ = nullptr;
  // The windows that Minimize sent to the taskbar, until they come back.
  std::vector<QPointer<QWidget>> minimized_;
};
