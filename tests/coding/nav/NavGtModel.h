#pragma once
// A graphics driver GT as the navigation window talks to it: its identity, its coding memory (the block at 0x0000,
// the numbers at 0x0010, 0x0030, 0x0050), its language slots and its screen mode, read and written by the
// requests the window sends, with the navigation computer's restart acknowledged. It answers a request's data
// with its reply frame; PtyGt puts it on a pseudo-terminal behind the real link.
#include "support/Frames.h"
#include "support/PtyBus.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>
#include <utility>

namespace qmtest {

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

// How the GT on the bus behaves beyond answering.
struct GtHabits {
    int delayMs = 0;              // every reply goes out this long after its request is seen
    QList<int> repeatAfterMs;     // each reply is sent again this long after it went out
    std::optional<quint8> skips;  // requests to the GT with this command byte get no reply at all
    bool repeatsOnTheNextRequest = false;  // each reply is sent again right after the next request's echo
    std::optional<QByteArray> skipsOnce;   // the first request with these data gets no reply
    std::optional<GtCopy> copy;
};

// The model on a pseudo-terminal bus: every frame the program writes is answered as its habits say.
class PtyGt : public QObject {
public:
    PtyGt(PtyBus& bus, NavGtModel& model, int delayMs = 0) : PtyGt(bus, model, GtHabits{.delayMs = delayMs}) {}
    PtyGt(PtyBus& bus, NavGtModel& model, GtHabits habits) : bus_(bus), model_(model), habits_(std::move(habits)) {
        connect(&poll_, &QTimer::timeout, this, [this] { answer(); });
        poll_.start(1);
    }

private:
    void answer() {
        const QByteArray& written = bus_.written();
        while (written.size() - seen_ >= 2) {
            const qsizetype length = quint8(written[seen_ + 1]) + 2;
            if (written.size() - seen_ < length) return;
            const QByteArray f = written.mid(seen_, length);  // 3F, LL, receiver, data, checksum
            seen_ += length;
            // Its echo is on the line already: what was held goes out now, before the GT's reply to it.
            for (const QByteArray& repeat : held_) bus_.sendLater(repeat, 0);
            held_.clear();
            const QByteArray data = f.mid(3, length - 4);
            if (habits_.copy && data == habits_.copy->after && !std::exchange(copied_, true))
                bus_.sendLater(lastReplies_.value(habits_.copy->of), 0);
            if (habits_.skips && quint8(f[2]) == 0x3B && !data.isEmpty() && quint8(data[0]) == *habits_.skips)
                continue;
            if (habits_.skipsOnce && data == *habits_.skipsOnce && !std::exchange(skipped_, true)) continue;
            const std::optional<QByteArray> reply = model_.reply(quint8(f[2]), data);
            if (!reply) continue;
            lastReplies_.insert(data, *reply);
            if (habits_.repeatsOnTheNextRequest) held_.append(*reply);
            // A reply of the GT goes out after what it sent before (a copy) is on the line.
            if (habits_.delayMs <= 0 && habits_.repeatAfterMs.isEmpty() && !habits_.repeatsOnTheNextRequest &&
                !habits_.copy) {
                bus_.send(*reply);
                continue;
            }
            bus_.sendLater(*reply, habits_.delayMs);
            for (int repeat : habits_.repeatAfterMs) bus_.sendLater(*reply, habits_.delayMs + repeat);
        }
    }

    PtyBus& bus_;
    NavGtModel& model_;
    GtHabits habits_;
    QTimer poll_;
    qsizetype seen_ = 0;
    QList<QByteArray> held_;  // the replies to send again once the program writes its next frame
    QHash<QByteArray, QByteArray> lastReplies_;  // by the request's data
    bool copied_ = false;
    bool skipped_ = false;
};

}  // namespace qmtest
