#pragma once
// Waiting in a test for something the event loop brings about (a simulated echo, a timer, a reply).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <functional>

namespace qmtest {

// Runs events until `done` holds or `ms` pass; returns `done()`.
inline bool waitUntil(const std::function<bool()>& done, int ms = 3000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(300);
    }
    return true;
}

// Runs events until every timer due within `ms` from now has fired: timers fire in the order they are due, so one
// started now for `ms` fires after them.
inline void runTimersDueWithin(int ms) {
    bool fired = false;
    QTimer::singleShot(ms, [&fired] { fired = true; });
    waitUntil([&fired] { return fired; }, ms + 60'000);
}

// Deletes what deleteLater() has queued, as a return to the event loop would.
inline void processDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace qmtest
