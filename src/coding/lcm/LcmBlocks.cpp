/*
 * Describes the light module to the shared coding engine: how a block is requested, checked,
 * written and read back. lcmDevice ties the pieces together, taking the blocks to read and the map
 * from the variant of the coding index. Replies to reads pass through blockFromReply, which strips
 * the framing, while area puts the block number back in front of the data for a write, and
 * judgeWriteReply turns anything but the exact acknowledgement into an error.
 */
#include "coding/lcm/LcmBlocks.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagCommands.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "coding/lcm/CodingMapEngine.h"
#include "coding/lcm/LcmVariants.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"

namespace qm::lcm {

namespace {
}

// A complete frame, checksum included: D0 ^ 03 ^ 3F ^ A0 = 4C. Replies are compared with it byte
// for byte.
const QString& lcmAcknowledgement() {
    static const QString ack = QStringLiteral("D0 03 3F A0 4C");
    return ack;
}

// Carries no block number, unlike the read command; the number goes out as the first of the area's
// bytes.
QByteArray blockWriteCommand() { return diag::command(diag::kWriteCoding); }
QByteArray blockReadCommand(int block) { return diag::command(diag::kReadCoding, block); }

BusRequest blockReadRequest(int block, const QString& cannedReply) {
    BusRequest request = acknowledgedRequest(dev::kLightModule, blockReadCommand(block), cannedReply);
    // Only a whole block of the number asked is its reply: another reply of the module waiting on the bus (an
    // identity, another block) is passed over.
    request.replyLength = kBlockReplyLength;
    request.replyData = QByteArray(1, char(block));
    return request;
}

// The order of the checks matters: CheckResponse sees the reply first, and the size is tested
// before byte 4 is indexed, so a short reply raises the length error instead of reading past its
// end.
QByteArray blockFromReply(const QByteArray& reply, int block) {
    CheckResponse(reply);
    if (reply.size() != kBlockReplyLength || quint8(reply[4]) != block)
        throw QmError(err::errLength, LoadResString(1341).replace(QStringLiteral("%%"), QString::number(block)) +
                                          HexMsgSuffix(reply),
                      kProductName);
    // Skips four leading bytes and the block number and leaves off the checksum. In the sample
    // frames, length byte 0x23 (35) means 37 bytes in all, 31 of them data.
    return reply.mid(5, kBlockDataLength);
}

// Each sample's fifth byte has to equal its slot, as blockFromReply compares the two: slot 18
// holds a frame with 0x12 there.
LcmCannedReplies defaultCannedReplies() {
    LcmCannedReplies r;
    r.readIdentity = QStringLiteral("D0 0F 3F A0 08 37 28 74 00 16 12 00 46 96 09 31 CF");
    r.readBlocks[0] = QStringLiteral("D0 23 3F A0 00 1F 10 08 00 00 08 74 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                     "00 00 00 00 00 00 00 00 00 17");
    // The LCM_II's check-control block.
    r.readBlocks[18] = QStringLiteral("D0 23 3F A0 12 81 26 0A 15 88 80 12 89 20 03 15 89 40 D6 82 26 06 15 88 60 15 "
                                      "8A 18 D6 87 C4 18 26 03 15 88 91");
    r.codeIdentity = QStringLiteral("D0 0F 3F A0 DA E7 A2 3A 07 13 10 00 02 11 09 22 D9");
    r.codeBlocks[0] = QStringLiteral("D0 23 3F A0 00 37 00 00 03 00 08 00 00 00 00 00 4A 64 00 00 00 4E 40 90 00 00 00 "
                                     "00 00 00 00 28 01 40 8E E0 E7");
    r.codeBlocks[3] = QStringLiteral("D0 23 3F A0 03 FF A9 6B 01 FF EF 6B 01 BF EF 40 00 0A 10 64 14 01 20 00 00 05 20 "
                                     "0A 46 00 00 00 00 00 00 00 1B");
    return r;
}

coding::CodingDevice lcmDevice(const LcmCannedReplies& canned) {
    const auto cannedDevice = [](const QString& identity, const CannedBlocks& blocks) {
        coding::CannedDevice d{identity, {}};
        // Empty slots are left out of the map, so a block without a sample is absent and not
        // present with an empty reply.
        for (int b = 0; b < kCannedBlocks; ++b)
            if (!blocks[size_t(b)].isEmpty()) d.blocks[b] = blocks[size_t(b)];
        return d;
    };
    coding::CodingDevice d;
    d.address = dev::kLightModule;
    d.readCanned = cannedDevice(canned.readIdentity, canned.readBlocks);
    d.codeCanned = cannedDevice(canned.codeIdentity, canned.codeBlocks);
    d.reads = [](int ci) {
        std::vector<coding::BlockRead> reads;
        // The decoder captures b by value, since it is called after this loop has moved on.
        for (int b : lcmVariant(ci).blocks)
            reads.push_back({b, blockReadRequest(b, QString()),
                             [b](const QByteArray& reply) { return blockFromReply(reply, b); },
                             QStringLiteral("GetWantedBlocks.ReadLCMSettings")});
        return reads;
    };
    d.map = [](int ci) -> const coding::CodingMapTable& { return lcmMapTable(lcmVariant(ci).family); };
    // The read-back asks for the same length and echoed number as blockReadRequest, so another
    // block's reply cannot pass for the one just written.
    d.area = [](int b, const QByteArray& data) {
        CodingArea area;
        area.writeCommand = blockWriteCommand();
        area.readBackCommand = blockReadCommand(b);
        area.readBackReplyLength = kBlockReplyLength;
        area.readBackReplyData = QByteArray(1, char(b));
        // For block 3 the bytes are 03 followed by the data, the order in which a read reply
        // carries them too.
        area.bytes = char(b) + data;
        area.writeReply = lcmAcknowledgement();
        // The status alone: a frame of the acknowledged status and another shape (a block) is no answer to it.
        area.writeReplyLength = int(HexToBytes(lcmAcknowledgement()).size());
        area.name = LoadResString(1363).replace(QStringLiteral("%%"), QString::number(b));
        area.writeSource = QStringLiteral("WriteWantedBlocks.WriteLCMSettings");
        area.judgeWriteReply = judgeWriteReply;
        return area;
    };
    return d;
}

// Returns normally only for the exact acknowledgement; every other reply ends in an exception with
// the reply attached as hex.
void judgeWriteReply(const QByteArray& reply) {
    if (reply == HexToBytes(lcmAcknowledgement())) return;
    // Byte 3 is the status, A0 in the acknowledgement. A reply that gets this far must have at
    // least four bytes.
    const quint8 status = quint8(reply[3]);
    QString text;
    if (status == diag::kBusy)
        text = LoadResString(1336) + kCrLf + kCrLf + LoadResString(1337);
    else if (status == diag::kNotAcknowledged)
        text = LoadResString(1338) + kCrLf + kCrLf + LoadResString(1339);
    else
        text = LoadResString(1340).replace(QStringLiteral("%%"), QStringLiteral("0x") + ByteHex(status));
    // A frame with status A0 but other contents also arrives here, through the last branch, which
    // names the status byte in its text.
    throw QmError(0, text + HexMsgSuffix(reply), kProductName);
}

}  // namespace qm::lcm
