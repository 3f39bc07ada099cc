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
    Waiting* w = waiting(serial);
    if (!w) return;
    Attempt a{serial, ++w->attemptsSent, w->request, lineFrame, linePosition, framesHeard_};
    a.sent.start();
    a.simulated = w->simulated;
    attempts_.push_back(std::move(a));
}

StackedFrame ReplyPairing::heard(const QByteArray& lineFrame, const QByteArray& ik, qint64 endPosition,
                                 bool nothingBehind) {
    StackedFrame f{lineFrame, ++framesHeard_, endPosition};
    if (attempts_.empty()) return f;
    // The echo of the oldest attempt still waiting for one with these bytes. Echoes come back in the order the
    // frames were written: an older attempt still without one never went out.
    for (auto it = attempts_.begin(); it != attempts_.end(); ++it) {
        if (it->echoOrder || it->noEcho || it->lost || it->lineFrame != lineFrame) continue;
        it->echoOrder = f.order;
        it->startOwedClock();
        for (auto older = attempts_.begin(); older != it; ++older)
            if (!older->echoOrder && !older->noEcho) older->lost = true;
        f.echo = true;
        settleAllPending();
        return f;
    }
    if (nothingBehind) lineQuiet();
    if (ik.size() < 4) return f;
    const quint8 from = quint8(ik[0]);
    if (!owedBy(from) && !pending_.contains(from)) return f;
    auto settles = std::make_shared<FrameSettles>();
    f.settles = settles;
    pending_[from].push_back(Pending{f.order, endPosition, ik, std::move(settles)});
    settlePending(from);
    return f;
}

void ReplyPairing::lineQuiet() {
    bool decided = false;
    for (Attempt& a : attempts_) {
        if (a.simulated || a.echoOrder || a.noEcho || a.lost || a.sent.elapsed() < echoBoundMs_) continue;
        a.noEcho = true;
        a.startOwedClock();
        decided = true;
    }
    if (decided) settleAllPending();
}

void ReplyPairing::answered(quint64 serial, const QByteArray& reply) {
    Waiting* w = waiting(serial);
    if (!w || reply.size() < 4) return;
    const quint8 device = quint8(reply[0]);
    if (!w->simulated) remember(w->request, reply);
    // Its other attempts owe nothing; and a device that answered a later request will not answer ended ones.
    std::erase_if(attempts_, [&](const Attempt& a) {
        return a.serial == serial || (a.request.receiver == device && !waiting(a.serial));
    });
    settlePending(device);
}

void ReplyPairing::remember(const BusRequest& question, const QByteArray& reply) {
    if (reply.size() <= kBareStatusLength) return;
    std::deque<Remembered>& replies = remembered_[quint8(reply[0])];
    std::erase_if(replies, [&](const Remembered& m) { return sameQuestion(m.question, question); });
    replies.push_back(Remembered{question, reply});
    if (replies.size() > std::size_t(kRememberedPerDevice)) replies.pop_front();
}

void ReplyPairing::end(quint64 serial, int replyWaitMs) {
    for (auto it = attempts_.begin(); it != attempts_.end();) {
        if (it->serial != serial) {
            ++it;
        } else if (it->settled || it->simulated || it->lost) {
            it = attempts_.erase(it);
        } else {
            // An echo still on its way: the device's time starts only once it has been heard.
            it->owedMs = std::max(replyWaitMs, kOwedQuietMs);
            it->startOwedClock();
            ++it;
        }
    }
    waiting_.removeIf([serial](const Waiting& w) { return w.serial == serial; });
    settleAllPending();
}

bool ReplyPairing::owes(quint8 device, bool bytesWaiting) {
    dropExpired(bytesWaiting);
    return std::any_of(attempts_.begin(), attempts_.end(), [&](const Attempt& a) {
        return a.request.receiver == device && !a.settled && !a.simulated && !a.lost && a.owedMs > 0;
    });
}

bool ReplyPairing::owedBy(quint8 device) const {
    return std::any_of(attempts_.begin(), attempts_.end(),
                       [&](const Attempt& a) { return a.request.receiver == device && !a.settled && !a.lost; });
}

ReplyPairing::Place ReplyPairing::placeOf(quint64 order, qint64 endPosition, const Attempt& a) {
    if (order <= a.heardBefore || a.lost) return Place::Before;
    if (a.echoOrder) return order > *a.echoOrder ? Place::After : Place::Before;
    // Made-up frames have no place among the line's bytes; a simulated echo always comes.
    if (!a.simulated && endPosition <= a.linePosition) return Place::Before;
    return a.noEcho ? Place::After : Place::NotKnown;
}

bool ReplyPairing::couldBeAnotherReply(const BusRequest& question, bool simulated, const QByteArray& ik) const {
    if (simulated || ik.size() <= kBareStatusLength) return false;
    const auto it = remembered_.constFind(quint8(ik[0]));
    if (it == remembered_.constEnd()) return false;
    return std::any_of(it->begin(), it->end(),
                       [&](const Remembered& m) { return m.reply == ik && !sameQuestion(m.question, question); });
}

