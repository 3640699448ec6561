// A step that a program showing windows runs once something holds, without blocking its loop.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace testsupport {

// Runs `step` once `ready` holds, looking every 50 ms, and `delay` after that (a moment for the
// window system to draw what just appeared).
inline void When(std::function<bool()> ready, std::function<void()> step,
                 std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, ready, step, delay] {
    if (!ready()) return;
    poll->stop();
    poll->deleteLater();
    if (delay.count() > 0)
      QTimer::singleShot(delay, step);
    else
      step();
  });
  poll->start(50);
}

}  // namespace testsupport
