#include "bus/Reply.h"

#include "frame/core/Cp1252.h"
#include "frame/core/CurrentError.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"

namespace qm {

void CheckResponse(const QByteArray& reply, int minimumLength) {
    if (minimumLength == 0) minimumLength = 5;
    const QString source = QStringLiteral("CheckResponse.") + currentErrorSource();
    const QString crLf = QStringLiteral("\r\n");
    if (reply.isEmpty())
        throw QmError(err::errNoResponse, LoadResString(10001, 1) + crLf + crLf + LoadResString(10001, 2) + u'\t',
                      source);
    if (reply.size() < minimumLength)
        throw QmError(err::errResponseTooShort, LoadResString(10004, 1) + u'\t' + fromCp1252(reply), source);
}

}  // namespace qm
