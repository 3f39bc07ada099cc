#pragma once
// A fake bus interface on a pseudo-terminal: the program opens the slave through the port catalogue, and this
// end, the master, behaves like the interface: every byte written comes straight back as the echo, requests are
// answered from a table, and a test can put any bytes on the bus. The interface and the devices do not wait for
// the program: one thread of their own reads what the program writes, echoes it, and sends the replies when they
// are due, whatever the program's main thread is doing. A sender answers in order, as a real device does: a reply
// never goes out before one the same sender was given to send earlier. A repeat holds nothing back: the sender's
// later replies go out on their own time, and the repeat may come after them.
//
// A reply (and its repeat) can go out a time after the request, or on an event of the line: right after the
// request's own echo, right before or right after the echo of the next frame the program writes. The line's order is
// what a test can rely on; the clock of a loaded machine is not. A device with a state of its own (a memory the
// program writes) answers from the same thread through a responder, and the bus keeps the line's order of what the
// program wrote and what went back, for a test to decide by.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qmtest {

class PtyBus : public QObject {
    Q_OBJECT
public:
    // When a reply goes out.
    enum class ReplyWhen {
        AfterMs,         // `delayMs` after the request was seen
        RightAfterEcho,  // right after the request's echo (after what the sender was given to send before)
        AfterNextEcho,   // right after the echo of the program's next frame (a retry, another request)
    };
    // When the reply goes out once more.
    enum class RepeatWhen {
        Never,
        AfterMs,         // `repeatAfterMs` after the reply
        BeforeNextEcho,  // the program's next frame is seen: the repeat goes out first, then the frame's echo
        AfterNextEcho,   // right after the echo of the program's next frame
    };
    // How a device answers a request. "The program's next frame" counts from when the reply went out (for a
    // repeat) or from the request (for a late reply); both frames must come in separate writes to be told apart.
    struct Reply {
        QByteArray bytes;  // empty: the request is taken off the line and not answered
        ReplyWhen when = ReplyWhen::AfterMs;
        int delayMs = 5;
        int times = -1;  // how many requests it answers; < 0: every one
        RepeatWhen repeat = RepeatWhen::Never;
        int repeatAfterMs = 0;
        // A frame the sender puts on the line right before the reply (not before its repeat), in its order: what a
        // unit on a car says to other units between its answers. Asked in the bus's thread as the reply is queued;
        // an empty frame: nothing.
        std::function<QByteArray()> before;
    };

    // How long a link talking to this interface waits for an echo before it takes the interface for one that does
    // not echo (LinkEngine::setEchoBoundMs). The echo comes from the bus's thread, which a loaded machine may hold
    // up longer than a real interface takes.
    static constexpr int kEchoBoundMs = 1000;

    PtyBus();
    ~PtyBus() override;
    PtyBus(const PtyBus&) = delete;
    PtyBus& operator=(const PtyBus&) = delete;

    bool isOpen() const { return master_ >= 0; }
    QString slavePath() const { return slavePath_; }
    // The path a program under test opens: the slave under a name of this bus's own. The serial port's lock file
    // is named after the path opened, and test programs running side by side in separate terminal namespaces, or
    // one after another, get a slave of the same number.
    QString portPath() const { return portPath_; }

    // Bytes from the bus, as a device sends them.
    void send(const QByteArray& bytes);
    // The same, `delayMs` from now: on time whatever the program's event loop does, and never before bytes the
    // same sender was given to send earlier.
    void sendLater(const QByteArray& bytes, int delayMs);
    // When the written bytes contain `request`, the device answers as `reply` says. Entries are tried in the
    // order they were given.
    void answer(const QByteArray& request, const Reply& reply);
    // `reply` goes out `delayMs` later; `times` < 0 means every time. With `repeatAfterMs` >= 0 the reply goes
    // out once more that much after the first.
    void answer(const QByteArray& request, const QByteArray& reply, int delayMs = 5, int times = -1,
                int repeatAfterMs = -1);
    void setEcho(bool on) { echo_ = on; }

    // A device that answers from a state of its own: called in the bus's thread for each frame the program writes
    // (cut by its length byte, as on the I/K bus), once the frame's echo and what was held for it have gone out.
    // Its replies go out in their order as a table's answers do (`times` aside). It runs with the bus's lock held:
    // it never calls the bus, and guards what it shares with the test. An empty one answers nothing; once this
    // returns, the old one is no longer called.
    using Responder = std::function<QList<Reply>(const QByteArray& frame)>;
    void respond(Responder responder);

