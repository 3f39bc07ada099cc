#include "coding/tel/UlfCodec.h"

#include "bus/DeviceAddresses.h"
#include "bus/Reply.h"
#include "coding/CodingJob.h"
#include "coding/tel/TelTypes.h"
#include "frame/ByteText.h"
#include "frame/Cp1252.h"
#include "frame/QmError.h"

namespace qm::ulf {

namespace {
bool allDigits(const QString& text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

bool inRange(int value, int max) { return value >= 1 && value <= max; }
}  // namespace

bool isPrintableAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

QByteArray valueBytes(const QByteArray& reply) {
    CheckResponse(reply, 6);
    return reply.mid(5, reply.size() - 6);
}

UlfField firstUncodableField(const UlfFields& f, const std::optional<UlfRead>& read) {
    const auto changed = [&](auto member) { return !read || f.*member != read->shown.*member; };
    if (changed(&UlfFields::name) && (f.name.isEmpty() || f.name.size() > kNameLength || !isPrintableAscii(f.name)))
        return UlfField::Name;
    if (changed(&UlfFields::passkey) && !f.passkey.isEmpty() && (f.passkey.size() != 4 || !allDigits(f.passkey)))
        return UlfField::Passkey;
    if (changed(&UlfFields::emergencyNumber) &&
        (f.emergencyNumber.isEmpty() || f.emergencyNumber.size() > kEmergencyLength || !allDigits(f.emergencyNumber)))
        return UlfField::EmergencyNumber;
    if (changed(&UlfFields::sdvSteps) && !inRange(f.sdvSteps, tel::kSdvMaxSteps)) return UlfField::SdvSteps;
    if (changed(&UlfFields::sdvSpeed) && !inRange(f.sdvSpeed, tel::kSdvMaxSpeed)) return UlfField::SdvSpeed;
    if (changed(&UlfFields::sdvDelay) && !inRange(f.sdvDelay, tel::kSdvMaxDelay)) return UlfField::SdvDelay;
    return UlfField::None;
}

QByteArray nameField(const QString& name) {
    QByteArray field = name.left(kNameLength).toLatin1();
    field.append(QByteArray(kNameFieldLength - field.size(), '\0'));
    return field;
}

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

QByteArray voiceRecognitionBlock(const QByteArray& oldBlock, bool on) {
    if (oldBlock.size() < 4) raiseError(err::SubscriptOutOfRange);
    QByteArray block = oldBlock;
    block[2] = char((quint8(block[2]) & 0xFE) | (on ? 1 : 0));
    return block;
}

bool voiceRecognitionOn(const QByteArray& reply) { return (ByteAt(reply, 7) & 1) != 0; }

QByteArray replyEcho(const QByteArray& request) { return request.mid(1, 1); }

int replyLength(const QByteArray& request) {
    if (request == cmd::kReadName) return 6 + kNameFieldLength;
    if (request == cmd::kReadPasskey) return 10;
    if (request == cmd::kReadVr || request == cmd::kReadSdv) return 9;
    return 0;
}

QByteArray nameBytes(const QString& name) { return QByteArray(1, '\x03') + nameField(name); }

QByteArray passkeyBytes(const QString& passkey) {
    return QByteArray(1, '\x86') + EncodePasskey(passkey) + QByteArray("\xFF\xFF", 2);
}

QByteArray emergencyBytes(const QString& number) { return QByteArray(1, '\x85') + number.toLatin1(); }

QByteArray sdvBytes(int steps, int speed, int delay) {
    return QByteArray(1, '\x02') + char(steps) + char(speed) + char(delay);
}

UlfWrites writesFor(const UlfFields& f, const std::optional<UlfRead>& read, const QByteArray& oldVr) {
    const auto kept = [&](auto member) { return read && f.*member == read->shown.*member; };
    UlfWrites w;
    w.name = kept(&UlfFields::name) ? QByteArray(1, '\x03') + read->name : nameBytes(f.name);
    w.passkey = kept(&UlfFields::passkey) ? QByteArray(1, '\x86') + read->passkey : passkeyBytes(f.passkey);
    w.emergency = kept(&UlfFields::emergencyNumber) ? QByteArray(1, '\x85') + read->emergency
                                                    : emergencyBytes(f.emergencyNumber.left(kEmergencyLength));
    w.voiceRecognition =
        kept(&UlfFields::voiceRecognition) ? oldVr : voiceRecognitionBlock(oldVr, f.voiceRecognition);
    // Each list on its own: a volume the unit holds as 0 (no selection) goes back as 0 while it is not picked.
    QByteArray sdv = read ? read->sdv : QByteArray(3, '\0');
    const std::pair<int UlfFields::*, int> lists[] = {
        {&UlfFields::sdvSteps, 0}, {&UlfFields::sdvSpeed, 1}, {&UlfFields::sdvDelay, 2}};
    for (const auto& [member, at] : lists)
        if (!kept(member)) sdv[at] = char(f.*member);
    w.sdv = QByteArray(1, '\x02') + sdv;
    return w;
}

QString replyWith(quint8 device, const QByteArray& data) { return builtReadBackReply(device, dev::kTester, data); }

namespace canned {
QString name() { return replyWith(dev::kTelephone, nameBytes(QStringLiteral("BMW 12345"))); }
QString passkey() { return replyWith(dev::kTelephone, passkeyBytes(QStringLiteral("1234"))); }
QString emergency() { return replyWith(dev::kTelephone, emergencyBytes(QStringLiteral("112"))); }
}  // namespace canned

}  // namespace qm::ulf
