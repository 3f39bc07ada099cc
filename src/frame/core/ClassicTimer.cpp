/*
 * Keeps an on/off flag and an interval and derives the QTimer's state from both, so the setters
 * can come in either order.
 */
#include "frame/core/ClassicTimer.h"

#include "frame/core/QmError.h"

namespace qm {

ClassicTimer::ClassicTimer(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ClassicTimer::tick);
}

void ClassicTimer::setEnabled(bool on) {
    if (on == enabled_) return;  // switching a running timer on keeps its period
    enabled_ = on;
    apply(true);
}

void ClassicTimer::setInterval(int milliseconds) {
    // Checked before anything changes: a refused interval leaves the old one running.
    if (milliseconds < 0 || milliseconds > 65535) raiseError(err::InvalidPropertyValue);
    interval_ = milliseconds;
    apply(true);
}

void ClassicTimer::apply(bool restart) {
    if (!enabled_ || interval_ == 0) {
        timer_.stop();
        return;
    }
    // Starting a running QTimer begins its period anew.
    if (restart || !timer_.isActive()) timer_.start(interval_);
}

}  // namespace qm
