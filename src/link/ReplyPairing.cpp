#include "link/ReplyPairing.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace qm {

namespace {

// The same question: the same request again, or a write and a read of one value (their replies repeat its id, or
// the requests name it).
bool sameQuestion(const BusRequest& a, const BusRequest& b) {
    if (a.sender != b.sender || a.receiver != b.receiver) return false;
    return a.data == b.data || (!a.replyData.isEmpty() && a.replyData == b.replyData) ||
           (!a.valueId.isEmpty() && a.valueId == b.valueId);
}

bool sentTo(const QByteArray& ik, const BusRequest& r) { return !r.replyTo || quint8(ik[2]) == *r.replyTo; }

bool carriesWantedStatus(const QByteArray& ik, const BusRequest& r) {
    return !r.replyCommand || quint8(ik[3]) == *r.replyCommand;
}

// Address, length, receiver, status and checksum: nothing else.
constexpr int kBareStatusLength = 5;

bool bareStatus(const QByteArray& ik) { return ik.size() <= kBareStatusLength; }

// A diagnostic status: a reply that carries one may answer any request to its device (a refusal, an error).
bool diagnosticStatus(quint8 status) {
    switch (status) {
    case diag::kAcknowledged:
    case diag::kBusy:
    case diag::kRejected:
    case diag::kParameterError:
    case diag::kFunctionError:
    case diag::kCodingError:
    case diag::kNotAcknowledged: return true;
    default: return false;
    }
}

// The request wrote what the reply (I/K form) gives back: its data holds the reply's, from after the status on.
bool wrote(const BusRequest& r, const QByteArray& ik) {
    return !bareStatus(ik) && r.data.contains(ik.mid(4, ik.size() - kBareStatusLength));
}

}  // namespace

ReplyPairing::ReplyPairing(int echoBoundMs, std::function<qint64()> clockMs)
    : echoBoundMs_(echoBoundMs), clockMs_(std::move(clockMs)) {
    if (!clockMs_) clockMs_ = [] { return QDeadlineTimer::current().deadline(); };
}

quint64 ReplyPairing::begin(const BusRequest& request, bool simulated, int replyWaitMs, bool askedAgain) {
    dropExpired(true);
    const quint64 serial = nextSerial_++;
    const ReplyShape shape{request.replyTo, request.replyCommand.value_or(diag::kAcknowledged)};
    if (QList<ReplyShape>& shapes = replyShapes_[request.receiver]; !shapes.contains(shape)) shapes.append(shape);
    Waiting w{serial, request, simulated, replyWaitMs};
    w.askedAgain = askedAgain;
    if (askedAgain && lastUnanswered_.device == request.receiver) {
        // Why its first start ended stays why it may end again; a frame in its first start's turns is its own.
        w.doubt = lastUnanswered_.doubt;
        w.answeredLateBefore = lastUnanswered_.answeredLate;
        w.earlierStart = lastUnanswered_.serial;
    }
    // A device seen sending copies lately may still send them: its frames agree on nothing.
    w.unaccounted = !simulated && copiedLately(request.receiver);
    w.framesAtBegin = framesFrom_.value(request.receiver);
    waiting_.append(std::move(w));
    return serial;
}

int ReplyPairing::paceMargin(int paceMs) { return std::max(200, paceMs / 2); }

bool ReplyPairing::inTime(qint64 lateness, int ownWaitMs) { return lateness * 4 <= qint64(ownWaitMs) * 3; }

int ReplyPairing::replyWait(quint64 serial) const {
    const Waiting* w = waiting(serial);
    if (!w) return 0;
    // A device that answered later than the program accepts is not asked again before its answer to this send
    // could have come: a write goes out once, and its late answer ends the request.
    if (!w->simulated && pastTheBound_.contains(w->request.receiver)) return std::max(w->replyWaitMs, kOverdueMs);
    const int pace = w->simulated ? 0 : paceToWaitFor(w->request.receiver);
    if (pace <= 0) return w->replyWaitMs;
    // The lateness shown, with room for a device whose pace varies.
    const int covering = std::min(kLongestPaceMs, pace + paceMargin(pace));
    return std::max(w->replyWaitMs, covering);
}

std::optional<qint64> ReplyPairing::echoDelay(quint64 serial) const {
    for (auto a = attempts_.rbegin(); a != attempts_.rend(); ++a) {
        if (a->serial != serial) continue;
        if (a->echoOrder) return std::max<qint64>(a->echoAt - a->sentAt, 0);
        if (a->noEcho || a->lost || a->simulated) return 0;
        return std::nullopt;
    }
    return 0;
}

void ReplyPairing::attemptSent(quint64 serial, const QByteArray& lineFrame, qint64 linePosition, qint64 writtenAt) {
    Waiting* w = waiting(serial);
    if (!w) return;
    if (!w->simulated) {
        asked_.insert(w->request.receiver);
        ++sendsTo_[w->request.receiver];
        // A request sent again did not show the device prompt.
        if (w->attemptsSent > 0) promptFirstSend_.remove(w->request.receiver);
    }
    Attempt a{serial, ++w->attemptsSent, w->request, lineFrame, linePosition, framesHeard_};
    a.sentAt = writtenAt;
    a.replyWaitMs = w->replyWaitMs;
    a.simulated = w->simulated;
    // Owed its reply for as long as the program accepts lateness, also while its request still runs, and never for
    // less than the request's own wait: a device that answers within the time-out the user set answers in time.
    if (!a.simulated) a.owedMs = std::max(kLongestPaceMs, a.replyWaitMs);
    attempts_.push_back(std::move(a));
}

StackedFrame ReplyPairing::heard(const QByteArray& lineFrame, const QByteArray& ik, qint64 endPosition,
                                 bool nothingBehind, qint64 readAt) {
    StackedFrame f{lineFrame, ++framesHeard_, endPosition};
    f.readAt = readAt;
    // The echo of the oldest attempt still waiting for one with these bytes (an interface that lags may bring it
    // after the line was quiet). Echoes come back in the order the frames were written: an older attempt still
    // without one never went out.
    for (auto it = attempts_.begin(); it != attempts_.end(); ++it) {
        if (it->echoOrder || it->lost || it->lineFrame != lineFrame) continue;
        it->echoOrder = f.order;
        it->echoAt = readAt;
        if (!it->simulated) lastEchoTo_[it->request.receiver] = f.order;
        // However late it came: the device heard the send no sooner.
        it->noEcho = false;
        it->expiresAt.reset();
        it->startOwedClock();
        for (auto older = attempts_.begin(); older != it; ++older)
            if (!older->echoOrder) older->lost = true;
        f.echo = true;
        settleAllPending();
        return f;
    }
    if (nothingBehind) lineQuiet();
    if (ik.size() < 4) return f;
    const quint8 from = quint8(ik[0]);
    // A unit's frames to other units are the bus's normal talk: only one that could answer the program is in its
    // books.
    if (!asked_.contains(from) || !couldAnswerTheProgram(ik)) return f;
    ++framesFrom_[from];
    // More frames than it was sent requests since it last behaved: the device sends copies.
    if (qint64(framesFrom_.value(from)) - qint64(framesBase_.value(from)) >
        qint64(sendsTo_.value(from)) - qint64(sendsBase_.value(from)))
        sawCopy(from);
    std::deque<std::pair<QByteArray, quint64>>& sent = sent_[from];
    if (std::none_of(sent.begin(), sent.end(), [&](const auto& s) { return s.first == ik; })) {
        sent.emplace_back(ik, f.order);
        if (sent.size() > kSentRemembered) sent.pop_front();
    }
    // A frame of a device a request waits for is placed even with nothing owed: one more than its sends could
    // take shows a device that sends copies.
    if (!owedBy(from) && !pending_.contains(from) && !waitedFor(from, 0)) return f;
    auto settles = std::make_shared<FrameSettles>();
    f.settles = settles;
    const auto echo = lastEchoTo_.constFind(from);
    // The program may have read its bytes late: they came after it last found nothing waiting, within the echo's
    // bound of being read.
    const qint64 arrivedBy = std::max(readAt - echoBoundMs_, std::min(lookedAt_, readAt));
    pending_[from].push_back(Pending{f.order, endPosition, readAt, arrivedBy, ik, std::move(settles),
                                     echo != lastEchoTo_.constEnd() ? std::optional<quint64>(*echo) : std::nullopt});
    settlePending(from);
    return f;
}

