/*
 * Describes the module as data for the shared device coding: the address and commands to use, how
 * a reply becomes two coding bytes, and which bit belongs to which setting. tvDevice hands out one
 * description whose functions supply the reads, the map and the write area. tvCodingBytes turns a
 * read reply into block 0, and tvMap tells what its bits mean. Read and write name the same memory
 * place and the same value id.
 */
#include "coding/tv/TvCoding.h"

#include "bus/DiagCommands.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"

namespace qm {

namespace {
const QString kIdentityReply = QStringLiteral("ED 0F 3F A0 86 92 32 68 06 02 02 13 47 02 09 16 7C");
const QString kReadReply = QStringLiteral("ED 05 3F A0 1C 80 EB");
constexpr int kReplyLength = 7;  // sender, length, receiver, status, the two bytes, checksum

struct TvBit {
    TvSetting setting;
    int byte;  // 0 the first coding byte, 1 the second
    quint8 mask;
};
// Bits not listed belong to no setting here. The canned bytes 1C 80 have none of the six masks
// set, so a simulated module shows empty boxes and the list's first item.
constexpr TvBit kBits[] = {
    {TvSetting::EnableWhenMoving, 0, 0x01},  {TvSetting::EnableTeletextWhenMoving, 0, 0x02},
    {TvSetting::TVclock, 0, 0x80},           {TvSetting::BackupCam, 1, 0x08},
    {TvSetting::HideWithHandbrake, 1, 0x10}, {TvSetting::CountryVersionUSA, 1, 0x20},
};

coding::CodingDevice makeTvDevice() {
    coding::CodingDevice d;
    d.address = dev::kVideoModule;
    // Code finds the module Read found.
    d.readCanned = d.codeCanned = {kIdentityReply, {{0, kReadReply}}};
    d.reads = [](int) {
        return std::vector<coding::BlockRead>{
            {0, tvReadRequest(QString()), tvCodingBytes, QStringLiteral("ReadTVCoding")}};
    };
    d.map = [](int) -> const coding::CodingMapTable& { return tvMap(); };
    d.writeRule = coding::WriteRule::EveryShownControl;
    // The canned reply is built from `bytes` itself, so in simulation the module gives back just
    // what was written.
    d.area = [](int, const QByteArray& bytes) {
        CodingArea area;
        area.writeCommand = tvWriteCommand();
        area.readBackCommand = tvReadCommand();
        area.readBackReplyLength = kReplyLength;
        area.valueId = tvCodingValueId();
        area.bytes = bytes;
        area.writeReply = builtReadBackReply(dev::kVideoModule, dev::kTester, bytes);
        return area;
    };
    return d;
}
}  // namespace

const coding::CodingMapTable& tvMap() {
    static const coding::CodingMapTable table = [] {
        coding::CodingMapTable t;
        for (const TvBit& b : kBits) {
            coding::BitSetup s;
            s.control = tvControl(b.setting);
            s.parts = {{0, b.byte, b.mask}};
            s.shown = s.enabled = s.written = coding::CiSet::range(0, 127);
            t.bits.push_back(s);
        }
        return t;
    }();
    return table;
}

const coding::CodingDevice& tvDevice() {
    static const coding::CodingDevice device = makeTvDevice();
    return device;
}

// Memory 03 00 00 00, two bytes.
QByteArray tvReadCommand() { return diag::command(diag::kReadMemory, 0x03, 0x00, 0x00, 0x00, 0x02); }
QByteArray tvWriteCommand() { return diag::command(diag::kWriteMemory, 0x03, 0x00, 0x00, 0x00, 0x02); }
// The coding's place: its read and its write ask about one value, and the module answers both with it.
QByteArray tvCodingValueId() { return tvReadCommand().mid(1); }

BusRequest tvReadRequest(const QString& cannedReply) {
    BusRequest r = acknowledgedRequest(dev::kVideoModule, tvReadCommand(), cannedReply);
    r.replyLength = kReplyLength;
    r.valueId = tvCodingValueId();
    return r;
}

// CheckResponse runs first, so whatever it raises comes ahead of the length error. mid(4, 2) skips
// sender, length, receiver and status: ED 05 3F A0 1C 80 EB gives 1C 80.
QByteArray tvCodingBytes(const QByteArray& reply) {
    CheckResponse(reply);
    if (reply.size() != kReplyLength)
        raiseError(err::errResponseTooShort, LoadResString(1564) + HexMsgSuffix(reply), QStringLiteral("tvCodingBytes"));
    return reply.mid(4, 2);
}

}  // namespace qm
