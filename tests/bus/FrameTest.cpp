/*
 * Checks the functions that build, convert, split and readdress raw bus frames. Two layouts run
 * through them all: the I/K form carries sender and receiver with a length that counts the bytes
 * after it, while the D-Bus form carries only the device address and a length that counts the
 * whole frame. The form is recognised by comparing the length byte with the real size, and in the
 * D-Bus form the command decides whether the device or the tester 0x3F is the sender. Frames too
 * short for their form raise errors instead of being read past their end.
 */
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/ProgramState.h"

#include "support/ErrorMatchers.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingLogSink.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

using namespace qm;
using qmtest::raisedBy;

namespace {
using qmtest::hexBytes;
}  // namespace

// Since equal bytes cancel out, a frame that includes its correct checksum XORs to 0.
TEST(Frame, ChecksumIsXorOfAllBytes) {
    EXPECT_EQ(calcXorChecksum({}), 0);
    EXPECT_EQ(calcXorChecksum(hexBytes("3F 03 68 00")), 0x54);
    EXPECT_EQ(calcXorChecksum(hexBytes("FF FF")), 0);
}

TEST(Frame, BuildSerialPacketFollowsBusProtocol) {
    struct Case { int protocol; const char* frame; };
    // The D-Bus frame leaves out the sender 0x3F altogether, which changes both length and
    // checksum: 68 ^ 04 ^ 00 is 6C, against 3F ^ 03 ^ 68 ^ 00, which is 54.
    for (const Case& c : {Case{0, "3F 03 68 00 54"}, Case{1, "3F 03 68 00 54"}, Case{2, "68 04 00 6C"}}) {
        EXPECT_EQ(BytesToHex(buildSerialPacket(0x3F, 0x68, hexBytes("00"), c.protocol)), c.frame) << "protocol " << c.protocol;
    }
}

