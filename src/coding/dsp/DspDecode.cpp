/*
 * Turns the amplifier's raw replies into values a window can show. dspDevice describes how to talk
 * to it: reads picks the block requests for a coding index and cuts the data out of replies, and
 * dspMap says which byte and mask feeds which control. The values in the list tables are what the
 * map's masked bytes are matched against, so tables and masks must change together. The VIN
 * bypasses the map and goes through vinFromBlock.
 */
#include "coding/dsp/DspDecode.h"

#include "bus/BusRequester.h"
#include "bus/DiagCommands.h"
#include "bus/DiagRequests.h"
#include "bus/Frame.h"
#include "bus/Reply.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/QmError.h"

namespace qm::dsp {

namespace {
constexpr ListEntry kSub[] = {{"Low", 1}, {"Standard", 2}, {"High", 3}};
constexpr ListEntry kMidFreq[] = {{"Standard", 64}, {"40", 40}, {"60", 60}, {"70", 70},
                                  {"80", 80},       {"90", 90}, {"100", 100}};
constexpr ListEntry kChassis[] = {{"E38", 1}, {"E39", 2}, {"E53, L30", 3}};
// These values have to fit mask 0x0D in dspMap: 1, 4 and 9 use bits 0, 2 and 3 and leave bit 1 to
// the rear-MID box.
constexpr ListEntry kController[] = {{"Basic MID", 1}, {"On-Board Monitor", 4}, {"High MID", 9}};
constexpr ListEntry kRearMid[] = {{"E38", 0}, {"E39, E39/2, E53, L30", 1}};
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

Generation generationFor(int ci) {
    switch (ci) {
    // Index 0 is supported yet reads no blocks, so a caller must test both flags: the read ends
    // after the identity without an error.
    case 0: return {QString(), false, true};
    case 1: return {QStringLiteral("DSP"), true, true};
    case 2: return {QStringLiteral("DSP2"), false, false};
    default: return {QStringLiteral("???"), false, false};
    }
}

const coding::CodingMapTable& dspMap() {
    static const coding::CodingMapTable table = [] {
        const coding::CiSet read{1};
        const auto list = [&](DspList l, int offset, quint8 mask, coding::ValueCodec codec) {
            return coding::ValueSetup{controlOf(l), {kSettingsPlace, offset, mask}, codec, read, read, read};
        };
        using coding::ValueCodec;
        coding::CodingMapTable t;
        // Three controls share byte 4 through separate masks. In the sample settings it is 0x16:
        // 0x70 leaves 0x10, chassis 1 (E38) once shifted down; 0x0D leaves 4, On-Board Monitor;
        // 0x02 is set, so the rear-MID box is ticked.
        t.values = {list(DspList::Sub, 1, 0xFF, ValueCodec::ComboItemData),
                    list(DspList::MidFreqBand1, 2, 0xFF, ValueCodec::ComboItemData),
                    list(DspList::Chassis, 4, 0x70, ValueCodec::ComboShiftedData),
                    list(DspList::Controller, 4, 0x0D, ValueCodec::ComboItemData),
                    list(DspList::RearMid, 8, 0xFF, ValueCodec::ComboItemData)};
        coding::BitSetup rearMid;
        rearMid.control = kRearMidControl;
        rearMid.parts = {{kSettingsPlace, 4, 0x02}};
        rearMid.shown = rearMid.enabled = rearMid.written = read;
        t.bits = {rearMid};
        return t;
    }();
    return table;
}

const coding::CodingDevice& dspDevice() {
    static const coding::CodingDevice device = [] {
        coding::CodingDevice d;
        d.address = dev::kDsp;
        d.readCanned = {canned::kIdentity, {{kSettingsPlace, canned::kSettings}, {kVinPlace, canned::vinBlock()}}};
        d.reads = [](int ci) {
            std::vector<coding::BlockRead> reads;
            if (!generationFor(ci).readsBlocks) return reads;
            const std::pair<int, int> blocks[] = {{kSettingsPlace, kSettingsBlock}, {kVinPlace, kVinBlock}};
            for (const auto& [place, block] : blocks) {
                BusRequest r = acknowledgedRequest(dev::kDsp, diag::command(diag::kReadCoding, block), QString());
                // The block number echoed and 16 data bytes.
                r.replyLength = 22;
                r.replyData = QByteArray(1, char(block));
                // Drops the four leading bytes, the echoed block number and the checksum: 22 - 6 =
                // 16 data bytes, so map offsets count from the first byte after the number.
                reads.push_back({place, r, [](const QByteArray& reply) { return reply.mid(5, reply.size() - 6); },
                                 QStringLiteral("ReadDSPSettings")});
            }
            return reads;
        };
        d.map = [](int) -> const coding::CodingMapTable& { return dspMap(); };
        return d;
    }();
    return device;
}

QString vinFromBlock(const QByteArray& data) {
    ByteAt(data, 5);  // the VIN takes five data bytes
    // Positions count from 1 here. The sample data "SM" 00 00 10 gives "SM" + "00" + "00" + "1";
    // the low digit of the fifth byte is not part of the VIN.
    return fromCp1252(data.left(2)) + byteToHex(data, 3, true) + byteToHex(data, 4, true) +
           byteToHex(data, 5, true).left(1);
}

namespace canned {
QString vinBlock() {
    // 5 + 2 + 3 + 11 = 21 bytes, and the checksum makes the 22 that the block request expects. The
    // length byte 0x14 is 20, the frame without its first two bytes.
    QByteArray frame = QByteArray::fromHex("6A143FA054") + QByteArray("SM") + QByteArray::fromHex("000010") +
                       QByteArray(11, '\0');
    frame.append(char(calcXorChecksum(frame)));
    return BytesToHex(frame);
}
}  // namespace canned

}  // namespace qm::dsp
