#include "bus/Decoder.h"

#include "bus/DeviceNames.h"
#include "bus/E31.h"
#include "bus/Frame.h"
#include "frame/ByteText.h"
#include "frame/Cp1252.h"

#include <algorithm>

namespace qm {

namespace {

constexpr int kNameColumns = 4;

// Appends the quoted hex text in place: this runs for nearly every frame shown or logged.
void appendQuotedHex(QString& out, const QByteArray& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out.reserve(out.size() + bytes.size() * 3 + 2);
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = quint8(bytes[i]);
        if (i > 0) out += QLatin1Char(' ');
        out += QLatin1Char(kDigits[b >> 4]);
        out += QLatin1Char(kDigits[b & 0x0F]);
    }
    out += QLatin1Char('"');
}

// Hex text of `hexBytes` beside the printable text of `printableBytes`.
QString hexBesidePrintable(const QByteArray& hexBytes, const QByteArray& printableBytes) {
    QString text = QStringLiteral("Data=");
    appendQuotedHex(text, hexBytes);
    return text + QStringLiteral("    [") + toPrintableText(printableBytes) + QLatin1Char(']');
}

QString expertDiagText(quint8 command, const QByteArray& data) {
    const qsizetype n = data.size();
    switch (command) {
    case 0x00:
    case 0x05:
        return {};
    case 0x02:
    case 0x04:
    case 0x14:
    case 0x40: {  // block reads: the block number, then its contents
        if (n == 0) return {};
        QString text = QStringLiteral("Block ") + ByteHexAt(data, 1);
        if (n >= 2) text += QLatin1Char(' ') + hexBesidePrintable(data.mid(1), data);
        return text;
    }
    case 0x06:
    case 0x08: {  // memory and coding reads: block, offset, length, then the payload
        if (n == 0) return {};
        QString text = QStringLiteral("Block ") + ByteHexAt(data, 1);
        if (n >= 2) text += QStringLiteral(", Offset ") + ByteHexAt(data, 2);
        if (n >= 3) text += QStringLiteral(", Length ") + ByteHexAt(data, 3);
        // The data shown start at the fifth byte; the fourth is shown nowhere.
        if (n >= 4) text += QStringLiteral(" Data=") + quotedHexText(data.mid(4));
        return text;
    }
    case 0x1C:
        if (n == 0) return {};
        if (n == 1 && data[0] == '\0') return QStringLiteral("Device reset");
        return dataHexText(data);
    default:
        if (n == 0 && command != 0xA0) return {};
        return dataAndPrintableText(data);
    }
}

}  // namespace

QString describeMessage(const QByteArray& frame, const BusOptions& options) {
    if (frame.size() < 3) raiseError(err::SubscriptOutOfRange);
    const bool dbus = isDBusForm(frame);
    if (!dbus && frame.size() < 4) raiseError(err::SubscriptOutOfRange);

    quint8 sender, receiver, command;
    int dataStart;  // 0-based index of the first data byte
    if (dbus) {
        command = quint8(frame[2]);
        const bool reply = command >= kFirstReplyCommand;
        sender = reply ? quint8(frame[0]) : kTesterAddress;
        receiver = reply ? kTesterAddress : quint8(frame[0]);
        dataStart = 3;
    } else {
        sender = quint8(frame[0]);
        receiver = quint8(frame[2]);
        command = quint8(frame[3]);
        dataStart = 4;
    }

    const bool e31 = options.e31;
    const QString senderName = getDeviceName(sender, true, e31);
    const QString receiverName = getDeviceName(receiver, true, e31);
    const QString messageName = getMessageName(sender, receiver, command, e31);
    const qsizetype dataSize = frame.size() - dataStart - 1;  // data bytes between the command and the checksum
    // The data are decoded in place: the frame outlives the call and nothing keeps the bytes.
    const QString data =
        dataSize > 0 ? decodeMessageData(sender, receiver, command,
                                         QByteArray::fromRawData(frame.constData() + dataStart, dataSize), options)
                     : QString();

    // One allocation for the whole line: this runs for every frame received.
    static constexpr QStringView kHead = u"! ", kArrow = u" --> ", kColon = u": ", kComma = u", ";
    const qsizetype total = kHead.size() + std::max(senderName.size(), qsizetype(kNameColumns)) + kArrow.size() +
                            std::max(receiverName.size(), qsizetype(kNameColumns)) + kColon.size() +
                            messageName.size() + (dataSize > 0 ? kComma.size() + data.size() : 0);
    QString line(total, Qt::Uninitialized);
    QChar* out = line.data();
    const auto put = [&out](QStringView piece) {
        std::copy_n(piece.data(), piece.size(), out);
        out += piece.size();
    };
    const auto putPadded = [&out, &put](QStringView name) {
        put(name);
        for (qsizetype i = name.size(); i < kNameColumns; ++i) *out++ = QLatin1Char(' ');
    };
    put(kHead);
    putPadded(senderName);
    put(kArrow);
    putPadded(receiverName);
    put(kColon);
    put(messageName);
    if (dataSize > 0) {
        put(kComma);
        put(data);
    }
    return line;
}

QString decodeMessageData(quint8 sender, quint8 receiver, quint8 command, const QByteArray& data,
                          const BusOptions& options) {
    if (options.e31) return decodeE31MessageData(sender, receiver, command, data);
    return decodeOrErrorText(data, [&] {
        if (sender == kTesterAddress || receiver == kTesterAddress) return decodeDiagData(command, data, options.expertMode);
        return decoder::applyCase(decoder::findCase(command), decoder::CaseInput{sender, receiver, command, data, options.k1200Open});
    });
}

QString decodeDiagData(quint8 command, const QByteArray& data, bool expertMode) {
    if (expertMode) return trimBlanks(expertDiagText(command, data));
    if (data.isEmpty()) return {};
    return dataAndPrintableText(data);
}

QString toPrintableText(const QByteArray& bytes) {
    QString s = fromCp1252(bytes);
    for (QChar& c : s)
        if (c.unicode() < 32) c = QLatin1Char(' ');
    return s;
}

QString quotedHexText(const QByteArray& bytes) {
    QString text;
    appendQuotedHex(text, bytes);
    return text;
}

QString dataHexText(const QByteArray& data) {
    QString text = QStringLiteral("Data=");
    appendQuotedHex(text, data);
    return text;
}

QString dataAndPrintableText(const QByteArray& data) {
    return hexBesidePrintable(data, data);
}

QString decodingErrorText(const QByteArray& data, const QString& description) {
    QString text = QStringLiteral("Error decoding data: ");
    appendQuotedHex(text, data);
    if (!description.isEmpty()) text += QStringLiteral(" Error = ") + description;
    return text;
}

namespace decoder {

QString applyCase(const Case* commandCase, const CaseInput& input) {
    if (!commandCase) return input.data.isEmpty() ? QString() : dataHexText(input.data);
    QString text = commandCase->decode(input);
    return commandCase->untrimmed ? text : trimBlanks(text);
}

}  // namespace decoder

}  // namespace qm
