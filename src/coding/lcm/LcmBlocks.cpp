#include "coding/lcm/LcmBlocks.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "coding/lcm/LcmVariants.h"
#include "frame/ByteText.h"
#include "frame/Language.h"
#include "frame/QmError.h"

namespace qm::lcm {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

const QString& lcmAcknowledgement() {
    static const QString ack = QStringLiteral("D0 03 3F A0 4C");
    return ack;
}

QByteArray blockWriteCommand() { return QByteArray{"\x09"}; }
QByteArray blockReadCommand(int block) { return QByteArray{"\x08"} + char(block); }

BusRequest blockReadRequest(int block, const QString& cannedReply) {
    BusRequest request = acknowledgedRequest(dev::kLightModule, blockReadCommand(block), cannedReply);
    // Only a whole block of the number asked is its reply: another reply of the module waiting on the bus (an
    // identity, another block) is passed over.
    request.replyLength = kBlockReplyLength;
    request.replyData = QByteArray(1, char(block));
    return request;
}

QByteArray blockFromReply(const QByteArray& reply, int block) {
    CheckResponse(reply);
    if (reply.size() != kBlockReplyLength || quint8(reply[4]) != block)
        throw QmError(err::errLength, LoadResString(1341).replace(QStringLiteral("%%"), QString::number(block)) +
                                          HexMsgSuffix(reply),
                      kProductName);
    return reply.mid(5, kBlockDataLength);
}

QByteArray ReadLCMSettings(BusRequester& link, int block, const QString& cannedReply) {
    return chain(u"ReadLCMSettings",
                 [&] { return blockFromReply(link.request(blockReadRequest(block, cannedReply)), block); });
}

CodingBlocks GetWantedBlocks(BusRequester& link, const QList<int>& wantedBlocks, const CannedBlocks& testCodingData) {
    return chain(u"GetWantedBlocks", [&] {
        CodingBlocks blocks = emptyBlocksFor(wantedBlocks);
        for (int b : wantedBlocks)
            blocks[b] = ReadLCMSettings(link, b, b >= 0 && b < kCannedBlocks ? testCodingData[b] : QString());
        return blocks;
    });
}

void judgeWriteReply(const QByteArray& reply) {
    if (reply == HexToBytes(lcmAcknowledgement())) return;
    const quint8 status = quint8(reply[3]);
    QString text;
    if (status == diag::kBusy)
        text = LoadResString(1336) + kCrLf + kCrLf + LoadResString(1337);
    else if (status == diag::kNotAcknowledged)
        text = LoadResString(1338) + kCrLf + kCrLf + LoadResString(1339);
    else
        text = LoadResString(1340).replace(QStringLiteral("%%"), QStringLiteral("0x") + ByteHex(status));
    throw QmError(0, text + HexMsgSuffix(reply), kProductName);
}

}  // namespace qm::lcm
