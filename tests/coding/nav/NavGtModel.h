#pragma once
// A graphics driver GT as the navigation window talks to it: its identity, its coding memory (the block at 0x0000,
// the numbers at 0x0010, 0x0030, 0x0050), its language slots and its screen mode, read and written by the
// requests the window sends, with the navigation computer's restart acknowledged. It answers a request's data
// with its reply frame; PtyGt puts it on a pseudo-terminal behind the real link.
#include "support/Frames.h"
#include "support/PtyBus.h"
#include "support/PtyDevice.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <optional>
#include <utility>

namespace qmtest {

// The reads of the three numbers.
inline const QByteArray kSmscRead = hexBytes("08 00 10 0E");
inline const QByteArray kSmsNumberRead = hexBytes("08 00 30 0E");
inline const QByteArray kHotlineRead = hexBytes("08 00 50 0E");

class NavGtModel {
public:
    QByteArray identity;                         // the whole reply frame to 00
    QByteArray memory = QByteArray(0x60, '\0');  // the coding memory from 0x0000
    QByteArray languageData;                     // the data of the reply to 06, slots at its bytes 3 to 5
    QByteArray screenMode = QByteArray("BMWC01S\0\0", 9);
    QList<QByteArray> writes;                    // the data of every write, in order

    // The reply to `data` sent to `receiver`; none for a request it does not answer.
    std::optional<QByteArray> reply(quint8 receiver, const QByteArray& data) {
        if (receiver == kNavComputer && data == QByteArray("\x9F\x0C", 2)) return frame(kNavComputer, {});
        if (receiver != kGt || data.isEmpty()) return std::nullopt;
        switch (quint8(data[0])) {
        case 0x00: return identity.isEmpty() ? std::nullopt : std::optional(identity);
        case 0x06: return frame(kGt, languageData);
        case 0x07:  // 07 01 FF L1 L2 L3 00
            writes.append(data);
            languageData.replace(2, 3, data.mid(3, 3));
            return frame(kGt, {});
        case 0x08: return frame(kGt, memory.mid(offset(data), data.size() > 3 ? quint8(data[3]) : 0));
        case 0x09:
            writes.append(data);
            memory.replace(offset(data), int(data.size()) - 3, data.mid(3));
            return frame(kGt, {});
        case 0x11: return frame(kGt, screenMode);
        default: return std::nullopt;
        }
    }

private:
    // The frame a device sends to the tester: acknowledged, `data`, checksum.
    static QByteArray frame(quint8 device, const QByteArray& data) { return replyToTester(device, 0xA0, data); }

    static constexpr quint8 kGt = 0x3B;
    static constexpr quint8 kNavComputer = 0x7F;
    static int offset(const QByteArray& data) { return data.size() > 2 ? quint8(data[1]) << 8 | quint8(data[2]) : 0; }
};

// A copy of the reply the GT last gave to the request with the data `of`, sent right after the echo of the first
// request with the data `after`.
struct GtCopy {
    QByteArray of;
    QByteArray after;
};

// A value the unit itself changes on the GT while the program talks to it: once the GT has answered the first
// request with the data `afterReplyTo`, its memory from `at` holds `bytes`.
struct GtChange {
    QByteArray afterReplyTo;
    int at = 0;
    QByteArray bytes;
};

// How the GT on the bus behaves beyond answering. Its replies go out right after the request's echo unless it says
// otherwise.
struct GtHabits {
    int delayMs = 0;                      // every reply goes out this long after its request is seen ...
    QHash<QByteArray, int> delayMsFor;    // ... except the replies to requests with these data
    std::optional<int> repeatAfterMs;     // each reply is sent again this long after it went out
    std::optional<quint8> skips;          // requests to the GT with this command byte get no reply at all
    bool repeatsOnTheNextRequest = false;  // each reply is sent again right after the next request's echo
    std::optional<QByteArray> skipsOnce;   // the first request with these data gets no reply
    std::optional<GtCopy> copy;
    std::optional<GtChange> change;
    // The first request to the GT with this command byte is carried out, and its reply kept until the test sends it
    // (PtyGt::heldReply): the program waits for it as long as the test likes.
    std::optional<quint8> holdsFirstReplyTo;
};

// The model on a pseudo-terminal bus, answering in the bus's thread: every frame the program writes is answered
// as its habits say, on the line's events and the bus's clock, never late for want of the program's thread.
class PtyGt {
public:
    PtyGt(PtyBus& bus, NavGtModel model, int delayMs = 0) : PtyGt(bus, std::move(model), GtHabits{.delayMs = delayMs}) {}
    PtyGt(PtyBus& bus, NavGtModel model, GtHabits habits)
        : device_(bus, Gt{.model = std::move(model), .habits = std::move(habits)},
                  [](Gt& gt, const QByteArray& frame) { return gt.answer(frame); }) {}

