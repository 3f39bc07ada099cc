#include "bus/Reply.h"

#include "frame/core/Cp1252.h"
#include "frame/core/CurrentError.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"

namespace qm {

namespace {
bool (*repliesSimulated)() = nullptr;
}

void setRepliesSimulatedQuery(bool (*simulated)()) { repliesSimulated = simulated; }

QString noResponseText() {
    const bool simulated = repliesSimulated && repliesSimulated();
    return LoadResString(10001, 1) + QStringLiteral("\r\n\r\n") +
           (simulated ? LoadResString(10030) : LoadResString(10001, 2));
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
