#include "bus/Reply.h"

#include "frame/core/Cp1252.h"
#include "frame/core/CurrentError.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"

#include <QStringList>

namespace qm {

namespace {
bool (*repliesSimulated)() = nullptr;
NoAnswer (*noAnswerWhy)() = nullptr;

// A language text's part with its placeholders filled in order.
QString filled(int id, int part, const QStringList& values) {
    QString text = LoadResString(id, part);
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QStringLiteral("%%"));
        if (at < 0) break;
        text.replace(at, 2, value);
    }
    return text;
}
}  // namespace

void setRepliesSimulatedQuery(bool (*simulated)()) { repliesSimulated = simulated; }

void setNoAnswerQuery(NoAnswer (*why)()) { noAnswerWhy = why; }

QString noResponseText() {
    const QString gap = QStringLiteral("\r\n\r\n");
    if (repliesSimulated && repliesSimulated()) return LoadResString(10001, 1) + gap + LoadResString(10030);
    const NoAnswer answer = noAnswerWhy ? noAnswerWhy() : NoAnswer{};
    switch (answer.why) {
    case NoAnswer::Why::Unclear: return LoadResString(10032, 1) + gap + LoadResString(10032, 2);
    case NoAnswer::Why::Late:
        // The reply time-out as the options dialog names it.
        return filled(10033, 1, {QString::number(answer.replyWaitMs)}) + gap +
               filled(10033, 2, {LoadResString(2001, 1)});
    case NoAnswer::Why::Silent: break;
    }
    return LoadResString(10001, 1) + gap + LoadResString(10001, 2);
}

void CheckResponse(const QByteArray& reply, int minimumLength) {
    if (minimumLength == 0) minimumLength = 5;
    const QString source = QStringLiteral("CheckResponse.") + currentErrorSource();
    if (reply.isEmpty())
        throw QmError(err::errNoResponse, noResponseText() + u'\t', source);
    if (reply.size() < minimumLength)
        throw QmError(err::errResponseTooShort, LoadResString(10004, 1) + u'\t' + fromCp1252(reply), source);
}

}  // namespace qm
