#pragma once
// Which request a frame from a device answers. A device answers its requests in order, a slow one after the
// request may have given up, and some devices send a reply twice or skip a request they do not know.
//
// Every attempt sent is owed a reply; the next frame from the device (to the reply's receiver) settles the oldest
// one owed. A frame that settles an earlier attempt of the same question is as good an answer as its own.
// - A request that was answered may still be owed the replies of its earlier attempts: such a frame is dropped
//   as a late reply for kLateReplyWaits of its waits.
// - A request that none of its attempts answered is owed one late reply at most, for one reply wait after it gave
//   up, and only a frame that has its reply's shape and not the waiting request's settles it: a device that skips
//   a request must not cost the next request its answers. Once the device answers a later request nothing is owed.
// - A frame byte-identical to the reply just taken from the device, within one reply wait, is that reply sent
//   again, unless the same question is asked again (a poll): then it is as good an answer. A bare status reply
//   (nothing after its status byte) cannot be told from a new one and is left to the requests' shapes.
#include "bus/BusRequester.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>

#include <deque>

namespace qm {

class ReplyPairing {
public:
    enum class Verdict {
        Reply,            // the reply to the request (its command filter is judged by the request)
        NotWanted,        // from another device, or to another receiver
        LateReply,        // the late reply to a request that has ended
        OtherShape,       // from the device with the wanted status, but not the reply's shape
        ForOtherRequest,  // for a request that is still waiting, interrupted by this one
        Repeat,           // the reply just taken from the device, sent again
    };

    static constexpr int kLateReplyWaits = 5;

    // A request starts; its serial names it until `end`.
    quint64 begin(const BusRequest& request);
    // An attempt of the request went out: the device owes it a reply.
    void attemptSent(quint64 serial);
    // The request took `reply` (I/K form) as its answer; the same bytes within `repeatWindowMs` are a repeat.
    void answered(quint64 serial, const QByteArray& reply, int repeatWindowMs);
    // The request ended; `replyWaitMs` is the wait of one of its attempts.
    void end(quint64 serial, int replyWaitMs);

    // What the frame (I/K form, at least 4 bytes) is to the request `serial`. A frame that answers an owed attempt
    // settles it.
    Verdict judge(const QByteArray& ik, quint64 serial);

private:
    struct Waiting {
        quint64 serial;
        BusRequest request;
        bool answered = false;
    };
    struct Owed {
        quint64 serial;
        BusRequest request;
        bool unanswered = false;  // its request got no reply at all
        QDeadlineTimer expiry{QDeadlineTimer::Forever};  // set once the request ends
    };
    struct Taken {
        BusRequest question;
        QByteArray reply;
        QDeadlineTimer until;
    };
    Waiting* waiting(quint64 serial);
    bool waitedFor(quint8 device, quint64 except) const;
    void dropExpired();

    QList<Waiting> waiting_;
    std::deque<Owed> owed_;
    QHash<quint8, Taken> lastTaken_;  // by device
    quint64 nextSerial_ = 1;
};

}  // namespace qm
