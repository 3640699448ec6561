/*
 * Runs the client's update from the delayed check to the restart, each long step on a detached
 * background thread whose result comes back to the GUI thread through runInBackground. A check
 * result goes through checkRead, which either ends with checkFinished or takes the update lock and
 * shows the offer. Consent leads to startDownload, installFinished and restart or
 * handOverToInstaller. The GUI thread and the installation thread share an InstallRun of atomics;
 * the GUI side reads it from a 100 ms progress timer. The update lock is held from the offer until
 * the run fails, is declined, or the new client or installer has been started.
 */
#include "windows/auxiliary/TAutoUpgrader.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <mutex>
#include <thread>

#include "Korvane/Deployment.h"
#include "Korvane/HttpClient.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "shell/Version.h"
#include "platform/platform.h"
#include "uLogger/uLogger.h"
#include "windows/auxiliary/UpdateDownload.h"
#include "windows/auxiliary/UpdateInstaller.h"
#include "windows/auxiliary/UpdatePublished.h"
#include "windows/auxiliary/UpdateRestart.h"
#include "windows/auxiliary/UpdateScreen.h"
#include "windows/auxiliary/UpdateTrial.h"

namespace {

// Starts every log line this upgrader writes.
constexpr const char* kLogPrefix = "自动更新异常 - ";
// How often the progress window shows the bytes received so far.
constexpr int kProgressIntervalMs = 100;

// Atomic so that tests can call SetCheckDelay while CheckUpdate reads it; it begins at
// kCheckDelay, 10000 ms.
std::atomic<long long> checkDelayMs{TAutoUpgrader::kCheckDelay.count()};

// The text the user is shown for a failure. The default branch covers Write and any other value
// not listed.
QString FailureReason(TInstallFailure failure) {
  switch (failure) {
    case TInstallFailure::Download: return QStringLiteral("升级文件下载失败!");
    case TInstallFailure::Timeout: return QStringLiteral("升级文件下载超时!");
    case TInstallFailure::Size: return QStringLiteral("升级文件不完整!");
    case TInstallFailure::Digest: return QStringLiteral("升级文件校验失败!");
    case TInstallFailure::DiskFull: return QStringLiteral("磁盘空间不足,无法保存升级文件!");
    case TInstallFailure::StartCheck: return QStringLiteral("新版本无法正常启动!");
    case TInstallFailure::NotStarted: return QStringLiteral("新版本未能启动,已恢复原来的版本!");
    default: return QStringLiteral("无法替换程序文件!");
  }
}

// The failure reason, followed by the note that the current version is kept.
QString FailureText(TInstallFailure failure) {
  return FailureReason(failure) + QStringLiteral("\r\n\r\n当前版本保持不变\r\n请稍后再试或者联系客服协助解决!");
}

// The English form of a failure, used for the log line.
const char* FailureName(TInstallFailure failure) {
  switch (failure) {
    case TInstallFailure::Download: return "the download failed";
    case TInstallFailure::Timeout: return "the download timed out";
    case TInstallFailure::Size: return "the download has another size than announced";
    case TInstallFailure::Digest: return "the download has another SHA-256 digest than announced";
    case TInstallFailure::DiskFull: return "no room for the download";
    case TInstallFailure::StartCheck: return "the new client failed its start check";
    case TInstallFailure::NotStarted: return "the new client could not be started";
    default: return "the new client cannot be written or put in place";
  }
}

}  // namespace

// What the background installation and the GUI thread share.
struct TAutoUpgrader::InstallRun {
  // Bytes received so far. The download thread writes it; the progress timer reads it on the GUI
  // thread.
  std::atomic<std::uint64_t> received{0};
  // Set from the GUI thread by the cancel button or the destructor; the installation thread checks
  // it between its steps.
  std::atomic<bool> cancel{false};
  // Holds a TFormUpdateProgress stage as an int, so that it can be atomic.
  std::atomic<int> stage{TFormUpdateProgress::stDownloading};
};

