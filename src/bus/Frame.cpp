/*
 * Builds, converts and takes apart bus frames in two forms. An I/K frame is sender, length,
 * receiver, command, data and checksum, its length counting what follows the length byte. A D-Bus
 * frame has a single device address, and its length counts the whole frame; the tester is the
 * implied other end, and the command tells which end sent it. The form is recognised by comparing
 * the length byte with the real size, and whatever changes a frame ends in withChecksum.
 */
#include "bus/Frame.h"

#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/LogSink.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"

namespace qm {

namespace {
QByteArray withChecksum(QByteArray frame) {
    frame.append(char(calcXorChecksum(frame)));
    return frame;
}

// Also true for empty input, which lets SetNewTxAdr write to the first byte without a further
// check.
template <class Text>
bool onlyBlanks(const Text& t) {
    for (auto c : t)
        if (c != ' ') return false;
    return true;
}

bool looksLikeHexText(const QString& t) {
    // 14 characters are five bytes in hex with single blanks, the size of an I/K frame without
    // data.
    return t.size() >= 14 && t[2] == QLatin1Char(' ') && t[5] == QLatin1Char(' ') && t[8] == QLatin1Char(' ') &&
           t[11] == QLatin1Char(' ');
}
}  // namespace

quint8 calcXorChecksum(QByteArrayView bytes) {
    quint8 sum = 0;
    for (char c : bytes) sum ^= quint8(c);
    return sum;
}

bool isDBusForm(QByteArrayView frame) {
    return frame.size() >= 2 && frame.size() == quint8(frame[1]);
}

QByteArray buildSerialPacket(quint8 sender, quint8 receiver, const QByteArray& data, int protocol) {
    return chain(u"buildSerialPacket", [&] {
        QByteArray frame;
        frame.reserve(data.size() + 4);
        if (protocol == app::ProtocolDBus) {
            // The length must fit one byte: 252 + 3 = 255 here, 253 + 2 = 255 in the I/K form. The
            // data includes the command byte.
            if (data.size() > 252) raiseError(err::InvalidCall);
            frame.append(char(receiver)).append(char(data.size() + 3));
        } else {
            if (data.size() > 253) raiseError(err::InvalidCall);
            frame.append(char(sender)).append(char(data.size() + 2)).append(char(receiver));
        }
        frame.append(data);
        return withChecksum(frame);
    });
}

QByteArray SetNewTxAdr(const QByteArray& frame, quint8 newSender) {
    return chain(u"SetNewTxAdr", [&] {
        if (onlyBlanks(frame)) return frame;
        QByteArray out = frame;
        out[0] = char(newSender);
        // The old checksum must go before the new one is computed, or it would be summed as data.
        out.chop(1);
        return withChecksum(out);
    });
}

QString SetNewTxAdr(const QString& frameText, quint8 newSender) {
    return chain(u"SetNewTxAdr", [&] {
        if (onlyBlanks(frameText)) return frameText;
        // The result keeps the notation of the input: hex text returns as hex text, raw characters
        // as raw characters.
        if (looksLikeHexText(frameText)) return BytesToHex(SetNewTxAdr(HexToBytes(frameText), newSender));
        return fromCp1252(SetNewTxAdr(toCp1252(frameText), newSender));
    });
}

QByteArray convertFrameForm(const QByteArray& frame, int targetForm) {
    if (frame.isEmpty() || targetForm == 0) return frame;
    const QByteArray b = StrConvB(frame);
    const int len = int(b.size());
    QByteArray out;
    if (len == byteAtPosition(b, 2)) {  // D-Bus form
        if (targetForm == FormDBus) return frame;
        const quint8 device = byteAtPosition(b, 1);
        const quint8 command = byteAtPosition(b, 3);
        const bool reply = command >= kFirstReplyCommand;
        out.append(char(reply ? device : kTesterAddress))
            .append(char(byteAtPosition(b, 2) - 1))
            .append(char(reply ? kTesterAddress : device))
            .append(char(command));
        // The data lies between the command and the checksum, so four bytes of the frame are not
        // data.
        if (len > 4) out.append(b.mid(3, len - 4));
    } else {  // I/K form
        if (targetForm == FormIK) return frame;
        const quint8 src = byteAtPosition(b, 1);
        const quint8 ll = byteAtPosition(b, 2);
        const quint8 dst = byteAtPosition(b, 3);
        const quint8 command = byteAtPosition(b, 4);
        // A whole I/K frame has ll + 2 bytes. One less is enough, because only the checksum is
        // then absent and it is computed anew anyway.
        if (len < ll + 1) raiseError(err::SubscriptOutOfRange);
        // The D-Bus form has room for one address, so a frame between two other devices cannot be
        // expressed and gives an empty result.
        if (src != kTesterAddress && dst != kTesterAddress) return QByteArray();
        const quint8 device = command >= kFirstReplyCommand ? src : dst;
        out.append(char(device)).append(char(ll + 1)).append(char(command));
        if (ll > 3) out.append(b.mid(4, ll - 3));
    }
    return withChecksum(out);
}

BusMessage toMessageRecordUnchecked(const QByteArray& frame) {
    if (frame.size() < 5) raiseError(err::InvalidCall);
    BusMessage m;
    m.Src = quint8(frame[0]);
    m.LL = quint8(frame[1]);
    m.Dst = quint8(frame[2]);
    m.Cmd = quint8(frame[3]);
    // The data is measured by the real frame size; the length byte is stored but not compared with
    // it.
    m.Data = frame.mid(4, frame.size() - 5);
    m.Checksum = quint8(frame.back());
    return m;
}

BusMessage toMessageRecord(const QByteArray& frame) {
    if (frame.isEmpty()) return {};
    return toMessageRecordUnchecked(frame);
}

ParsedMessage parseMessage(const QByteArray& frame) {
    ParsedMessage p;
    p.Msg = frame;
    p.MsgHex = BytesToHex(frame);
    if (frame.size() < 2) raiseError(err::InvalidCall);
    p.LL = quint8(frame[1]);
    p.FrameForm = frame.size() == p.LL ? FormDBus : FormIK;
    p.Checksum = quint8(frame.back());
    if (p.FrameForm == FormDBus) {
        // Four is a D-Bus frame without data. A smaller value would make the count for mid()
        // negative, and mid() would then return everything up to the end.
        if (p.LL < 4) raiseError(err::InvalidCall);
        p.Cmd = quint8(frame[2]);
        const bool reply = p.Cmd >= kFirstReplyCommand;
        p.Src = reply ? quint8(frame[0]) : kTesterAddress;
        p.Dst = reply ? kTesterAddress : quint8(frame[0]);
        p.Data = frame.mid(3, p.LL - 4);
    } else {
        if (frame.size() < 4 || p.LL < 3) raiseError(err::InvalidCall);
        p.Src = quint8(frame[0]);
        p.Dst = quint8(frame[2]);
        p.Cmd = quint8(frame[3]);
        // Receiver, command and checksum are the three counted bytes that are not data. If the
        // frame is shorter than its length byte says, mid() stops at its end.
        p.Data = frame.mid(4, p.LL - 3);
    }
    return p;
}

ParsedMessage parseMessageText(const QString& text, bool isHex) {
    if (isHex) {
        ParsedMessage p = parseMessage(HexToBytes(text));
        // Keeps the caller's own spelling in place of the regenerated hex text.
        p.MsgHex = text;
        return p;
    }
    return parseMessage(toCp1252(text));
}

QByteArray StrConvB(const QByteArray& bytes) {
    return chain(u"StrConvB", [&] {
        // Empty input raises, which is why convertFrameForm returns early for an empty frame.
        if (bytes.isEmpty()) raiseError(err::SubscriptOutOfRange);
        verboseTrace([&] {
            return QStringLiteral("! StrConvB: inputString = %1 bytes, Byte array redimmed to %1 items")
                .arg(bytes.size());
        });
        QByteArray copy = bytes;
        verboseTrace(QStringLiteral("! StrConvB: loop finished, setting StrConvB to the byteArray()"));
        return copy;
    });
}

QString byteToHex(const QByteArray& bytes, int pos, bool pad) {
    const quint8 b = ByteAt(bytes, pos);
    return pad ? ByteHex(b) : HexDigits(b);
}

QString stripControlChars(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() > 15) out.append(c);
    return out;
}

}  // namespace qm