    // Everything the program wrote, and how often a frame appears in it: what it wrote up to the call, read off
    // the line first.
    QByteArray written() const;
    int timesWritten(const QByteArray& frame) const;
    // True when `sender` put a frame on the line after the echo of the program's first write holding `frame` and
    // before the echo of its next write: where the program's request waits for its answer. Decided by the line's
    // order as the bus carried it, up to the call.
    bool sentAfterTheEchoOf(const QByteArray& frame, quint8 sender) const;
    // The line as the bus carried it, one piece a line, in order: when (ms since the bus was made), whose (what the
    // program wrote, its echo, what a device or the test sent) and the bytes. A test that fails prints it as the bus
    // goes, so a failure on a loaded machine can be read from its output.
    std::string lineAsCarried() const;
    // Now, on the clock of the line's times.
    qint64 lineClockMs() const { return clock_.elapsed(); }

    // True while a reply (or its repeat) is still to go out on the clock. Bytes held for the program's next frame
    // do not count: they go out only once it writes.
    bool repliesDue();

    // The master's end closes: reads on the slave fail.
    void hangUp();
    // The slave's line as the program left it: "9600 baud, 1 stop bits" (a pseudo-terminal keeps no parity
    // and always 8 data bits).
    QString lineSettings() const;
    // The bytes the system holds at the program's end of the line, sent and not yet read; -1 when it cannot
    // tell. A program that is not running (stopped) leaves everything sent there.
    int heldForTheProgram() const;

private:
    // Bytes to go out, and what follows once they have.
    struct Outgoing {
        QByteArray bytes;
        RepeatWhen then = RepeatWhen::Never;
        int thenAfterMs = 0;
        bool repeat = false;  // outside the sender's order
        QByteArray before;    // goes out right before `bytes`
    };
    struct Held {
        Outgoing out;
        bool beforeEcho;
    };
    struct Entry {
        QByteArray request;
        Reply reply;
    };
    // Bytes on the line, in the order the bus carried them.
    enum class Carried { Written, Echo, Sent };  // by the program; its echo; by a device or the test
    struct OnTheLine {
        Carried by;
        QByteArray bytes;
        qint64 atMs = 0;  // on clock_
    };

    void run();
    void wake() const;
    // Waits until the thread has read what the master held at the call.
    void catchUp() const;
    // Reads what the program wrote; false once the master can no longer be read.
    bool readMaster();
    void onFrame(const QByteArray& bytes);
    // Queues or holds one reply to a frame the program wrote, as `reply.when` says. Called with lock_ held.
    void queueReply(const Reply& reply, qint64 now);
    void sendDue();
    // Puts `out` to be written now (it goes out at `at` on clock_) and arranges its repeat. Called with lock_
    // held.
    void release(const Outgoing& out, qint64 at);
    // Queues `out` for `due` on clock_, never before bytes of the same sender queued earlier; gives the time it
    // goes out. Called with lock_ held.
    qint64 queueInSenderOrder(qint64 due, const Outgoing& out);
    // Sends `out` at once unless its sender still has replies queued: then right after them. A repeat goes at once.
    void releaseInSenderOrder(const Outgoing& out, qint64 now);
    void writeMaster(const QByteArray& bytes, Carried by = Carried::Sent);
    void carried(Carried by, const QByteArray& bytes);

    std::atomic<int> master_ = -1;
    int slave_ = -1;
    int wake_ = -1;
    QString slavePath_;
    QTemporaryDir portDir_;
    QString portPath_;
    std::atomic<bool> echo_ = true;
    QElapsedTimer clock_;

    std::mutex writing_;  // one write to the master at a time, and none once it is closed
    mutable std::mutex lock_;  // everything below
    std::condition_variable hungUp_;
    QByteArray written_;
    QByteArray pending_;  // written, not yet matched to a request
    QList<Entry> answers_;
    QHash<quint8, qint64> lastDue_;  // by the sender, on clock_
    std::multimap<qint64, Outgoing> due_;  // by due time; equal times keep their order
    std::vector<Held> onNextFrame_;
    // Released under the lock, written once it is let go, in this order; the echo marked.
    std::vector<std::pair<QByteArray, bool>> sending_;
    Responder responder_;
    QByteArray unanswered_;  // written, not yet a whole frame for the responder
    mutable std::condition_variable caughtUp_;
    mutable quint64 readsAsked_ = 0;
    quint64 readsDone_ = 0;
    bool readable_ = true;  // the master can be read
    bool hangUpAsked_ = false;
    bool stopping_ = false;
    mutable std::mutex lineLock_;  // line_ only; taken last
    std::vector<OnTheLine> line_;
    std::thread thread_;
};

}  // namespace qmtest
