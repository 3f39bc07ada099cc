/*
 * Turns a raw frame into one readable line. describeMessage splits either frame form into sender,
 * receiver, command and data, writes the names and passes the data to appendMessageData. That
 * picks the E31 decoder, the diagnostic text or the command's case from the lookup table. All of
 * them add to one TextBuffer that already holds the start of the line, so trimming and error
 * handling must touch only what was added after it. decodeMessageData takes the same path without
 * the line's start.
 */
#include "bus/Decoder.h"

#include "bus/DecoderText.h"
#include "bus/DeviceNames.h"
#include "bus/E31.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"

namespace qm {

namespace {

constexpr int kNameColumns = 4;

// Hex text of `hexBytes` beside the printable text of `printableBytes`.
QString hexBesidePrintable(const QByteArray& hexBytes, const QByteArray& printableBytes) {
    TextBuffer text;
    decoder::appendDataHex(text, hexBytes);
    decoder::append(text, u"    [", toPrintableText(printableBytes), u']');
    return text.toString();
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
        // The hex part leaves out the block number, already written in front, while the bracketed
        // text covers the whole data.
        if (n >= 2) text += QLatin1Char(' ') + hexBesidePrintable(data.mid(1), data);
        return text;
    }
    case 0x06:
    case 0x08: {  // memory and coding reads: block, offset, length, then the payload
        if (n == 0) return {};
        QString text = QStringLiteral("Block ") + ByteHexAt(data, 1);
        // Each field is tested by itself, so a message cut short still shows the fields it has.
        // With exactly four bytes the Data quotes are empty.
        if (n >= 2) text += QStringLiteral(", Offset ") + ByteHexAt(data, 2);
        if (n >= 3) text += QStringLiteral(", Length ") + ByteHexAt(data, 3);
        // The data shown start at the fifth byte; the fourth is shown nowhere.
        if (n >= 4) text += QStringLiteral(" Data=") + quotedHexText(data.mid(4));
        return text;
    }
    case 0x1C:
        if (n == 0) return {};
        // Only a single zero byte counts as a reset; other contents are shown as hex.
        if (n == 1 && data[0] == '\0') return QStringLiteral("Device reset");
        return dataHexText(data);
    default:
        // Empty data normally gives no text, but for 0xA0 the empty quotes and brackets are still
        // written.
        if (n == 0 && command != 0xA0) return {};
        return dataAndPrintableText(data);
    }
}

// The decoded data appended to the line; errors become the error text in its place.
void appendMessageData(TextBuffer& out, quint8 sender, quint8 receiver, quint8 command, const QByteArray& data,
                       const BusOptions& options) {
    if (options.e31) {
        out += decodeE31MessageData(sender, receiver, command, data);
        return;
    }
    // Marks where the data text begins. A case may raise after writing half its text; cutting back
    // to this point removes that half and keeps the names before it.
    const qsizetype start = out.size();
    try {
        // The tester on either side makes the message diagnostic. Its command byte must then not
        // be looked up in the case table, where the same number belongs to another message.
        if (sender == kTesterAddress || receiver == kTesterAddress)
            out += decodeDiagData(command, data, options.expertMode);
        else
            decoder::appendCase(out, decoder::findCase(command),
                                decoder::CaseInput{sender, receiver, command, data, options.k1200Open});
    } catch (const QmError& e) {
        out.truncate(start);
        out += decodingErrorText(data, e.description());
    } catch (const std::exception& e) {
        out.truncate(start);
        out += decodingErrorText(data, QString::fromLocal8Bit(e.what()));
    }
}

// Short names are filled up with blanks so that the lines align; a name of four or more characters
// is written whole and shifts the rest.
void appendPaddedName(TextBuffer& out, QStringView name) {
    out += name;
    for (qsizetype i = name.size(); i < kNameColumns; ++i) out += u' ';
}

}  // namespace

