#pragma once
// The two frame forms of the buses, their checksum, building and converting frames, and small byte helpers.
//
// I/K-bus: source, LL (bytes after it), destination, command, data, checksum.
// D-Bus:   device, LL (total length), command, data, checksum; the tester 0x3F is implied, commands of 0xA0 and
//          above are replies.
// A frame whose total length equals its second byte is in D-Bus form; any other is in I/K form.
#include "bus/DeviceAddresses.h"
#include "bus/BusOptions.h"
#include "bus/MessageRecords.h"

#include <QByteArray>
#include <QString>

namespace qm {

constexpr quint8 kTesterAddress = dev::kTester;
constexpr quint8 kFirstReplyCommand = 0xA0;

// XOR of all bytes; 0 for none.
quint8 calcXorChecksum(QByteArrayView bytes);

// True when the frame is in D-Bus form (total length equals its second byte).
bool isDBusForm(QByteArrayView frame);

// A complete frame in the form of the protocol (app::BusProtocolValue; Auto builds the I/K form): the command
// is the first data byte. Data too long for the length byte raises 5.
QByteArray buildSerialPacket(quint8 sender, quint8 receiver, const QByteArray& data, int protocol);

// The same frame with a new sender and checksum. The text is taken as hex text when it has at least 14
// characters and blanks at characters 3, 6, 9 and 12, else as a byte string; the result is of the same kind.
QString SetNewTxAdr(const QString& frameText, quint8 newSender);
QByteArray SetNewTxAdr(const QByteArray& frame, quint8 newSender);

// The frame in the target form: 0 unchanged, 1 I/K, 2 D-Bus, any other value the other form. An I/K frame
// between two devices other than the tester has no D-Bus form and gives an empty result. A frame too short for
// its form raises 9.
QByteArray convertFrameForm(const QByteArray& frame, int targetForm);

// The I/K frame split into fields; an empty frame gives the empty record, 1 to 4 bytes raise 5.
BusMessage toMessageRecord(const QByteArray& frame);
// As toMessageRecord, but an empty frame raises 5 too.
BusMessage toMessageRecordUnchecked(const QByteArray& frame);

// A frame given as hex text (isHex) or as a byte string in 8-bit text, with both text forms. A frame too short
// for its form raises 5.
ParsedMessage parseMessageText(const QString& text, bool isHex);
ParsedMessage parseMessage(const QByteArray& frame);

// The bytes of a non-empty byte string (an empty one raises 9); traces under VerboseDebugMode.
QByteArray StrConvB(const QByteArray& bytes);

// Hex digits of the byte at the 1-based position: two with `pad`, else one or two. Past the end raises 5.
QString byteToHex(const QByteArray& bytes, int pos, bool pad);

// True when bit `bit` (0 = lowest) of the value is 1; a bit number outside 0..31 is never set.
constexpr bool isBitSet(qint64 value, int bit) {
    return bit >= 0 && bit < 32 && ((quint64(value) >> bit) & 1u) != 0;
}

// The text without its characters of code 0 to 15.
QString stripControlChars(const QString& text);

}  // namespace qm
