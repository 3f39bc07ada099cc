#include "coding/tv/TvCoding.h"

#include "bus/DeviceAddresses.h"
#include "bus/Reply.h"
#include "frame/ByteText.h"
#include "frame/Language.h"
#include "frame/QmError.h"

namespace qm {

namespace {
constexpr quint8 kTvModule = 0xED;

const TvBit kBits[] = {
    {TvSetting::EnableWhenMoving, "Chk_EnableWhenMoving", 0, 0x01},
    {TvSetting::EnableTeletextWhenMoving, "Chk_EnableTeletextWhenMoving", 0, 0x02},
    {TvSetting::TVclock, "Chk_TVclock", 0, 0x80},
    {TvSetting::BackupCam, "Cbo_BackupCam", 1, 0x08},
    {TvSetting::HideWithHandbrake, "Chk_HideWithHandbrake", 1, 0x10},
    {TvSetting::CountryVersionUSA, "Chk_CountryVersionUSA", 1, 0x20},
};
}  // namespace

std::span<const TvBit> tvBits() { return kBits; }

TvSettings tvSettingsOf(const QByteArray& codingBytes) {
    TvSettings s{};
    for (const TvBit& b : kBits)
        s[size_t(b.setting)] = b.byte < codingBytes.size() && (quint8(codingBytes.at(b.byte)) & b.mask) == b.mask;
    return s;
}

QByteArray tvBytesWithSettings(const QByteArray& old, const TvSettings& settings) {
    if (old.size() != 2) raiseError(err::InvalidCall, QString(), QStringLiteral("tvBytesWithSettings"));
    QByteArray bytes = old;
    for (const TvBit& b : kBits) {
        quint8 v = quint8(bytes.at(b.byte)) & quint8(~b.mask);
        if (settings[size_t(b.setting)]) v |= b.mask;
        bytes[b.byte] = char(v);
    }
    return bytes;
}

QByteArray tvReadCommand() { return HexToBytes(QStringLiteral("06 03 00 00 00 02")); }
QByteArray tvWriteCommand() { return HexToBytes(QStringLiteral("07 03 00 00 00 02")); }

BusRequest tvReadRequest(const QString& cannedReply) {
    BusRequest r;
    r.receiver = kTvModule;
    r.data = tvReadCommand();
    r.replyTo = dev::kTester;
    r.replyCommand = diag::kAcknowledged;
    r.simulatedReply = cannedReply;
    r.replyLength = 7;  // sender, length, receiver, status, the two bytes, checksum
    return r;
}

QByteArray tvCodingBytes(const QByteArray& reply) {
    CheckResponse(reply);
    if (reply.size() != 7)
        raiseError(err::errResponseTooShort, LoadResString(1564) + HexMsgSuffix(reply), QStringLiteral("tvCodingBytes"));
    return reply.mid(4, 2);
}

}  // namespace qm
