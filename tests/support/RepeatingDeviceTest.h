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
#include "support/TestData.h"
#include "support/WindowBench.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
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

// What units say to other units between their answers, as every unit on a car does: the radio sends the GT the
// texts it sent it in a real capture, in their order; any other unit its status to everyone. Silent until switched
// on. Asked from the bus's thread, switched from the test's.
class UnitTalk {
public:
    static constexpr quint8 kRadio = 0x68;
    static constexpr quint8 kGt = 0x3B;

    UnitTalk() {
        for (const QByteArray& f : captureFrames(readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin"))))
            if (quint8(f[0]) == kRadio && quint8(f[2]) == kGt) radioToGt_.append(f);
    }

    void setOn(bool on) { on_ = on; }
    // The frames said so far.
    int said() const { return said_; }
    // The capture's frames of the radio to the GT: 504 where the shared test data is found.
    qsizetype radioTextFrames() const { return radioToGt_.size(); }

    // The frame `unit` says right before its next reply; empty while silent.
    QByteArray next(quint8 unit) {
        if (!on_) return {};
        ++said_;
        if (unit == kRadio && !radioToGt_.isEmpty()) {
            const std::lock_guard lock(lock_);
            return radioToGt_[next_++ % radioToGt_.size()];
        }
        QByteArray status;
        status.append(char(unit)).append(char(0x04)).append(char(0xFF)).append(char(0x02)).append(char(0x00));
        return status.append(char(qm::calcXorChecksum(status)));
    }
    // A reply's `before` for `unit`, sharing `talk` with the bus's thread.
    static std::function<QByteArray()> before(const std::shared_ptr<UnitTalk>& talk, quint8 unit) {
        return [talk, unit] { return talk->next(unit); };
    }

private:
    QList<QByteArray> radioToGt_;
    std::atomic<bool> on_ = false;
    std::atomic<int> said_ = 0;
    std::mutex lock_;
    qsizetype next_ = 0;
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
