/*
 * Completes a typed frame while it is still text. Each step searches for its own placeholder and
 * returns the text unchanged if there is none. The length has to be filled in while the checksum
 * placeholder still holds its place as a byte, and replaceCS comes last because it parses the
 * whole text as hex and sums the finished bytes.
 */
#include "bus/EditableMessage.h"

#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"

#include <cmath>

namespace qm {

namespace {
// The procedure's own errors start with an empty source; chain() puts the procedure's name in front.
[[noreturn]] void raiseOwn(qint32 number) {
    throw QmError(number, LoadResString(errorTextId(number)), QString());
}

constexpr QLatin1StringView kLL("LL");
constexpr QLatin1StringView kCS("CS");
constexpr QLatin1StringView kCK("CK");
}  // namespace

QString replaceQuotedText(const QString& text) {
    return chain(u"replaceQuotedText", [&] {
        const qsizetype first = text.indexOf(QLatin1Char('"'));
        if (first < 0) return text;
        const qsizetype last = text.lastIndexOf(QLatin1Char('"'));
        if (first == last) raiseOwn(err::errQuote);
        const QString quoted = text.mid(first + 1, last - first - 1);
        // For example, 68 "AB" becomes 68 41 42.
        return text.left(first) + BytesToHex(toCp1252(quoted)) + text.mid(last + 1);
    });
}

QString replaceLL(const QString& text, int protocol) {
    return chain(u"replaceLL", [&] {
        const qsizetype at = text.indexOf(kLL);
        if (at < 0) return text;
        if (at != 3) raiseOwn(err::errLLPosition);
        // Hex text with single blanks has 3n - 1 characters for n bytes; placeholders count as bytes.
        const long bytes = std::lround(double(text.size() + 1) / 3.0);
        // The I/K length leaves out the sender and itself. "68 LL 3B 01 CS" has 14 characters, so
        // 15 / 3 = 5 bytes: the length is 03 there and 05 on the D-Bus.
        const long length = protocol == app::ProtocolDBus ? bytes : bytes - 2;
        const QString digits = HexPadded(quint32(length), 2).mid(2);
        return QString(text).replace(kLL, digits);
    });
}

QString replaceCS(const QString& text) {
    return chain(u"replaceCS", [&] {
        const qsizetype cs = text.indexOf(kCS);
        const qsizetype ck = text.indexOf(kCK);
        if (cs < 0 && ck < 0) return text;
        const qsizetype lastByte = text.size() - 2;
        if ((cs >= 0 && cs != lastByte) || (ck >= 0 && ck != lastByte)) raiseOwn(err::errCSPosition);
        // The zero byte only makes the text parse; it is cut off again before summing. 68 03 3B 01
        // gives the checksum 51.
        QString zeroed = text;
        zeroed.replace(kCS, QStringLiteral("00")).replace(kCK, QStringLiteral("00"));
        QByteArray frame = HexToBytes(zeroed);
        frame.chop(1);
        frame.append(char(calcXorChecksum(frame)));
        return BytesToHex(frame);
    });
}

int lengthErrorTextId(int protocol) { return protocol == app::ProtocolDBus ? 10020 : errorTextId(err::errLength); }

}  // namespace qm
