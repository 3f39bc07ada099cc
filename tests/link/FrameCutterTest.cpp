// The frame cutter's rules, one case per row, and its bound on bytes that never lead to a frame.
#include "link/FrameCutter.h"

#include "bus/Frame.h"
#include "frame/ByteText.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {
QByteArray hex(const char* text) { return HexToBytes(QString::fromLatin1(text)); }
QByteArray withChecksum(QByteArray b) {
    b.append(char(calcXorChecksum(b)));
    return b;
}
// A valid I/K frame of `total` bytes from 0x68 to 0x3B.
QByteArray ikFrame(int total) {
    QByteArray b;
    b.append(char(0x68)).append(char(total - 2)).append(char(0x3B)).append(char(0x23));
    while (b.size() < total - 1) b.append(char(0x41));
    return withChecksum(b);
}
QByteArray dbusFrame(int total) {
    QByteArray b;
    b.append(char(0x12)).append(char(total)).append(char(0xA0));
    while (b.size() < total - 1) b.append(char(0x30));
    return withChecksum(b);
}

struct Piece {
    QByteArray bytes;
    QByteArray expectFrame;
    QByteArray expectSkipped;
};
struct CutCase {
    const char* name;
    int protocol;
    bool developer;
    std::vector<Piece> pieces;
};
}  // namespace

TEST(FrameCutter, RulesByCase) {
    const QByteArray stray = hex("55");
    const QByteArray longFrame = ikFrame(38);
    const QByteArray tooLong = ikFrame(58);
    const QByteArray frame18 = withChecksum(hex("18 04 68 38 00"));  // sender 0x18: 0x18 + 2 = 26 bytes
    const std::vector<CutCase> cases = {
        {"two pieces", 1, false, {{hex("68 04 18"), {}, {}}, {hex("38 00 4C"), hex("68 04 18 38 00 4C"), {}}}},
        {"stray byte before a frame", 1, false, {{stray + hex("68 04 18 38 00 4C"), hex("68 04 18 38 00 4C"), stray}}},
        {"wrong checksum is never cut", 1, false,
         {{hex("68 04 18 38 00 4D"), {}, {}}, {hex("3F 03 68 00 54"), hex("3F 03 68 00 54"), hex("68 04 18 38 00 4D")}}},
        {"length byte 0x24 refused", 1, false, {{longFrame, {}, {}}}},
        {"length byte 0x24 in developer mode", 1, true, {{longFrame, longFrame, {}}}},
        {"length byte 0x38 refused in developer mode", 1, true, {{tooLong, {}, {}}}},
        {"D-Bus length 3 is no frame", 2, false, {{withChecksum(hex("12 03")), {}, {}}}},
        {"D-Bus frame of 64 bytes", 2, false, {{dbusFrame(64), dbusFrame(64), {}}}},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameCutter cutter;
        for (const Piece& p : c.pieces) {
            cutter.append(p.bytes);
            const FrameCutter::Cut cut = cutter.next(c.protocol, c.developer);
            EXPECT_EQ(BytesToHex(cut.frame), BytesToHex(p.expectFrame));
            EXPECT_EQ(BytesToHex(cut.skipped), BytesToHex(p.expectSkipped));
        }
    }
    // A stray byte, then a frame whose sender reads as a length of 26: nothing is cut before 26 bytes are in.
    FrameCutter cutter;
    cutter.append(stray + frame18);
    EXPECT_TRUE(cutter.next(1, false).frame.isEmpty());
    QByteArray filler;
    while (1 + frame18.size() + filler.size() < 25) filler.append(char(0x00));
    cutter.append(filler);
    EXPECT_TRUE(cutter.next(1, false).frame.isEmpty()) << "25 bytes";
    cutter.append(hex("00"));
    const FrameCutter::Cut cut = cutter.next(1, false);
    EXPECT_EQ(cut.frame, frame18);
    EXPECT_EQ(cut.skipped, stray);
}

TEST(FrameCutter, NoiseIsBoundedAndFramesAfterItStillCut) {
    FrameCutter cutter;
    QByteArray noise;
    for (int i = 0; i < 5000; ++i) noise.append(char('A' + i % 26));  // letters never make a valid length
    QByteArray dropped;
    for (char c : noise) {
        cutter.append(QByteArray(1, c));
        EXPECT_TRUE(cutter.next(1, false).frame.isEmpty());
        dropped += cutter.trimDeadPrefix(1, false);
        ASSERT_LE(cutter.size(), 2 * maxFrameLength(1, false) + 1);
    }
    const QByteArray frame = hex("68 04 18 38 00 4C");
    cutter.append(frame);
    const FrameCutter::Cut cut = cutter.next(1, false);
    EXPECT_EQ(cut.frame, frame);
    EXPECT_EQ(dropped + cut.skipped, noise) << "every noise byte is reported once";
}

TEST(FrameCutter, TrimKeepsAFrameStillArriving) {
    FrameCutter cutter;
    QByteArray noise(100, 'x');
    const QByteArray frame = ikFrame(30);
    cutter.append(noise + frame.left(10));
    EXPECT_TRUE(cutter.next(1, false).frame.isEmpty());
    EXPECT_EQ(cutter.trimDeadPrefix(1, false), noise);
    cutter.append(frame.mid(10));
    EXPECT_EQ(cutter.next(1, false).frame, frame);
}

TEST(FrameCutter, PeekLeavesTheBufferAlone) {
    const QByteArray bytes = hex("55 68 04 18 38 00 4C");
    EXPECT_EQ(peekFrame(bytes, 1, false), hex("68 04 18 38 00 4C"));
    EXPECT_TRUE(peekFrame(bytes.left(5), 1, false).isEmpty());
}

TEST(FrameCutter, WholeCapturesInOnePiece) {
    struct Capture {
        const char* file;
        qsizetype discarded;
    };
    const QByteArray clean = qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin"));
    for (const Capture& c : {Capture{"ibus/BMW_IBUS_3.bin", 0}, Capture{"ibus/BMW_IBUS_MESSY.bin", 5523}}) {
        FrameCutter cutter;
        cutter.append(qmtest::readTestData(QString::fromLatin1(c.file)));
        QByteArray frames;
        qsizetype skipped = 0;
        int count = 0;
        for (FrameCutter::Cut cut = cutter.next(1, false); !cut.frame.isEmpty(); cut = cutter.next(1, false)) {
            frames += cut.frame;
            skipped += cut.skipped.size();
            ++count;
        }
        EXPECT_EQ(count, 748) << c.file;
        EXPECT_EQ(frames, clean) << c.file;
        EXPECT_EQ(skipped, c.discarded) << c.file;
        EXPECT_EQ(cutter.size(), 0) << c.file;
    }
}