namespace {

// The checks of the download before it takes the executable's place, on the very file that
// is installed: its size and digest right before it is started for its start check, and
// again right before it is put in place.
TInstallFailure CheckFreshExecutable(const std::string& executable, const TUpdateFile& file,
                                     const std::atomic<bool>& cancel) {
  // The path of the downloaded file beside the executable.
  const std::string fresh = FreshExecutablePath(executable);
  // Without permissions the file could not be started for its start check, so this counts as a
  // Write failure.
  if (!GiveExecutablePermissions(executable)) return TInstallFailure::Write;
  // Checked before the start check so that the file that is started is the one that matched. The
  // second check after the start check finds a file changed while it ran.
  if (const TInstallFailure changed = CheckFileOnDisk(fresh, file); changed != TInstallFailure::None) return changed;
  if (!PassesStartCheck(executable)) return TInstallFailure::StartCheck;
  // Cancelling during the start check still stops the installation before the file is put in
  // place.
  if (cancel) return TInstallFailure::Cancelled;
  return CheckFileOnDisk(fresh, file);
}

// Downloads and checks the new client and puts it in place; on the installation's own thread,
// while the update lock is held.
TInstallFailure FetchCheckAndInstall(const std::string& url, const TUpdateFile& file, const std::string& executable,
                                     std::atomic<std::uint64_t>& received, const std::atomic<bool>& cancel,
                                     std::atomic<int>& stage) {
  // Gives the cancel flag to the HTTP layer for the length of this call.
  const Korvane::Http::AbortScope cancelled({&cancel});
  // Leftovers of earlier runs are removed before the new download begins.
  RemoveAbandonedDownloads(executable);
  const TInstallFailure failure = DownloadFreshExecutable(url, file, executable, received);
  if (failure != TInstallFailure::None) return failure;
  // From here the progress window shows that the file is being checked, not downloaded.
  stage = TFormUpdateProgress::stChecking;
  // The installer is checked as it arrived; it runs its new client's start check itself and is
  // started once this client ends.
  if (UpdatesThroughInstaller()) {
    // Only the size and digest are checked here. A cancel that comes after a successful check
    // still counts, and a refused file is removed so that the installer never finds it.
    TInstallFailure checked = CheckFileOnDisk(FreshExecutablePath(executable), file);
    if (checked == TInstallFailure::None && cancel) checked = TInstallFailure::Cancelled;
    if (checked != TInstallFailure::None) RemoveFreshExecutable(executable);
    return checked;
  }
  // On a failure the file is removed, and the executable in place stays untouched.
  const TInstallFailure checked = CheckFreshExecutable(executable, file, cancel);
  if (checked != TInstallFailure::None) {
    RemoveFreshExecutable(executable);
    return checked;
  }
  // BeginTrial runs only when the file really took the executable's place.
  stage = TFormUpdateProgress::stInstalling;
  const TInstallFailure installed = InstallFreshExecutable(executable);
  if (installed == TInstallFailure::None) BeginTrial(executable);
  return installed;
}

}  // namespace

// The background threads hand their results to the upgrader only while it exists.
struct TAutoUpgrader::Lifetime {
  // Guards owner. The destructor clears owner under this lock, so a background thread either posts
  // its result before the destruction ends or finds nullptr.
  std::mutex lock;
  TAutoUpgrader* owner = nullptr;
};

void TAutoUpgrader::SetCheckDelay(std::chrono::milliseconds delay) { checkDelayMs = delay.count(); }

std::chrono::milliseconds TAutoUpgrader::CheckDelay() { return std::chrono::milliseconds(checkDelayMs.load()); }

// Sets lifetime_->owner to this object, and makes a single-shot precise check timer and a
// repeating progress timer that fires every 100 ms.
TAutoUpgrader::TAutoUpgrader(QObject* parent)
    : QObject(parent),
      lifetime_(std::make_shared<Lifetime>()),
      checkTimer_(new QTimer(this)),
      progressTimer_(new QTimer(this)),
      executable_(platform::ExecutablePath()),
      arguments_(QCoreApplication::arguments().mid(1)),
      quit_(CloseClientForRestart) {
  lifetime_->owner = this;
  checkTimer_->setObjectName(QStringLiteral("checkTimer"));
  checkTimer_->setSingleShot(true);
  checkTimer_->setTimerType(Qt::PreciseTimer);
  connect(checkTimer_, &QTimer::timeout, this, &TAutoUpgrader::startCheck);
  progressTimer_->setInterval(kProgressIntervalMs);
  connect(progressTimer_, &QTimer::timeout, this, &TAutoUpgrader::showProgress);
}

// Cancels first, then clears owner. No result is posted after this point, and a running download
// stops on its own. offer_ and progress_ are QPointers, so a window that is already gone is a null
// pointer, and deleting that does nothing.
TAutoUpgrader::~TAutoUpgrader() {
  // A download still running ends, its file removed; its result goes nowhere.
  if (run_) run_->cancel = true;
  {
    std::lock_guard<std::mutex> guard(lifetime_->lock);
    lifetime_->owner = nullptr;
  }
  delete offer_;
  delete progress_;
}

QString TAutoUpgrader::versionNumber() const { return QString::fromUtf8(kVersionText); }