void ReplyPairing::lineQuiet() {
    bool decided = false;
    const qint64 now = clockMs_();
    lookedAt_ = now;
    for (Attempt& a : attempts_) {
        if (a.simulated || a.echoOrder || a.noEcho || a.lost || now - a.sentAt < echoBoundMs_) continue;
        a.noEcho = true;
        a.echoAt = a.sentAt;
        a.startOwedClock();
        decided = true;
    }
    if (decided) settleAllPending();
    // Nor is a reply owed past its time.
    dropExpired(false);
}

void ReplyPairing::answered(quint64 serial, const QByteArray& reply) {
    Waiting* w = waiting(serial);
    if (!w || reply.size() < 4) return;
    w->answered = true;
    const quint8 device = quint8(reply[0]);
    // Also an answer that took no send's turn (its sends a send behind).
    if (!w->simulated) answeredInJob_.insert(device);
    if (!w->simulated) remember(w->request, reply, serial);
    // A repeat of an earlier send's answer right after this send's echo shows nothing of the device's pace: only
    // an answer the device never sent before, or one in its own send's turn with no earlier send still owed. Nor
    // does an answer after a frame that may have been an earlier send's late reply: its turn may be that send's.
    const bool mayRepeat = seenCopying(device) || owedBefore(serial) || w->metEarlierOwed;
    // A request answered in its own send's turn, with no other frame of the device on the line meanwhile, by an
    // answer the device never sent before or one that held over the whole wait for a copy's: the device behaves
    // again.
    const bool freshReply = std::none_of(w->candidates.begin(), w->candidates.end(),
                                         [&](const Candidate& c) { return c.ik == reply && !c.fresh; });
    // Where one of its own sends is still owed, the device sent one frame for two sends so far: a copy may have
    // taken the answer's place.
    const bool ownSendOwed = std::any_of(attempts_.begin(), attempts_.end(), [&](const Attempt& a) {
        return a.serial == serial && !a.settled && !a.lost && !a.skipped;
    });
    // An answer that held over the wait shows nothing where another question's reply is the same: a copy of that
    // one may have stood in for it.
    const bool anothers = couldBeAnotherReply(w->request, w->simulated, reply, false, serial);
    if (w->answeredBy > 0 && (freshReply || (w->takenAtWaitsEnd && !anothers)) && !ownSendOwed &&
        framesFrom_.value(device) - w->framesAtBegin == 1)
        behavesAgain(device);
    // Until when the request's own answer may still come after its latest echo (`ownAnswerWithinMs`).
    std::optional<qint64> latestEcho;
    for (const Attempt& a : attempts_)
        if (a.serial == serial && (a.echoOrder || a.noEcho))
            latestEcho = std::max(latestEcho.value_or(a.echoAt), a.echoAt);
    const qint64 ownAnswerDue = latestEcho.value_or(clockMs_()) + ownAnswerWithinMs(*w);
    // The send whose turn the answer took, and where the answer stood on the line.
    const Attempt* answering = nullptr;
    for (const Attempt& a : attempts_)
        if (a.serial == serial && a.settled && a.number == w->answeredBy) answering = &a;
    for (const Attempt& a : attempts_) {
        if (a.serial != serial || !a.settled) continue;
        // A device that answered its own send well within the request's own wait is waited for so again.
        const bool cannotBeARepeat =
            !sentBefore(reply, a.settledOrder) || (!mayRepeat && !paceMs_.contains(device));
        // Not after a frame that may have been an earlier send's late reply: this answer's turn may be that send's.
        if (&a == answering && cannotBeARepeat && !a.mayBeOverduesReply && !w->metEarlierOwed &&
            inTime(a.settledAt - a.echoAt, w->replyWaitMs)) {
            paceMs_.remove(device);
            pastTheBound_.remove(device);
            inTimeShown_.insert(device);
            if (a.number == 1 && w->attemptsSent == 1) promptFirstSend_.insert(device);
        }
        if (!a.settledWith.isEmpty() && sentBefore(a.settledWith, a.settledOrder))
            closedByRepeat_[device] = {serial, ownAnswerDue, w->request};
    }
    // An answer the device had sent before the request: it may have been a copy, and the request's own answer,
    // which may differ, may still come.
    if (const std::optional<quint64> firstEcho = firstEchoOf(serial); firstEcho && sentBefore(reply, *firstEcho))
        closedByRepeat_[device] = {serial, ownAnswerDue, w->request};
    const std::optional<quint64> answerOrder =
        answering ? std::optional<quint64>(answering->settledOrder) : std::nullopt;
    // Frames in its turns that may have been earlier sends' late replies: as many of its own latest sends may still
    // be owed theirs. An answer at the pace the device showed after the latest echo does not show those earlier sends
    // skipped: a lateness that varies may put it as well after the echo of the send before.
    reopenLatestSends(serial, w->sendsBehind);
    // From a device that sends copies, a frame in a send's turn may have been a copy, and the send's own reply, which
    // may differ, may still come: each send stays owed one more for as long as the program accepts lateness. Where
    // the device's own answer comes sooner (`ownAnswerWithinMs`), after that only a copy of the answer is the send's.
    if (!w->simulated && (w->copies || seenCopying(device))) {
        const int ownAnswerMs = ownAnswerWithinMs(*w);
        for (Attempt& a : attempts_) {
            if (a.serial != serial || !a.settled) continue;
            a.settled = false;
            a.settledWith.clear();
            a.owedForCopy = true;
            if (ownAnswerMs < kLongestPaceMs && (a.echoOrder || a.noEcho)) a.ownReplyBy = a.echoAt + ownAnswerMs;
        }
    }
    // Its sends that had a frame are done, and so are those before the one the answer took: by the device's order it
    // skipped them. A device that answered a later request will not answer ended ones. Those of its first start,
    // where it was asked again, are its own.
    const auto ofThisAsk = [&](const Attempt& a) { return a.serial == serial || a.serial == w->earlierStart; };
    const bool answeredPast = answerOrder && !seenCopying(device);
    std::erase_if(attempts_, [&](const Attempt& a) {
        if (ofThisAsk(a)) return a.settled || a.lost || a.skipped || a.simulated;
        if (a.request.receiver != device || waiting(a.serial)) return false;
        const bool past = answeredPast && a.answer && *a.answer != reply && a.echoOrder && *a.echoOrder < *answerOrder;
        return !a.answer || past;
    });
    // The others may still be answered, late: with this answer, by a device that answers every send it heard.
    for (Attempt& a : attempts_) {
        if (!ofThisAsk(a)) continue;
        a.answer = reply;
        a.overdue = false;
    }
    settlePending(device);
}

ReplyPairing::Next ReplyPairing::unanswered(quint64 serial, int retries) {
    Waiting* w = waiting(serial);
    if (!w) return Next::GiveUp;
    ++w->waitsEnded;
    // Answered later than the program accepts: nothing more is asked.
    if (w->answeredTooLate) return Next::GiveUp;
    // Asked again after a wait: once, and once more to confirm an ambiguous answer.
    const int allowed = w->askedAgain ? 0 : std::max(retries, 0);
    if (w->waitsEnded <= allowed) return Next::SendAgain;
    // An answer that could be another question's is confirmed by one more send, also past the retries.
    if (wantsConfirmation(serial) && !w->confirmedPastRetries) {
        w->confirmedPastRetries = true;
        return Next::SendAgain;
    }
    if (w->doubt && !w->askedAgain && !w->simulated) return Next::WaitThenAskAgain;
    return Next::GiveUp;
}

