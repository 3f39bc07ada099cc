#pragma once
// A timer with the classic semantics the program relies on: an interval of 0 never ticks, switching a running
// timer on does not restart its period, switching it off and on again does, and a new interval restarts a
// running timer. Intervals run from 0 to 65535 ms; anything else raises 380.
#include <QObject>
#include <QTimer>

namespace qm {

class ClassicTimer : public QObject {
    Q_OBJECT
public:
    explicit ClassicTimer(QObject* parent = nullptr);

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    int interval() const { return interval_; }
    void setInterval(int milliseconds);

    // True while the underlying timer is counting (enabled with an interval above 0).
    bool isTicking() const { return timer_.isActive(); }
    // Milliseconds to the next tick; -1 while not ticking.
    int remainingTime() const { return timer_.remainingTime(); }

signals:
    void tick();

private:
    void apply(bool restart);

    QTimer timer_;
    bool enabled_ = false;
    int interval_ = 0;
};

}  // namespace qm
