// The block requests: what is asked, which replies are taken as the block, and how a write's reply is judged.
#include "bus/Frame.h"
#include "coding/lcm/LcmBlocks.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/ProgramState.h"
#include "support/ErrorMatchers.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingRequester.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::lcm;

namespace {
using qmtest::hexBytes;

// A full reply for `block` carrying `echo` as its block number, `dataLength` data bytes.
QByteArray blockReply(int echo, int dataLength = kBlockDataLength) {
    QByteArray frame;
    frame.append(char(0xD0)).append(char(dataLength + 4)).append(char(0x3F)).append(char(0xA0)).append(char(echo));
    for (int i = 0; i < dataLength; ++i) frame.append(char(i + 1));
    frame.append(char(calcXorChecksum(frame)));
    return frame;
}

class LcmBlocks : public ::testing::Test {
protected:
    LcmBlocks() { app::CurrentLanguage = QStringLiteral("EN"); }
    const qmtest::ProgramStateGuard state_;
};
}  // namespace

TEST_F(LcmBlocks, BlockReadAsksTheLightModuleAsTester) {
    const BusRequest r = blockReadRequest(0, QStringLiteral("D0 03 3F A0 4C"));
    EXPECT_EQ(BytesToHex(buildSerialPacket(r.sender, r.receiver, r.data, 1)), QStringLiteral("3F 04 D0 08 00 E3"));
    EXPECT_EQ(r.replyTo, std::optional<quint8>(0x3F));
    EXPECT_EQ(r.replyCommand, std::optional<quint8>(0xA0));
    EXPECT_EQ(blockWriteCommand(), hexBytes("09"));
    EXPECT_EQ(HexToBytes(lcmAcknowledgement()), hexBytes("D0 03 3F A0 4C"));
}

TEST_F(LcmBlocks, OnlyAFullReplyOfTheBlockAskedIsTaken) {
    // The link passes over a reply of another shape; what still reaches the window is checked once more.
    const BusRequest request = blockReadRequest(3, QString());
    EXPECT_TRUE(fitsReplyShape(request, blockReply(3)));
    EXPECT_FALSE(fitsReplyShape(request, blockReply(0x12)));
    EXPECT_FALSE(fitsReplyShape(request, hexBytes("D0 0F 3F A0 03 37 28 74 00 13 12 00 46 96 09 31 D9")));

    const QByteArray block = blockFromReply(blockReply(3), 3);
    ASSERT_EQ(block.size(), kBlockDataLength);
    EXPECT_EQ(quint8(block[0]), 1);
    EXPECT_EQ(quint8(block[30]), 31);

    // A late reply of another block, a short one and a long one are refused before anything uses them.
    const QByteArray refused[] = {blockReply(0x12), blockReply(3, 30), blockReply(3, 32)};
    for (const QByteArray& reply : refused) {
        SCOPED_TRACE(BytesToHex(reply).toStdString());
        const auto e = qmtest::raisedBy([&] { blockFromReply(reply, 3); });
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->number(), err::errLength);
        EXPECT_TRUE(e->description().startsWith(LoadResString(1341).replace(QStringLiteral("%%"), QStringLiteral("3"))));
    }
}

TEST_F(LcmBlocks, TheModuleReadsEachBlockOfItsVariantInOrder) {
    // Coding index 5, an LSZ2: blocks 1, 2 and 5.
    const coding::CodingDevice device = lcmDevice(LcmCannedReplies{});
    qmtest::RecordingRequester link;
    link.replies = {blockReply(1), blockReply(2), blockReply(5)};
    const CodingBlocks blocks = coding::readCodingBlocks(link, device, 5, device.readCanned);
    ASSERT_EQ(blocks.size(), 6);
    EXPECT_TRUE(blocks[0].isEmpty() && blocks[3].isEmpty() && blocks[4].isEmpty());
    EXPECT_EQ(blocks[5].size(), kBlockDataLength);
    ASSERT_EQ(link.requests.size(), 3u);
    EXPECT_EQ(link.requests[2].data, hexBytes("08 05"));

    // No reply: the no-response error with the call path; an unsupported coding index asks nothing.
    qmtest::RecordingRequester silent;
    silent.answerWithSimulatedReply = false;
    const auto e = qmtest::raisedBy([&] { coding::readCodingBlocks(silent, device, 5, device.readCanned); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number(), err::errNoResponse);
    EXPECT_TRUE(e->source().startsWith(QStringLiteral("GetWantedBlocks.ReadLCMSettings.CheckResponse.")))
        << e->source().toStdString();
    EXPECT_QM_ERROR(coding::readCodingBlocks(silent, device, 99, device.readCanned), err::errCodingIndexUnsupported);
}

TEST_F(LcmBlocks, AWriteIsTakenOnlyWithTheExactAcknowledgement) {
    EXPECT_NO_THROW(judgeWriteReply(hexBytes("D0 03 3F A0 4C")));
    struct Refusal {
        const char* reply;
        QString text;
    };
    const QString crLf = QStringLiteral("\r\n");
    const Refusal refusals[] = {
        {"D0 03 3F A1 4D", LoadResString(1336) + crLf + crLf + LoadResString(1337)},
        {"D0 03 3F FF 13", LoadResString(1338) + crLf + crLf + LoadResString(1339)},
        {"D0 03 3F B2 5E", LoadResString(1340).replace(QStringLiteral("%%"), QStringLiteral("0xB2"))},
        {"D0 04 3F A0 00 4B", LoadResString(1340).replace(QStringLiteral("%%"), QStringLiteral("0xA0"))},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.reply);
        const auto e = qmtest::raisedBy([&] { judgeWriteReply(hexBytes(r.reply)); });
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->number(), 0);  // the module's own answer: an expected message, no error report
        EXPECT_EQ(e->description().section(u'\t', 0, 0), r.text);
    }
}
