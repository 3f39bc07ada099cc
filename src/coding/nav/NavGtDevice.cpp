/*
 * Describes the GT to the coding job as data and functions: which blocks to read for a given
 * identity and pass, how each block is written and verified, and which step follows the writes.
 * Blocks go by number, 0 for the navigation block and 1 to 3 for the telematics numbers, and that
 * number ties a read to its canned reply and its area. The language and screen-mode functions
 * stand apart from this description and build requests or areas for their own commands. Captured
 * values are held by copy, since the stored functions run after their builder has returned.
 */
#include "coding/nav/NavGtDevice.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "coding/nav/NavCodingBlock.h"
#include "coding/nav/NavOutputMode.h"
#include "frame/core/ByteText.h"

namespace qm::nav {

namespace {
const QString kReadIdentity = QStringLiteral(
    "3B 22 3F A0 36 39 34 32 39 30 38 31 30 30 38 30 36 31 34 31 38 30 34 30 31 34 35 30 36 37 2E 31 30 30 30 A7");
// The second byte counts what follows it: 0x23 is 35, made up of 3F, A0, the 32 bytes Read Nav
// asks for and the checksum. The last byte is the XOR of those before it, so changing a byte here
// means working it out again.
const QString kReadBlock = QStringLiteral(
    "3B 23 3F A0 00 FF FF FF 44 4E 36 35 33 31 37 10 04 01 00 00 20 20 20 20 20 20 20 20 20 20 20 20 20 20 00 00 51");
const QString kReadSmsc = QStringLiteral("3B 11 3F A0 2B 34 39 31 37 31 32 33 34 35 36 37 38 00 9D");
const QString kBlankNumber = QStringLiteral("3B 11 3F A0 20 20 20 20 20 20 20 20 20 20 20 20 20 20 B5");
// An even count of equal bytes cancels out under XOR, so these fourteen zeros and the fourteen
// blanks above end in the same checksum, B5.
const QString kZeroNumber = QStringLiteral("3B 11 3F A0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 B5");
constexpr int kRestartTries = 5;
constexpr int kRestartWaitMs = 4000;

coding::BlockRead readAt(int block, quint16 offset, int length) {
    coding::BlockRead read;
    read.block = block;
    read.request = gtCodingReadRequest(offset, length, QString());
    read.data = [length](const QByteArray& reply) { return codingReadData(reply, length); };
    return read;
}

coding::CodingDevice makeGtDevice() {
    coding::CodingDevice d;
    d.address = dev::kGt;
    d.readCanned = {kReadIdentity,
                    {{kGtBlock, kReadBlock}, {kGtFirstNumber, kReadSmsc}, {kGtFirstNumber + 1, kBlankNumber},
                     {kGtFirstNumber + 2, kBlankNumber}}};
    // Code's GT gives no identity; a read answers exactly the bytes asked for.
    d.codeCanned = {QStringLiteral(" "),
                    {{kGtBlock, readBackReply(QByteArray::fromHex("00FFFFFF5058383134353822000000"))},
                     {kGtFirstNumber, kZeroNumber}, {kGtFirstNumber + 1, kZeroNumber},
                     {kGtFirstNumber + 2, kZeroNumber}}};
    d.readsAt = [](const DeviceIdentity& identity, coding::CodingPass pass) {
        // The area built below covers 15 bytes of the navigation block, so the coding pass reads
        // exactly the range it will write over, while Read Nav takes 32.
        std::vector<coding::BlockRead> reads{
            readAt(kGtBlock, kBlockOffset,
                   pass == coding::CodingPass::Read ? kReadNavBlockLength : kCodeNavBlockLength)};
        if (gtHasNumbers(identity)) {
            for (int i = 0; i < int(kNumberOffsets.size()); ++i)
                reads.push_back(readAt(kGtFirstNumber + i, kNumberOffsets[i], kNumberLength));
        }
        return reads;
    };
    d.area = [](int block, const QByteArray& bytes) {
        const bool isBlock = block == kGtBlock;
        // A block other than 0 is taken as a number and finds its offset by subtraction: block 2
        // uses entry 1. The block must be one that readsAt hands out, or the index leaves the
        // table.
        const quint16 offset = isBlock ? kBlockOffset : kNumberOffsets[block - kGtFirstNumber];
        const int length = isBlock ? kCodeNavBlockLength : kNumberLength;
        CodingArea area;
        area.writeCommand = writeCodingCommand(offset);
        area.readBackCommand = readCodingCommand(offset, length);
        // Five bytes frame the data: 3B, LL, 3F and A0 before it and the checksum after it. The 15
        // bytes of the navigation block thus come back in a reply of 20.
        area.readBackReplyLength = length + 5;
        area.bytes = bytes;
        area.writeReply = kGtAcknowledged;
        area.writeReplyLength = kAcknowledgementLength;
        area.readBackMatches = [length, bytes](const QByteArray& reply) { return readBackHolds(reply, length, bytes); };
        return area;
    };
    d.after = [] {
        // This step goes to the navigation computer, not to the GT, and expects that device's own
        // acknowledgement.
        CodingStep restart;
        restart.request = acknowledgedRequest(dev::kNavComputer, QByteArray("\x9F\x0C", 2), kNavComputerAcknowledged);
        restart.request.replyLength = kAcknowledgementLength;
        restart.tries = kRestartTries;
        restart.waitAfterEmptyMs = kRestartWaitMs;
        return std::vector<CodingStep>{restart};
    };
    return d;
}
}  // namespace

const coding::CodingDevice& gtDevice() {
    // Built on the first call and shared from then on, which also keeps it from copying the canned
    // texts above before program start has set them up.
    static const coding::CodingDevice device = makeGtDevice();
    return device;
}

bool gtHasNumbers(const DeviceIdentity& identity) {
    // The nav type is tested first, so the coding index is looked up for type 2 alone.
    return NavType(identity) == 2 && navStatesForCi(codingIndexNumber(identity)).numbers;
}

BusRequest languageReadRequest() {
    BusRequest request = acknowledgedRequest(dev::kGt, languageReadCommand(), languageReadReply());
    request.replyLength = kLanguageReplyLength;
    return request;
}

CodingArea languageArea(const LanguageSlots& slotBytes) {
    CodingArea area;
    area.writeCommand = languageWriteCommand();
    area.bytes = languageWriteBytes(slotBytes);
    area.writeReply = kGtAcknowledged;
    area.writeReplyLength = kAcknowledgementLength;
    area.readBackCommand = languageReadCommand();
    area.readBackReplyLength = kLanguageReplyLength;
    area.readBackMatches = [slotBytes](const QByteArray& reply) { return languageReadBackMatches(reply, slotBytes); };
    // Made from the same slots that are written, so a simulated coding passes the comparison
    // above.
    area.readBackReply = languageReadBackReply(slotBytes);
    return area;
}

CodingArea screenModeArea(const QByteArray& text) {
    CodingArea area;
    area.writeCommand = screenModeWriteCommand();
    area.bytes = text;
    area.writeReply = kGtAcknowledged;
    area.writeReplyLength = kAcknowledgementLength;
    area.writeReplyTimeoutMs = kScreenModeTimeoutMs;
    area.readBackCommand = screenModeReadCommand();
    area.readBackReplyLength = kScreenModeReplyLength;
    area.readBackMatches = [text](const QByteArray& reply) { return screenModeReadBackMatches(reply, text); };
    return area;
}

// readBackReply gives the frame as hex text, the form the canned replies use; here it becomes raw
// bytes.
QByteArray gtReplyFrame(const QByteArray& data) { return HexToBytes(readBackReply(data)); }

}  // namespace qm::nav
