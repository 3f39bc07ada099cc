// The frame cutter's rules, one case per row, frames still arriving and a quiet line, random streams cut in
// random pieces, and its bound on bytes that never lead to a frame.
#include "link/FrameCutter.h"

#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "support/TestData.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRandomGenerator>

using namespace qm;

namespace {
using qmtest::frameOf;
using qmtest::hexBytes;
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
    const QByteArray stray = hexBytes("55");
    const QByteArray longFrame = ikFrame(38);
    const QByteArray tooLong = ikFrame(58);
    const QByteArray frame18 = withChecksum(hexBytes("18 04 68 38 00"));  // sender 0x18: 0x18 + 2 = 26 bytes
    const std::vector<CutCase> cases = {
        {"two pieces", 1, false, {{hexBytes("68 04 18"), {}, {}}, {hexBytes("38 00 4C"), hexBytes("68 04 18 38 00 4C"), {}}}},
        {"stray byte before a frame", 1, false, {{stray + hexBytes("68 04 18 38 00 4C"), hexBytes("68 04 18 38 00 4C"), stray}}},
        {"wrong checksum is never cut", 1, false,
         {{hexBytes("68 04 3B 38 00 4D"), {}, {}}, {hexBytes("3F 03 68 00 54"), hexBytes("3F 03 68 00 54"), hexBytes("68 04 3B 38 00 4D")}}},
        {"length byte 0x24 refused", 1, false, {{longFrame, {}, {}}}},
        {"length byte 0x24 in developer mode", 1, true, {{longFrame, longFrame, {}}}},
        {"length byte 0x38 refused in developer mode", 1, true, {{tooLong, {}, {}}}},
        {"D-Bus length 3 is no frame", 2, false, {{withChecksum(hexBytes("12 03")), {}, {}}}},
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
    cutter.append(hexBytes("00"));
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
    const QByteArray frame = hexBytes("68 04 18 38 00 4C");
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

// At a reply wait's deadline a noise byte whose length runs past the buffer no longer holds the reply behind it;
// bytes no complete frame follows stay for the rest of their frame.
TEST(FrameCutter, TheDeadlinePassesOverAHeldStartForTheFrameBehind) {
    FrameCutter cutter;
    const QByteArray reply = frameOf("80 12 A0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E");  // D-Bus form
    ASSERT_EQ(reply.size(), 0x12);
    const QByteArray nextStart = hexBytes("3B 05 A0");
    cutter.append(hexBytes("55") + reply + nextStart);
    EXPECT_TRUE(cutter.next(2, false).frame.isEmpty()) << "55 may start a frame of 0x80 bytes";
    const FrameCutter::Cut cut = cutter.nextPassingHeld(2, false);
    EXPECT_EQ(cut.frame, reply);
    EXPECT_EQ(cut.skipped, hexBytes("55"));
    EXPECT_TRUE(cutter.nextPassingHeld(2, false).frame.isEmpty());
    EXPECT_EQ(cutter.bytes(), nextStart);
    cutter.append(hexBytes("00"));
    cutter.append(QByteArray(1, char(calcXorChecksum(nextStart + hexBytes("00")))));
    EXPECT_EQ(cutter.next(2, false).frame.size(), 5);
}

TEST(FrameCutter, PeekLeavesTheBufferAlone) {
    const QByteArray bytes = hexBytes("55 68 04 18 38 00 4C");
    EXPECT_EQ(peekFrame(bytes, 1, false), hexBytes("68 04 18 38 00 4C"));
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

namespace {
// What comes out, in order: "skip <hex>" and "cut <hex>" while the pieces arrive, then "idle" and what resolving
// the buffer gives once the line is quiet.
QStringList cutPieces(int protocol, bool developer, const std::vector<QByteArray>& pieces) {
    FrameCutter cutter;
    QStringList out;
    const auto note = [&](const FrameCutter::Cut& cut) {
        if (!cut.skipped.isEmpty()) out << QStringLiteral("skip ") + BytesToHex(cut.skipped);
        if (!cut.frame.isEmpty()) out << QStringLiteral("cut ") + BytesToHex(cut.frame);
        return !cut.frame.isEmpty();
    };
    for (const QByteArray& piece : pieces) {
        cutter.append(piece);
        while (note(cutter.next(protocol, developer))) {}
    }
    out << QStringLiteral("idle");
    while (note(cutter.resolveNext(protocol, developer))) {}
    EXPECT_EQ(cutter.size(), 0);
    return out;
}

QStringList lines(std::initializer_list<const char*> texts) {
    QStringList l;
    for (const char* t : texts) l << QString::fromLatin1(t);
    return l;
}
}  // namespace

TEST(FrameCutter, AFrameStillArrivingHoldsWhatFollowsUntilTheLineIsQuiet) {
    // Each long frame carries a run that reads as a short frame of its own.
    const QByteArray ikFrame = hexBytes("68 0A 18 38 3F 03 68 00 54 01 02 41");
    QByteArray dbusLong = hexBytes("00 28 A0 3F 04 00 3B");
    dbusLong.append(QByteArray(40 - 1 - dbusLong.size(), '\x30'));
    dbusLong = withChecksum(dbusLong);
    const QByteArray dbusShort = withChecksum(hexBytes("00 0B A0 3F 04 00 3B 01 02 03"));
    QByteArray devFrame = hexBytes("68 30 3B 23 3F 03 68 00 54");
    devFrame.append(QByteArray(50 - 1 - devFrame.size(), '\x41'));
    devFrame = withChecksum(devFrame);
    const QString ik = BytesToHex(ikFrame), dbl = BytesToHex(dbusLong), dbs = BytesToHex(dbusShort),
                  dev = BytesToHex(devFrame);
    const auto cut = [](const QString& h) { return QStringLiteral("cut ") + h; };

    const struct {
        const char* name;
        int protocol;
        bool developer;
        std::vector<QByteArray> pieces;
        QStringList expected;
    } cases[] = {
        {"I/K: a stray byte, then the frame in 10 + 3 bytes", 1, false,
         {hexBytes("00") + ikFrame.left(9), ikFrame.mid(9)}, QStringList{"skip 00", cut(ik), "idle"}},
        {"I/K: the same in one piece", 1, false, {hexBytes("00") + ikFrame}, QStringList{"skip 00", cut(ik), "idle"}},
        {"D-Bus: a stray byte, then the frame in two pieces", 2, false,
         {hexBytes("55") + dbusShort.left(7), dbusShort.mid(7)}, QStringList{"skip 55", cut(dbs), "idle"}},
        {"D-Bus: a frame of 40 bytes in two pieces", 2, false, {dbusLong.left(10), dbusLong.mid(10)},
         QStringList{cut(dbl), "idle"}},
        {"developer mode: a frame of 50 bytes in two pieces", 1, true, {devFrame.left(20), devFrame.mid(20)},
         QStringList{cut(dev), "idle"}},
        {"developer mode: a stray byte, then that frame in three pieces", 1, true,
         {hexBytes("00") + devFrame.left(12), devFrame.mid(12, 30), devFrame.mid(42)},
         QStringList{"skip 00", cut(dev), "idle"}},
        {"I/K: two stray bytes read as a length hold a complete frame", 1, false, {hexBytes("55 0C 3F 03 68 00 54")},
         lines({"idle", "skip 55 0C", "cut 3F 03 68 00 54"})},
        {"D-Bus: two stray bytes read as a length hold a complete frame", 2, false, {hexBytes("55 20 3F 04 00 3B")},
         lines({"idle", "skip 55 20", "cut 3F 04 00 3B"})},
        {"developer mode: a length only that mode allows holds the frame", 1, true, {hexBytes("55 30 3F 03 68 00 54")},
         lines({"idle", "skip 55 30", "cut 3F 03 68 00 54"})},
        {"I/K: the same bytes outside developer mode", 1, false, {hexBytes("55 30 3F 03 68 00 54")},
         lines({"skip 55 30", "cut 3F 03 68 00 54", "idle"})},
        {"a frame the line ends in the middle of goes, the frame before it stays", 1, false,
         {hexBytes("3F 03 68 00 54 68 0A 18")}, lines({"cut 3F 03 68 00 54", "idle", "skip 68 0A 18"})},
        {"a frame that never completes gives up, the frame inside it is cut, the rest discarded", 1, false,
         {hexBytes("68 0A 18 38 3F 03 68 00 54 01 02 FF")},
         lines({"idle", "skip 68 0A 18 38", "cut 3F 03 68 00 54", "skip 01 02 FF"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cutPieces(c.protocol, c.developer, c.pieces), c.expected);
    }
}

namespace {
struct Rules {
    const char* name;
    int protocol;
    bool developer;
};

// A frame's length as the rules read it from its second byte, or 0 when no frame can start there.
int lengthAt(const QByteArray& bytes, qsizetype pos, const Rules& rules) {
    if (pos + 1 >= bytes.size()) return 0;
    const int length = rules.protocol == 2 ? quint8(bytes[pos + 1]) : quint8(bytes[pos + 1]) + 2;
    const int shortest = rules.protocol == 2 ? 4 : 5;
    return length >= shortest && length <= maxFrameLength(rules.protocol, rules.developer) ? length : 0;
}

// Frames of the real captures in the form the rules read. Now and then two are joined into one longer frame,
// up to the longest the rules allow, so the long frames of D-Bus and of developer mode come up too.
QByteArray realFrame(QRandomGenerator& random, const QList<QByteArray>& captured, const Rules& rules) {
    const auto pick = [&] { return captured.at(random.bounded(int(captured.size()))); };
    QByteArray body = pick().chopped(1);
    if (random.bounded(4) == 0) body += pick().mid(2).chopped(1);
    body.truncate(maxFrameLength(rules.protocol, rules.developer) - 1);
    body[1] = char(rules.protocol == 2 ? body.size() + 1 : body.size() - 1);
    return withChecksum(body);
}

// Bytes that are no frame: nothing, a few random bytes, the beginning of a real frame, or two bytes that read
// as a frame's start and length.
QByteArray noise(QRandomGenerator& random, const QList<QByteArray>& captured, const Rules& rules) {
    QByteArray bytes;
    switch (random.bounded(4)) {
    case 0: break;
    case 1:
        for (int n = random.bounded(1, 7); n > 0; --n) bytes.append(char(random.bounded(256)));
        break;
    case 2: {
        const QByteArray frame = realFrame(random, captured, rules);
        bytes = frame.left(random.bounded(1, int(frame.size())));
        break;
    }
    default:
        bytes.append(char(random.bounded(256)));
        bytes.append(char(random.bounded(3, maxFrameLength(rules.protocol, rules.developer) - 1)));
        break;
    }
    return bytes;
}

struct Outcome {
    QList<QByteArray> frames;
    QByteArray inOrder;  // every byte that left the buffer, skipped or cut, in the order it left
};

// Cuts the stream in pieces of 1 to `largest` bytes, trimming dead bytes as the receive path does, then
// resolves the buffer. Before some pieces the line pauses, up to `longestPauseMs`; a pause that reaches the quiet
// time resolves the buffer, as the receive path's quiet-line timer does.
Outcome cutStream(const QByteArray& stream, QRandomGenerator& random, int largest, const Rules& rules,
                  int longestPauseMs = 0) {
    FrameCutter cutter;
    Outcome out;
    const auto take = [&](const FrameCutter::Cut& cut) {
        out.inOrder += cut.skipped + cut.frame;
        if (!cut.frame.isEmpty()) out.frames.append(cut.frame);
        return !cut.frame.isEmpty();
    };
    for (qsizetype at = 0; at < stream.size();) {
        const int pauseMs = longestPauseMs > 0 && random.bounded(4) == 0 ? random.bounded(longestPauseMs + 1) : 0;
        if (pauseMs >= kLineIdleResolveMs)
            while (take(cutter.resolveNext(rules.protocol, rules.developer))) {}
        const qsizetype n = std::min<qsizetype>(random.bounded(1, largest + 1), stream.size() - at);
        cutter.append(QByteArrayView(stream).sliced(at, n));
        at += n;
        while (take(cutter.next(rules.protocol, rules.developer))) {}
        out.inOrder += cutter.trimDeadPrefix(rules.protocol, rules.developer);
    }
    while (take(cutter.resolveNext(rules.protocol, rules.developer))) {}
    EXPECT_EQ(cutter.size(), 0);
    return out;
}
}  // namespace

// Real interfaces pause now and then, inside frames too; pauses of up to 400 ms lose and forge nothing.
TEST(FrameCutter, RandomStreamsInAnyPiecesAndPausesGiveEveryRealFrameOnceAndInOrder) {
    const QList<QByteArray> captured =
        qmtest::captureFrames(qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin")));
    ASSERT_EQ(captured.size(), 748);
    for (const Rules& rules : {Rules{"I/K", 1, false}, Rules{"D-Bus", 2, false}, Rules{"developer mode", 1, true}}) {
        SCOPED_TRACE(rules.name);
        QRandomGenerator random(0x51C0 + uint(rules.protocol) * 2 + uint(rules.developer));
        QElapsedTimer clock;
        clock.start();
        int streams = 0, checkedFrameByFrame = 0;
        while (streams < 3000 && (streams < 150 || clock.elapsed() < 700)) {
            ++streams;
            QByteArray stream;
            QList<QByteArray> frames;
            std::vector<bool> isNoise;
            const auto add = [&](const QByteArray& bytes, bool noiseBytes) {
                stream += bytes;
                isNoise.insert(isNoise.end(), size_t(bytes.size()), noiseBytes);
            };
            for (int n = random.bounded(1, 30); n > 0; --n) {
                add(noise(random, captured, rules), true);
                frames.append(realFrame(random, captured, rules));
                add(frames.back(), false);
            }
            add(noise(random, captured, rules), true);

            static constexpr int kLargestPiece[] = {1, 3, 16, 64, 300};
            const int largest = kLargestPiece[random.bounded(5)];
            const Outcome inPieces = cutStream(stream, random, largest, rules, 400);
            const Outcome whole = cutStream(stream, random, int(stream.size()), rules);
            ASSERT_EQ(inPieces.inOrder, stream) << "stream " << streams << ": " << BytesToHex(stream).toStdString();
            ASSERT_EQ(inPieces.frames, whole.frames)
                << "stream " << streams << " in pieces of up to " << largest << ": " << BytesToHex(stream).toStdString();

            // Noise that happens to hold a valid frame, or to begin one that a real frame completes, may take
            // real bytes with it; every other stream gives exactly its real frames.
            bool noiseMakesAFrame = false;
            for (qsizetype p = 0; p < stream.size() && !noiseMakesAFrame; ++p) {
                const int length = isNoise[size_t(p)] ? lengthAt(stream, p, rules) : 0;
                noiseMakesAFrame = length > 0 && p + length <= stream.size() &&
                                   calcXorChecksum(QByteArrayView(stream).sliced(p, length)) == 0;
            }
            if (noiseMakesAFrame) continue;
            ++checkedFrameByFrame;
            ASSERT_EQ(inPieces.frames, frames)
                << "stream " << streams << " in pieces of up to " << largest << ": " << BytesToHex(stream).toStdString();
        }
        EXPECT_GT(checkedFrameByFrame, streams * 3 / 4) << "streams whose noise holds no frame";
    }
}