void ReplyPairing::remember(const BusRequest& question, const QByteArray& reply, quint64 serial) {
    if (bareStatus(reply)) return;
    std::deque<Remembered>& replies = remembered_[quint8(reply[0])];
    // Known already: it keeps the request that first got it and its question (a write, whose acknowledgement a
    // copy in its read-back's turn may be), and is the latest.
    const auto known = std::find_if(replies.begin(), replies.end(), [&](const Remembered& m) {
        return m.reply == reply && sameQuestion(m.question, question);
    });
    if (known != replies.end()) {
        const Remembered first = *known;
        replies.erase(known);
        replies.push_back(first);
        return;
    }
    // A few of each question, the oldest forgotten first: a polled value that keeps changing crowds out nothing.
    const auto sameAsked = [&](const Remembered& m) { return sameQuestion(m.question, question); };
    if (std::count_if(replies.begin(), replies.end(), sameAsked) >= kRememberedPerQuestion)
        replies.erase(std::find_if(replies.begin(), replies.end(), sameAsked));
    replies.push_back(Remembered{question, reply, serial});
    if (replies.size() > std::size_t(kRememberedPerDevice)) replies.pop_front();
}

void ReplyPairing::reopenLatestSends(quint64 serial, int sends) {
    for (; sends > 0; --sends) {
        Attempt* latest = nullptr;
        for (Attempt& a : attempts_)
            if (a.serial == serial && a.settled && (!latest || a.number > latest->number)) latest = &a;
        if (!latest) return;
        latest->settled = false;
        latest->settledWith.clear();
        latest->owedForDoubt = true;
    }
}

void ReplyPairing::behavesAgain(quint8 device) {
    copySuspects_.remove(device);
    contested_.remove(device);
    // The sends still owed may yet be answered: their frames are no copies.
    const auto owed = std::count_if(attempts_.begin(), attempts_.end(), [&](const Attempt& a) {
        return a.request.receiver == device && !a.settled && !a.lost && !a.skipped && !a.simulated;
    });
    framesBase_[device] = framesFrom_.value(device) + quint64(owed);
    sendsBase_[device] = sendsTo_.value(device);
}

void ReplyPairing::end(quint64 serial) {
    const Waiting* w = waiting(serial);
    // Each of its sends took one frame, in its own turn, none a repeat right after the echo of a frame from before
    // the request, and the device sent the program nothing else meanwhile: its frames equal its sends again, whether
    // the request took an answer or not. Its sends stay owed for a copy: a frame in one of their turns shows it
    // copying again.
    const bool behaves =
        w && !w->simulated && seenCopying(w->request.receiver) && !w->unaccounted && w->attemptsSent > 0 &&
        framesFrom_.value(w->request.receiver) - w->framesAtBegin == quint64(w->attemptsSent) &&
        w->candidates.size() == w->attemptsSent && !owedBefore(serial) &&
        std::all_of(w->candidates.begin(), w->candidates.end(), [&](const Candidate& c) {
            return c.ownTurn && !c.repeatsFromBefore &&
                   !couldBeAnotherReply(w->request, false, c.ik, false, serial);
        });
    const quint8 device = w ? w->request.receiver : 0;
    // Unanswered after frames that may have been earlier sends' late replies: its latest sends' own may still come.
    if (w && !w->answered && !w->simulated) reopenLatestSends(serial, w->sendsBehind);
    // An echo still on its way: the device's time starts only once it has been heard. Every send is owed its
    // answer for as long as the program accepts lateness; one of an answered request holds up nothing meanwhile.
    const int owedMs = kLongestPaceMs;
    if (w && !w->answered && !w->simulated && w->askedAgain) {
        // Asked again and still without an answer: what it met in its own turns may be its question's as well.
        for (const Candidate& c : w->candidates)
            if (c.anothersInItsTurn) contested_[w->request.receiver].insert(c.ik);
    }
    if (w && !w->answered && !w->simulated) {
        // Its last request not answered in time: the device is no longer taken to answer within the wait.
        promptFirstSend_.remove(device);
        lastUnanswered_ = UnansweredRecord{serial,   w->request.receiver,   w->replyWaitMs,
                                           w->doubt, w->answeredLateBefore, w->answeredTooLate};
    }
    for (auto it = attempts_.begin(); it != attempts_.end();) {
        // From a device that sends copies, the frame in a send's turn may have been a copy: the send may still be
        // answered.
        if (it->serial == serial && !it->answer && it->settled && !it->tooLate && !it->simulated &&
            seenCopying(it->request.receiver)) {
            it->settled = false;
            it->owedForCopy = true;
        }
        if (it->serial != serial) {
            ++it;
        } else if (it->settled || it->simulated || it->lost || it->skipped) {
            it = attempts_.erase(it);
        } else {
            it->owedMs = std::max(owedMs, it->replyWaitMs);
            it->startOwedClock();
            ++it;
        }
    }
    waiting_.removeIf([serial](const Waiting& w) { return w.serial == serial; });
    if (behaves) behavesAgain(device);
    settleAllPending();
}

bool ReplyPairing::owes(quint8 device, bool bytesWaiting, const BusRequest* next) {
    dropExpired(bytesWaiting);
    // A late reply to a send the device left without a frame, past the longest lateness accepted, would stand in
    // the next send's turn as that send's answer as well: the line could not tell the two.
    const auto overdueReplyCouldAnswer = [&](const Attempt& a) {
        return next && a.overdue && next->replyTo == a.request.replyTo &&
               next->replyCommand.value_or(diag::kAcknowledged) == a.request.replyCommand.value_or(diag::kAcknowledged);
    };
    // An answered request's send holds up nothing, unless a frame that may have been its reply was taken for another
    // request's.
    return std::any_of(attempts_.begin(), attempts_.end(), [&](const Attempt& a) {
        return a.request.receiver == device && !a.settled && !a.simulated && !a.lost && !a.skipped &&
               (!a.answer || (next && a.passedOver)) && (!a.overdue || overdueReplyCouldAnswer(a)) && a.owedMs > 0 &&
               !waiting(a.serial);
    });
}

bool ReplyPairing::accountsFor(quint8 device, bool bytesWaiting) {
    dropExpired(bytesWaiting);
    if (pending_.contains(device) || copiedLately(device)) return false;
    return std::none_of(attempts_.begin(), attempts_.end(), [&](const Attempt& a) {
        return a.request.receiver == device && !a.settled && !a.simulated && !a.lost && !a.overdue;
    });
}

std::optional<ReplyPairing::EndedUnanswered> ReplyPairing::lastUnanswered() const {
    if (lastUnanswered_.serial == 0) return std::nullopt;
    // A device that answered later than the program waits, and not in time since, may have answered this one so;
    // not one that met frames it could not tell apart: those came in time.
    const bool tooLate = lastUnanswered_.answeredTooLate ||
                         (pastTheBound_.contains(lastUnanswered_.device) && !lastUnanswered_.doubt);
    // A device that answered the job's requests before was there: it did not answer this one in time.
    const NoAnswer::Why why = tooLate                         ? NoAnswer::Why::TooLate
                              : lastUnanswered_.answeredLate  ? NoAnswer::Why::Late
                              : lastUnanswered_.doubt         ? NoAnswer::Why::Unclear
                              : answeredInJob_.contains(lastUnanswered_.device) ? NoAnswer::Why::NotInTime
                                                                                : NoAnswer::Why::Silent;
    return EndedUnanswered{lastUnanswered_.device, NoAnswer{why, lastUnanswered_.replyWaitMs, kLongestPaceMs}};
}

bool ReplyPairing::couldAnswerTheProgram(const QByteArray& ik) const {
    const auto shapes = replyShapes_.constFind(quint8(ik[0]));
    if (shapes == replyShapes_.constEnd()) return false;
    const quint8 to = quint8(ik[2]), status = quint8(ik[3]);
    return std::any_of(shapes->begin(), shapes->end(), [&](const ReplyShape& s) {
        return (!s.to || *s.to == to) && (status == s.status || diagnosticStatus(status));
    });
}

bool ReplyPairing::seenCopying(quint8 device) const { return copySuspects_.contains(device); }

void ReplyPairing::sawCopy(quint8 device) { copySuspects_.insert(device); }

