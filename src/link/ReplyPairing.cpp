#include "link/ReplyPairing.h"

#include <algorithm>

namespace qm {

namespace {

bool sameQuestion(const BusRequest& a, const BusRequest& b) {
    return a.sender == b.sender && a.receiver == b.receiver && a.data == b.data;
}

bool sentTo(const QByteArray& ik, const BusRequest& r) { return !r.replyTo || quint8(ik[2]) == *r.replyTo; }

bool carriesWantedStatus(const QByteArray& ik, const BusRequest& r) {
    return !r.replyCommand || quint8(ik[3]) == *r.replyCommand;
}

// Address, length, receiver, status and checksum: nothing else.
constexpr int kBareStatusLength = 5;

}  // namespace

quint64 ReplyPairing::begin(const BusRequest& request, bool simulated) {
    dropExpired(true);
    const quint64 serial = nextSerial_++;
    waiting_.append(Waiting{serial, request, simulated});
    return serial;
}

void ReplyPairing::attemptSent(quint64 serial, const QByteArray& lineFrame, qint64 linePosition) {
    const Waiting* w = waiting(serial);
    if (!w) return;
    Attempt a{serial, w->request, lineFrame, linePosition};
    a.sent.start();
    a.simulated = w->simulated;
    attempts_.push_back(std::move(a));
}

StackedFrame ReplyPairing::heard(const QByteArray& lineFrame, const QByteArray& ik, qint64 endPosition) {
    StackedFrame f{lineFrame, ++framesHeard_, endPosition, std::nullopt};
    if (attempts_.empty()) return f;
    // The echo of the oldest attempt still waiting for one with these bytes (attempts before it lost theirs).
    for (Attempt& a : attempts_) {
        if (!a.echoOrder && a.lineFrame == lineFrame) {
            a.echoOrder = f.order;
            f.echo = true;
            return f;
        }
    }
    if (ik.size() < 4) return f;
    const quint8 from = quint8(ik[0]);
    // A device answers in order: the oldest attempt it has heard that this frame could answer.
    for (Attempt& a : attempts_) {
        if (a.settled || a.request.receiver != from || !standsAfter(a, f, false, false).value_or(false)) continue;
        if (!sentTo(ik, a.request) || !couldAnswer(a.request, ik)) continue;
        a.settled = true;
        f.settles = a.serial;
        break;
    }
    return f;
}

void ReplyPairing::answered(quint64 serial, const QByteArray& reply) {
    Waiting* w = waiting(serial);
    if (!w || reply.size() < 4) return;
    w->answered = true;
    const quint8 device = quint8(reply[0]);
    if (!w->simulated && reply.size() > kBareStatusLength)
        remembered_.push_back(Remembered{w->request, reply, QDeadlineTimer(kRepeatMemoryMs)});
    // The device has answered a later request: what it owed to ended ones is no longer coming.
    std::erase_if(attempts_, [&](const Attempt& a) { return a.request.receiver == device && !waiting(a.serial); });
}

void ReplyPairing::end(quint64 serial, int replyWaitMs) {
    for (auto it = attempts_.begin(); it != attempts_.end();) {
        if (it->serial != serial) {
            ++it;
        } else if (it->settled || it->simulated) {
            it = attempts_.erase(it);
        } else {
            it->expiry = QDeadlineTimer(std::max(replyWaitMs, kOwedQuietMs));
            ++it;
        }
    }
    waiting_.removeIf([serial](const Waiting& w) { return w.serial == serial; });
}

bool ReplyPairing::owes(quint8 device, bool bytesWaiting) {
    dropExpired(bytesWaiting);
    return std::any_of(attempts_.begin(), attempts_.end(), [&](const Attempt& a) {
        return a.request.receiver == device && !a.settled && !a.simulated && !a.expiry.isForever();
    });
}

std::optional<bool> ReplyPairing::standsAfter(const Attempt& a, const StackedFrame& frame, bool deadline,
                                              bool bytesWaiting) const {
    if (a.echoOrder) return frame.order > *a.echoOrder;
    // A simulated echo always comes, and made-up frames have no place among the line's bytes.
    if (a.simulated) return deadline ? std::optional(false) : std::nullopt;
    if (frame.endPosition <= a.linePosition) return false;
    if (deadline || (!bytesWaiting && a.sent.hasExpired(echoBoundMs_))) return true;
    return std::nullopt;
}

ReplyPairing::Verdict ReplyPairing::judge(const StackedFrame& frame, const QByteArray& ik, quint64 serial,
                                          bool deadline, bool bytesWaiting) {
    const Waiting* me = waiting(serial);
    if (!me || frame.echo || ik.size() < 4) return Verdict::NotWanted;
    const BusRequest& r = me->request;
    const quint8 from = quint8(ik[0]);
    if (frame.settles && *frame.settles != serial) {
        if (const Waiting* other = waiting(*frame.settles)) {
            if (!sameQuestion(other->request, r)) return Verdict::ForOtherRequest;
        }
    }
    if (from != r.receiver) return waitedFor(from, serial) ? Verdict::ForOtherRequest : Verdict::NotWanted;

    bool known = true, after = false;
    for (const Attempt& a : attempts_) {
        if (a.serial != serial) continue;
        const std::optional<bool> place = standsAfter(a, frame, deadline, bytesWaiting);
        if (!place) known = false;
        after = after || place.value_or(false);
    }
    if (!after) return !known ? Verdict::Undecided : frame.settles ? Verdict::LateReply : Verdict::BeforeRequest;
    // The late reply to an ended request with another question, heard after this request went out.
    if (frame.settles && *frame.settles != serial && !waiting(*frame.settles)) return Verdict::LateReply;
    if (!sentTo(ik, r)) return Verdict::NotWanted;
    if (carriesWantedStatus(ik, r) && !couldAnswer(r, ik)) return Verdict::OtherShape;

    dropExpired(true);
    const bool repeat = !me->simulated && ik.size() > kBareStatusLength &&
                        std::any_of(remembered_.begin(), remembered_.end(), [&](const Remembered& m) {
                            return m.reply == ik && !sameQuestion(m.question, r);
                        });
    return repeat ? Verdict::Repeat : Verdict::Reply;
}

ReplyPairing::Waiting* ReplyPairing::waiting(quint64 serial) {
    for (Waiting& w : waiting_)
        if (w.serial == serial) return &w;
    return nullptr;
}

bool ReplyPairing::waitedFor(quint8 device, quint64 except) const {
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [&](const Waiting& w) { return w.serial != except && w.request.receiver == device; });
}

void ReplyPairing::dropExpired(bool bytesWaiting) {
    if (!bytesWaiting)
        std::erase_if(attempts_, [](const Attempt& a) { return !a.expiry.isForever() && a.expiry.hasExpired(); });
    std::erase_if(remembered_, [](const Remembered& m) { return m.until.hasExpired(); });
}

}  // namespace qm
