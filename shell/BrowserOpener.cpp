#include "shell/BrowserOpener.h"

#include <QByteArray>
#include <QDesktopServices>

#include <utility>

namespace {

void OpenWithTheDesktop(const std::string& address) {
  // The desktop starts the browser on its own; whether it could is not our concern.
  QDesktopServices::openUrl(BrowserAddress(address));
}

TBrowserOpener& Opener() {
  static TBrowserOpener opener = OpenWithTheDesktop;
  return opener;
}

}  // namespace

void OpenInBrowser(const std::string& address) { Opener()(address); }

TBrowserOpener SetBrowserOpener(TBrowserOpener opener) {
  return std::exchange(Opener(), opener ? std::move(opener) : TBrowserOpener(OpenWithTheDesktop));
}

QUrl BrowserAddress(const std::string& address) {
  return QUrl::fromEncoded(QByteArray::fromStdString(address), QUrl::TolerantMode);
}
