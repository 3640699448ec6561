// A service call the window waits for. The call runs on a thread of its own while the GUI
// thread waits in a local event loop that takes no user input: the windows keep painting and
// timers keep running, but a key press or click made meanwhile is dropped, never delivered
// later. What follows the call then runs exactly as if the call had been made in place.
#pragma once

#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <atomic>
#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

// While it lives, user input from the window system (keys, mouse, wheel, touch, a window's
// close button) reaches none of the windows that were showing when it was made. A window that
// comes up meanwhile (a message box an answer opens, a dialog above the waiting window) takes
// input as usual: whoever opens it during the wait waits for it to close, so a window left
// without input there could never be closed and the wait would never end.
class TUserInputBlock : public QObject {
 public:
  TUserInputBlock();
  ~TUserInputBlock() override;
  TUserInputBlock(const TUserInputBlock&) = delete;
  TUserInputBlock& operator=(const TUserInputBlock&) = delete;

  static bool IsUserInput(QEvent::Type type);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool isBlocked(QObject* target) const;

  QList<QPointer<QWindow>> blocked_;
};

template <typename Call>
std::invoke_result_t<Call&> CallWhileWaiting(Call call) {
  using Result = std::invoke_result_t<Call&>;
  std::optional<Result> result;
  std::exception_ptr failure;
  std::atomic<bool> done{false};
  const TUserInputBlock noInput;
  QEventLoop waiting;
  std::thread worker([&] {
    try {
      result.emplace(call());
    } catch (...) {
      failure = std::current_exception();
    }
    // The answer is handed over by the flag and the join below, which ThreadSanitizer sees;
    // the quit only wakes the loop. It is queued by name, so that no object of this file
    // crosses threads inside Qt's event queue, whose locking ThreadSanitizer cannot see.
    done.store(true, std::memory_order_release);
    QMetaObject::invokeMethod(&waiting, "quit", Qt::QueuedConnection);
  });
  // A nested loop (a message box opened by a timer meanwhile) may take the quit meant for this
  // one; the flag tells whether the answer is really there.
  while (!done.load(std::memory_order_acquire)) waiting.exec();
  worker.join();
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}