    // What the GT holds now.
    NavGtModel model() const { return device_.state().model; }
    // The reply the GT keeps (GtHabits::holdsFirstReplyTo) once it has been asked; empty until then.
    QByteArray heldReply() const { return device_.state().heldReply; }
    // The GT behaves as `habits` say for every frame from now on; replies already on their way keep their time.
    void behaveFromNowOn(GtHabits habits) {
        device_.change([&habits](Gt& gt) { gt.habits = std::move(habits); });
    }

private:
    struct Gt {
        NavGtModel model;
        GtHabits habits;
        QHash<QByteArray, QByteArray> lastReplies;  // by the request's data
        bool copied = false;
        bool skipped = false;
        bool changed = false;
        QByteArray heldReply;

        // The GT's replies to `f`: 3F, LL, receiver, data, checksum.
        QList<PtyBus::Reply> answer(const QByteArray& f) {
            QList<PtyBus::Reply> out;
            const QByteArray data = f.mid(3, f.size() - 4);
            // A copy goes out right after the echo; the GT's own reply comes after it.
            if (habits.copy && data == habits.copy->after && !std::exchange(copied, true))
                out.append(PtyBus::Reply{.bytes = lastReplies.value(habits.copy->of),
                                         .when = PtyBus::ReplyWhen::RightAfterEcho});
            if (habits.skips && quint8(f[2]) == 0x3B && !data.isEmpty() && quint8(data[0]) == *habits.skips) return out;
            if (habits.skipsOnce && data == *habits.skipsOnce && !std::exchange(skipped, true)) return out;
            const std::optional<QByteArray> reply = model.reply(quint8(f[2]), data);
            if (!reply) return out;
            lastReplies.insert(data, *reply);
            if (habits.change && data == habits.change->afterReplyTo && !std::exchange(changed, true))
                model.memory.replace(habits.change->at, int(habits.change->bytes.size()), habits.change->bytes);
            if (habits.holdsFirstReplyTo && quint8(f[2]) == 0x3B && !data.isEmpty() &&
                quint8(data[0]) == *habits.holdsFirstReplyTo && heldReply.isEmpty()) {
                heldReply = *reply;
                return out;
            }
            PtyBus::Reply r{.bytes = *reply, .when = PtyBus::ReplyWhen::RightAfterEcho};
            if (const int delayMs = habits.delayMsFor.value(data, habits.delayMs); delayMs > 0) {
                r.when = PtyBus::ReplyWhen::AfterMs;
                r.delayMs = delayMs;
            }
            if (habits.repeatsOnTheNextRequest) r.repeat = PtyBus::RepeatWhen::AfterNextEcho;
            if (habits.repeatAfterMs) {
                r.repeat = PtyBus::RepeatWhen::AfterMs;
                r.repeatAfterMs = *habits.repeatAfterMs;
            }
            out.append(r);
            return out;
        }
    };

    PtyDevice<Gt> device_;
};

}  // namespace qmtest
