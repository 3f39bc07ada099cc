/*
 * Checks that a reply came and is long enough, and turns a missing one into a QmError whose text
 * explains the silence. The two installed queries are asked only when a reply is empty or the text
 * is requested, so they must describe the latest request at that moment. CheckResponse raises for
 * an empty reply, while CheckResponseUnlessSilent lets some empty ones pass.
 */
#include "bus/Reply.h"

#include "frame/core/Cp1252.h"
#include "frame/core/CurrentError.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"

namespace qm {

namespace {
// Both stay null until installed; replies then count as real and a missing answer as Silent, the
// default of NoAnswer.
bool (*repliesSimulated)() = nullptr;
NoAnswer (*noAnswerWhy)() = nullptr;

bool repliesAreSimulated() { return repliesSimulated && repliesSimulated(); }
NoAnswer lastNoAnswer() { return noAnswerWhy ? noAnswerWhy() : NoAnswer{}; }

QString noResponseText(const NoAnswer& answer, WriteSent written) {
    const QString gap = QStringLiteral("\r\n\r\n");
    // Simulation is tested before the reason, so a simulated run gets this text whatever `answer`
    // says.
    if (repliesAreSimulated()) return LoadResString(10001, 1) + gap + LoadResString(10030);
    switch (answer.why) {
    case NoAnswer::Why::Unclear: return LoadResString(10032, 1) + gap + LoadResString(10032, 2);
    case NoAnswer::Why::Late:
        // The reply time-out as the options dialog names it.
        return LoadResString(10033, 1).replace(QStringLiteral("%%"), QString::number(answer.replyWaitMs)) + gap +
               LoadResString(10033, 2).replace(QStringLiteral("%%"), LoadResString(2001, 1));
    case NoAnswer::Why::TooLate:
        return LoadResString(10034, 1).replace(QStringLiteral("%%"), QString::number(answer.longestWaitMs)) + gap +
               LoadResString(10034, 2) + u' ' +
               (written == WriteSent::No ? LoadResString(10034, 3) + u' ' : QString()) + LoadResString(10034, 4);
    case NoAnswer::Why::NotInTime:
        return LoadResString(10035, 1).replace(QStringLiteral("%%"), QString::number(answer.replyWaitMs)) + gap +
               LoadResString(10035, 2).replace(QStringLiteral("%%"), LoadResString(2001, 1));
    case NoAnswer::Why::Silent: break;
    }
    return LoadResString(10001, 1) + gap + LoadResString(10001, 2);
}

[[noreturn]] void raiseNoResponse(const NoAnswer& answer, WriteSent written = WriteSent::No) {
    // The text ends in a TAB with no message behind it; codingFailureText splits a description at
    // its first TAB.
    throw QmError(err::errNoResponse, noResponseText(answer, written) + u'\t',
                  QStringLiteral("CheckResponse.") + currentErrorSource());
}
}  // namespace

void setRepliesSimulatedQuery(bool (*simulated)()) { repliesSimulated = simulated; }

void setNoAnswerQuery(NoAnswer (*why)()) { noAnswerWhy = why; }

QString noResponseText() { return noResponseText(lastNoAnswer(), WriteSent::No); }

void CheckResponse(const QByteArray& reply, int minimumLength, WriteSent written) {
    if (minimumLength == 0) minimumLength = 5;
    // Tested before the length, or an empty reply would be reported as too short.
    if (reply.isEmpty()) raiseNoResponse(lastNoAnswer(), written);
    if (reply.size() < minimumLength)
        throw QmError(err::errResponseTooShort, LoadResString(10004, 1) + u'\t' + fromCp1252(reply),
                      QStringLiteral("CheckResponse.") + currentErrorSource());
}

void CheckResponseUnlessSilent(const QByteArray& reply) {
    // A reply that came passes here at any length; in simulation an empty one passes whatever the
    // reason.
    if (!reply.isEmpty() || repliesAreSimulated()) return;
    const NoAnswer answer = lastNoAnswer();
    if (answer.why != NoAnswer::Why::Silent) raiseNoResponse(answer);
}

}  // namespace qm
