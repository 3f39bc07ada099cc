#pragma once
// The one way a coding is written into a device. Every coding window hands its fields, steps and progress texts
// to this job, which keeps the order that protects the car: the fields checked before anything is sent, the
// user's confirmation, the device's identity (none on a real bus: nothing written), the bytes to write taken once
// as a snapshot, only the snapshot written, every written area read back right after its own write and compared
// byte for byte, so that a later area is only ever written over a verified one. A read-back that differs is an
// error, never a success. Every write is judged by the status its reply carries; none is sent again because of
// it, except to a busy device. A job that fails says where it stopped and what it left in the device
// (CodingFailure, codingFailureText); a job a step refuses before anything is written keeps the refusal's text
// (refuseCoding). The job knows no window: what it shows goes through its callbacks.
#include "bus/BusRequester.h"
#include "bus/Identity.h"
#include "frame/core/QmError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace qm {

class CodingJob;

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
    QString name;               // names a step after the writes in a failure; empty: its progress text, quoted
};

// One area of the device's coding memory: written with `writeCommand` + `bytes`, then read back with
// `readBackCommand`, whose reply must carry `bytes` from its fifth byte on (or pass `readBackMatches`).
//
// The write takes a reply with any status and judges it: 0xA0 is acknowledged; a busy device (0xA1) is asked
// again after `busyWaitMs`, up to `busyTries` requests in all; any other status, or a device still busy after the
// last try, fails the write with the status's name as the error's description (number 0), or with the error
// `judgeWriteReply` raises. Only silence makes the job send the same write again (`writeTries`).
struct CodingArea {
    int writeStep = 0;
    QString writeText;
    int verifyStep = 0;
    QString verifyText;
    QByteArray writeCommand;     // 09, offset high, offset low
    QByteArray readBackCommand;  // 08, offset high, offset low, length
    QByteArray bytes;            // the snapshot
    QString writeReply;          // the canned acknowledgement for simulation mode
    // Names the area in a failure ("Coding block 3", a field's label). Unnamed areas of a snapshot with several
    // are counted ("area 2"); the one area of a snapshot is not named.
    QString name;
    QString writeSource;         // put (with a full stop) in front of the source of an error of the write

    int writeTries = 1;             // the write asked again after an empty reply, up to this many times in all
    int writeWaitAfterEmptyMs = 0;  // the pause after every empty reply to the write
    int writeReplyTimeoutMs = 0;    // the wait per attempt of the write; 0 follows "ComTimeout"
    // The window's own judgement of a write's reply, after the busy retries: it raises to stop the job (its
    // error then describes a refusal in the window's words). It is asked for an acknowledged reply too (an
    // acknowledgement of an unexpected form). A status other than acknowledged fails the write even when it
    // does not raise.
    std::function<void(const QByteArray& reply)> judgeWriteReply;
    // When set, the read-back's reply is judged by this in place of the byte compare from its fifth byte.
    std::function<bool(const QByteArray& reply)> readBackMatches;
    QString readBackReply;  // the canned read-back; empty: builtReadBackReply of `bytes`
    // The read-back's reply shape where the device fixes it (see BusRequest): a reply of another shape is never
    // taken for it, so a late reply to an earlier request cannot pass for the bytes read back.
    int readBackReplyLength = 0;
    QByteArray readBackReplyData;
    QList<ReplyDataLength> readBackReplyDataLengths;
    // The write's reply shape where the device fixes it (an echo of the value's id, a fixed length), so that a
    // repeat of an earlier reply is never taken as the write's answer. The restore's write has the same shape.
    int writeReplyLength = 0;
    QByteArray writeReplyData;
    // Names the value the write and the read-back ask about where neither reply repeats an id: the device's reply
    // to one is no answer of another question to the other (see BusRequest::valueId).
    QByteArray valueId;
    // The device echoes `bytes` from the fifth byte of its acknowledgement on; an echo that differs fails the
    // write. In simulation mode an acknowledgement without `writeReply` is then built from the bytes written.
    bool echoed = false;
    // Written back with `writeCommand` when the echo differs: the area as it was read before the write. The
    // restore counts only when its own echo equals these bytes.
    QByteArray restoreBytes;
    int busyTries = 3;
    int busyWaitMs = 100;
};

// The bytes to write, taken once; nothing else is written.
struct CodingSnapshot {
    std::vector<CodingArea> areas;
    std::vector<CodingStep> after;  // after every area has been verified (a restart, ...)
};

