#pragma once
// Which request a frame from a device answers. The bytes reach the program in the order the bus carried them,
// however late the program reads them, and the interface echoes every frame the program sends: a request and its
// reply are paired by that order, never by when the program happened to read them.
//
// - Before the echo, nothing is a reply. A frame answers a request only if it stands after the echo of one of the
//   request's attempts. Where no echo comes back within kEchoBoundMs, everything the program, the port and the
//   system held when the attempt was written stands before it.
// - A device answers in order. Every attempt it has heard (its echo came) is owed a reply; the device's next frame
//   that could be that reply settles the oldest one owed. A frame that settles an attempt of a request still
//   waiting belongs to that request; one that settles an ended request's attempt is its late reply.
// - A device owes nothing when the next request to it goes out: an attempt left unanswered is owed until its late
//   reply came or kOwedQuietMs (one reply wait if longer) passed after its request ended with the device quiet
//   (`owes`). A skip costs that once, never an answer.
// - Bytes alone never make a frame a repeat. A frame equal to an earlier reply of the device to another question
//   (kRepeatMemoryMs) is the weakest candidate: the request takes it only when nothing else that fits arrives before
//   its deadline, so a genuine identical answer costs at most one wait. A poll (the same question) takes it at once,
//   a bare status reply cannot be told from a new one, and a simulated reply is never suspected.
#include "bus/BusRequester.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>

#include <deque>
#include <optional>

namespace qm {

// A frame cut from the line while a request runs, with its place on the line.
struct StackedFrame {
    QByteArray frame;        // as received
    quint64 order = 0;       // how many frames were cut before it, plus one
    qint64 endPosition = 0;  // the bytes received up to its last byte
    std::optional<quint64> settles;  // the request whose owed reply it is, by the device's order
    bool echo = false;               // the echo of an attempt
};

class ReplyPairing {
public:
    enum class Verdict {
        Reply,            // the reply to the request (its command filter is judged by the request)
        NotWanted,        // from another device, or to another receiver
        LateReply,        // the late reply to a request that has ended
        BeforeRequest,    // sent by the asked device before the request's echo
        OtherShape,       // from the device with the wanted status, but not the reply's shape
        ForOtherRequest,  // for a request that is still waiting, interrupted by this one
        Repeat,           // equal to an earlier reply of the device to another question: taken only as the last resort
        Undecided,        // after the write, but its echo has not come yet: before or after it is not known
    };

    // How long an echo may take before the interface counts as one that does not echo.
    static constexpr int kEchoBoundMs = 150;
    static constexpr int kRepeatMemoryMs = 3000;
    static constexpr int kOwedQuietMs = 1000;

    explicit ReplyPairing(int echoBoundMs = kEchoBoundMs) : echoBoundMs_(echoBoundMs) {}

    // A request starts; its serial names it until `end`. A simulated request's replies are canned, never late and
    // never repeats.
    quint64 begin(const BusRequest& request, bool simulated);
    // An attempt went out as `lineFrame`, written when `linePosition` bytes had reached the program, the port or the
    // system. The device owes it a reply once the echo has come.
    void attemptSent(quint64 serial, const QByteArray& lineFrame, qint64 linePosition);
    // Every frame cut from the line, in order (`ik`: its I/K form, empty when it has none): echoes are known and
    // owed replies settled. Gives the frame its place.
    StackedFrame heard(const QByteArray& lineFrame, const QByteArray& ik, qint64 endPosition);
    // The request took `reply` (I/K form) as its answer.
    void answered(quint64 serial, const QByteArray& reply);
    // The request ended; `replyWaitMs` is the wait of one of its attempts.
    void end(quint64 serial, int replyWaitMs);
    // True while `device` still owes a reply to a request that has ended. While `bytesWaiting` (bytes that reached
    // the port are not read yet) the late reply may be among them: nothing owed is given up.
    bool owes(quint8 device, bool bytesWaiting);
    // True while no attempt waits for its echo or reply: the line's frames need no bookkeeping.
    bool idle() const { return attempts_.empty(); }

    // What `frame` (`ik`: its I/K form, at least 4 bytes) is to the request `serial`. With `deadline` the wait has
    // ended: an echo that has not come will not come. While `bytesWaiting` an overdue echo may still be among them.
    Verdict judge(const StackedFrame& frame, const QByteArray& ik, quint64 serial, bool deadline,
                  bool bytesWaiting = false);

private:
    struct Waiting {
        quint64 serial;
        BusRequest request;
        bool simulated = false;
        bool answered = false;
    };
    // One attempt sent, from its write until its reply came or it is no longer expected.
    struct Attempt {
        quint64 serial;
        BusRequest request;
        QByteArray lineFrame;
        qint64 linePosition = 0;
        QElapsedTimer sent;
        std::optional<quint64> echoOrder;  // the echo's place, once it came
        bool settled = false;
        bool simulated = false;
        QDeadlineTimer expiry{QDeadlineTimer::Forever};  // set once its request ends unanswered
    };
    struct Remembered {
        BusRequest question;
        QByteArray reply;
        QDeadlineTimer until;
    };
    Waiting* waiting(quint64 serial);
    bool waitedFor(quint8 device, quint64 except) const;
    // True when the attempt's place on the line is known and `frame` stands after it; empty while not known.
    std::optional<bool> standsAfter(const Attempt& a, const StackedFrame& frame, bool deadline,
                                    bool bytesWaiting) const;
    void dropExpired(bool bytesWaiting);

    QList<Waiting> waiting_;
    std::deque<Attempt> attempts_;
    std::deque<Remembered> remembered_;
    int echoBoundMs_;
    quint64 nextSerial_ = 1;
    quint64 framesHeard_ = 0;
};

}  // namespace qm
