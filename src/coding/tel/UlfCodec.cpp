/*
 * Turns the text fields and list positions into the bytes the unit takes, and its replies back
 * into text. firstUncodableField names a field that cannot be written; writesFor then builds the
 * write data and relies on that check having passed. Both compare with the last read, and a text
 * that still equals it goes back as the raw bytes received. The switch and the volume lists run
 * through ulfMap, while the texts have encoders of their own.
 */
#include "coding/tel/UlfCodec.h"

#include "bus/DeviceAddresses.h"
#include "bus/Reply.h"
#include "coding/CodingJob.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"

namespace qm::ulf {

// Built once, on the first call, and shared by reference. Offset 2 counts the block number as byte
// 0, so in the block 01 0C 00 07 the switch is bit 0 of the 00.
const coding::CodingMapTable& ulfMap() {
    static const coding::CodingMapTable table = [] {
        const coding::CiSet any = coding::CiSet::range(0, 127);
        coding::CodingMapTable t;
        coding::BitSetup vr;
        vr.control = key(UlfControl::VoiceRecognition);
        vr.parts = {{kVrPlace, 2, 0x01}};
        vr.shown = vr.enabled = vr.written = any;
        t.bits = {vr};
        const auto volume = [&](UlfControl control, int offset) {
            return coding::ValueSetup{key(control), {kSdvPlace, offset, 0xFF}, coding::ValueCodec::ComboIndexFromOne,
                                      any, any, any};
        };
        t.values = {volume(UlfControl::SdvSteps, 0), volume(UlfControl::SdvSpeed, 1), volume(UlfControl::SdvDelay, 2)};
        return t;
    }();
    return table;
}

ControlPanel changedSinceRead(ControlPanel controls, const std::optional<UlfRead>& read) {
    coding::markChangedSince(controls, read ? read->controls : ControlPanel{});
    return controls;
}

// Empty text passes, so a caller that needs at least one character has to test for that itself.
bool isPrintableAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

bool isDigits(const QString& text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Five bytes stand before the value and the checksum after it: C8 07 3F A0 02 08 28 0A 78 gives 08
// 28 0A.
QByteArray valueBytes(const QByteArray& reply) {
    CheckResponse(reply, 6);
    return reply.mid(5, reply.size() - 6);
}

UlfField firstUncodableField(const UlfFields& f, const ControlPanel& controls, const std::optional<UlfRead>& read) {
    // Without a read, `!read` decides first, so `read->shown` is not touched and the field counts
    // as changed.
    const auto changed = [&](auto member) { return !read || f.*member != read->shown.*member; };
    if (changed(&UlfFields::name) && (f.name.isEmpty() || f.name.size() > kNameLength || !isPrintableAscii(f.name)))
        return UlfField::Name;
    if (changed(&UlfFields::passkey) && !f.passkey.isEmpty() && (f.passkey.size() != 4 || !isDigits(f.passkey)))
        return UlfField::Passkey;
    if (changed(&UlfFields::emergencyNumber) &&
        (f.emergencyNumber.isEmpty() || f.emergencyNumber.size() > kEmergencyLength || !isDigits(f.emergencyNumber)))
        return UlfField::EmergencyNumber;
    const std::optional<ControlKey> list = coding::firstUnwritableValue(ulfMap(), changedSinceRead(controls, read));
    switch (list ? list->control : -1) {
    case int(UlfControl::SdvSteps): return UlfField::SdvSteps;
    case int(UlfControl::SdvSpeed): return UlfField::SdvSpeed;
    case int(UlfControl::SdvDelay): return UlfField::SdvDelay;
    default: return UlfField::None;
    }
}

QByteArray nameField(const QString& name) {
    // Cutting to 16 characters first keeps the padding count positive: "BMW 12345" has 9
    // characters and gets 11 NULs, a full name gets 4.
    QByteArray field = name.left(kNameLength).toLatin1();
    field.append(QByteArray(kNameFieldLength - field.size(), '\0'));
    return field;
}

// Packs two digits into a byte, the first in the high half: "1234" gives 12 34. Subtracting '0' is
// right for digits only, and an odd last digit would be dropped, hence the check beforehand.
QByteArray EncodePasskey(const QString& passkey) {
    if (passkey.isEmpty()) return {};
    const QByteArray digits = passkey.toLatin1();
    QByteArray bcd;
    for (int i = 0; i + 1 < digits.size() && bcd.size() < 2; i += 2)
        bcd.append(char(((digits[i] - '0') << 4) | (digits[i + 1] - '0')));
    return bcd;
}

QString ExtractPasskey(const QByteArray& reply) {
    CheckResponse(reply, 10);  // bytes 6 to 9 and the checksum
    QString passkey;
    for (int pos = 6; pos <= 9; ++pos)
        if (ByteAt(reply, pos) != 0xFF) passkey += ByteHex(ByteAt(reply, pos));
    return passkey;
}

QString replyText(const QByteArray& reply) {
    CheckResponse(reply, 6);
    const QByteArray data = CutAtNul(reply.mid(5, reply.size() - 6));
    return trimBlanks(fromCp1252(data));
}

QByteArray replyEcho(const QByteArray& request) { return request.mid(1, 1); }

// The bytes around a value make six, so the 20-byte name field gives 26 and a block's three bytes
// give 9.
int replyLength(const QByteArray& request) {
    if (request == cmd::kReadName) return 6 + kNameFieldLength;
    if (request == cmd::kReadPasskey) return 10;
    if (request == cmd::kReadVr || request == cmd::kReadSdv) return 9;
    if (request == cmd::kPairing) return 6;
    return 0;
}

QByteArray nameBytes(const QString& name) { return QByteArray(1, '\x03') + nameField(name); }

QByteArray passkeyBytes(const QString& passkey) {
    return QByteArray(1, '\x86') + EncodePasskey(passkey) + QByteArray("\xFF\xFF", 2);
}

QByteArray emergencyBytes(const QString& number) { return QByteArray(1, '\x85') + number.toLatin1(); }

UlfWrites writesFor(const UlfFields& f, const ControlPanel& controls, const std::optional<UlfRead>& read,
                    const QByteArray& oldVr) {
    const auto kept = [&](auto member) { return read && f.*member == read->shown.*member; };
    UlfWrites w;
    w.name = kept(&UlfFields::name) ? QByteArray(1, '\x03') + read->name : nameBytes(f.name);
    w.passkey = kept(&UlfFields::passkey) ? QByteArray(1, '\x86') + read->passkey : passkeyBytes(f.passkey);
    w.emergency = kept(&UlfFields::emergencyNumber) ? QByteArray(1, '\x85') + read->emergency
                                                    : emergencyBytes(f.emergencyNumber.left(kEmergencyLength));
    // Each list on its own: a volume the unit holds as 0 (no selection) goes back as 0 while it is not picked.
    CodingBlocks blocks{oldVr, read ? read->sdv : QByteArray(3, '\0')};
    // Only controls changed since the read are put in, so the other bits of `oldVr` stay as they
    // were. Index 0 lies within the map's range of 0 to 127.
    coding::writeCodingMap(ulfMap(), 0, blocks, changedSinceRead(controls, read));
    w.voiceRecognition = blocks[kVrPlace];
    // With 08 28 0A read and no list changed this is 02 08 28 0A. The bytes on the map carry no
    // block number, unlike `oldVr`, which starts with its own.
    w.sdv = kSdvBlock + blocks[kSdvPlace];
    return w;
}

QString replyWith(quint8 device, const QByteArray& data) { return builtReadBackReply(device, dev::kTester, data); }

namespace canned {
QString name() { return replyWith(dev::kTelephone, nameBytes(QStringLiteral("BMW 12345"))); }
QString passkey() { return replyWith(dev::kTelephone, passkeyBytes(QStringLiteral("1234"))); }
QString emergency() { return replyWith(dev::kTelephone, emergencyBytes(QStringLiteral("112"))); }
}  // namespace canned

}  // namespace qm::ulf