// Zero when no check is waiting.
std::chrono::milliseconds TAutoUpgrader::remainingDelay() const {
  return std::chrono::milliseconds(checkTimer_->isActive() ? checkTimer_->remainingTime() : 0);
}

// The thread holds its own copy of the lifetime_ pointer, so Lifetime outlives the upgrader. work
// runs without the lock. The result is copied into the queued call, and done runs on the owner's
// thread.
template <typename Result>
void TAutoUpgrader::runInBackground(std::function<Result()> work, std::function<void(Result)> done) {
  std::thread([lifetime = lifetime_, work = std::move(work), done = std::move(done)] {
    Result result = work();
    std::lock_guard<std::mutex> guard(lifetime->lock);
    if (lifetime->owner == nullptr) return;
    // A result posted to an upgrader that is destroyed before it arrives is dropped with it.
    QMetaObject::invokeMethod(
        lifetime->owner, [done, result] { done(result); }, Qt::QueuedConnection);
  }).detach();
}

// ---- The check -------------------------------------------------------------------------

void TAutoUpgrader::CheckUpdate() {
  // When policy turns updates off, no timer is started, so no checkFinished follows.
  if (platform::UpdatesTurnedOffByPolicy()) return;
  // Starting an active timer restarts it, so a repeated CheckUpdate postpones the check instead of
  // adding a second one.
  checkTimer_->start(CheckDelay());
}

void TAutoUpgrader::startCheck() {
  // The URL and the accepted publication are read here on the GUI thread, and the background work
  // gets copies.
  const std::string baseUrl = Korvane::UpdateBaseUrl();
  runInBackground<TPublishedInfo>(
      [baseUrl, accepted = AcceptedPublication()] { return ReadPublishedInfo(baseUrl, accepted); },
      [this](TPublishedInfo published) { checkRead(published); });
}

void TAutoUpgrader::checkRead(const TPublishedInfo& published) {
  switch (published.verdict) {
    case TPublishedInfo::Unreachable:
      LogError(kLogPrefix + published.problem);
      emit checkFinished(coUnreachable);
      return;
    case TPublishedInfo::Refused:
      LogError(kLogPrefix + published.problem);
      emit checkFinished(coRefused);
      return;
    case TPublishedInfo::NothingNewer:
      // Both readable verdicts store the publication time, which AcceptedPublication hands to
      // later checks.
      rememberPublication(*published.info);
      emit checkFinished(coNoNewerVersion);
      return;
    case TPublishedInfo::Newer:
      rememberPublication(*published.info);
      // An offer that could only end in a failure box is not made.
      if (!CanInstallUpdate(executable_)) {
        LogError(std::string(kLogPrefix) + "version " + published.info->version +
                 " is published, but this user cannot write the installation's folder " +
                 platform::FolderOf(executable_) + ", nothing is offered");
        emit checkFinished(coNotInstallable);
        return;
      }
      if (!takeLock()) {
        LogError(std::string(kLogPrefix) + "another client is updating this installation, the update is left to it");
        emit checkFinished(coLeftToOther);
        return;
      }
      emit checkFinished(coOffered);
      // The offer waits until no other box shows. info is copied because published is gone by
      // then.
      WhenNoBoxShows(this, [this, info = *published.info] { showOffer(info); });
      return;
  }
}

// Failing to store the time only writes a log line; the check goes on.
void TAutoUpgrader::rememberPublication(const TUpdateInfo& info) {
  std::string problem;
  if (!RememberPublication(info.published, problem))
    LogError(kLogPrefix + ("the time of publication cannot be remembered, " + problem));
}

bool TAutoUpgrader::takeLock() {
  auto lock = std::make_shared<TUpdateLock>(executable_);
  // Without a lock file nothing can be written beside the executable, by this client or any
  // other: the update goes on and fails where it writes.
  if (lock->state() == TUpdateLock::HeldByOther) return false;
  // The lock is stored only when it was not held by another client.
  lock_ = std::move(lock);
  return true;
}

void TAutoUpgrader::confirmSignIn() { EndTrialAfterSignIn(executable_); }

// ---- The offer -------------------------------------------------------------------------

void TAutoUpgrader::showOffer(const TUpdateInfo& info) {
  QWidget* front = FrontWindow();
  auto* offer = new TFormUpdate(front);
  offer_ = offer;
  // Runs once when the offer closes. It is deleted later because this runs inside its own signal.
  // On consent the lock stays held for the download; otherwise it is released before uoDeclined.
  connect(offer, &QDialog::finished, this, [this, offer, info](int result) {
    offer_ = nullptr;
    offer->deleteLater();
    if (result == TFormBase::mrOk) {
      startDownload(info);
    } else {
      lock_.reset();
      emit updateFinished(uoDeclined);
    }
  });
  offer->showOffer(info, front);
  emit offerShown();
}

