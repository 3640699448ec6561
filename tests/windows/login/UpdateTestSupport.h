// Shared pieces of the update tests: stand-in client programs, published releases, and a
// helper that reads and answers the update's offer window and follows its progress window.
#pragma once

#include <QApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <string>

#include "windows/auxiliary/TAutoUpgrader.h"
#include "windows/auxiliary/UpdateInfo.h"
#include "windows/auxiliary/UpdateInstall.h"
#include "windows/auxiliary/UpdateScreen.h"

namespace updatetest {

inline const std::string kOldProgram = "#!/bin/sh\n# the installed client\nexit 0\n";

// A "new client": a script that runs `onCheck` when started with --check-start, and otherwise
// writes the arguments it was started with into `marker`.
inline std::string NewProgram(const std::string& marker, const std::string& onCheck = "exit 0") {
  return "#!/bin/sh\n# the new client\nif [ \"$1\" = --check-start ]; then " + onCheck + "; fi\necho \"$*\" > \"" +
         marker + ".part\"\nmv \"" + marker + ".part\" \"" + marker + "\"\n";
}

inline TUpdateInfo Published(const std::string& version, const std::string& bytes) {
  TUpdateInfo info;
  info.version = version;
  info.notes = "v" + version + "\r\n\r\n1.增加车辆分组功能\r\n2.其他常规功能优化及问题修复";
  info.files[UpdateFileName()] = TUpdateFile{bytes.size(), Sha256Hex(bytes)};
  return info;
}

// True while a modal window other than `except` (the message box among them) is on screen.
inline bool OtherModalWindowShows(const QWidget* except) {
  for (const QWidget* window : QApplication::topLevelWidgets())
    if (window != except && window->isVisible() && window->windowModality() != Qt::NonModal) return true;
  return false;
}

// An offer window as it showed.
struct ShownOffer {
  QString caption;
  QString version;
  QString current;
  QString notes;  // line breaks as LF
  QString question;
  bool modal = false;
  bool otherBoxShowing = false;  // another box was on screen with it
  QWidget* over = nullptr;       // the window it belongs to
  QPoint centre;
};

// Reads every offer of the upgrader and answers it with the next answer (TFormBase::mrOk or
// mrCancel; OK once they run out). After an OK it follows the progress window: the figures it
// showed and whether it is still there.
class OfferAnswers : public QObject {
 public:
  explicit OfferAnswers(TAutoUpgrader& upgrader, QList<int> answers = {})
      : upgrader_(upgrader), answers_(std::move(answers)) {
    connect(&upgrader, &TAutoUpgrader::offerShown, this, [this] { read(); });
  }

  const QList<ShownOffer>& offers() const { return offers_; }
  // Every count of received bytes the progress window showed, and the size it showed it of.
  const QList<qint64>& received() const { return received_; }
  qint64 total() const { return total_; }
  TFormUpdateProgress* progress() const { return progress_; }
  // Runs while the offer shows, before it is answered.
  std::function<void(TFormUpdate&)> whileShown;

 private:
  void read() {
    TFormUpdate* offer = upgrader_.offerWindow();
    ShownOffer shown;
    shown.caption = offer->Label_title->text();
    shown.version = offer->lb_version->text();
    shown.current = offer->lb_current->text();
    shown.notes = offer->txt_notes->toPlainText();
    shown.question = offer->lb_question->text();
    shown.modal = offer->isModal() && offer->isVisible();
    shown.over = offer->parentWidget();
    shown.centre = offer->frameGeometry().center();
    shown.otherBoxShowing = OtherModalWindowShows(offer);
    offers_.append(shown);
    if (whileShown) whileShown(*offer);
    const int answer = answers_.isEmpty() ? TFormBase::mrOk : answers_.takeFirst();
    QTimer::singleShot(0, this, [this, offer = QPointer<TFormUpdate>(offer), answer] {
      if (offer == nullptr) return;
      (answer == TFormBase::mrOk ? offer->btn_ok : offer->btn_cancel)->click();
      if (answer == TFormBase::mrOk) follow(upgrader_.progressWindow());
    });
  }

  void follow(TFormUpdateProgress* progress) {
    progress_ = progress;
    if (progress == nullptr) return;
    total_ = static_cast<qint64>(progress->total());
    connect(progress, &TFormUpdateProgress::receivedChanged, this,
            [this](qint64 received, qint64) { received_.append(received); });
  }

  TAutoUpgrader& upgrader_;
  QList<int> answers_;
  QList<ShownOffer> offers_;
  QList<qint64> received_;
  qint64 total_ = -1;
  QPointer<TFormUpdateProgress> progress_;
};

}  // namespace updatetest
