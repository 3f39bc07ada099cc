#include "scripting/MessagePrep.h"

#include "bus/BusOptions.h"
#include "bus/EditableMessage.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"

#include <cmath>
#include <limits>

namespace qm {

namespace {

constexpr int kInvalidEntryText = 10012;

// The language text of an error the user can make in an entry; 0 for any other error.
int warningTextFor(qint32 number, int protocol) {
    switch (number) {
    case err::errChecksum: return 10002;
    case err::errLength: return lengthErrorTextId(protocol);
    case err::errLLPosition: return 10009;
    case err::errCSPosition: return 10010;
    case err::errQuote: return 10011;
    case err::InvalidCall:
    case err::Overflow:
    case err::TypeMismatch: return kInvalidEntryText;
    default: return 0;
    }
}

// The pause of a wait entry (upper-cased, "W" first). Beyond 32 bits is an overflow; a pause the bus timer cannot
// make (none, negative, above 65535) is refused rather than waiting for nothing or for ever.
int waitOf(const QString& entry) {
    const double value = std::nearbyint(ValLeadingNumber(QStringView(entry).mid(1)));  // halves to even
    if (!std::isfinite(value) || value < double(std::numeric_limits<qint32>::min()) ||
        value > double(std::numeric_limits<qint32>::max()))
        raiseError(err::Overflow);
    if (value < 1 || value > kMaxEntryWaitMs) raiseError(err::InvalidCall);
    return int(value);
}

// Quoted text goes out as 8-bit codes; a character without one would go out as a wrong byte.
void checkQuotedText(const QString& text) {
    const qsizetype first = text.indexOf(QLatin1Char('"'));
    const qsizetype last = text.lastIndexOf(QLatin1Char('"'));
    if (first < 0 || first == last) return;  // none, or a lone quote that replaceQuotedText refuses
    const QString quoted = text.mid(first + 1, last - first - 1);
    if (fromCp1252(toCp1252(quoted)) != quoted) raiseError(err::InvalidCall);
}

QByteArray frameOf(const QString& entry, int protocol) {
    checkQuotedText(entry);
    QString text = replaceQuotedText(entry).toUpper();
    text = replaceCS(replaceLL(text, protocol));
    const QByteArray frame = HexToBytes(text);
    // The length byte counts the whole frame on the D-Bus, the bytes after itself on the I/K-bus.
    const int length = ByteAt(frame, 2);
    const int expected = protocol == app::ProtocolDBus ? length : length + 2;
    if (frame.size() != expected) raiseError(err::errLength);
    if (calcXorChecksum(QByteArrayView(frame).first(frame.size() - 1)) != quint8(frame.back()))
        raiseError(err::errChecksum);
    return frame;
}

}  // namespace

QStringList splitMessageList(const QString& list) { return list.split(QLatin1Char(',')); }

PreparedEntry prepareMessageEntry(const QString& entry, int protocol) {
    PreparedEntry result;
    try {
        const QString trimmed = trimBlanks(entry);
        if (trimmed.isEmpty()) return result;
        if (trimmed.front().toUpper() == QLatin1Char('W')) result.waitMs = waitOf(trimmed.toUpper());
        else result.frame = frameOf(trimmed, protocol);
    } catch (const QmError& e) {
        result = {};
        result.warningTextId = warningTextFor(e.number(), protocol);
        if (result.refused()) return result;
        throw entryError(e, entry);
    }
    return result;
}

QmError entryError(const QmError& error, const QString& entry) {
    const QString description = error.description() + QStringLiteral("\n\n") + entry + QStringLiteral("\n\n") +
                                LoadResString(kInvalidEntryText, 2).trimmed();
    return QmError(error.number(), description, QStringLiteral("prepareMsg.") + error.source(), error.helpRef());
}

QString entryWarningText(int textId, const QString& entry) {
    return LoadResString(textId) + QStringLiteral("\n\n") + entry + QStringLiteral("\n\n") +
           LoadResString(textId, 2).trimmed();
}

}  // namespace qm
