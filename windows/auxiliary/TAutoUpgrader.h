// The client's automatic update. CheckUpdate waits ten seconds, then reads the update server's
// information file and its signature (UpdateInfo.h) on a background thread. When a higher
// version than this client's is published for its file, and the file's signature verifies
// with the key the client was built with, and it was not published before one accepted
// earlier, a window of its own offers it with its release notes, as soon as no other message
// box or question is on screen. On consent the file is downloaded on a background thread
// while a window shows the progress and offers to cancel; it is checked against the size and
// SHA-256 digest of the signed information file as it arrives and again on disk before it is
// started once with --check-start and before it is put in the place of the executable, the
// previous one kept beside it until the new client signed in once (UpdateTrial.h). The new
// client is then started with the same arguments, and this run ends through the client's
// normal close path.
//
// From the offer to the installation the upgrader holds the update lock of the installation
// (UpdateLock.h): a client that finds a newer version while another holds it leaves the update
// to that one, without an offer and with one log line.
//
// An update server that cannot be reached, an information file without a valid signature or
// older than one accepted before, and a server that publishes nothing newer are not mentioned
// to the user (all but the last leave one log line). A download that fails, does not match or does not pass the start check is
// refused with one message and leaves the installed client as it was; a cancelled one leaves
// it so without a message.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "windows/auxiliary/TFormUpdate.h"
#include "windows/auxiliary/TFormUpdateProgress.h"
#include "windows/auxiliary/UpdateCheck.h"
#include "windows/auxiliary/UpdateInfo.h"
#include "windows/auxiliary/UpdateInstall.h"
#include "windows/auxiliary/UpdateLock.h"

class TAutoUpgrader : public QObject {
  Q_OBJECT

 public:
  // How a check ended.
  enum TCheckOutcome {
    coUnreachable = 0,     // no information file could be read
    coNoNewerVersion = 1,  // nothing newer for this client's file
    coOffered = 2,         // a newer version is offered
    coRefused = 3,         // no valid signature, cannot be read, or older than one accepted
    coLeftToOther = 4,     // a newer version, but another client updates the installation
    coNotInstallable = 5,  // a newer version, but this user cannot write the installation
  };
  // How an offered update ended.
  enum TUpdateOutcome {
    uoDeclined = 0,
    uoInstalled = 1,  // the new file is in place and was started
    uoFailed = 2,     // refused or failed; the installed client is unchanged
    uoCancelled = 3,  // the download was cancelled; the installed client is unchanged
  };

  // The time from CheckUpdate to the check.
  static constexpr std::chrono::milliseconds kCheckDelay{10'000};
  // Shortened by tests; applies to later calls of CheckUpdate.
  static void SetCheckDelay(std::chrono::milliseconds delay);
  static std::chrono::milliseconds CheckDelay();

  explicit TAutoUpgrader(QObject* parent = nullptr);
  ~TAutoUpgrader() override;

  // This client's version number, "5.2.1.12".
  QString versionNumber() const;

  // The executable that an update replaces and restarts: the running one unless set.
  void setExecutable(const std::string& path) { executable_ = path; }
  const std::string& executable() const { return executable_; }
  // The arguments the new client is started with: this run's own unless set.
  void setRestartArguments(const QStringList& arguments) { arguments_ = arguments; }
  // What ends this run once the new client started: CloseClientForRestart unless set.
  void setQuit(std::function<void()> quit) { quit_ = std::move(quit); }

  // Starts one check after the check delay and returns at once; nothing where a policy turns
  // updates off (UpdateInstaller.h).
  void CheckUpdate();
  // True while the check waits for its delay; the time it still waits.
  bool checkPending() const { return checkTimer_->isActive(); }
  std::chrono::milliseconds remainingDelay() const;

  // After a sign-in: the new client works, the previous one it replaced goes.
  void confirmSignIn();

  // The offer and the progress window while they show, nullptr otherwise.
  TFormUpdate* offerWindow() const { return offer_; }
  TFormUpdateProgress* progressWindow() const { return progress_; }

 signals:
  void checkFinished(int outcome);
  void offerShown();
  void updateFinished(int outcome);

 private:
  struct Lifetime;
  struct InstallRun;

  // Runs `work` on a thread of its own; `done` runs afterwards on the GUI thread while this
  // object still exists.
  template <typename Result>
  void runInBackground(std::function<Result()> work, std::function<void(Result)> done);

  void startCheck();
  void checkRead(const TPublishedInfo& published);
  void rememberPublication(const TUpdateInfo& info);
  // Takes the update lock for an offer; false when another client holds it.
  bool takeLock();
  void showOffer(const TUpdateInfo& info);
  void startDownload(const TUpdateInfo& info);
  void showProgress();
  void installFinished(TInstallFailure failure);
  void closeProgress();
  // One box with the text, once no other box shows; then updateFinished(uoFailed).
  void reportFailure(const QString& text);
  void restart();
  void handOverToInstaller();

  std::shared_ptr<Lifetime> lifetime_;
  std::shared_ptr<InstallRun> run_;
  // Shared with the installation's thread: it stays held while that thread works, even when
  // this upgrader is gone.
  std::shared_ptr<TUpdateLock> lock_;
  QTimer* checkTimer_;
  QTimer* progressTimer_;
  QPointer<TFormUpdate> offer_;
  QPointer<TFormUpdateProgress> progress_;
  std::string executable_;
  QStringList arguments_;
  std::function<void()> quit_;
};
