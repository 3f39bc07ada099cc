// The decoded line of a frame, diagnostic data in both modes, and the dispatch rules around the command cases.
#include "bus/Decoder.h"
#include "bus/DecoderText.h"
#include "support/Frames.h"

#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "support/ErrorMatchers.h"
#include "support/ProgramStateGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qm;

namespace {

class DecoderTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { options_.expertMode = GetParam(); }
    BusOptions options_;
};

}  // namespace

// Lines that read the same in and outside expert mode.
TEST_P(DecoderTest, DescribeMessage) {
    struct Case { QByteArray frame; const char* line; };
    const Case cases[] = {
        {qmtest::hexBytes("3F 03 80 00 BC"), "! DIA  --> IKE : Read identity"},
        {qmtest::hexBytes("80 04 00 84"), "! DIA  --> IKE : Read identity"},  // D-Bus request
        {qmtest::hexBytes("80 06 A0 01 02 25"), "! IKE  --> DIA : Diagnostic command acknowledged, Data=\"01 02\"    [  ]"},
        {qmtest::hexBytes("80 05 3F A0 01 02 19"), "! IKE  --> DIA : Diagnostic command acknowledged, Data=\"01 02\"    [  ]"},
        {qmtest::hexBytes("68 04 18 FF 1A 91"), "! RAD  --> CDC : Cmd_0xFF, Data=\"1A\""},
        {qmtest::frameOf("3F 03 5A 00"), "! DIA  --> 0x5A: Read identity"},
        {qmtest::frameOf("0A 03 3F A2"), "! 0x0A --> DIA : Diagnostic command rejected"},
        {qmtest::frameOf("C2 04 BF 99 55"), "! 0xC2 --> GLO : Cmd_0x99, Data=\"55\""},
        {qmtest::frameOf("80 03 BF 86"), "! IKE  --> GLO : Aux Heating/Vent status "},
        {qmtest::hexBytes("80 03 00"), "! DIA  --> IKE : Read identity"},  // D-Bus without data or checksum
        // The data end before the checksum, whatever the length byte says.
        {qmtest::hexBytes("68 09 18 FF 1A 1B 91"), "! RAD  --> CDC : Cmd_0xFF, Data=\"1A 1B\""},
    };
    for (const Case& c : cases) EXPECT_EQ(describeMessage(c.frame, options_), c.line) << BytesToHex(c.frame).toStdString();
}

// The longest frame's line is far longer than a usual one and comes out whole.
TEST_P(DecoderTest, LongestFrameComesOutWhole) {
    QByteArray data;
    for (int i = 0; i < 252; ++i) data.append(char(i));
    const QByteArray frame = qmtest::withLengthAndChecksum(qmtest::hexBytes("68 00 18 FF") + data);
    EXPECT_EQ(describeMessage(frame, options_),
              QStringLiteral("! RAD  --> CDC : Cmd_0xFF, Data=\"") + BytesToHex(data) + u'"');
}

TEST_P(DecoderTest, FrameTooShortForItsFormRaises9) {
    for (const char* hex : {"", "80", "80 04", "80 02", "80 05 3F"})
        EXPECT_QM_ERROR(describeMessage(qmtest::hexBytes(hex), options_), err::SubscriptOutOfRange);
}

