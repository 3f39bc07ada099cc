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

// Another status (busy, refused) may answer any request; the wanted one only with the reply's shape.
bool couldAnswer(const QByteArray& ik, const BusRequest& r) {
    return !carriesWantedStatus(ik, r) || fitsReplyShape(r, ik);
}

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

void ReplyPairing::end(quint64 serial, int graceMs) {
    for (Owed& o : owed_)
        if (o.serial == serial) o.expiry = QDeadlineTimer(graceMs);
    waiting_.removeIf([serial](const Waiting& w) { return w.serial == serial; });
}

ReplyPairing::Verdict ReplyPairing::judge(const QByteArray& ik, quint64 serial) {
    const Waiting* me = waiting(serial);
    if (!me || ik.size() < 4) return Verdict::NotWanted;
    const BusRequest& r = me->request;
    const quint8 from = quint8(ik[0]);
    if (from != r.receiver) return waitedFor(from, serial) ? Verdict::ForOtherRequest : Verdict::NotWanted;

    dropExpired();
    for (auto it = owed_.begin(); it != owed_.end();) {
        if (it->request.receiver != from || !sentTo(ik, it->request)) {
            ++it;
            continue;
        }
        if (sameQuestion(it->request, r)) {
            owed_.erase(it);
            break;
        }
        if (waiting(it->serial)) return Verdict::ForOtherRequest;
        const bool late = couldAnswer(ik, it->request);
        it = owed_.erase(it);
        if (late) return Verdict::LateReply;
    }
    if (!sentTo(ik, r)) return Verdict::NotWanted;
    if (carriesWantedStatus(ik, r) && !fitsReplyShape(r, ik)) return Verdict::OtherShape;
    return Verdict::Reply;
}

const ReplyPairing::Waiting* ReplyPairing::waiting(quint64 serial) const {
    for (const Waiting& w : waiting_)
        if (w.serial == serial) return &w;
    return nullptr;
}

bool ReplyPairing::waitedFor(quint8 device, quint64 except) const {
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [&](const Waiting& w) { return w.serial != except && w.request.receiver == device; });
}

void ReplyPairing::dropExpired() {
    std::erase_if(owed_, [](const Owed& o) { return !o.expiry.isForever() && o.expiry.hasExpired(); });
}

}  // namespace qm
