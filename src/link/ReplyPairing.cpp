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

quint64 ReplyPairing::begin(const BusRequest& request) {
    dropExpired();
    const quint64 serial = nextSerial_++;
    waiting_.append(Waiting{serial, request});
    return serial;
}

void ReplyPairing::attemptSent(quint64 serial) {
    if (const Waiting* w = waiting(serial)) owed_.push_back(Owed{serial, w->request});
}

void ReplyPairing::answered(quint64 serial, const QByteArray& reply, int repeatWindowMs) {
    Waiting* w = waiting(serial);
    if (!w || reply.size() < 4) return;
    w->answered = true;
    const quint8 device = quint8(reply[0]);
    lastTaken_.insert(device, Taken{w->request, reply, QDeadlineTimer(repeatWindowMs)});
    // The device has answered a later request: what it owed to ended ones is no longer expected.
    std::erase_if(owed_, [&](const Owed& o) {
        return o.serial != serial && o.request.receiver == device && !waiting(o.serial);
    });
}

void ReplyPairing::end(quint64 serial, int replyWaitMs) {
    const Waiting* w = waiting(serial);
    const bool unanswered = w && !w->answered;
    bool first = true;
    for (auto it = owed_.begin(); it != owed_.end();) {
        if (it->serial != serial) {
            ++it;
            continue;
        }
        if (unanswered && !first) {
            it = owed_.erase(it);
            continue;
        }
        first = false;
        it->unanswered = unanswered;
        it->expiry = QDeadlineTimer(unanswered ? replyWaitMs : kLateReplyWaits * replyWaitMs);
        ++it;
    }
    waiting_.removeIf([serial](const Waiting& w) { return w.serial == serial; });
}

ReplyPairing::Verdict ReplyPairing::judge(const QByteArray& ik, quint64 serial) {
    const Waiting* me = waiting(serial);
    if (!me || ik.size() < 4) return Verdict::NotWanted;
    const BusRequest& r = me->request;
    const quint8 from = quint8(ik[0]);
    if (from != r.receiver) return waitedFor(from, serial) ? Verdict::ForOtherRequest : Verdict::NotWanted;

    dropExpired();
    if (const auto taken = lastTaken_.find(from);
        taken != lastTaken_.end() && !taken->until.hasExpired() && ik.size() > kBareStatusLength &&
        taken->reply == ik && !sameQuestion(taken->question, r)) {
        lastTaken_.erase(taken);  // sent once more at most: a second copy is a new answer
        return Verdict::Repeat;
    }
    for (auto it = owed_.begin(); it != owed_.end();) {
        if (it->request.receiver != from || !sentTo(ik, it->request)) {
            ++it;
            continue;
        }
        if (it->serial == serial || sameQuestion(it->request, r)) {
            owed_.erase(it);
            break;
        }
        if (waiting(it->serial)) return Verdict::ForOtherRequest;
        if (it->unanswered) {
            // Only a frame that is its reply and cannot be this request's settles what a skipping device owes.
            if (couldAnswer(it->request, ik) && !(sentTo(ik, r) && couldAnswer(r, ik))) {
                owed_.erase(it);
                return Verdict::LateReply;
            }
            ++it;
            continue;
        }
        const bool late = couldAnswer(it->request, ik);
        it = owed_.erase(it);
        if (late) return Verdict::LateReply;
    }
    if (!sentTo(ik, r)) return Verdict::NotWanted;
    if (carriesWantedStatus(ik, r) && !couldAnswer(r, ik)) return Verdict::OtherShape;
    return Verdict::Reply;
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

void ReplyPairing::dropExpired() {
    std::erase_if(owed_, [](const Owed& o) { return !o.expiry.isForever() && o.expiry.hasExpired(); });
    for (auto it = lastTaken_.begin(); it != lastTaken_.end();)
        it = it->until.hasExpired() ? lastTaken_.erase(it) : std::next(it);
}

}  // namespace qm