void ReplyPairing::settlePending(quint8 device) {
    const auto found = pending_.find(device);
    if (found == pending_.end()) return;
    std::deque<Pending>& frames = *found;
    while (!frames.empty()) {
        Pending& p = frames.front();
        // The oldest attempt owed a reply that this frame could be.
        const auto owed = std::find_if(attempts_.begin(), attempts_.end(), [&](const Attempt& a) {
            return a.request.receiver == device && !a.settled && !a.lost && sentTo(p.ik, a.request) &&
                   couldAnswer(a.request, p.ik);
        });
        if (owed != attempts_.end()) {
            const Place place = placeOf(p.order, p.endPosition, *owed);
            if (place == Place::NotKnown) break;
            // A frame that could be another question's reply is no known answer: it settles nothing.
            if (place == Place::After && !couldBeAnotherReply(owed->request, owed->simulated, p.ik)) {
                owed->settled = true;
                p.settles->request = owed->serial;
                // A late reply is the device's answer to that question as much as one taken in time: a copy of it
                // after another request's echo is no answer to that one.
                if (!owed->simulated && !waiting(owed->serial)) remember(owed->request, p.ik);
            }
        }
        p.settles->pending = false;
        frames.pop_front();
    }
    if (frames.empty()) pending_.erase(found);
}

void ReplyPairing::settleAllPending() {
    const QList<quint8> devices = pending_.keys();
    for (const quint8 device : devices) settlePending(device);
}

ReplyPairing::Verdict ReplyPairing::judge(const StackedFrame& frame, const QByteArray& ik, quint64 serial) {
    Waiting* me = waiting(serial);
    if (!me || frame.echo || ik.size() < 4) return Verdict::NotWanted;
    const BusRequest& r = me->request;
    const quint8 from = quint8(ik[0]);
    const bool pending = frame.settles && frame.settles->pending;
    const std::optional<quint64> settled = frame.settles && !pending ? frame.settles->request : std::nullopt;
    if (settled && *settled != serial) {
        if (const Waiting* other = waiting(*settled)) {
            if (!sameQuestion(other->request, r)) return Verdict::ForOtherRequest;
        }
    }
    if (from != r.receiver) return waitedFor(from, serial) ? Verdict::ForOtherRequest : Verdict::NotWanted;
    if (pending) return Verdict::Undecided;

    int after = 0;  // the latest attempt whose echo it stands after
    for (const Attempt& a : attempts_) {
        if (a.serial != serial) continue;
        const Place place = placeOf(frame.order, frame.endPosition, a);
        if (place == Place::NotKnown) return Verdict::Undecided;
        if (place == Place::After) after = std::max(after, a.number);
    }
    if (after == 0) return settled ? Verdict::LateReply : Verdict::BeforeRequest;
    // The late reply to an ended request with another question, heard after this request went out.
    if (settled && *settled != serial && !waiting(*settled)) return Verdict::LateReply;
    if (!sentTo(ik, r)) return Verdict::NotWanted;
    if (carriesWantedStatus(ik, r) && !couldAnswer(r, ik)) return Verdict::OtherShape;

    const bool ambiguous = couldBeAnotherReply(r, me->simulated, ik);
    const bool firstAfterItsEcho = std::none_of(me->candidates.begin(), me->candidates.end(),
                                                [&](const Candidate& c) { return c.attempt == after; });
    me->candidates.append(Candidate{ik, after, ambiguous});
    if (!ambiguous && firstAfterItsEcho && after > me->ambiguousAt) return Verdict::Reply;
    if (me->ambiguousAt == 0) me->ambiguousAt = me->attemptsSent;
    const std::optional<QByteArray> agreed = answerOf(*me);
    return agreed && *agreed == ik ? Verdict::Reply : Verdict::Ambiguous;
}

std::optional<QByteArray> ReplyPairing::answerOf(const Waiting& w) const {
    // Two frames with the same bytes, one of them after the echo of an attempt sent to confirm. Frames that equal
    // another question's reply agree only where nothing else that fits came: a device that sends copies of that
    // reply sends them after the confirmation's echo too, while its own answer is the frame that equals none.
    const bool anyClear = std::any_of(w.candidates.begin(), w.candidates.end(),
                                      [](const Candidate& c) { return !c.ambiguous; });
    std::optional<QByteArray> agreed;
    for (const Candidate& c : w.candidates) {
        if (c.attempt <= w.ambiguousAt || (anyClear && c.ambiguous)) continue;
        const auto same = std::count_if(w.candidates.begin(), w.candidates.end(),
                                        [&](const Candidate& o) { return o.ik == c.ik; });
        if (same < 2) continue;
        if (agreed && *agreed != c.ik) return std::nullopt;  // two answers agree: neither is known
        agreed = c.ik;
    }
    return agreed;
}

bool ReplyPairing::wantsConfirmation(quint64 serial) const {
    const Waiting* w = waiting(serial);
    return w && w->ambiguousAt > 0 && w->ambiguousAt == w->attemptsSent;
}

ReplyPairing::Waiting* ReplyPairing::waiting(quint64 serial) {
    for (Waiting& w : waiting_)
        if (w.serial == serial) return &w;
    return nullptr;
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

void ReplyPairing::dropExpired(bool bytesWaiting) {
    if (bytesWaiting) return;
    const auto before = attempts_.size();
    std::erase_if(attempts_, [](const Attempt& a) {
        return a.owedMs > 0 && (a.lost || (!a.expiry.isForever() && a.expiry.hasExpired()));
    });
    if (attempts_.size() != before) settleAllPending();
}

}  // namespace qm
