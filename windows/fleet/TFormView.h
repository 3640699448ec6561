// The web view window: one page of the web portal shown inside the client, in the frame with
// the compact title bar and no minimise button. Every use creates a window of its own, which
// nothing owns; closing it hides it and releases it together with its browser (each browser
// holds a renderer process of its own). Views still open when the client ends are released as
// its message loop ends.
//
// The browser shows no context menu: this window's application-wide hook drops right-button
// presses and releases and context-menu requests meant for any widget inside the browser.
#pragma once

#if VANDREL_HAVE_WEBENGINE

#include <QEvent>
#include <QObject>
#include <QString>
#include <QWebEngineView>
#include <QWidget>

#include "shell/TFormBase.h"
#include "windows/fleet/TApplicationEvents.h"

class TFormView : public TFormBase {
  Q_OBJECT

 public:
  explicit TFormView(QWidget* parent = nullptr);
  ~TFormView() override;

  // Writes the title into the title bar, navigates the browser to the address and shows the
  // window without making it modal.
  void showPage(const QString& title, const QString& url);

  // The application-wide message hook of this window: true (handled, not dispatched) for a
  // right-button press, release or double click and for a context-menu request addressed to
  // the browser or a widget inside it.
  bool aplctnvnts1Message(QObject* receiver, QEvent* event);

  QWidget* Panel1;
  QWebEngineView* WebBrowser1;
  TApplicationEvents* aplctnvnts1;

 protected:
  void FormCreate() override;
  void FormClose() override;

 private:
  void buildContent();
  bool insideBrowser(QObject* receiver) const;
};

#endif  // VANDREL_HAVE_WEBENGINE