// Where a failed coding job stopped.
enum class CodingStage {
    BeforeWrites,  // fields, confirmation, identity, the reads or the snapshot: nothing was sent
    Write,         // an area's write: no reply, a refusal, still busy, an echo that differs
    ReadBack,      // an area's read-back: no reply, or bytes that differ from those written
    Restore,       // the old bytes written back after an echo that differed: no reply, a refusal, another echo
    After,         // a step after the writes (a restart): every area is written and verified
};

// What a coding job that ended in an error left in the device.
struct CodingFailure {
    QmError error;  // the error that ended the job, as raised (a restore's own error when the restore failed)
    CodingStage stage = CodingStage::BeforeWrites;
    QString where;         // the failing area's name, or the step's after the writes; empty before the writes
    QStringList verified;  // the areas written and read back unchanged before it: in the device now
    // The failing area's write was sent and the device neither refused it by its status nor took a verified
    // restore: the area may hold the new bytes, or others.
    bool areaMayHaveChanged = false;
    // The failing area's echo differed and its old bytes were written back and echoed unchanged.
    bool restored = false;
    std::optional<quint8> status;  // the reply status that refused the failing write (or restore)

    // Nothing in the device was changed by the job.
    bool nothingWritten() const { return verified.isEmpty() && !areaMayHaveChanged && !restored; }
    // Only a step after the writes failed: the coding itself is written and verified.
    bool codingVerified() const { return stage == CodingStage::After; }
};

// A coding refused before anything was written (another device than the one read, fields that cannot be coded,
// a device the window cannot code), and the box that tells the user why.
struct CodingRefusal {
    QString text;
    QString title;
    bool warning = true;  // the box has the warning sign
};

// Ends a coding job from one of its steps before anything is written: the job ends as the user's cancel (error
// 18, never shown) and keeps the refusal (CodingJob::refusal()), which the window then shows through
// showCodingRefusal. Raised once a write has been sent, it fails the job like any error, with its text.
[[noreturn]] void refuseCoding(CodingRefusal refusal);
void showCodingRefusal(QWidget* owner, const CodingRefusal& refusal);

// The error a coding job that failed ends in: once something was sent, its text says where the job stopped and
// what the device holds now (codingFailureText); before that, the error as raised.
QmError codingError(const CodingJob& job, const QmError& error);

// The text of the error box for a failed coding job: the error's description, where the job stopped, and what
// the device now holds (the areas written and verified before, whether the failing area may have changed or was
// restored, or that nothing has been written). A failure after the writes says that the coding is written and
// verified and only that step failed.
QString codingFailureText(const CodingFailure& failure);

// A further device that must give its identity before anything is written.
struct IdentityCheck {
    quint8 device = 0;
    int step = 0;
    QString text;
};

// Runs `body`; an error it raises gets `source` (with a full stop) in front of its source, when one is given: the
// error source of a step, an area's write or a block read.
template <class Body>
decltype(auto) withErrorSource(const QString& source, Body&& body) {
    return source.isEmpty() ? body() : chain(source, body);
}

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
    // An area's write was acknowledged (and its echo matched); `restore`: its old bytes were written back and
    // echoed unchanged.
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
    // After a run that raised: where it stopped and what it left in the device; none after a good run.
    const std::optional<CodingFailure>& failure() const { return failure_; }
    // After a run a step refused (refuseCoding) before anything was written: what the user is told.
    const std::optional<CodingRefusal>& refusal() const { return refusal_; }

    // The progress text of the step running or failed; empty before the first step.
    const QString& stepText() const { return stepText_; }
    const DeviceIdentity& identity() const { return identity_; }
    // True once the first write has been sent: a job that ends after it may have changed the device.
    bool wroteAny() const { return wroteAny_; }

private:
    void runSteps();
    void begin(int step, const QString& text);
    QByteArray ask(const CodingStep& step);
    void write(const CodingArea& area);
    QByteArray send(const CodingArea& area, const QByteArray& bytes);
    void judgeStatus(const CodingArea& area, const QByteArray& reply);
    void verify(const CodingArea& area);

    BusRequester& link_;
    CodingJobPlan plan_;
    QString stepText_;
    DeviceIdentity identity_;
    bool wroteAny_ = false;
    // Where the job is, for the failure.
    CodingFailure at_{QmError(0, QString(), QString())};
    std::optional<CodingFailure> failure_;
    std::optional<CodingRefusal> refusal_;
};

}  // namespace qm