QString describeMessage(const QByteArray& frame, const BusOptions& options) {
    if (frame.size() < 3) raiseError(err::SubscriptOutOfRange);
    const bool dbus = isDBusForm(frame);
    // The first check covers frame[2], which both forms read; this one covers frame[3], where the
    // other form has its command.
    if (!dbus && frame.size() < 4) raiseError(err::SubscriptOutOfRange);

    quint8 sender, receiver, command;
    int dataStart;  // 0-based index of the first data byte
    if (dbus) {
        command = quint8(frame[2]);
        // This form carries a single address, and the tester is the other party. The command
        // decides the direction: from kFirstReplyCommand on the device is the sender, below it the
        // receiver.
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

    // The whole line is written into one buffer and becomes one string: this runs for every frame received.
    const bool e31 = options.e31;
    TextBuffer line;
    line += u"! ";
    appendPaddedName(line, getDeviceName(sender, true, e31));
    line += u" --> ";
    appendPaddedName(line, getDeviceName(receiver, true, e31));
    line += u": ";
    line += getMessageName(sender, receiver, command, e31);
    // A frame that ends at its command gives -1 here, hence the test for more than zero. Six bytes
    // in the four-byte-header form give 6 - 4 - 1 = 1.
    const qsizetype dataSize = frame.size() - dataStart - 1;  // data bytes between the command and the checksum
    if (dataSize > 0) {
        line += u", ";
        // The data are decoded in place: the frame outlives the call and nothing keeps the bytes.
        appendMessageData(line, sender, receiver, command,
                          QByteArray::fromRawData(frame.constData() + dataStart, dataSize), options);
    }
    return line.toString();
}

QString decodeMessageData(quint8 sender, quint8 receiver, quint8 command, const QByteArray& data,
                          const BusOptions& options) {
    TextBuffer text;
    appendMessageData(text, sender, receiver, command, data, options);
    return text.toString();
}

QString decodeDiagData(quint8 command, const QByteArray& data, bool expertMode) {
    if (expertMode) return trimBlanks(expertDiagText(command, data));
    if (data.isEmpty()) return {};
    return dataAndPrintableText(data);
}

QString toPrintableText(const QByteArray& bytes) {
    QString s = fromCp1252(bytes);
    // Control characters such as line feeds would break up the single line. Replacing them one for
    // one keeps each character in step with its byte.
    for (QChar& c : s)
        if (c.unicode() < 32) c = QLatin1Char(' ');
    return s;
}

QString quotedHexText(const QByteArray& bytes) {
    TextBuffer text;
    decoder::appendQuotedHex(text, bytes);
    return text.toString();
}

QString dataHexText(const QByteArray& data) {
    TextBuffer text;
    decoder::appendDataHex(text, data);
    return text.toString();
}

QString dataAndPrintableText(const QByteArray& data) {
    return hexBesidePrintable(data, data);
}

QString decodingErrorText(const QByteArray& data, const QString& description) {
    TextBuffer text;
    text += u"Error decoding data: ";
    decoder::appendQuotedHex(text, data);
    // The raw bytes are always shown, so the frame can still be read by hand; the error part is
    // dropped when there is no description.
    if (!description.isEmpty()) decoder::append(text, u" Error = ", description);
    return text.toString();
}

namespace decoder {

void appendCase(TextBuffer& out, const Case* commandCase, const CaseInput& input) {
    if (!commandCase) {
        // Data of an unknown command are shown as hex, while empty data add nothing, not even an
        // empty "Data=".
        if (!input.data.isEmpty()) appendDataHex(out, input.data);
        return;
    }
    const qsizetype start = out.size();
    commandCase->decode(out, input);
    // Trimming starts at this case's own text. The blank that ends the line so far, as in ", ",
    // has to stay.
    if (!commandCase->untrimmed) out.trimBlanksFrom(start);
}

QString applyCase(const Case* commandCase, const CaseInput& input) {
    TextBuffer text;
    appendCase(text, commandCase, input);
    return text.toString();
}

}  // namespace decoder

}  // namespace qm
