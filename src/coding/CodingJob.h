#pragma once
// The one way a coding is written into a device. Every coding window hands its fields, steps and progress texts
// to this job, which keeps the order that protects the car: the fields checked before anything is sent, the
// user's confirmation, the device's identity (none on a real bus: nothing written), the bytes to write taken once
// as a snapshot, only the snapshot written, every written area read back and compared byte for byte. A read-back
// that differs is an error, never a success. The job knows no window: what it shows goes through its callbacks.
#include "bus/BusRequester.h"
#include "bus/Identity.h"
#include "frame/QmError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace qm {

// What the job does when the device gives no identity.
enum class MissingIdentity {
    Stop,               // the no-response error; nothing is written
    GoOnIfSimulating,   // in simulation mode the job goes on with the empty identity; on a real bus it stops
};

// One request of the job that writes nothing: a read before the writes, or a command after them.
struct CodingStep {
    int number = 0;             // the step's number, for the progress
    QString progressText;
    BusRequest request;
    int tries = 1;              // asked again after an empty result, up to this many times in all
    int waitAfterEmptyMs = 0;   // the pause after every empty result
    std::function<void(const QByteArray& reply)> received;  // what the reply tells the caller, after its check
    QString errorSource;        // put (with a full stop) in front of the source of an error of this step
};

// One area of the device's coding memory: written with `writeCommand` + `bytes`, then read back with
// `readBackCommand`, whose reply must carry `bytes` from its fifth byte on (or pass `readBackMatches`).
struct CodingArea {
    int writeStep = 0;
    QString writeText;
    int verifyStep = 0;
    QString verifyText;
    QByteArray writeCommand;     // 09, offset high, offset low
    QByteArray readBackCommand;  // 08, offset high, offset low, length
    QByteArray bytes;            // the snapshot
    QString writeReply;          // the canned acknowledgement for simulation mode
    QString name;                // names the area in the error of a read-back that differs
    QString writeSource;         // put (with a full stop) in front of the source of an error of the write

    int writeTries = 1;             // the write asked again after an empty reply, up to this many times in all
    int writeWaitAfterEmptyMs = 0;  // the pause after every empty reply to the write
    int writeReplyTimeoutMs = 0;    // the wait per attempt of the write; 0 follows "ComTimeout"
    // When set, the write takes a reply with any status byte and this judges it: it raises to stop the job
    // (nothing further is written). Without it only an acknowledgement counts as a reply.
    std::function<void(const QByteArray& reply)> judgeWriteReply;
    // When set, the read-back's reply is judged by this in place of the byte compare from its fifth byte.
    std::function<bool(const QByteArray& reply)> readBackMatches;
    QString readBackReply;  // the canned read-back; empty: builtReadBackReply of `bytes`
    // The device echoes `bytes` from the fifth byte of its acknowledgement on; an echo that differs fails the
    // write. In simulation mode an acknowledgement without `writeReply` is then built from the bytes written.
    bool echoed = false;
    // Written back with `writeCommand` when the echo differs: the area as it was read before the write.
    QByteArray restoreBytes;
    // More than 0: the write takes any status and judges it here. A busy device is asked again after
    // `busyWaitMs`, up to this many requests in all; a status other than acknowledged then fails the write,
    // with the status's name as the error's description (number 0).
    int busyTries = 0;
    int busyWaitMs = 100;
};

// The bytes to write, taken once; nothing else is written.
struct CodingSnapshot {
    std::vector<CodingArea> areas;
    std::vector<CodingStep> after;  // after every area has been verified (a restart, ...)
    // Each area read back right after its own write, so a later area is written only over a verified one.
    bool verifyEachWrite = false;
};

// A further device that must give its identity before anything is written.
struct IdentityCheck {
    quint8 device = 0;
    int step = 0;
    QString text;
};

// The canned reply of a read-back: `device`, the data length + 3, `to`, 0xA0, the data and the XOR of all bytes,
// as hex text; in simulation mode the device gives back exactly what was written.
QString builtReadBackReply(quint8 device, quint8 to, const QByteArray& data);

struct CodingJobPlan {
    quint8 device = 0;
    MissingIdentity missingIdentity = MissingIdentity::Stop;
    int identityStep = 1;
    QString identityText;
    QString identityReply;  // the canned identity for simulation mode; empty: the device's usual one; " ": none
    std::optional<quint8> identityDevice;  // whose identity comes first; none: `device`
    std::vector<IdentityCheck> furtherIdentities;  // asked in order after it; each must answer, simulated or not

    // Raises when a field cannot be coded; runs first, before anything is asked or sent.
    std::function<void()> checkFields;
    // The user's confirmation; false ends the job as the user's cancel (error 18) with nothing sent.
    std::function<bool()> confirm;
    // Once confirmed, before the first request: the log line, the progress window, the fields made read-only.
    std::function<void()> started;
    // Raises when the identity is not that of the device the fields were read from; nothing is written then.
    std::function<void(const DeviceIdentity&)> checkIdentity;
    // The steps before the writes (reads only), once the identity is known.
    std::function<std::vector<CodingStep>(const DeviceIdentity&)> readsBefore;
    // The snapshot, taken once after those reads and before the first write.
    std::function<CodingSnapshot(const DeviceIdentity&)> snapshot;
    // A step begins: its number and progress text.
    std::function<void(int step, const QString& text)> progress;
    // An area's write was acknowledged (`restore`: its old bytes were written back).
    std::function<void(const CodingArea& area, bool restore)> written;
    // An area's echo differs from the bytes written; called before its old bytes are written back.
    std::function<void(const CodingArea& area, const QByteArray& echo)> echoDiffers;
};

class CodingJob {
public:
    CodingJob(BusRequester& link, CodingJobPlan plan);

    // Runs the job to its end or its first error, which is raised; the bus is held throughout.
    void run();
    // Runs the job like run() and gives back the error that ended it, if any.
    std::optional<QmError> runCaught();

    // The progress text of the step running or failed; empty before the first step.
    const QString& stepText() const { return stepText_; }
    const DeviceIdentity& identity() const { return identity_; }
    // True once the first write has been sent: a job that ends after it may have changed the device.
    bool wroteAny() const { return wroteAny_; }

private:
    void begin(int step, const QString& text);
    QByteArray ask(const CodingStep& step);
    void write(const CodingArea& area);
    QByteArray send(const CodingArea& area, const QByteArray& bytes);
    void verify(const CodingArea& area);

    BusRequester& link_;
    CodingJobPlan plan_;
    QString stepText_;
    DeviceIdentity identity_;
    bool wroteAny_ = false;
};

}  // namespace qm