bool ReplyPairing::copiedLately(quint8 device) const {
    const auto seen = copiesAt_.constFind(device);
    return seen != copiesAt_.constEnd() && clockMs_() - *seen < kOwedQuietMs;
}

void ReplyPairing::notePace(const Attempt& a, const Pending& p, bool running) {
    if (a.simulated) return;
    // At least how late: in a running request, after the latest echo of its sends that came before the frame, as a
    // retry's prompt answer in an earlier send's turn would be. A reply that came once its request ended is its own
    // send's, late.
    const Attempt* latest = &a;
    for (const Attempt& b : attempts_)
        if (running && b.serial == a.serial && b.echoOrder && *b.echoOrder < p.order && b.echoAt > latest->echoAt)
            latest = &b;
    qint64 lateness = p.readAt - latest->echoAt;
    if (!running && !a.answer) {
        // After its request ended unanswered: later than its wait.
        if (a.serial == lastUnanswered_.serial) lastUnanswered_.answeredLate = true;
        lateness = std::max<qint64>(lateness, a.replyWaitMs + 1);
    }
    notePace(a.request.receiver, lateness, a.replyWaitMs);
}

void ReplyPairing::notePace(quint8 device, qint64 lateness, int ownWaitMs) {
    // Well within the wait: no pace to keep. Near it or past it: the wait covers it with room to spare.
    if (inTime(lateness, ownWaitMs)) return;
    promptFirstSend_.remove(device);
    std::deque<int>& shown = paceMs_[device];
    shown.push_back(int(std::min<qint64>(lateness, kLongestPaceMs)));
    if (shown.size() > std::size_t(kPaceShown)) shown.pop_front();
}

bool ReplyPairing::owedBefore(quint64 serial) const {
    const Waiting* w = waiting(serial);
    if (!w) return false;
    return std::any_of(attempts_.begin(), attempts_.end(), [&](const Attempt& a) {
        return a.serial < serial && a.request.receiver == w->request.receiver && !a.settled && !a.lost &&
               !a.simulated && !a.overdue;
    });
}

bool ReplyPairing::mayAnswerEarlier(quint64 serial) const {
    const Waiting* w = waiting(serial);
    if (!w) return false;
    return std::any_of(attempts_.begin(), attempts_.end(), [&](const Attempt& a) {
        return a.serial < serial && a.serial != w->earlierStart && a.request.receiver == w->request.receiver &&
               !a.settled && !a.lost && !a.skipped && !a.simulated && !a.answer;
    });
}

bool ReplyPairing::owesDiffering(const Attempt& a, const Waiting& w, const StackedFrame& frame,
                                 const QByteArray& ik) const {
    return a.serial < w.serial && a.serial != w.earlierStart && a.request.receiver == w.request.receiver &&
           a.answer && *a.answer != ik && a.passedBy == frame.order && !a.settled && !a.lost && !a.skipped &&
           !a.simulated &&
           (!a.ownReplyBy || frame.readAt <= *a.ownReplyBy) && sentTo(ik, a.request) && couldAnswer(a.request, ik) &&
           placeOf(frame.order, frame.endPosition, a) == Place::After;
}

