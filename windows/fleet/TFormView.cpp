#include "windows/fleet/TFormView.h"

#if VANDREL_HAVE_WEBENGINE

#include <QCoreApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "shell/BrowserOpener.h"

TFormView::TFormView(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FormView"));
  setWindowTitle(QStringLiteral("车辆历史轨迹"));
  resize(1061, 674);
  // It has no owner: it is centred over the application's main window, the login window.
  setPosition(TPosition::poMainFormCenter);
  buildContent();
  aplctnvnts1 = new TApplicationEvents(
      [this](QObject* receiver, QEvent* event) { return aplctnvnts1Message(receiver, event); }, this);
  aplctnvnts1->setObjectName(QStringLiteral("aplctnvnts1"));
  // A view still open when the client ends goes before the browser engine does, which would
  // otherwise be shut down under a live page.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
  FormCreate();
}

TFormView::~TFormView() {
  // The application-wide hook calls into this window: it goes before the browser does.
  delete aplctnvnts1;
  aplctnvnts1 = nullptr;
}

void TFormView::buildContent() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* layout = new QVBoxLayout(Panel1);
  layout->setContentsMargins(0, 0, 0, 0);
  WebBrowser1 = new QWebEngineView(Panel1);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  // A menu the page asks for by other means (the keyboard's menu key) is not shown either.
  WebBrowser1->setContextMenuPolicy(Qt::NoContextMenu);
  layout->addWidget(WebBrowser1);
}

void TFormView::FormCreate() {
  TFormBase::FormCreate();
  compactTitleBar();
  hideMinButton();
  placeContent(Panel1);
}

void TFormView::FormClose() {
  // A closed view is not shown again: it goes, and its renderer process with it.
  deleteLater();
}

void TFormView::showPage(const QString& title, const QString& url) {
  Label_title->setText(title);
  WebBrowser1->setUrl(BrowserAddress(url.toStdString()));
  show();
}

bool TFormView::insideBrowser(QObject* receiver) const {
  auto* widget = qobject_cast<QWidget*>(receiver);
  return widget != nullptr && (widget == WebBrowser1 || WebBrowser1->isAncestorOf(widget));
}

bool TFormView::aplctnvnts1Message(QObject* receiver, QEvent* event) {
  switch (event->type()) {
    case QEvent::ContextMenu: return insideBrowser(receiver);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      // The browser takes a second press as a double click: it would open the menu as well.
      return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && insideBrowser(receiver);
    default: return false;
  }
}

#endif  // VANDREL_HAVE_WEBENGINE