// ---- Download, check, installation -------------------------------------------------------

void TAutoUpgrader::startDownload(const TUpdateInfo& info) {
  // The entry for this client's own file name.
  const TUpdateFile file = info.files.at(UpdateFileName());
  // Shared by run_, the cancel handler and the thread. closeProgress resets run_, while the thread
  // keeps its own copy.
  auto run = std::make_shared<InstallRun>();
  run_ = run;
  QWidget* front = FrontWindow();
  progress_ = new TFormUpdateProgress(front);
  // The cancel button only sets the flag; the thread acts on it.
  connect(progress_, &TFormUpdateProgress::cancelRequested, this, [run] { run->cancel = true; });
  progress_->showDownload(QString::fromStdString(info.version), file.size, front);
  progressTimer_->start();
  const std::string url = Korvane::UpdateBaseUrl() + kUpdateFolderPath + UpdateFileName();
  // The work holds its own share of the lock until it ends.
  runInBackground<TInstallFailure>(
      [url, file, executable = executable_, run, lock = lock_] {
        // The copied lock_ keeps the update lock held even if the upgrader is destroyed.
        return FetchCheckAndInstall(url, file, executable, run->received, run->cancel, run->stage);
      },
      [this](TInstallFailure failure) { installFinished(failure); });
}

// The progress timer can still fire after the window or the run is gone.
void TAutoUpgrader::showProgress() {
  if (!progress_ || !run_) return;
  progress_->setReceived(run_->received);
  progress_->setStage(static_cast<TFormUpdateProgress::TStage>(run_->stage.load()));
}

// Stops the timer, then shows the progress once more, so the window shows the final count and
// stage before it finishes.
void TAutoUpgrader::closeProgress() {
  progressTimer_->stop();
  showProgress();
  if (progress_) {
    progress_->finish();
    progress_->deleteLater();
    progress_ = nullptr;
  }
  run_.reset();
}

// On success the lock stays held until restart releases it. On failure it is released before any
// message. A cancel writes no log line and shows no box.
void TAutoUpgrader::installFinished(TInstallFailure failure) {
  closeProgress();
  if (failure == TInstallFailure::None) {
    restart();
    return;
  }
  lock_.reset();
  if (failure == TInstallFailure::Cancelled) {
    emit updateFinished(uoCancelled);
  } else {
    LogError(std::string(kLogPrefix) + FailureName(failure));
    reportFailure(FailureText(failure));
  }
}

// The box waits until no other box shows. When FormMsg is absent, no box appears, but
// updateFinished is still emitted.
void TAutoUpgrader::reportFailure(const QString& text) {
  WhenNoBoxShows(this, [this, text] {
    if (FormMsg != nullptr) FormMsg->showInfo(QStringLiteral("提示"), text, QStringLiteral("确认"));
    emit updateFinished(uoFailed);
  });
}

// ---- Restart ---------------------------------------------------------------------------

void TAutoUpgrader::restart() {
  if (UpdatesThroughInstaller()) {
    handOverToInstaller();
    return;
  }
  // When the new client cannot start, the previous one is put back, and its trial ends only if
  // that worked. The message depends on whether the previous client is running again.
  if (!StartNewClient(executable_, arguments_)) {
    const bool restored = RestorePreviousExecutable(executable_);
    if (restored) EndTrial(executable_);
    lock_.reset();
    LogError(std::string(kLogPrefix) + FailureName(TInstallFailure::NotStarted) +
             (restored ? ", the previous client is back" : ", the previous client stays .old"));
    reportFailure(restored ? FailureText(TInstallFailure::NotStarted)
                           : QStringLiteral("新版本已经安装,但未能自动启动!\r\n\r\n请重新启动程序"));
    return;
  }
  // The replacement is over: the new client may take the lock for its way back.
  lock_.reset();
  emit updateFinished(uoInstalled);
  quit_();
}

// The installer waits until this client has ended, then installs and starts the new one.
void TAutoUpgrader::handOverToInstaller() {
  // When the installer cannot start, the downloaded file is removed, so the installed client stays
  // as it was.
  if (!StartUpdateInstaller(executable_)) {
    RemoveFreshExecutable(executable_);
    lock_.reset();
    LogError(std::string(kLogPrefix) + "the installer of the new version could not be started");
    reportFailure(FailureText(TInstallFailure::NotStarted));
    return;
  }
  // Released before quit_, so the installer can take over.
  lock_.reset();
  emit updateFinished(uoInstalled);
  quit_();
}