bool ReplyPairing::owedDifferingBefore(const Waiting& w, const StackedFrame& frame, const QByteArray& ik) const {
    return std::any_of(attempts_.begin(), attempts_.end(),
                       [&](const Attempt& a) { return owesDiffering(a, w, frame, ik); });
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

bool ReplyPairing::sentBefore(const QByteArray& ik, quint64 order) const {
    const auto sent = sent_.constFind(quint8(ik[0]));
    return sent != sent_.constEnd() &&
           std::any_of(sent->begin(), sent->end(), [&](const auto& f) { return f.first == ik && f.second < order; });
}

bool ReplyPairing::sentBeforeUnasked(const QByteArray& ik, quint64 order) const {
    // Unless a request took it as its question's reply, this one's or another's.
    return !bareStatus(ik) && sentBefore(ik, order) && !takenAsAReply(ik);
}

bool ReplyPairing::takenAsAReply(const QByteArray& ik) const {
    const auto known = remembered_.constFind(quint8(ik[0]));
    return known != remembered_.constEnd() &&
           std::any_of(known->begin(), known->end(), [&](const Remembered& m) { return m.reply == ik; });
}

std::optional<quint64> ReplyPairing::firstEchoOf(quint64 serial) const {
    std::optional<quint64> first;
    for (const Attempt& a : attempts_)
        if (a.serial == serial && a.echoOrder) first = std::min(first.value_or(*a.echoOrder), *a.echoOrder);
    return first;
}

bool ReplyPairing::couldBeAnotherReply(const BusRequest& question, bool simulated, const QByteArray& ik,
                                       bool copies, quint64 serial) const {
    if (simulated || bareStatus(ik)) return false;
    const auto it = remembered_.constFind(quint8(ik[0]));
    if (it == remembered_.constEnd()) return false;
    return std::any_of(it->begin(), it->end(), [&](const Remembered& m) {
        if (m.reply != ik) return false;
        if (!sameQuestion(m.question, question)) return true;
        // A write's acknowledgement that repeats the value is no read-back of it from a device that copies.
        return copies && m.serial != serial && m.question.data != question.data && wrote(m.question, ik);
    });
}

void ReplyPairing::settlePending(quint8 device) {
    const auto found = pending_.find(device);
    if (found == pending_.end()) return;
    std::deque<Pending>& frames = *found;
    while (!frames.empty() && settle(device, frames.front())) {
        frames.front().settles->pending = false;
        frames.pop_front();
    }
    if (frames.empty()) pending_.erase(found);
}

bool ReplyPairing::firstAfterAnEcho(quint8 device, const Pending& p) const {
    const auto last = lastFrame_.constFind(device);
    return p.echoBefore && (last == lastFrame_.constEnd() || last->order < *p.echoBefore);
}

bool ReplyPairing::settle(quint8 device, const Pending& p) {
    // The device's first frame after a send's echo, with the bytes of its reply before that echo: what a device that
    // sends each reply once more right after the next echo sends.
    const auto last = lastFrame_.constFind(device);
    const bool known = last != lastFrame_.constEnd();
    p.settles->repeatsFrameRightAfterEcho = firstAfterAnEcho(device, p) && known && last->ik == p.ik;
    if (p.settles->repeatsFrameRightAfterEcho) p.settles->repeatedAt = last->order;
    p.settles->repeatsRightAfterEcho = p.settles->repeatsFrameRightAfterEcho && last->reply;
    if (!settleTurn(device, p)) return false;
    // A late reply answers the job's request as much as one taken in time: the device is there.
    if (p.settles->request) answeredInJob_.insert(device);
    // A frame no send could take right after such a repeat that took a send's turn: that was the copy, and this the
    // reply.
    const bool reply = p.settles->request || (known && last->repeatedInATurn);
    lastFrame_[device] = {p.ik, p.order, reply, p.settles->repeatsRightAfterEcho && p.settles->request.has_value()};
    return true;
}

bool ReplyPairing::settleTurn(quint8 device, const Pending& p) {
    // The overdue sends passed over: the frame may be the reply of one all the same, and they keep their turns.
    QList<quint64> passedOver;
    // The answered requests' sends, still owed their replies, that the frame passed with other bytes than their
    // answers: it may be the reply of one with the value changed since.
    std::vector<Attempt*> passedAnswered;
    // Each such send may have been answered by one frame: the first that passed it, and only one of them.
    const auto mayBeItsReply = [&](Attempt& a) {
        if (a.passedBy != 0 || !passedAnswered.empty()) return;
        // Past the time its own reply came in, by the device's pace, other bytes are no reply of it.
        if (a.ownReplyBy && p.readAt > *a.ownReplyBy) return;
        a.passedBy = p.order;
        passedAnswered.push_back(&a);
    };
    // The frame takes an ended request's send's turn: where it may have been another send's reply, nothing is learnt
    // of that request's question, and the sends it passed keep the next request waiting.
    const auto mayBeAnothers = [&] {
        for (Attempt* b : passedAnswered) b->passedOver = true;
        return !passedOver.isEmpty() || !passedAnswered.empty();
    };
    for (auto it = attempts_.begin(); it != attempts_.end(); ++it) {
        Attempt& a = *it;
        if (a.request.receiver != device || a.settled || a.lost || a.skipped || !sentTo(p.ik, a.request) ||
            !couldAnswer(a.request, p.ik))
            continue;
        const Place place = placeOf(p.order, p.endPosition, a);
        if (place == Place::NotKnown) return false;
        // From before this send's echo, and so before every later send's: no send's reply.
        if (place == Place::Before) break;
        const bool running = waiting(a.serial) || restartOf(a.serial);
        // Past the longest lateness accepted: the answer of a later send at the device's pace is that send's, and the
        // device skipped this one. Short of it, a device whose lateness varies may have answered this send late: the
        // frame is this send's, and a later one stays owed its own, which may carry a value changed since.
        // Only where it could not have come within the longest lateness accepted: the program's reading delay is not
        // the device's.
        const bool overdue = owedEnd(a) && *owedEnd(a) < p.arrivedBy;
        if (overdue) {
            const std::optional<LaterSend> later = laterSendFor(it, p);
            if (!later) return false;
            if (later->asks == LaterSend::Asks::SameQuestion && !a.answer) {
                // It answers that question either way: by the device's order it is this send's reply, and the later
                // send stays owed its own. Its lateness shows nothing.
                p.settles->request = a.serial;
                p.settles->attempt = a.number;
                p.settles->mayAnswer = later->serial;
                if (!a.simulated) remember(a.request, p.ik, a.serial);
                if (a.serial == lastUnanswered_.serial) lastUnanswered_.answeredLate = true;
                if (running) {
                    a.settled = true;
                    a.settledWith = p.ik;
                    a.settledAt = p.readAt;
                    a.settledOrder = p.order;
                    return true;
                }
                takeTurn(it, p, false, passedOver.isEmpty(), false);
                return true;
            }
            if (later->asks != LaterSend::Asks::None) {
                // The later send's answer at the device's pace, the device having skipped this one. Where that send
                // asked another request's question, the frame may have been this one's late reply.
                const Waiting* owner = waiting(later->serial);
                if (a.serial != later->serial && !(owner && owner->earlierStart == a.serial))
                    passedOver.append(a.serial);
                if (!a.answer || p.ik == *a.answer)
                    a.skipped = true;
                else
                    mayBeItsReply(a);
                continue;
            }
        }
        if (a.answer) {
            // A send of an answered request, still owed its reply. A bare status carries no value: it is any
            // request's. Other bytes than the answer, before any later send's echo, are its late reply with the
            // value changed since; after one, the line cannot tell them from that send's answer, which takes them.
            if (bareStatus(*a.answer) && p.ik == *a.answer) continue;
            if (p.ik != *a.answer) {
                // A later send whose request has ended gets no answer from it: by the device's order it is this
                // send's reply, and no send is passed that may have been answered.
                const std::optional<bool> later = afterALaterSend(it, p, true);
                if (!later) return false;
                if (*later) {
                    mayBeItsReply(a);
                    continue;
                }
            } else if (a.ownReplyBy && p.readAt > *a.ownReplyBy && !firstAfterAnEcho(device, p)) {
                // Past the time its own reply came in, the same bytes are a copy only right after an echo; after a
                // later send's echo, at the device's pace, they are that send's answer.
                const std::optional<bool> later = afterALaterSend(it, p);
                if (!later) return false;
                if (*later) continue;
            } else {
                // The request that ended last without an answer may have been answered by it.
                const bool couldBeLast = std::any_of(attempts_.begin(), attempts_.end(), [&](const Attempt& b) {
                    return b.serial == lastUnanswered_.serial && b.request.receiver == device && !b.answer &&
                           couldAnswer(b.request, p.ik);
                });
                if (couldBeLast) lastUnanswered_.doubt = true;
            }
            // A second frame in one send's turn: the device sends frames more than its sends. One equal to the
            // answer may be a copy of it, which says nothing of how late the device answers.
            if (a.owedForCopy) sawCopy(device);
            takeTurn(it, p, running, passedOver.isEmpty(), !(a.owedForCopy && p.ik == *a.answer));
            return true;
        }
        if (overdue) {
            // From a device seen copying, a repeat of what it sent before may be a copy: no reply at all.
            if (seenCopying(device) && sentBefore(p.ik, p.order)) continue;
            // Its reply, later than the program waits, whatever its bytes, and never a later request's answer.
            pastTheBound_.insert(device);
            p.settles->overdue = true;
            if (a.serial == lastUnanswered_.serial) lastUnanswered_.answeredTooLate = true;
            if (running) {
                // The request that still runs ends answered too late.
                a.settled = true;
                a.tooLate = true;
                a.settledWith = p.ik;
                a.settledAt = p.readAt;
                a.settledOrder = p.order;
                p.settles->request = a.serial;
                p.settles->attempt = a.number;
                notePace(a, p, true);
                return true;
            }
            takeTurn(it, p, false, passedOver.isEmpty());
            return true;
        }
        // A frame that could be another question's reply is no known answer. It takes a running request's turn
        // (that request judges it), but never ends the wait for an ended request's late reply, which the next
        // request would then take for its own.
        const bool ambiguous = couldBeAnotherReply(a.request, a.simulated, p.ik, false, a.serial);
        if (ambiguous && !running) {
            if (a.serial == lastUnanswered_.serial) lastUnanswered_.doubt = true;
            continue;
        }
        if (!running) {
            // A late reply is the device's answer to that question as much as one taken in time: a copy of it after
            // another request's echo is no answer to that one. Past an overdue send it may be that send's late
            // reply: nothing is learnt of this send's question.
            const bool doubtful = mayBeAnothers();
            if (!a.simulated && !passedOver.isEmpty()) {
                // Had the device answered the send passed over late, this send's reply is still to come.
                p.settles->request = a.serial;
                p.settles->attempt = a.number;
                notePace(a, p, false);
                a.owedForDoubt = true;
                return true;
            }
            if (!a.simulated && !doubtful) {
                remember(a.request, p.ik, a.serial);
                if (sentBefore(p.ik, p.order))
                    closedByRepeat_[device] = {a.serial, a.echoAt + kLongestPaceMs, a.request};
            }
            takeTurn(it, p, false, !doubtful);
            return true;
        }
        a.settled = true;
        a.settledByRepeat = p.settles->repeatsFrameRightAfterEcho;
        // Past another request's overdue send: that request's reply, later than the program accepts, for all the
        // line shows. Its request confirms it.
        // Had the device answered a send passed over late, this frame was its reply, and this send's is still to come.
        if (!passedOver.isEmpty()) {
            if (Waiting* w = waiting(a.serial)) w->behind(int(passedOver.size()));
        }
        a.mayBeOverduesReply = !passedOver.isEmpty();
        a.settledWith = p.ik;
        a.settledAt = p.readAt;
        a.settledOrder = p.order;
        p.settles->request = a.serial;
        p.settles->attempt = a.number;
        // Whatever its bytes, a frame in a send's turn shows how late the device answers; as late as after the earliest
        // send still owed its reply that it passed with other bytes, whose reply it may have been.
        notePace(a, p, true);
        if (!passedAnswered.empty() && !seenCopying(device))
            notePace(device, p.readAt - passedAnswered.front()->echoAt, a.replyWaitMs);
        if (ambiguous) return true;
        // Its answer, or a reply it met beside another that fits: the device gave it to this question, unless it may
        // have been another send's reply.
        if (!a.simulated && passedOver.isEmpty() && passedAnswered.empty()) remember(a.request, p.ik, a.serial);
        if (passedOver.isEmpty()) dropSkippedBefore(device, std::size_t(it - attempts_.begin()));
        return true;
    }
    noTurnFor(device, p);
    return true;
}

void ReplyPairing::takeTurn(std::deque<Attempt>::iterator sent, const Pending& p, bool running, bool inOrder,
                            bool showsPace) {
    p.settles->request = sent->serial;
    p.settles->attempt = sent->number;
    if (showsPace) notePace(*sent, p, running);
    const quint8 device = sent->request.receiver;
    const std::size_t index = std::size_t(sent - attempts_.begin());
    attempts_.erase(sent);
    if (inOrder) dropSkippedBefore(device, index);
}

std::optional<ReplyPairing::LaterSend> ReplyPairing::laterSendFor(std::deque<Attempt>::const_iterator overdue,
                                                                const Pending& p) const {
    const quint8 device = overdue->request.receiver;
    // As late after the overdue send's echo as the device has shown it answers: a device whose pace nears the bound
    // may have answered that send so.
    const auto shown = paceMs_.constFind(device);
    const bool overduesAtItsPace =
        shown != paceMs_.constEnd() && !shown->empty() &&
        p.readAt - overdue->echoAt <= [&] {
            const int highest = *std::max_element(shown->begin(), shown->end());
            return highest + paceMargin(highest);
        }();
    for (auto it = std::next(overdue); it != attempts_.end(); ++it) {
        const Attempt& b = *it;
        // A send whose turn a repeat of the device's frame before right after its echo took may still get its own.
        if (b.request.receiver != device || (b.settled && !b.settledByRepeat) || b.lost || b.skipped ||
            b.simulated || !sentTo(p.ik, b.request) || !couldAnswer(b.request, p.ik))
            continue;
        const Place place = placeOf(p.order, p.endPosition, b);
        if (place == Place::NotKnown) return std::nullopt;
        if (place != Place::After) continue;
        const qint64 lateness = p.arrivedBy - b.echoAt;
        // A device that answered later than the program waits may answer so again.
        const bool atPace = !pastTheBound_.contains(device) && atItsPace(device, lateness, b.replyWaitMs);
        const bool same = sameQuestion(b.request, overdue->request);
        if (atPace && !(same && overduesAtItsPace)) return LaterSend{LaterSend::Asks::AtItsPace, b.serial};
        if (same && lateness <= kLongestPaceMs) return LaterSend{LaterSend::Asks::SameQuestion, b.serial};
    }
    return LaterSend{};
}

int ReplyPairing::paceToWaitFor(quint8 device) const {
    const auto paceOf = [this](quint8 d) {
        const auto shown = paceMs_.constFind(d);
        return shown == paceMs_.constEnd() || shown->empty() ? 0 : *std::max_element(shown->begin(), shown->end());
    };
    if (paceMs_.contains(device) || inTimeShown_.contains(device)) return paceOf(device);
    // A device not heard yet answers through the same interface and line as the job's others: it is given the pace
    // they showed before it is asked again, so a first request to it is not sent twice only for want of its own.
    int pace = 0;
    for (quint8 d : answeredInJob_) pace = std::max(pace, paceOf(d));
    return pace;
}

bool ReplyPairing::answersLate(quint8 device) const {
    const auto shown = paceMs_.constFind(device);
    return shown != paceMs_.constEnd() && !shown->empty();
}

bool ReplyPairing::steadyPace(quint8 device) const {
    // Its last kPaceShown latenesses lie close together: a clock's and a reader's jitter, not a lateness that varies.
    const auto shown = paceMs_.constFind(device);
    if (shown == paceMs_.constEnd() || shown->size() < std::size_t(kPaceShown)) return false;
    const auto [lowest, highest] = std::minmax_element(shown->begin(), shown->end());
    return *highest - *lowest <= std::max(80, *highest / 8);
}

bool ReplyPairing::soonerThanItsPace(quint8 device, qint64 lateness) const {
    const auto shown = paceMs_.constFind(device);
    if (shown == paceMs_.constEnd() || shown->empty()) return false;
    // The middle of what it showed: one frame taken for another's, sooner or later, moves it little.
    std::vector<int> sorted(shown->begin(), shown->end());
    const auto middle = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return lateness < *middle - paceMargin(*middle);
}

bool ReplyPairing::atItsPace(quint8 device, qint64 lateness, int ownWaitMs) const {
    if (lateness > kLongestPaceMs) return false;
    const auto shown = paceMs_.constFind(device);
    if (shown == paceMs_.constEnd() || shown->empty()) return inTimeShown_.contains(device) && lateness <= ownWaitMs;
    const int lowest = *std::min_element(shown->begin(), shown->end());
    const int highest = *std::max_element(shown->begin(), shown->end());
    return lateness >= lowest - paceMargin(lowest) && lateness <= highest + paceMargin(highest);
}

std::optional<bool> ReplyPairing::afterALaterSend(std::deque<Attempt>::const_iterator sent, const Pending& p,
                                                  bool running) const {
    bool after = false;
    for (auto it = std::next(sent); it != attempts_.end(); ++it) {
        const Attempt& b = *it;
        if (b.request.receiver != sent->request.receiver || b.lost || b.skipped || b.simulated ||
            !sentTo(p.ik, b.request) || !couldAnswer(b.request, p.ik) ||
            (running && !waiting(b.serial) && !restartOf(b.serial)))
            continue;
        const Place place = placeOf(p.order, p.endPosition, b);
        if (place == Place::NotKnown) return std::nullopt;
        after = after || place == Place::After;
    }
    return after;
}

void ReplyPairing::noTurnFor(quint8 device, const Pending& p) {
    // One frame that fits more than the sends of a request that runs could take, even if the request takes its
    // answer before it judges this frame.
    for (Waiting& w : waiting_) {
        if (w.simulated || w.request.receiver != device || !sentTo(p.ik, w.request) || !couldAnswer(w.request, p.ik))
            continue;
        const bool afterItsEcho = std::any_of(attempts_.begin(), attempts_.end(), [&](const Attempt& a) {
            return a.serial == w.serial && placeOf(p.order, p.endPosition, a) == Place::After;
        });
        // Its sends may be a send behind: the frame is the latest one's own reply.
        if (!afterItsEcho || w.sendsBehind > w.behindTaken) continue;
        unaccounted(w, true);
        sawCopy(device);
    }
}

void ReplyPairing::dropSkippedBefore(quint8 device, std::size_t index) {
    const auto end = attempts_.begin() + std::ptrdiff_t(index);
    const auto skipped = std::remove_if(attempts_.begin(), end, [&](const Attempt& a) {
        return a.request.receiver == device && !a.settled && !a.lost && !a.simulated && !a.answer &&
               !waiting(a.serial);
    });
    attempts_.erase(skipped, end);
}

void ReplyPairing::settleAllPending() {
    const QList<quint8> devices = pending_.keys();
    for (const quint8 device : devices) settlePending(device);
}

std::optional<qint64> ReplyPairing::owedEnd(const Attempt& a) {
    if (!a.expiresAt) return std::nullopt;
    return a.overdue ? *a.expiresAt - (kOverdueMs - kLongestPaceMs) : *a.expiresAt;
}

bool ReplyPairing::sentOverdue(quint64 serial, int number) const {
    return std::any_of(attempts_.begin(), attempts_.end(),
                       [&](const Attempt& a) { return a.serial == serial && a.number == number && a.tooLate; });
}

void ReplyPairing::notePaceOfAnotherFrame(quint64 serial, int after, const StackedFrame& frame) {
    const Waiting* w = waiting(serial);
    if (!w || w->simulated) return;
    for (const Attempt& a : attempts_)
        if (a.serial == serial && a.number == after)
            return notePace(a.request.receiver, frame.readAt - a.echoAt, a.replyWaitMs);
}

ReplyPairing::Verdict ReplyPairing::judge(const StackedFrame& frame, const QByteArray& ik, quint64 serial) {
    Waiting* me = waiting(serial);
    if (!me || frame.echo || ik.size() < 4) return Verdict::NotWanted;
    const BusRequest& r = me->request;
    const quint8 from = quint8(ik[0]);
    const bool pending = frame.settles && frame.settles->pending;
    // The request whose attempt's turn it took; 0: none (serials count from 1).
    const quint64 settled = frame.settles && !pending ? frame.settles->request.value_or(0) : 0;
    // A request takes only a frame in its own sends' turns, also where another asks the same question.
    if (settled != 0 && settled != serial && waiting(settled)) return Verdict::ForOtherRequest;
    if (from != r.receiver) return waitedFor(from, serial) ? Verdict::ForOtherRequest : Verdict::NotWanted;
    if (!couldAnswerTheProgram(ik)) return Verdict::NotWanted;
    if (pending) return Verdict::Undecided;

    int after = 0;  // the latest attempt whose echo it stands after
    for (const Attempt& a : attempts_) {
        if (a.serial != serial) continue;
        const Place place = placeOf(frame.order, frame.endPosition, a);
        if (place == Place::NotKnown) return Verdict::Undecided;
        if (place == Place::After) after = std::max(after, a.number);
    }
    // What the device sent before the request's echo: an ended request's late reply, or a frame no send accounts
    // for (a copy). Neither is this request's.
    if (after == 0) {
        if (settled == 0 && sentTo(ik, r)) unaccounted(*me, true);
        return settled != 0 ? Verdict::LateReply : Verdict::BeforeRequest;
    }
    // The turn of its first start, where it was asked again, or of an ended request's send that asked the same
    // question, past the bound, before this request's: its question's answer either way.
    const bool firstStartsTurn =
        settled != 0 && (settled == me->earlierStart || (settled != serial && frame.settles->mayAnswer == serial));
    if (settled != 0 && settled != serial && !firstStartsTurn && !waiting(settled)) {
        // An ended request's late reply, by the device's order. It could have been this request's answer, had the
        // device skipped that send: the line could not tell. Past the longest lateness accepted, it is that send's.
        if (sentTo(ik, r) && couldAnswer(r, ik) && !frame.settles->overdue) {
            me->doubt = true;
            // From a device seen copying it may be this attempt's own answer as well, and a copy took its turn.
            if (seenCopying(from)) me->inOtherTurns.append(Candidate{ik, after, false});
        }
        return Verdict::LateReply;
    }
    if (!sentTo(ik, r)) return Verdict::NotWanted;
    if (carriesWantedStatus(ik, r) && !couldAnswer(r, ik)) {
        // Another question's reply once more: a copy of it, or its late reply. A write's acknowledgement may then
        // be copied into its read-back's turn too.
        if (takenAsAReply(ik)) {
            unaccounted(*me, true);
            sawCopy(from);
        } else {
            unaccounted(*me, false);
        }
        return Verdict::OtherShape;
    }
    // Its own send's reply, later than the program accepts: the request ends answered too late, nothing taken.
    if ((settled == serial || firstStartsTurn) && sentOverdue(settled, frame.settles->attempt)) {
        me->answeredTooLate = true;
        return Verdict::TooLate;
    }
    // Accounted for: the frame took the turn of the attempt whose echo it follows. One that took an earlier
    // attempt's is the retry's prompt answer or the earlier send's late one: this question's answer either way,
    // showing no copy, and the later send stays owed it. One that took none is one frame more than the attempts
    // could take.
    const bool ownTurn = settled == serial && frame.settles->attempt == after;
    // Where its sends may be a send behind, a frame that took no turn is its latest send's own reply.
    const bool behindsReply = settled == 0 && me->sendsBehind > me->behindTaken;
    if (behindsReply) ++me->behindTaken;
    const bool earlierTurn = (settled == serial && frame.settles->attempt < after) || firstStartsTurn || behindsReply;
    if (earlierTurn) {
        // Each frame is still its own send's; from a device seen copying, what frames agree on is taken only once
        // the device's own answer could have come (`tentativeDecidedAt`).
    } else if (!ownTurn) {
        unaccounted(*me, true);
        sawCopy(from);
    }

    // From a device seen copying, a write's acknowledgement may have been copied into its read-back's turn; from one
    // answering late, it may be the late acknowledgement of one of the write's retries.
    const bool copies = me->copies || copiedLately(from) || answersLate(from);
    const quint64 firstEcho = firstEchoOf(serial).value_or(frame.order);
    const bool suspect = waitsOutItsAttempts(serial);
    // From a device that sends copies, a repeat of its reply right after the echo, or a frame it sent that answered
    // nothing the line knows of: a copy, which agrees with nothing.
    // Sooner after the request's latest echo than the device has shown it answers: a copy, or an earlier send's
    // reply, as likely as the answer to that send.
    std::optional<qint64> latestEcho;
    for (const Attempt& a : attempts_)
        if (a.serial == serial && a.echoOrder && *a.echoOrder < frame.order)
            latestEcho = std::max(latestEcho.value_or(a.echoAt), a.echoAt);
    const bool early = latestEcho && soonerThanItsPace(from, frame.readAt - *latestEcho);
    const bool copyOfUnknown = suspect && (sentBeforeUnasked(ik, firstEcho) || early);
    const bool mayBeOverduesReply =
        settled == serial && std::any_of(attempts_.begin(), attempts_.end(), [&](const Attempt& a) {
            return a.serial == serial && a.number == frame.settles->attempt && a.mayBeOverduesReply;
        });
    const bool anothersReply = couldBeAnotherReply(r, me->simulated, ik, copies, serial);
    const bool ambiguous = copyOfUnknown || mayBeOverduesReply || anothersReply;
    const bool firstAfterItsEcho = std::none_of(me->candidates.begin(), me->candidates.end(),
                                                [&](const Candidate& c) { return c.attempt == after; });
    // An earlier request's send still owed its reply, answered with another value: a device whose value changed
    // between two sends of it answers it so. Whether the frame is that reply or the answer of a device that skipped
    // that send, the line cannot tell: it is confirmed.
    const bool earlierOwedMayTakeIt = owedDifferingBefore(*me, frame, ik);
    const bool mayBeAnEarlierSends = earlierOwedMayTakeIt || mayBeOverduesReply;
    // One question has one answer within a request: two frames that differ in its turns are a copy and another,
    // unless one may have been an earlier send's reply.
    if (!mayBeAnEarlierSends && std::any_of(me->candidates.begin(), me->candidates.end(), [&](const Candidate& c) {
            return c.ik != ik && !c.mayBeAnEarlierSends;
        }))
        sawCopy(from);
    // A second frame after one send's echo: the first may have been a copy, and this the device's own answer, which
    // shows its pace.
    if (!firstAfterItsEcho) notePaceOfAnotherFrame(serial, after, frame);
    me->candidates.append(Candidate{ik, after, ambiguous, copyOfUnknown});
    me->candidates.back().mayBeOverduesReply = mayBeOverduesReply;
    const bool repeatsFromBefore =
        frame.settles && frame.settles->repeatsFrameRightAfterEcho && frame.settles->repeatedAt < firstEcho;
    // Sooner than its pace, as a repeat of its frame from before the request: what a copy is. (From a device seen
    // copying, an early frame is a copy of the unknown already.)
    me->candidates.back().early = early && repeatsFromBefore;
    me->candidates.back().anothersInItsTurn = anothersReply && ownTurn && !frame.settles->repeatsRightAfterEcho;
    me->candidates.back().ownTurn = ownTurn;
    me->candidates.back().mayBeAnEarlierSends = mayBeAnEarlierSends;
    me->candidates.back().repeatsFromBefore = repeatsFromBefore;
    // What it repeats came before the request's first write: no copy the send set off.
    me->candidates.back().repeatsFromBeforeItsWrite =
        repeatsFromBefore && std::none_of(attempts_.begin(), attempts_.end(), [&](const Attempt& a) {
            return a.serial == serial && a.number == 1 && a.heardBefore < frame.settles->repeatedAt;
        });
    // A frame the device never sent before is no copy: with no send of an earlier request owed any frame, it is
    // this request's answer, unless another such frame came in its wait.
    const bool fresh = !sentBefore(ik, frame.order);
    // An earlier request's send whose turn a frame the device sent before took may have met a copy: its own
    // answer, which may be such a frame if it could answer that request, may still come.
    const auto repeat = closedByRepeat_.constFind(from);
    const bool earlierMetARepeat = repeat != closedByRepeat_.constEnd() && repeat->serial < serial &&
                                   clockMs_() <= repeat->ownAnswerDue && sentTo(ik, repeat->request) &&
                                   couldAnswer(repeat->request, ik);
    if (earlierOwedMayTakeIt) me->behind(1);
    const bool freshAnswer = fresh && !mayBeOverduesReply && !mayAnswerEarlier(serial) && !earlierMetARepeat &&
                             !earlierOwedMayTakeIt &&
                             std::none_of(me->candidates.begin(), me->candidates.end() - 1,
                                          [](const Candidate& c) { return c.fresh; });
    me->candidates.back().fresh = fresh;
    // From a device seen copying, that late answer may be any frame.
    const bool earlierMayAnswer = earlierMetARepeat && seenCopying(from);
    const bool taken = freshAnswer || (!ambiguous && !earlierMayAnswer && !earlierOwedMayTakeIt && firstAfterItsEcho &&
                                       after > me->ambiguousAt);
    if (!taken && me->ambiguousAt == 0) me->ambiguousAt = me->attemptsSent;
    if (!taken) {
        const std::optional<QByteArray> agreed = answerOf(*me);
        if (!agreed || *agreed != ik) {
            me->doubt = true;
            return Verdict::Ambiguous;
        }
    }
    const int attempt = settled == serial ? frame.settles->attempt : 0;
    // A frame the device never sent before is no copy.
    // Sooner than the device's pace after the echo: a copy or an earlier send's reply may come so, the device's own
    // answer at its pace; it is taken only once the attempt's wait is over with no other frame that differs.
    if ((suspect && (!taken || sentBefore(ik, frame.order))) || (early && sentBefore(ik, frame.order))) {
        const bool repeat = frame.settles && frame.settles->repeatsFrameRightAfterEcho;
        me->tentative = Tentative{ik, after, attempt, !taken, repeat};
        return Verdict::Tentative;
    }
    me->agreed = !taken;
    me->answeredBy = attempt;
    return Verdict::Reply;
}

std::optional<QByteArray> ReplyPairing::answerOf(const Waiting& w) const {
    // Two frames with the same bytes, one of them after the echo of an attempt sent to confirm. Frames that equal
    // another question's reply agree only from a device the request's attempts account for, and only where
    // nothing else that fits came: a device that sends copies of that reply sends them after the confirmation's
    // echo too, while its own answer is the frame that equals none.
    // From a device that answered later than the program waits, a frame that equals another question's reply may
    // be that question's late answer, whose send is given up: such frames agree on nothing.
    const bool anyClear = std::any_of(w.candidates.begin(), w.candidates.end(),
                                      [](const Candidate& c) { return !c.ambiguous; });
    const bool accounted = !w.unaccounted && !pastTheBound_.contains(w.request.receiver);
    std::optional<QByteArray> agreed;
    for (const Candidate& c : w.candidates) {
        if (!c.agrees() || c.attempt <= w.ambiguousAt || (c.ambiguous && (anyClear || !accounted))) continue;
        const auto same = std::count_if(w.candidates.begin(), w.candidates.end(),
                                        [&](const Candidate& o) { return o.ik == c.ik && o.agrees(); });
        if (same < 2) continue;
        if (agreed && *agreed != c.ik) return std::nullopt;  // two answers agree: neither is known
        agreed = c.ik;
    }
    return agreed;
}

bool ReplyPairing::waitsOutItsAttempts(quint64 serial) const {
    const Waiting* w = waiting(serial);
    return w && !w->simulated &&
           (w->copies || copiedLately(w->request.receiver) || seenCopying(w->request.receiver));
}

bool ReplyPairing::tentativeHolds(quint64 serial) {
    Waiting* w = waiting(serial);
    if (!w || !w->tentative) return false;
    const Tentative t = *std::exchange(w->tentative, std::nullopt);
    const auto inItsWait = std::count_if(w->candidates.begin(), w->candidates.end(),
                                         [&](const Candidate& c) { return c.attempt == t.after; });
    const auto differs = [&](const Candidate& c) { return c.attempt == t.after && c.ik != t.ik; };
    const bool differ = std::any_of(w->candidates.begin(), w->candidates.end(), differs) ||
                        std::any_of(w->inOtherTurns.begin(), w->inOtherTurns.end(), differs);
    const auto contested = contested_.constFind(w->request.receiver);
    const bool heldByTwo = contested != contested_.constEnd() && contested->contains(t.ik);
    // Alone in the longest wait, a repeat right after the echo of what the device sent before the request was written
    // is what a device that skipped the send sends: its own answer, which a copy comes beside, never came.
    const bool skippedsRepeat =
        inItsWait == 1 && ownAnswerWithinMs(*w) >= kLongestPaceMs &&
        std::any_of(w->candidates.begin(), w->candidates.end(), [&](const Candidate& c) {
            return c.attempt == t.after && c.ik == t.ik && c.repeatsFromBeforeItsWrite;
        });
    if (differ || heldByTwo || skippedsRepeat || (t.agreed && answerOf(*w) != t.ik)) {
        // Two frames that differ in one attempt's wait: one was a copy or a late reply, and neither is known,
        // whatever was remembered of either.
        w->doubt = true;
        if (w->ambiguousAt == 0) w->ambiguousAt = w->attemptsSent;
        return false;
    }
    w->agreed = t.agreed;
    // Where it came with a copy of itself, which of the two came when says nothing of the device's pace.
    w->answeredBy = inItsWait == 1 ? t.attempt : 0;
    w->takenAtWaitsEnd = !t.repeat;
    return true;
}

int ReplyPairing::ownAnswerWithinMs(const Waiting& w) const {
    const quint8 device = w.request.receiver;
    if (w.simulated || (promptFirstSend_.contains(device) && !answersLate(device))) return w.replyWaitMs;
    // A guess by decision: a device that answered its last sends at one lateness answers this one so too.
    if (steadyPace(device)) return replyWait(w.serial);
    return kLongestPaceMs;
}

std::optional<qint64> ReplyPairing::tentativeDecidedAt(quint64 serial) const {
    const Waiting* w = waiting(serial);
    // A device that is late but sends no copies gives no other answer to an attempt: its wait decides.
    if (!w || !w->tentative || !seenCopying(w->request.receiver)) return std::nullopt;
    for (const Attempt& a : attempts_)
        if (a.serial == serial && a.number == w->tentative->after) return a.echoAt + ownAnswerWithinMs(*w);
    return std::nullopt;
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

void ReplyPairing::unaccounted(Waiting& w, bool copies) {
    w.unaccounted = true;
    if (!copies) return;
    w.copies = true;
    copiesAt_[w.request.receiver] = clockMs_();
}

const ReplyPairing::Waiting* ReplyPairing::restartOf(quint64 serial) const {
    for (const Waiting& w : waiting_)
        if (w.earlierStart == serial) return &w;
    return nullptr;
}

bool ReplyPairing::waitedFor(quint8 device, quint64 except) const {
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [&](const Waiting& w) { return w.serial != except && w.request.receiver == device; });
}

void ReplyPairing::dropExpired(bool bytesWaiting) {
    if (bytesWaiting) return;
    const auto before = attempts_.size();
    const qint64 now = clockMs_();
    bool changed = false;
    std::erase_if(attempts_, [&](Attempt& a) {
        if (a.owedMs <= 0 || !(a.lost || (a.expiresAt && *a.expiresAt < now))) return false;
        // A running request still judges the frame its send took.
        if (a.settled && waiting(a.serial)) return false;
        // Owed only while an earlier send it may be a frame behind was, or while a copy may have taken its turn.
        if ((a.owedForDoubt && a.answer) || a.owedForCopy) {
            changed = true;
            return true;
        }
        changed = true;
        if (a.lost || a.overdue || a.simulated) return true;
        a.overdue = true;
        a.expiresAt = *a.expiresAt + (kOverdueMs - kLongestPaceMs);
        return *a.expiresAt <= now;
    });
    if (changed || attempts_.size() != before) settleAllPending();
}

}  // namespace qm
