#pragma once
// A window against a device on a pseudo-terminal that answers every request twice: its reply after kReplyMs and
// the same reply once more, as some devices on a real bus do: a while later, or on the line right before or right
// after the echo of the program's next request. The device answers from the bus's thread, and the reply wait is one
// it never misses on a loaded machine: the wait ends at the reply, and the repeat reaches the program while its next
// request waits or before it is sent. The test deletes its windows before the fixture goes.
#include "bus/Frame.h"
#include "support/EventWait.h"
#include "support/FakeWindowHost.h"
#include "support/PtyLink.h"
#include "support/WindowBench.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>

#include <ostream>
#include <vector>

namespace qmtest {

// When the device sends its reply again.
struct Repeat {
    const char* name;
    PtyBus::RepeatWhen when;
    int afterMs = 0;  // for RepeatWhen::AfterMs
};
inline void PrintTo(const Repeat& r, std::ostream* os) { *os << r.name; }

// The repeats a window's table runs: on the clock, and on the line's events, where a repeat does most harm.
inline constexpr Repeat kRepeats[] = {
    {"After80ms", PtyBus::RepeatWhen::AfterMs, 80},
    {"After150ms", PtyBus::RepeatWhen::AfterMs, 150},
    {"After300ms", PtyBus::RepeatWhen::AfterMs, 300},
    {"RightBeforeTheNextRequest", PtyBus::RepeatWhen::BeforeNextEcho},
    {"RightAfterTheNextRequestsEcho", PtyBus::RepeatWhen::AfterNextEcho},
};

class RepeatingDeviceTest : public WindowBench {
protected:
    static constexpr int kReplyMs = 100;

    RepeatingDeviceTest() = default;
    // A link that sends a request `retries` times again at most, each after a wait of `comTimeoutMs`.
    explicit RepeatingDeviceTest(int retries, int comTimeoutMs = PtyLink::kAnsweredWaitMs)
        : link_{{.comTimeoutMs = comTimeoutMs, .retries = retries}} {}
    ~RepeatingDeviceTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The bus on COM3 answers `request` with `reply` after kReplyMs, and once more as `repeat` says.
    void answerTwice(const QByteArray& request, const QByteArray& reply, const Repeat& repeat) {
        link_.bus.answer(request, PtyBus::Reply{.bytes = reply, .delayMs = kReplyMs, .repeat = repeat.when,
                                                .repeatAfterMs = repeat.afterMs});
    }
    PtyBus& bus() { return link_.bus; }

    // The user reads the box of one job before starting the next: every reply and repeat has gone out, and the
    // program has taken them off the line.
    void userPause() {
        waitUntil([this] { return !link_.bus.repliesDue(); });
        waitUntil([] { return false; }, 30);
    }

    // A request of the tester to `receiver` as it goes on the bus.
    static QByteArray toDevice(quint8 receiver, const QByteArray& data) {
        QByteArray frame;
        frame.append(char(0x3F)).append(char(0)).append(char(receiver)).append(data);
        frame[1] = char(frame.size() - 1);
        frame.append(char(qm::calcXorChecksum(frame)));
        return frame;
    }

    // The data of every frame the program wrote, in order; from the byte `from` of what it wrote on.
    std::vector<QByteArray> dataWritten(qsizetype from = 0) const {
        std::vector<QByteArray> out;
        const QByteArray& bytes = link_.bus.written();
        for (qsizetype at = from; at + 1 < bytes.size();) {
            const qsizetype size = quint8(bytes[at + 1]) + 2;
            out.push_back(bytes.mid(at + 3, size - 4));
            at += size;
        }
        return out;
    }

    FakeWindowHost host;
    PtyLink link_{{.comTimeoutMs = PtyLink::kAnsweredWaitMs, .retries = 0}};
};

}  // namespace qmtest
