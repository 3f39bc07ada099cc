#include "coding/CodingJob.h"

#include "bus/DeviceNames.h"
#include "bus/DiagRequests.h"
#include "bus/Frame.h"
#include "bus/Reply.h"
#include "frame/core/ByteText.h"
#include "frame/core/DialogPresenter.h"
#include "frame/core/Language.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"

#include <utility>

namespace qm {

QString builtReadBackReply(quint8 device, quint8 to, const QByteArray& data) {
    QByteArray frame;
    frame.append(char(device));
    frame.append(char(data.size() + 3));
    frame.append(char(to));
    frame.append(char(diag::kAcknowledged));
    frame.append(data);
    frame.append(char(calcXorChecksum(frame)));
    return BytesToHex(frame);
}

namespace {

// Carries a refusal past every error chain (chain() passes on QmError only) to the job.
struct CodingRefused {
    CodingRefusal refusal;
};

QString withName(int textId, const QString& name) { return LoadResString(textId).replace(QStringLiteral("%%"), name); }

// The areas as a failure names them: their own names, or counted when a snapshot has several.
QStringList areaNames(const std::vector<CodingArea>& areas) {
    QStringList names;
    for (size_t i = 0; i < areas.size(); ++i) {
        const QString& own = areas[i].name;
        names.append(!own.isEmpty() || areas.size() == 1 ? own : withName(1688, QString::number(i + 1)));
    }
    return names;
}

// A step after the writes: its own name, or its progress text without the trailing dots, quoted.
QString stepName(const CodingStep& step) {
    if (!step.name.isEmpty()) return step.name;
    QString text = step.progressText.trimmed();
    while (text.endsWith(u'.') || text.endsWith(QChar(0x2026))) text.chop(1);
    return text.isEmpty() ? QString() : u'"' + text + u'"';
}

// The echo of a write: the reply's bytes after its status byte, before its checksum.
QByteArray echoOf(const QByteArray& reply) { return reply.mid(4, reply.size() - 5); }
}  // namespace

QString codingFailureText(const CodingFailure& f) {
    // The error's own text, then what the job left in the device; a message the error carries after its TAB
    // stays at the end, where the error box expects it.
    const qsizetype tab = f.error.description().indexOf(u'\t');
    const QString own = f.error.description().left(tab);
    const QString message = tab < 0 ? QString() : f.error.description().mid(tab);
    QStringList lines;
    if (f.codingVerified()) {
        // The coding holds; only what follows it went wrong.
        if (f.error.number() == err::errNoResponse) return withName(1686, f.where);
        return own + kCrLf + kCrLf + withName(1687, f.where) + message;
    }
    if (f.stage != CodingStage::BeforeWrites && !f.where.isEmpty()) lines.append(withName(1681, f.where));
    if (!f.verified.isEmpty()) lines.append(withName(1682, f.verified.join(QStringLiteral(", "))));
    const QString area = f.where.isEmpty() ? LoadResString(1689) : f.where;
    if (f.stage == CodingStage::Restore) lines.append(withName(1685, area));
    else if (f.restored) lines.append(withName(1684, area));
    else if (f.areaMayHaveChanged) lines.append(withName(1683, area));
    else if (f.nothingWritten()) lines.append(LoadResString(1680));
    return own + kCrLf + kCrLf + lines.join(kCrLf) + message;
}

void refuseCoding(CodingRefusal refusal) { throw CodingRefused{std::move(refusal)}; }

void showCodingRefusal(QWidget* owner, const CodingRefusal& refusal) {
    MsgBoxApi(owner, refusal.text, box::OkOnly | (refusal.warning ? box::Exclamation : 0), refusal.title);
}

QmError codingError(const CodingJob& job, const QmError& error) {
    if (!job.wroteAny() || !job.failure()) return error;
    return QmError(error.number(), codingFailureText(*job.failure()), error.source(), error.helpRef());
}

CodingJob::CodingJob(BusRequester& link, CodingJobPlan plan) : link_(link), plan_(std::move(plan)) {}

void CodingJob::begin(int step, const QString& text) {
    stepText_ = text;
    if (plan_.progress) plan_.progress(step, text);
}

QByteArray CodingJob::ask(const CodingStep& step) {
    return withErrorSource(step.errorSource, [&] {
        QByteArray reply;
        for (int attempt = 0; attempt < qMax(1, step.tries); ++attempt) {
            reply = link_.request(step.request);
            if (!reply.isEmpty()) break;
            if (step.waitAfterEmptyMs > 0) link_.Wait(step.waitAfterEmptyMs);
        }
        // Once a write went out, the failure's text says what the device holds, not the check's.
        CheckResponse(reply, 0, wroteAny_ ? WriteSent::Yes : WriteSent::No);
        if (step.received) step.received(reply);
        return reply;
    });
}

void CodingJob::write(const CodingArea& area) {
    begin(area.writeStep, area.writeText);
    at_.stage = CodingStage::Write;
    const QByteArray reply = send(area, area.bytes);
    const QByteArray echo = echoOf(reply);
    if (area.echoed && echo != area.bytes) {
        if (plan_.echoDiffers) plan_.echoDiffers(area, echo);
        const QmError differs(err::errVerifyFailed, LoadResString(10005), app::AppTitle);
        if (area.restoreBytes.isEmpty()) throw differs;
        // The area holds the echo now; the old bytes count as back only when the device echoes them.
        at_.stage = CodingStage::Restore;
        if (echoOf(send(area, area.restoreBytes)) != area.restoreBytes) throw differs;
        at_.stage = CodingStage::Write;
        at_.restored = true;
        at_.areaMayHaveChanged = false;
        if (plan_.written) plan_.written(area, true);
        throw differs;
    }
    if (plan_.written) plan_.written(area, false);
}

QByteArray CodingJob::send(const CodingArea& area, const QByteArray& bytes) {
    CodingStep write;
    write.request.receiver = plan_.device;
    write.request.data = area.writeCommand + bytes;
    write.request.replyTo = write.request.sender;
    // Any status is a reply: the job judges it below, the link never sends the write again because of it.
    write.request.simulatedReply = area.echoed && area.writeReply.isEmpty()
                                       ? builtReadBackReply(plan_.device, write.request.sender, bytes)
                                       : area.writeReply;
    write.request.replyTimeoutMs = area.writeReplyTimeoutMs;
    write.request.replyLength = area.writeReplyLength;
    write.request.replyData = area.writeReplyData;
    write.request.valueId = area.valueId;
    write.tries = area.writeTries;
    write.waitAfterEmptyMs = area.writeWaitAfterEmptyMs;
    wroteAny_ = true;
    at_.areaMayHaveChanged = true;
    return withErrorSource(area.writeSource, [&] {
        QByteArray reply;
        for (int attempt = 0; attempt < qMax(1, area.busyTries); ++attempt) {
            reply = ask(write);
            if (ByteAt(reply, 4) != diag::kBusy) break;
            link_.Wait(area.busyWaitMs);
        }
        judgeStatus(area, reply);
        return reply;
    });
}

void CodingJob::judgeStatus(const CodingArea& area, const QByteArray& reply) {
    const quint8 status = ByteAt(reply, 4);
    if (status != diag::kAcknowledged) {
        // The device says it did not take the write; what the area held before is still there (or, after an echo
        // that differed, what it echoed).
        at_.status = status;
        if (at_.stage != CodingStage::Restore) at_.areaMayHaveChanged = false;
    }
    if (area.judgeWriteReply) area.judgeWriteReply(reply);
    if (status != diag::kAcknowledged) throw QmError(0, getDiagCommandName(status), app::AppTitle);
}

void CodingJob::verify(const CodingArea& area) {
    begin(area.verifyStep, area.verifyText);
    at_.stage = CodingStage::ReadBack;
    CodingStep readBack;
    readBack.request = acknowledgedRequest(
        plan_.device, area.readBackCommand,
        area.readBackReply.isEmpty() ? builtReadBackReply(plan_.device, dev::kTester, area.bytes) : area.readBackReply);
    readBack.request.replyLength = area.readBackReplyLength;
    readBack.request.replyData = area.readBackReplyData;
    readBack.request.replyDataLengths = area.readBackReplyDataLengths;
    readBack.request.valueId = area.valueId;
    const QByteArray reply = ask(readBack);
    const bool matches =
        area.readBackMatches ? area.readBackMatches(reply) : reply.mid(4, area.bytes.size()) == area.bytes;
    if (!matches) throw QmError(err::errVerifyFailed, LoadResString(10005), app::AppTitle);
}

std::optional<QmError> CodingJob::runCaught() {
    try {
        run();
    } catch (const QmError& e) {
        return e;
    }
    return std::nullopt;
}

void CodingJob::run() {
    stepText_.clear();
    wroteAny_ = false;
    failure_.reset();
    refusal_.reset();
    at_ = CodingFailure{QmError(0, QString(), QString())};
    const auto failed = [this](const QmError& e) {
        failure_ = at_;
        failure_->error = e;
    };
    try {
        runSteps();
    } catch (const QmError& e) {
        failed(e);
        throw;
    } catch (const CodingRefused& refused) {
        // Nothing is in the device yet: the user's cancel, and the refusal to show. Later, it is a failure.
        const QmError e = wroteAny_ ? QmError(0, refused.refusal.text, app::AppTitle)
                                    : QmError(err::UserInterrupt, refused.refusal.text, app::AppTitle);
        failed(e);
        if (!wroteAny_) refusal_ = refused.refusal;
        throw e;
    }
}

void CodingJob::runSteps() {
    if (!plan_.snapshot) raiseError(err::InvalidCall, QStringLiteral("A coding job without a snapshot"));
    if (plan_.checkFields) plan_.checkFields();
    if (plan_.confirm && !plan_.confirm()) raiseError(err::UserInterrupt);

    BusJob hold = link_.beginBusJob();
    if (plan_.started) plan_.started();

    begin(plan_.identityStep, plan_.identityText);
    identity_ = getIdentity(link_, plan_.identityDevice.value_or(plan_.device), plan_.identityReply);  // " ": none
    if (identity_.PartNumber.isEmpty()) {
        // Without an identity the layout of the coding is unknown; only a simulated device may be coded blind.
        const bool goOn = plan_.missingIdentity == MissingIdentity::GoOnIfSimulating && link_.simulationMode();
        if (!goOn) CheckResponse(QByteArray());
    }
    for (const IdentityCheck& further : plan_.furtherIdentities) {
        begin(further.step, further.text);
        CheckResponse(getIdentity(link_, further.device).PartNumber.toLatin1());
    }
    if (plan_.checkIdentity) plan_.checkIdentity(identity_);

    if (plan_.readsBefore) {
        for (const CodingStep& step : plan_.readsBefore(identity_)) {
            begin(step.number, step.progressText);
            ask(step);
        }
    }

    const CodingSnapshot snapshot = plan_.snapshot(identity_);
    // From the first write on, a stop of the program's jobs lets the coding end as it would: never half-written.
    hold.runToEnd();
    // Each area is read back before the next is written: a later area only ever goes over a verified one, and a
    // failure knows exactly which areas the device holds.
    const QStringList names = areaNames(snapshot.areas);
    for (size_t i = 0; i < snapshot.areas.size(); ++i) {
        at_.where = names[int(i)];
        hold.reached(int(i) + 1, int(snapshot.areas.size()));
        write(snapshot.areas[i]);
        verify(snapshot.areas[i]);
        // The area holds what was written (a restore or a refusal would have ended the job).
        at_.verified.append(names[int(i)]);
        at_.areaMayHaveChanged = false;
    }
    at_.stage = CodingStage::After;
    for (const CodingStep& step : snapshot.after) {
        at_.where = stepName(step);
        begin(step.number, step.progressText);
        ask(step);
    }
}

}  // namespace qm
