#include "windows/auxiliary/UpdateWayBack.h"

#include <QString>

#include <memory>

#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "uLogger/uLogger.h"
#include "windows/auxiliary/UpdateInstall.h"
#include "windows/auxiliary/UpdateLock.h"
#include "windows/auxiliary/UpdateRestart.h"
#include "windows/auxiliary/UpdateTrial.h"

namespace {

constexpr const char* kLogPrefix = "自动更新异常 - ";

// The client's message box: the window set's one, or, before the window set, one of its own.
TFormMsg& ClientBox(std::unique_ptr<TFormMsg>& own) {
  if (FormMsg != nullptr) return *FormMsg;
  own = std::make_unique<TFormMsg>();
  return *own;
}

void Tell(const QString& text) {
  std::unique_ptr<TFormMsg> own;
  ClientBox(own).showInfo(QStringLiteral("提示"), text, QStringLiteral("确认"));
}

bool Ask(const QString& text) {
  std::unique_ptr<TFormMsg> own;
  return ClientBox(own).showConfirm(QStringLiteral("提示"), text) == TFormBase::mrOk;
}

// Puts the previous client back and starts it; true when this run is to end.
bool GoBack(const std::string& executable, const QStringList& arguments) {
  if (!RestorePreviousExecutable(executable)) {
    LogError(std::string(kLogPrefix) + "the previous client cannot be put back");
    Tell(QStringLiteral("无法恢复到上一版本!\r\n\r\n请稍后再试或者联系客服协助解决!"));
    return false;
  }
  EndTrial(executable);
  LogError(std::string(kLogPrefix) + "the previous client is back in place of the new one");
  if (!StartNewClient(executable, arguments))
    Tell(QStringLiteral("已恢复到上一版本,但未能自动启动!\r\n\r\n请重新启动程序"));
  return true;
}

// Offers the way back; true when this run is to end.
bool OfferWayBack(const std::string& executable, const QStringList& arguments) {
  const TUpdateLock lock(executable);
  // Another client updates the installation right now: its outcome decides.
  if (lock.state() == TUpdateLock::HeldByOther) return false;
  LogError(std::string(kLogPrefix) + "the new client started " + std::to_string(TrialStarts(executable)) +
           " times in a row without ending normally, going back to the previous client is offered");
  if (Ask(QString::fromUtf8(kWayBackQuestion))) return GoBack(executable, arguments);
  LogError(std::string(kLogPrefix) + "going back was declined, the new client stays");
  BeginTrial(executable);
  return false;
}

}  // namespace

bool OfferWayBackAtStart(const std::string& executable, const QStringList& arguments) {
  RemoveFailedExecutable(executable);
  CountUnfinishedStart(executable);
  if (WayBackDue(executable) && OfferWayBack(executable, arguments)) return true;
  MarkStartRunning(executable);
  return false;
}
