#pragma once
// Which request a frame from a device answers. A device answers its requests in order, a slow one after the
// request may have given up: its late reply must never be taken by the next request that asks it. So every attempt
// sent is owed a reply, and the next frame from the device (to the reply's receiver) settles the oldest one owed.
// A frame that settles an attempt of a request that has ended is the late reply: dropped. A frame that settles an
// earlier attempt of the same question is as good an answer as its own.
//
// Owed replies of an ended request are kept for kLateReplyWaits of its waits. A working device that misses its
// time-out does so by a fraction of it; a reply lost on the bus must not hold the device for longer than that.
// A frame that carries the reply's status but not its shape is no late reply to it: the device has gone past it.
#include "bus/BusRequester.h"

#include <QByteArray>
#include <QDeadlineTimer>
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
    };

    static constexpr int kLateReplyWaits = 5;

    // A request starts; its serial names it until `end`.
    quint64 begin(const BusRequest& request);
    // An attempt of the request went out: the device owes it a reply.
    void attemptSent(quint64 serial);
    // The request ended: what is still owed to it is expected for `graceMs` more.
    void end(quint64 serial, int graceMs);

    // What the frame (I/K form, at least 4 bytes) is to the request `serial`. A frame that answers an owed attempt
    // settles it.
    Verdict judge(const QByteArray& ik, quint64 serial);

private:
    struct Waiting {
        quint64 serial;
        BusRequest request;
    };
    struct Owed {
        quint64 serial;
        BusRequest request;
        QDeadlineTimer expiry{QDeadlineTimer::Forever};  // set once the request ends
    };
    const Waiting* waiting(quint64 serial) const;
    bool waitedFor(quint8 device, quint64 except) const;
    void dropExpired();

    QList<Waiting> waiting_;
    std::deque<Owed> owed_;
    quint64 nextSerial_ = 1;
};

}  // namespace qm