TEST(Frame, BuildSerialPacketRejectsDataTooLongForTheLengthByte) {
    struct Case { int protocol; int longestData; };
    // The data passed in includes the command. I/K adds the receiver and the checksum to the
    // count, so 253 + 2 reaches 255; D-Bus also counts the length byte itself, so 252 + 3 does.
    // One more byte would overflow the length byte and has to be refused.
    for (const Case& c : {Case{1, 253}, Case{2, 252}}) {
        SCOPED_TRACE(c.protocol);
        const QByteArray longest = buildSerialPacket(0x3F, 0x68, QByteArray(c.longestData, '\x01'), c.protocol);
        EXPECT_EQ(quint8(longest[1]), 255);
        const auto e = raisedBy([&] { buildSerialPacket(0x3F, 0x68, QByteArray(c.longestData + 1, '\x01'), c.protocol); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number(), err::InvalidCall);
        EXPECT_TRUE(e->source().startsWith("buildSerialPacket.")) << e->source().toStdString();
    }
}

TEST(Frame, ConvertFrameForm) {
    struct Case { const char* frame; int target; const char* result; };
    // Going to D-Bus drops the 3F and raises the length by one, here from 05 to 06, with a new
    // checksum. Going back, the command tells where 3F belongs: A0 is a reply, so the device stays
    // the sender, while 00 is a request and the device becomes the receiver. If neither end is 3F,
    // the single address could not describe the frame and the result is empty. A frame already in
    // the wanted form is returned before any further check.
    const Case cases[] = {
        {"68 05 3F A0 01 02 F1", 2, "68 06 A0 01 02 CD"},  // I/K reply to D-Bus
        {"68 06 A0 01 02 CD", 1, "68 05 3F A0 01 02 F1"},  // and back
        {"68 05 3F A0 01 02 F1", 1, "68 05 3F A0 01 02 F1"},
        {"68 06 A0 01 02 CD", 2, "68 06 A0 01 02 CD"},
        {"3F 03 68 00 54", 2, "68 04 00 6C"},              // request: the device is the receiver
        {"68 04 00 6C", 1, "3F 03 68 00 54"},
        {"68 05 3F A0 01 02 F1", 3, "68 06 A0 01 02 CD"},  // any other target: the other form
        {"68 06 A0 01 02 CD", 7, "68 05 3F A0 01 02 F1"},
        {"68 06 A0 01 02 CD", 0, "68 06 A0 01 02 CD"},
        {"68 04 80 23 00 AF", 2, ""},                      // neither end is the tester
        {"68 05 3F A0 01 02 00", 2, "68 06 A0 01 02 CD"},  // a wrong checksum is not copied ...
        {"68 05 3F A0 01 02 00", 1, "68 05 3F A0 01 02 00"},  // ... nor mended when unchanged
        {"", 2, ""},
        {"68", 0, "68"},
        {"68 02", 2, "68 02"},                             // too short, but the target leaves it as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frame) + " -> " + std::to_string(c.target));
        EXPECT_EQ(BytesToHex(convertFrameForm(hexBytes(c.frame), c.target)), c.result);
    }
}

TEST(Frame, ConvertFrameFormRejectsFramesTooShortForTheirForm) {
    struct Case { const char* frame; int target; };
    // The length byte is checked against the bytes really present: 3F 07 68 00 54 looks complete,
    // but 07 promises nine bytes and only five exist.
    for (const Case& c : {Case{"68", 1}, Case{"68", 2}, Case{"68 02", 1}, Case{"3F 05 68", 2},
                          Case{"3F 07 68 00 54", 2}}) {
        SCOPED_TRACE(std::string(c.frame) + " -> " + std::to_string(c.target));
        EXPECT_QM_ERROR(convertFrameForm(hexBytes(c.frame), c.target), err::SubscriptOutOfRange);
    }
}

// The result has the same kind as the input: hex text, raw bytes or a string with one character
// per byte. Changing the first byte makes a new checksum necessary, here A2 ^ 3B ^ 68 = F1. Blank
// input comes back untouched.
TEST(Frame, SetNewTxAdrKeepsTheKindOfText) {
    EXPECT_EQ(SetNewTxAdr(QStringLiteral("3B 05 3F A0 01 02 A2"), 0x68), "68 05 3F A0 01 02 F1");
    EXPECT_EQ(BytesToHex(SetNewTxAdr(hexBytes("3B 05 3F A0 01 02 A2"), 0x68)), "68 05 3F A0 01 02 F1");
    EXPECT_EQ(SetNewTxAdr(fromCp1252(hexBytes("3B 05 3F A0 01 02 A2")), 0x68), fromCp1252(hexBytes("68 05 3F A0 01 02 F1")));
    EXPECT_EQ(SetNewTxAdr(QStringLiteral("   "), 0x68), "   ");
    EXPECT_EQ(SetNewTxAdr(QString(), 0x68), "");
    EXPECT_EQ(SetNewTxAdr(QByteArray("  "), 0x68), QByteArray("  "));

    // Four bytes of hex text are too short to count as hex: the 11 characters are taken as bytes.
    const QString shortHex = QStringLiteral("3B 05 3F A0");
    const QString asBytes = SetNewTxAdr(shortHex, 0x68);
    ASSERT_EQ(asBytes.size(), 11);
    EXPECT_EQ(asBytes[0], QChar(0x68));
    EXPECT_EQ(asBytes.mid(1, 9), shortHex.mid(1, 9));
    // The last character is overwritten with the checksum of the ten before it, so the size stays
    // at 11 and only the first and last characters change.
    EXPECT_EQ(quint8(toCp1252(asBytes).back()), calcXorChecksum(toCp1252(asBytes.left(10))));
}

TEST(Frame, SetNewTxAdrPassesBadHexOnWithItsName) {
    const auto e = raisedBy([] { SetNewTxAdr(QStringLiteral("3B 05 3F A0 0G 02 A2"), 0x68); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), err::TypeMismatch);
    EXPECT_TRUE(e->source().startsWith("SetNewTxAdr.")) << e->source().toStdString();
}

TEST(Frame, ParseMessageTextSplitsBothForms) {
    // The second argument says whether the text is hex or, as further down, one character per
    // byte. The length 06 equals the six bytes present, so this is the D-Bus form, and the reply
    // command A0 makes 0x68 the source. Data leaves out the command.
    const ParsedMessage d = parseMessageText(QStringLiteral("68 06 A0 01 02 CD"), true);
    EXPECT_EQ(d.FrameForm, FormDBus);
    EXPECT_EQ(d.Src, 0x68);
    EXPECT_EQ(d.Dst, 0x3F);
    EXPECT_EQ(d.Cmd, 0xA0);
    EXPECT_EQ(d.LL, 6);
    EXPECT_EQ(d.Data, hexBytes("01 02"));
    EXPECT_EQ(d.Checksum, 0xCD);
    EXPECT_EQ(d.MsgHex, "68 06 A0 01 02 CD");
    EXPECT_EQ(d.Msg, hexBytes("68 06 A0 01 02 CD"));

    // The same address becomes the destination here, because command 00 is a request and therefore
    // comes from the tester.
    const ParsedMessage request = parseMessageText(QStringLiteral("68 04 00 6C"), true);
    EXPECT_EQ(request.FrameForm, FormDBus);
    EXPECT_EQ(request.Src, 0x3F);
    EXPECT_EQ(request.Dst, 0x68);

    const ParsedMessage ik = parseMessageText(fromCp1252(hexBytes("3F 03 68 00 54")), false);
    EXPECT_EQ(ik.FrameForm, FormIK);
    EXPECT_EQ(ik.Src, 0x3F);
    EXPECT_EQ(ik.Dst, 0x68);
    EXPECT_EQ(ik.Cmd, 0x00);
    EXPECT_EQ(ik.LL, 3);
    EXPECT_TRUE(ik.Data.isEmpty());
    EXPECT_EQ(ik.Checksum, 0x54);
    EXPECT_EQ(ik.MsgHex, "3F 03 68 00 54");
}

TEST(Frame, ParseMessageTextRejectsFramesTooShortForTheirForm) {
    // In 3F 02 68 00 54 enough bytes are present, but a length of 2 has room only for the receiver
    // and the checksum, not for a command.
    for (const char* text : {"", "3F", "3F 03 68", "3F 02 68 00 54", "68 03 00"}) {
        SCOPED_TRACE(text);
        EXPECT_QM_ERROR(parseMessageText(QString::fromLatin1(text), true), err::InvalidCall);
    }
}

TEST(Frame, ToMessageRecord) {
    // Only the checked version accepts an empty frame, returning a blank record; the unchecked one
    // raises for it, as the last line of this test shows. Frames of one to four bytes raise in
    // both.
    EXPECT_EQ(toMessageRecord({}), BusMessage{});
    const BusMessage m = toMessageRecord(hexBytes("68 05 3F A0 01 02 F1"));
    EXPECT_EQ(m, (BusMessage{0x68, 0x05, 0x3F, 0xA0, hexBytes("01 02"), 0xF1}));
    // The real length cuts Data, not LL.
    EXPECT_EQ(toMessageRecord(hexBytes("68 09 3F A0 01 F1")).Data, hexBytes("01"));
    for (const char* frame : {"68", "68 05", "68 05 3F", "68 05 3F A0"}) {
        SCOPED_TRACE(frame);
        EXPECT_QM_ERROR(toMessageRecord(hexBytes(frame)), err::InvalidCall);
        EXPECT_QM_ERROR(toMessageRecordUnchecked(hexBytes(frame)), err::InvalidCall);
    }
    EXPECT_QM_ERROR(toMessageRecordUnchecked({}), err::InvalidCall);
}

// Tracing must not alter the result: the same bytes come back with verbose mode off and on, and
// only the log differs. Empty input is an error here rather than an empty result.
TEST(Frame, StrConvBTracesUnderVerboseDebugMode) {
    qmtest::ProgramStateGuard state;
    qmtest::RecordingLogSink log;
    app::VerboseDebugMode = false;
    EXPECT_EQ(StrConvB(hexBytes("01 02 03")), hexBytes("01 02 03"));
    EXPECT_TRUE(log.lines.isEmpty());

    app::VerboseDebugMode = true;
    EXPECT_EQ(StrConvB(hexBytes("01 02 03")), hexBytes("01 02 03"));
    EXPECT_EQ(log.lines, QStringList({"! StrConvB: inputString = 3 bytes, Byte array redimmed to 3 items",
                                      "! StrConvB: loop finished, setting StrConvB to the byteArray()"}));

    const auto e = raisedBy([] { StrConvB({}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), err::SubscriptOutOfRange);
    EXPECT_EQ(e->source(), "StrConvB.Quillmar");
}

TEST(Frame, ByteHelpers) {
    const QByteArray b = hexBytes("0A FF");
    EXPECT_EQ(byteToHex(b, 1, false), "A");
    // Positions count from 1, so 0 and 3 are both outside this two-byte array. The last argument
    // asks for a leading zero.
    EXPECT_EQ(byteToHex(b, 1, true), "0A");
    EXPECT_EQ(byteToHex(b, 2, false), "FF");
    EXPECT_QM_ERROR(byteToHex(b, 3, true), err::InvalidCall);
    EXPECT_QM_ERROR(byteToHex(b, 0, true), err::InvalidCall);

    EXPECT_TRUE(isBitSet(0x80, 7));
    EXPECT_FALSE(isBitSet(0x80, 6));
    // Bits 0 to 31 are valid, the top one being the sign bit. Positions outside that range give
    // false instead of reaching a shift, which would be undefined in C++.
    EXPECT_TRUE(isBitSet(-1, 31));
    EXPECT_FALSE(isBitSet(-1, 32));
    EXPECT_FALSE(isBitSet(1, -1));

    QString all;
    for (char16_t c = 0; c <= 17; ++c) all.append(QChar(c));
    // Characters 0 to 15 are removed, while 16 and 17 stay even though they are control characters
    // too.
    EXPECT_EQ(stripControlChars(all + "ab"), QString(QChar(16)) + QChar(17) + "ab");
}
