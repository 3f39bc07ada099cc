#include "bus/Decoder.h"

#include "bus/DecoderCases.h"
#include "bus/Frame.h"
#include "frame/ByteText.h"
#include "frame/Cp1252.h"
#include "frame/QmError.h"

namespace qm {

// Placeholder until the name tables land: raw addresses and "Data=" text.
QString describeMessage(const QByteArray& frame) {
    if (frame.size() < 3) raiseError(err::SubscriptOutOfRange);
    const bool dbus = isDBusForm(frame);
    if (!dbus && frame.size() < 4) raiseError(err::SubscriptOutOfRange);
    const quint8 cmd = quint8(dbus ? frame[2] : frame[3]);
    const quint8 src = dbus ? (cmd >= kFirstReplyCommand ? quint8(frame[0]) : kTesterAddress) : quint8(frame[0]);
    const quint8 dst = dbus ? (cmd >= kFirstReplyCommand ? kTesterAddress : quint8(frame[0])) : quint8(frame[2]);
    const int dataStart = dbus ? 3 : 4;
    QString line = QStringLiteral("! %1 --> %2: Cmd_%3").arg(HexPadded(src, 2), HexPadded(dst, 2), HexPadded(cmd, 2));
    if (frame.size() > dataStart + 1)
        line += QStringLiteral(", ") +
                decodeMessageData(src, dst, cmd, frame.mid(dataStart, frame.size() - dataStart - 1), false);
    return line;
}

QString decodeMessageData(quint8, quint8, quint8, const QByteArray& data, bool) {
    return data.isEmpty() ? QString() : QStringLiteral("Data=\"") + BytesToHex(data) + QLatin1Char('"');
}

QString decodeDiagData(quint8, const QByteArray& data) {
    return data.isEmpty() ? QString() : QStringLiteral("Data=\"") + BytesToHex(data) + QLatin1Char('"');
}

QString toPrintableText(const QByteArray& bytes) {
    QString s = fromCp1252(bytes);
    for (QChar& c : s)
        if (c.unicode() < 32) c = QLatin1Char(' ');
    return s;
}

}  // namespace qm
