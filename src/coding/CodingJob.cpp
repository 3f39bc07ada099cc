#include "coding/CodingJob.h"

#include "bus/DeviceNames.h"
#include "bus/DiagRequests.h"
#include "bus/Frame.h"
#include "bus/Reply.h"
#include "frame/ByteText.h"
#include "frame/Language.h"
#include "frame/ProgramState.h"
#include "frame/QmError.h"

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

CodingJob::CodingJob(BusRequester& link, CodingJobPlan plan) : link_(link), plan_(std::move(plan)) {}

void CodingJob::begin(int step, const QString& text) {
    stepText_ = text;
    if (plan_.progress) plan_.progress(step, text);
}

QByteArray CodingJob::ask(const CodingStep& step) {
    if (!step.errorSource.isEmpty()) {
        CodingStep inner = step;
        inner.errorSource.clear();
        return chain(step.errorSource, [&] { return ask(inner); });
    }
    QByteArray reply;
    for (int attempt = 0; attempt < qMax(1, step.tries); ++attempt) {
        reply = link_.request(step.request);
        if (!reply.isEmpty()) break;
        if (step.waitAfterEmptyMs > 0) link_.Wait(step.waitAfterEmptyMs);
    }
    CheckResponse(reply);
    if (step.received) step.received(reply);
    return reply;
}

void CodingJob::write(const CodingArea& area) {
    begin(area.writeStep, area.writeText);
    const QByteArray reply = send(area, area.bytes);
    const QByteArray echo = reply.mid(4, reply.size() - 5);  // after the status byte, before the checksum
    if (area.echoed && echo != area.bytes) {
        if (plan_.echoDiffers) plan_.echoDiffers(area, echo);
        if (!area.restoreBytes.isEmpty()) {
            send(area, area.restoreBytes);
            if (plan_.written) plan_.written(area, true);
        }
        throw QmError(err::errVerifyFailed, LoadResString(10005), app::AppTitle);
    }
    if (plan_.written) plan_.written(area, false);
}

QByteArray CodingJob::send(const CodingArea& area, const QByteArray& bytes) {
    CodingStep write;
    write.request.receiver = plan_.device;
    write.request.data = area.writeCommand + bytes;
    write.request.replyTo = write.request.sender;
    if (!area.judgeWriteReply && area.busyTries <= 0) write.request.replyCommand = diag::kAcknowledged;
    write.request.simulatedReply = area.echoed && area.writeReply.isEmpty()
                                       ? builtReadBackReply(plan_.device, write.request.sender, bytes)
                                       : area.writeReply;
    write.request.replyTimeoutMs = area.writeReplyTimeoutMs;
    write.tries = area.writeTries;
    write.waitAfterEmptyMs = area.writeWaitAfterEmptyMs;
    write.received = area.judgeWriteReply;
    write.errorSource = area.writeSource;
    wroteAny_ = true;
    if (area.busyTries <= 0) return ask(write);

    QByteArray reply;
    for (int attempt = 0; attempt < area.busyTries; ++attempt) {
        reply = ask(write);
        if (ByteAt(reply, 4) != diag::kBusy) break;
        link_.Wait(area.busyWaitMs);
    }
    const quint8 status = ByteAt(reply, 4);
    if (status != diag::kAcknowledged) throw QmError(0, getDiagCommandName(status), app::AppTitle);
    return reply;
}

void CodingJob::verify(const CodingArea& area) {
    begin(area.verifyStep, area.verifyText);
    CodingStep readBack;
    readBack.request.receiver = plan_.device;
    readBack.request.data = area.readBackCommand;
    readBack.request.replyTo = readBack.request.sender;
    readBack.request.replyCommand = diag::kAcknowledged;
    readBack.request.simulatedReply = area.readBackReply.isEmpty()
                                          ? builtReadBackReply(plan_.device, readBack.request.sender, area.bytes)
                                          : area.readBackReply;
    const QByteArray reply = ask(readBack);
    const bool matches =
        area.readBackMatches ? area.readBackMatches(reply) : reply.mid(4, area.bytes.size()) == area.bytes;
    if (!matches) {
        const QString text = LoadResString(10005);
        throw QmError(err::errVerifyFailed, area.name.isEmpty() ? text : text + QStringLiteral("\r\n") + area.name,
                      app::AppTitle);
    }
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
    if (!plan_.snapshot) raiseError(err::InvalidCall, QStringLiteral("A coding job without a snapshot"));
    if (plan_.checkFields) plan_.checkFields();
    if (plan_.confirm && !plan_.confirm()) raiseError(err::UserInterrupt);

    const BusJob hold = link_.beginBusJob();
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
    if (snapshot.verifyEachWrite) {
        for (const CodingArea& area : snapshot.areas) {
            write(area);
            verify(area);
        }
    } else {
        for (const CodingArea& area : snapshot.areas) write(area);
        for (const CodingArea& area : snapshot.areas) verify(area);
    }
    for (const CodingStep& step : snapshot.after) {
        begin(step.number, step.progressText);
        ask(step);
    }
}

}  // namespace qm
