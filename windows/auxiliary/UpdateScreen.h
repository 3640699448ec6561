// Where the update's windows appear and when: never over another message box or question.
// The update waits while the client's message box, a system message box or any other modal
// window is on screen, and comes afterwards, over the window the user works in.
#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>

// True while the message box, a system message box or any modal window is on screen.
bool AnotherBoxShows();

// Runs `action` as soon as no other box shows: at once when none does, otherwise after the
// last one has gone. Nothing runs once `context` is destroyed.
void WhenNoBoxShows(QObject* context, std::function<void()> action);

// The window the user works in: the fleet window after sign-in, the login window before; the
// active window when neither shows.
QWidget* FrontWindow();

// The top-left corner of a window of `size` centred over `over`, or on the screen when `over`
// is absent or hidden.
QPoint CentredOver(const QWidget* over, const QSize& size);
