/*
 * Finds frames in a byte stream that has no frame marks: each position is tried as a start, using
 * the length byte behind it and the checksum at the frame's end. append adds bytes, cutNext judges
 * positions from the front, and cutAt copies out the frame with whatever lay before it. data_ and
 * verdict_ run in parallel and are indexed alike, so they must grow, shrink and be emptied
 * together. Consumed bytes stay in front of head_ until compact removes them.
 */
#include "link/FrameCutter.h"

#include "bus/Frame.h"

namespace qm {

namespace {
constexpr int kIkShortest = 5;
constexpr int kIkLongest = 37;
constexpr int kIkLongestDeveloper = 57;
constexpr int kDBusShortest = 4;
constexpr int kDBusLongest = 255;
}  // namespace

int maxFrameLength(int msgProtocol, bool developerMode) {
    if (msgProtocol == 2) return kDBusLongest;
    return developerMode ? kIkLongestDeveloper : kIkLongest;
}

void FrameCutter::append(QByteArrayView bytes) {
    data_.append(bytes);
    // Keeps the verdicts already reached and marks just the new positions Unknown.
    verdict_.resize(size_t(data_.size()), Unknown);
}

void FrameCutter::clear() {
    // Adds the whole of data_, not size(), because the bytes before head_ are not in removed_ yet.
    // With removed_ 0, head_ 10 and 30 bytes held, position() goes from 10 to 30.
    removed_ += data_.size();
    data_.clear();
    verdict_.clear();
    head_ = scanFrom_ = 0;
}

void FrameCutter::setRules(int msgProtocol, bool developerMode) {
    // Anything but 2 becomes 1, so a change from 0 to 1 keeps the verdicts. protocol_ starts at
    // -1, which makes the first call set the rules.
    const int protocol = msgProtocol == 2 ? 2 : 1;
    if (protocol == protocol_ && developerMode == developer_) return;
    protocol_ = protocol;
    developer_ = developerMode;
    std::fill(verdict_.begin(), verdict_.end(), Unknown);
    scanFrom_ = head_;
}

FrameCutter::Cut FrameCutter::next(int msgProtocol, bool developerMode) {
    setRules(msgProtocol, developerMode);
    return cutNext(Held::Waits);
}

FrameCutter::Cut FrameCutter::resolveNext(int msgProtocol, bool developerMode) {
    setRules(msgProtocol, developerMode);
    return cutNext(Held::GivenUp);
}

FrameCutter::Cut FrameCutter::nextPassingHeld(int msgProtocol, bool developerMode) {
    setRules(msgProtocol, developerMode);
    return cutNext(Held::PassedOver);
}

// Positions are looked at from the front. While held frames wait, the first one that is not dead decides: a whole
// frame is cut, a frame still arriving holds everything behind it. So each call judges the dead positions it
// passes, once, and at most one more.
FrameCutter::Cut FrameCutter::cutNext(Held held) {
    const bool dbus = protocol_ == 2;
    const int shortest = dbus ? kDBusShortest : kIkShortest;
    const int longest = maxFrameLength(protocol_, developer_);
    const qsizetype end = data_.size();
    const auto byteAt = [&](qsizetype pos) { return quint8(data_[pos]); };

    // The last byte received is not judged, since its length byte is still to come.
    for (qsizetype i = scanFrom_; i + 1 < end; ++i) {
        const auto markDead = [&] {
            verdict_[size_t(i)] = Dead;
            // scanFrom_ moves only while the dead run is unbroken. A dead position behind a held
            // one keeps its verdict, and the scan steps over it later.
            if (i == scanFrom_) scanFrom_ = i + 1;
        };
        if (verdict_[size_t(i)] == Dead) {
            if (i == scanFrom_) scanFrom_ = i + 1;
            continue;
        }
        // The I/K length byte leaves out itself and the byte before it: 3 means a frame of 5
        // bytes, 35 one of 37. On D-Bus it is the whole length.
        const int length = dbus ? byteAt(i + 1) : byteAt(i + 1) + 2;
        if (length < shortest || length > longest) {
            markDead();
            continue;
        }
        if (i + length > end) {
            if (held == Held::Waits) return {};
            continue;  // passed over: it leaves with the bytes skipped before the next frame, or with the rest
        }
        if (verdict_[size_t(i)] == Unknown) {
            const bool ok = calcXorChecksum(QByteArrayView(data_).sliced(i, length - 1)) == byteAt(i + length - 1);
            if (!ok) {
                markDead();
                continue;
            }
            verdict_[size_t(i)] = Whole;
        }
        return cutAt(i, length);
    }
    if (held != Held::GivenUp) return {};
    Cut rest;
    // The copy has to be taken before clear() empties the buffer.
    rest.skipped = bytes();
    clear();
    return rest;
}

FrameCutter::Cut FrameCutter::cutAt(qsizetype start, int length) {
    Cut cut;
    if (start > head_) cut.skipped = QByteArray(data_.constData() + head_, start - head_);
    cut.frame = QByteArray(data_.constData() + start, length);
    head_ = scanFrom_ = start + length;
    compact();
    return cut;
}

QByteArray FrameCutter::trimDeadPrefix(int msgProtocol, bool developerMode) {
    setRules(msgProtocol, developerMode);
    // For I/K outside developer mode this means more than 74 bytes. Removing only up to scanFrom_
    // leaves a held frame in place.
    if (size() <= 2 * maxFrameLength(protocol_, developer_) || scanFrom_ <= head_) return {};
    const QByteArray dropped = data_.mid(head_, scanFrom_ - head_);
    head_ = scanFrom_;
    compact();
    return dropped;
}

void FrameCutter::compact() {
    // Moving the rest down is put off until at least 4096 bytes and about half the buffer are
    // consumed, so cutting does not shift the buffer each time. With 12000 bytes held, a head_ of
    // 5000 waits and one of 6000 compacts.
    if (head_ < 4096 || head_ < data_.size() / 2) return;
    removed_ += head_;
    data_.remove(0, head_);
    verdict_.erase(verdict_.begin(), verdict_.begin() + head_);
    scanFrom_ -= head_;
    head_ = 0;
}

QByteArray peekFrame(QByteArrayView buffer, int msgProtocol, bool developerMode) {
    FrameCutter probe;
    probe.append(buffer);
    return probe.next(msgProtocol, developerMode).frame;
}

}  // namespace qm
