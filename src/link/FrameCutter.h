#pragma once
// The receive buffer and the frame cutter. Bytes are appended at the end; a frame is cut from the front together
// with the bytes skipped before it. Every start position is judged once it can be judged and the verdict is kept,
// so the work per received byte stays bounded however the data arrives and however much noise it carries.
//
// A position whose length byte promises a frame that reaches beyond the bytes received may be the start of a frame
// still arriving: nothing after it is cut until its last byte is in. A complete frame further on could otherwise
// lie inside the real frame's first part and be cut as a fake, with the real frame lost.
#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace qm {

// The line has been quiet this long: frames still waiting for bytes are not coming, the buffer is resolved. USB
// adapters hold bytes for their latency time and wireless bridges for longer, so a frame may pause in the middle
// for well over 100 ms; the car falls asleep only after a minute. A late frame is better than a lost or forged one.
constexpr int kLineIdleResolveMs = 500;

// The longest frame by the rules: I/K 37 bytes (57 in developer mode), D-Bus 255.
int maxFrameLength(int msgProtocol, bool developerMode);

class FrameCutter {
public:
    struct Cut {
        QByteArray frame;    // empty when no frame could be cut
        QByteArray skipped;  // bytes before the frame, removed with it
    };

    void append(QByteArrayView bytes);
    void clear();
    QByteArray bytes() const { return data_.mid(head_); }
    int size() const { return int(data_.size() - head_); }
    // How many bytes have left the front of the buffer since it was made: the place on the line of its first byte.
    qint64 position() const { return removed_ + head_; }

    // The next complete frame by the rules of `msgProtocol` (2 D-Bus, anything else I/K). Nothing is cut while an
    // earlier position could still start a frame whose last byte has not arrived yet.
    Cut next(int msgProtocol, bool developerMode);

    // No more bytes are coming for now: the frames still waiting are given up. The next complete frame, as `next`
    // gives it; when no frame is left, `frame` is empty, `skipped` holds every remaining byte and the buffer is empty.
    Cut resolveNext(int msgProtocol, bool developerMode);

    // A reply wait reached its deadline: the frames still waiting are passed over for a complete frame behind them,
    // as `resolveNext` does, but with no complete frame left the bytes stay for the rest of their frame.
    Cut nextPassingHeld(int msgProtocol, bool developerMode);

    // Once the buffer holds more than two of the longest frames and no frame was found, the leading bytes that can
    // no longer start a frame are removed and returned; otherwise nothing happens.
    QByteArray trimDeadPrefix(int msgProtocol, bool developerMode);

private:
    enum Verdict : quint8 { Unknown, Dead, Whole };
    // What a start position whose frame has not fully arrived does.
    enum class Held { Waits, PassedOver, GivenUp };
    void setRules(int msgProtocol, bool developerMode);
    Cut cutNext(Held held);
    Cut cutAt(qsizetype start, int length);
    void compact();

    QByteArray data_;
    std::vector<quint8> verdict_;  // per absolute position
    qsizetype head_ = 0;           // first byte still in the buffer
    qsizetype scanFrom_ = 0;       // positions before it are dead
    qint64 removed_ = 0;           // bytes compacted or cleared away
    int protocol_ = -1;
    bool developer_ = false;
};

// The first complete frame in `buffer` by those rules, without changing anything; empty when there is none.
QByteArray peekFrame(QByteArrayView buffer, int msgProtocol, bool developerMode);

}  // namespace qm