INSTANTIATE_TEST_SUITE_P(ExpertOnAndOff, DecoderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Expert" : "Plain"; });

// Every row of the diagnostic data table, each with the text in expert mode and the plain one outside it.
TEST(DecodeDiagData, EveryRowInAndOutsideExpertMode) {
    struct Case { quint8 command; const char* data; const char* expert; const char* plain; };
    const Case cases[] = {
        // 0x00 and 0x05: nothing in expert mode, whatever the data.
        {0x00, "", "", ""},
        {0x00, "12 34", "", "Data=\"12 34\"    [ 4]"},
        {0x05, "01", "", "Data=\"01\"    [ ]"},
        // Block reads: the block, then the rest beside the printable text of all the data.
        {0x02, "", "", ""},
        {0x04, "00", "Block 00", "Data=\"00\"    [ ]"},
        {0x04, "01 41", "Block 01 Data=\"41\"    [ A]", "Data=\"01 41\"    [ A]"},
        {0x14, "0A 41 42", "Block 0A Data=\"41 42\"    [ AB]", "Data=\"0A 41 42\"    [ AB]"},
        {0x40, "7F 20 0D", "Block 7F Data=\"20 0D\"    [\x7F  ]", "Data=\"7F 20 0D\"    [\x7F  ]"},
        // Memory and coding reads: block, offset and length; the data shown start at the fifth byte.
        {0x06, "", "", ""},
        {0x06, "01", "Block 01", "Data=\"01\"    [ ]"},
        {0x08, "01 20", "Block 01, Offset 20", "Data=\"01 20\"    [  ]"},
        {0x06, "01 20 10", "Block 01, Offset 20, Length 10", "Data=\"01 20 10\"    [   ]"},
        {0x08, "01 20 10 AA", "Block 01, Offset 20, Length 10 Data=\"\"", "Data=\"01 20 10 AA\"    [   \xC2\xAA]"},
        {0x06, "01 20 10 AA BB CC", "Block 01, Offset 20, Length 10 Data=\"BB CC\"",
         "Data=\"01 20 10 AA BB CC\"    [   \xC2\xAA\xC2\xBB\xC3\x8C]"},
        // Device reset: the single byte 00 only.
        {0x1C, "", "", ""},
        {0x1C, "00", "Device reset", "Data=\"00\"    [ ]"},
        {0x1C, "01", "Data=\"01\"", "Data=\"01\"    [ ]"},
        {0x1C, "00 00", "Data=\"00 00\"", "Data=\"00 00\"    [  ]"},
        // Any other command: hex and printable text, and for an empty acknowledgement in expert mode too.
        {0xA0, "", "Data=\"\"    []", ""},
        {0xA2, "", "", ""},
        {0xA0, "41 42", "Data=\"41 42\"    [AB]", "Data=\"41 42\"    [AB]"},
        {0x0B, "20 41 20", "Data=\"20 41 20\"    [ A ]", "Data=\"20 41 20\"    [ A ]"},
    };
    for (bool expert : {true, false}) {
        for (const Case& c : cases)
            EXPECT_EQ(decodeDiagData(c.command, qmtest::hexBytes(c.data), expert), QString::fromUtf8(expert ? c.expert : c.plain))
                << (expert ? "expert " : "plain ") << int(c.command) << " " << c.data;
    }
}

TEST(DecodeDiagData, FramesFromOrToTheTesterGoThroughIt) {
    BusOptions expert;
    expert.expertMode = true;
    EXPECT_EQ(decodeMessageData(0x3F, 0xD0, 0x08, qmtest::hexBytes("01 20 10"), expert), "Block 01, Offset 20, Length 10");
    EXPECT_EQ(decodeMessageData(0xD0, 0x3F, 0xA0, qmtest::hexBytes("41"), expert), "Data=\"41\"    [A]");
    EXPECT_EQ(describeMessage(qmtest::frameOf("3F 06 D0 08 01 20 10"), expert),
              "! DIA  --> LCM : Read coding data, Block 01, Offset 20, Length 10");
}

TEST(ToPrintableText, ControlCharactersBecomeBlanks) {
    EXPECT_EQ(toPrintableText(qmtest::hexBytes("1F 20 41")), "  A");
    EXPECT_EQ(toPrintableText(qmtest::hexBytes("00 0A 0D 7F E4")), QStringLiteral(u"   \u007Fä"));
    EXPECT_EQ(toPrintableText({}), "");
}

// The dispatch rules, with stand-in cases.
namespace {
void paddedText(TextBuffer& out, const decoder::CaseInput&) {
    out += u"  On ";
}
void emptyText(TextBuffer&, const decoder::CaseInput&) {}
void senderAndData(TextBuffer& out, const decoder::CaseInput& in) {
    out += QStringLiteral("%1 %2").arg(in.sender).arg(BytesToHex(in.data));
}
}  // namespace

TEST(DecoderDispatch, CasesAreTrimmedUnlessUntrimmed) {
    const QByteArray data = qmtest::hexBytes("01 02");
    const decoder::CaseInput input{0x68, 0x3B, 0x23, data};
    const decoder::Case trimmed{0x23, paddedText};
    const decoder::Case untrimmed{0x23, paddedText, true};
    const decoder::Case empty{0x23, emptyText};
    const decoder::Case usesInput{0x23, senderAndData};
    EXPECT_EQ(decoder::applyCase(&trimmed, input), "On");
    EXPECT_EQ(decoder::applyCase(&untrimmed, input), "  On ");
    EXPECT_EQ(decoder::applyCase(&empty, input), "");
    EXPECT_EQ(decoder::applyCase(&usesInput, input), "104 01 02");
}

TEST(DecoderDispatch, CommandWithoutCase) {
    const QByteArray none;
    const QByteArray some = qmtest::hexBytes("1A 2B");
    EXPECT_EQ(decoder::applyCase(nullptr, {0x68, 0x18, 0xFF, none}), "");
    EXPECT_EQ(decoder::applyCase(nullptr, {0x68, 0x18, 0xFF, some}), "Data=\"1A 2B\"");
}

TEST(DecoderDispatch, ErrorsBecomeTheErrorText) {
    const QByteArray data = qmtest::hexBytes("05");
    EXPECT_EQ(decodeOrErrorText(data, [&]() -> QString { return QString::number(ByteAt(data, 2)); }),
              "Error decoding data: \"05\" Error = Invalid procedure call or argument");
    EXPECT_EQ(decodeOrErrorText(data, [&]() -> QString { return ByteHexAt(data, 2); }),
              "Error decoding data: \"05\" Error = Subscript out of range");
    EXPECT_EQ(decodeOrErrorText(data, []() -> QString { throw QmError(0x1234, {}, {}); }),
              "Error decoding data: \"05\"");
    EXPECT_EQ(decodeOrErrorText({}, []() -> QString { throw std::out_of_range("bad index"); }),
              "Error decoding data: \"\" Error = bad index");
}

// Whatever a device sends, decoding gives a text and never reads outside the frame (expert mode reads the most).
TEST(DecoderDispatch, NoDataEverRaisesOutOfTheDecoder) {
    const char fills[] = {'\x00', '\x13', '\xFF'};
    const std::pair<quint8, quint8> directions[] = {{0x68, 0x3B}, {0x3F, 0x80}, {0x80, 0x3F}};
    for (int command = 0; command < 256; ++command)
        for (int length : {0, 1, 2, 3, 4, 5, 8, 13, 33})
            for (char fill : fills)
                for (auto [sender, receiver] : directions)
                    for (bool e31 : {false, true}) {
                        BusOptions options;
                        options.expertMode = true;
                        options.e31 = e31;
                        EXPECT_NO_THROW(decodeMessageData(sender, receiver, quint8(command), QByteArray(length, fill), options));
                    }
}
