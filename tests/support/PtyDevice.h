#pragma once
// A device with a state of its own on a pseudo-terminal bus (a memory the program reads and writes): it answers
// each frame the program writes in the bus's thread, as the frame is read, whatever the program's thread is doing.
// The test reads the state through a copy; the device's answers and the test never touch it at once.
#include "support/PtyBus.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <mutex>
#include <utility>

namespace qmtest {

template <class State>
class PtyDevice {
public:
    // The replies to one frame the program wrote, given the device's state, which it may change.
    using Answer = std::function<QList<PtyBus::Reply>(State& state, const QByteArray& frame)>;

    PtyDevice(PtyBus& bus, State state, Answer answer)
        : bus_(bus), state_(std::move(state)), answer_(std::move(answer)) {
        bus_.respond([this](const QByteArray& frame) {
            const std::lock_guard lock(lock_);
            return answer_(state_, frame);
        });
    }
    ~PtyDevice() { bus_.respond({}); }
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    State state() const {
        const std::lock_guard lock(lock_);
        return state_;
    }
    // Changes the state between two frames, as the device itself might.
    template <class Change>
    void change(Change&& change) {
        const std::lock_guard lock(lock_);
        std::forward<Change>(change)(state_);
    }

private:
    PtyBus& bus_;
    mutable std::mutex lock_;
    State state_;
    Answer answer_;
};

}  // namespace qmtest
