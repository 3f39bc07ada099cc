#pragma once
// A fake bus interface on a pseudo-terminal: the program opens the slave through the port catalogue, and this
// end, the master, behaves like the interface: every byte written comes straight back as the echo, requests are
// answered from a table after a short delay, and a test can put any bytes on the bus. Replies go out on time
// whatever the program's event loop does (a device does not wait for it), and a sender answers in order, as a
// real device does: a reply never goes out before one the same sender was given to send earlier.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace qmtest {

class PtyBus : public QObject {
    Q_OBJECT
public:
    PtyBus();
    ~PtyBus() override;

    bool isOpen() const { return master_ >= 0; }
    QString slavePath() const { return slavePath_; }

    // Bytes from the bus, as a device sends them.
    void send(const QByteArray& bytes);
    // The same, `delayMs` from now: on time whatever the program's event loop does, and never before bytes the
    // same sender was given to send earlier.
    void sendLater(const QByteArray& bytes, int delayMs);
    // When the written bytes contain `request`, `reply` goes out `delayMs` later; `times` < 0 means every time.
    // With `repeatAfterMs` >= 0 the reply goes out once more that much after the first.
    void answer(const QByteArray& request, const QByteArray& reply, int delayMs = 5, int times = -1,
                int repeatAfterMs = -1);
    void setEcho(bool on) { echo_ = on; }

    // Everything the program wrote, and how often a frame appears in it.
    const QByteArray& written() const { return written_; }
    int timesWritten(const QByteArray& frame) const;

    // True while a reply (or its repeat) is still to go out.
    bool repliesDue();

    // The master's end closes: reads on the slave fail.
    void hangUp();
    // The slave's line as the program left it: "9600 baud, 1 stop bits" (a pseudo-terminal keeps no parity
    // and always 8 data bits).
    QString lineSettings() const;

private:
    void onReadable();
    // Sends `bytes` at `due` on clock_, from the reply thread.
    void sendAt(qint64 due, const QByteArray& bytes);
    // sendAt, but never before bytes of the same sender queued earlier; gives the time they go out.
    qint64 sendInSenderOrder(qint64 due, const QByteArray& bytes);
    void runReplies();

    struct Answer {
        QByteArray request;
        QByteArray reply;
        int delayMs;
        int times;
        int repeatAfterMs;
    };
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QByteArray written_;
    QByteArray pending_;
    QList<Answer> answers_;
    bool echo_ = true;
    QElapsedTimer clock_;
    QHash<quint8, qint64> lastReplyDue_;  // by the reply's sender, on clock_

    std::mutex writing_;  // one write to the master at a time, and none once it is closed
    std::mutex queueLock_;
    std::condition_variable queueChanged_;
    std::multimap<qint64, QByteArray> dueReplies_;  // by due time; equal times keep their order
    bool stopping_ = false;
    std::thread replies_;
};

}  // namespace qmtest
