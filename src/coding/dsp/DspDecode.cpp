#include "coding/dsp/DspDecode.h"

#include "bus/BusRequester.h"
#include "bus/Frame.h"
#include "bus/Reply.h"
#include "frame/ByteText.h"
#include "frame/Cp1252.h"
#include "frame/QmError.h"

namespace qm::dsp {

namespace {
constexpr ListEntry kSub[] = {{"Low", 1}, {"Standard", 2}, {"High", 3}};
constexpr ListEntry kMidFreq[] = {{"Standard", 64}, {"40", 40}, {"60", 60}, {"70", 70},
                                  {"80", 80},       {"90", 90}, {"100", 100}};
constexpr ListEntry kChassis[] = {{"E38", 1}, {"E39", 2}, {"E53, L30", 3}};
constexpr ListEntry kController[] = {{"Basic MID", 1}, {"On-Board Monitor", 4}, {"High MID", 9}};
constexpr ListEntry kRearMid[] = {{"E38", 0}, {"E39, E39/2, E53, L30", 1}};

// One value of block 0x53: the data byte (from 1), its mask, and the shift that makes it a number.
struct SettingRow {
    DspList list;
    int dataByte;
    quint8 mask;
    int shift;
};
constexpr SettingRow kSettingRows[] = {
    {DspList::Sub, 2, 0xFF, 0},        {DspList::MidFreqBand1, 3, 0xFF, 0}, {DspList::Chassis, 5, 0x70, 4},
    {DspList::Controller, 5, 0x0D, 0}, {DspList::RearMid, 9, 0xFF, 0},
};
constexpr int kRearMidByte = 5;
constexpr quint8 kRearMidBit = 0x02;
}  // namespace

std::span<const ListEntry> entries(DspList list) {
    switch (list) {
    case DspList::Sub: return kSub;
    case DspList::MidFreqBand1: return kMidFreq;
    case DspList::Chassis: return kChassis;
    case DspList::Controller: return kController;
    case DspList::RearMid: return kRearMid;
    case DspList::Count: break;
    }
    return {};
}

std::optional<int> positionOf(DspList list, int value) {
    const std::span<const ListEntry> e = entries(list);
    for (std::size_t i = 0; i < e.size(); ++i)
        if (e[i].value == value) return int(i);
    return std::nullopt;
}

Generation generationFor(int ci) {
    switch (ci) {
    case 0: return {QString(), false, true};
    case 1: return {QStringLiteral("DSP"), true, true};
    case 2: return {QStringLiteral("DSP2"), false, false};
    default: return {QStringLiteral("???"), false, false};
    }
}

DspSettings decodeSettings(const QByteArray& data) {
    DspSettings s;
    for (const SettingRow& row : kSettingRows)
        s.values[int(row.list)] = (ByteAt(data, row.dataByte) & row.mask) >> row.shift;
    s.rearMidFitted = (ByteAt(data, kRearMidByte) & kRearMidBit) != 0;
    return s;
}

QString vinFromBlock(const QByteArray& data) {
    ByteAt(data, 5);  // the VIN takes five data bytes
    return fromCp1252(data.left(2)) + byteToHex(data, 3, true) + byteToHex(data, 4, true) +
           byteToHex(data, 5, true).left(1);
}

QByteArray ReadDSPSettings(BusRequester& link, int block, const QString& cannedReply) {
    return chain(u"ReadDSPSettings", [&] {
        BusRequest r;
        r.receiver = kDsp;
        r.data = QByteArray(1, '\x08') + char(block);
        r.replyTo = dev::kTester;
        r.replyCommand = diag::kAcknowledged;
        // The block number echoed and 16 data bytes.
        r.replyLength = 22;
        r.replyData = QByteArray(1, char(block));
        r.simulatedReply = cannedReply;
        const QByteArray reply = link.request(r);
        CheckResponse(reply);
        return reply.mid(4, reply.size() - 5);
    });
}

namespace canned {
QString vinBlock() {
    QByteArray frame = QByteArray::fromHex("6A143FA054") + QByteArray("SM") + QByteArray::fromHex("000010") +
                       QByteArray(11, '\0');
    frame.append(char(calcXorChecksum(frame)));
    return BytesToHex(frame);
}
}  // namespace canned

}  // namespace qm::dsp
