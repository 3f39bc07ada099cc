// The status decoders: the verdict on a reply, the navigation, engine-control and radio lines, and the identity
// part of a readout.
#include "ScanTestSupport.h"

#include "bus/DeviceNames.h"
#include "bus/Frame.h"
#include "diagnostics/StatusDecoders.h"
#include "frame/core/ByteText.h"
#include "frame/core/QmError.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qmtest;

namespace {

// Supplies the English texts and locale that the expected lines are written in.
class StatusDecoders : public ::testing::Test {
protected:
    ScanTestState state;
};

using qm::kCrLf;

// The canned replies are hex text and are turned into frames here. For the navigation unit the 2
// picks the second answer, since in simulation the first one is busy.
QByteArray cannedNav() { return HexToBytes(cannedReadoutStatus(0x7F, 2)); }
QByteArray cannedDme() { return HexToBytes(cannedReadoutStatus(0x12)); }
QByteArray cannedRadio() { return HexToBytes(cannedReadoutStatus(0x68)); }

// The canned reply with data byte n (from 1) set to `value`, checksum renewed.
QByteArray withDataByte(QByteArray frame, int n, quint8 value) {
    // Four bytes come before the data: sender, length, receiver and status. Data byte 1 is
    // therefore index 4, and n = 0 reaches the status itself. The frame is passed by value, so the
    // caller's copy stays as it was.
    frame[n + 3] = char(value);
    // The last byte is the XOR of all bytes before it, as in 7F 03 3F A1, which gives E2. Without
    // renewing it a changed frame would no longer be well formed, and a test would not reach the
    // value it is about.
    frame[frame.size() - 1] = char(calcXorChecksum(frame.left(frame.size() - 1)));
    return frame;
}

// Each line must end in CR LF, so splitting leaves one empty piece at the end, which is dropped.
// Blank lines inside the text are kept as empty entries.
QStringList lines(const QString& text) {
    EXPECT_TRUE(text.endsWith(kCrLf)) << text;
    QStringList l = text.split(kCrLf);
    l.removeLast();
    return l;
}

// Returns 0 if nothing was thrown, so a missing error shows up as a mismatch with the expected
// number. Exceptions of other types pass through.
int errorNumber(const std::function<void()>& body) {
    try {
        body();
    } catch (const QmError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

// Five codes have a name; the others tested are shown by their decimal number, 128 as
// "Result_128".
TEST_F(StatusDecoders, SelfTestResults) {
    const std::pair<int, const char*> cases[] = {{0, "OK"}, {1, "Faulty"}, {2, "No test result"},
                                                 {3, "No test possible"}, {255, "Diagnosis software error"},
                                                 {4, "Result_4"}, {128, "Result_128"}};
    for (const auto& [code, text] : cases) EXPECT_EQ(NavIOTestStatus(quint8(code)), QString::fromLatin1(text));
}

// The rows cover an empty reply, a cut-off frame, the statuses 0xA1 and 0xFF, and error statuses
// with data behind them. 0xB0 has a text of its own for the engine control, while the navigation
// unit shows the plain command name.
TEST_F(StatusDecoders, OnlyAnAcknowledgedReplyIsDecoded) {
    const QString unexpected = QStringLiteral("Device sent an unexpected response\r\n");
    const QString dmeParameter =
        QStringLiteral("Parameter error. Device does not understand the Quillmar command\r\n");
    struct Case {
        quint8 device;
        QByteArray reply;
        QString expected;
    };
    // The 40 zero bytes are enough data to decode, so a decoder that overlooked the status would
    // print values instead of failing.
    const Case cases[] = {
        {0x7F, {}, T(20) + kCrLf},
        {0x68, HexToBytes(QStringLiteral("68 03 3F")), unexpected},
        {0x12, qmtest::replyToTester(0x12, 0xA1, {}), T(22) + kCrLf},
        {0x68, qmtest::replyToTester(0x68, 0xFF, {}), T(23) + kCrLf},
        {0x12, qmtest::replyToTester(0x12, 0xB0, QByteArray(40, '\0')), dmeParameter},
        // Error statuses carry no live values: their name is the status, whatever data follow.
        {0x7F, withDataByte(cannedNav(), 0, 0xB0).replace(3, 1, QByteArray(1, char(0xB0))),
         getDiagCommandName(0xB0) + kCrLf},
        {0x68, qmtest::replyToTester(0x68, 0xA2, cannedRadio().mid(4, 10)), getDiagCommandName(0xA2) + kCrLf},
        {0x12, qmtest::replyToTester(0x12, 0xB1, QByteArray(40, '\0')), getDiagCommandName(0xB1) + kCrLf},
    };
    for (const Case& c : cases) {
        // The device address in the row chooses the decoder.
        const QString text = c.device == 0x7F   ? decodeNavStatus(c.reply)
                             : c.device == 0x12 ? decodeDMEStatus(c.reply)
                                                : decodeRadioStatus(c.reply);
        EXPECT_EQ(text, c.expected) << BytesToHex(c.reply).toStdString();
    }
    // Makes sure the name is a real text; the rows above would also agree if both sides were
    // empty.
    EXPECT_TRUE(getDiagCommandName(0xA2).startsWith(QStringLiteral("Diagnostic")));
}

TEST_F(StatusDecoders, NavigationLinesOfTheCannedReply) {
    // Some labels begin with an apostrophe that the decoder removes, so the expected ones lose it
    // too. The last two checks show that text 3224 really has one to remove.
    const auto label = [](int id) { return T(id).remove(QLatin1Char('\'')); };
    // The first voltage is printed in millivolts and the other three in volts, with up to three
    // decimals. Texts such as 3228 hold several choices separated by "!", of which the canned
    // reply picks the first. The two section signs in text 3247 are the place for the satellite
    // count, here 12.
    const QStringList expected = {
        T(3219) + QStringLiteral(" OK, ") + T(3220) + QStringLiteral(" 0, ") + T(3221) + QStringLiteral(" 0 ") +
            T(3222),
        T(3223) + QStringLiteral(" OK, 2477 mV"),
        label(3224) + QStringLiteral(" OK, 4.986 V"),
        label(3225) + QStringLiteral(" OK, 13.473 V"),
        T(3226) + QStringLiteral(" OK, 1.252 V"),
        T(3227) + QStringLiteral(" OK, ") + T(3228).section(QLatin1Char('!'), 0, 0).trimmed(),
        T(3229) + QStringLiteral(" OK, ") + T(3230).section(QLatin1Char('!'), 0, 0).trimmed(),
        T(3231) + QStringLiteral(" OK, 22\u00B0C"),
        T(3232) + QStringLiteral(" OK, ") + T(3233).section(QLatin1Char('!'), 0, 0).trimmed(),
        T(3234) + QStringLiteral(" OK, ") + T(3247).replace(QStringLiteral("\u00A7\u00A7"), QStringLiteral("12")),
    };
    EXPECT_EQ(lines(decodeNavStatus(cannedNav())), expected);
    EXPECT_TRUE(T(3224).startsWith(QLatin1Char('\''))) << "the label the decoder trims";
    EXPECT_FALSE(label(3224).startsWith(QLatin1Char('\'')));
}

// Two-byte values come high byte first. 0x9C40 is 40000 unsigned, but would be -25536 if read as
// signed. 0xFFF6 is the reverse case: -10 as signed, 65526 if not.
TEST_F(StatusDecoders, NavigationValuesThatOverflowedOrWereSignedWrongly) {
    // 16-bit fields read unsigned, the unit's temperature signed; the satellite count picks its text.
    QByteArray r = withDataByte(withDataByte(cannedNav(), 10, 0x9C), 11, 0x40);  // 40000 mV
    r = withDataByte(withDataByte(r, 23, 0xFF), 24, 0xF6);                         // -10 °C
    r = withDataByte(withDataByte(r, 28, 0x00), 29, 40);                           // 40 satellites
    r = withDataByte(r, 6, 7);                                                     // an unknown result
    const QStringList l = lines(decodeNavStatus(r));
    // Keeps the indexes below within the list.
    ASSERT_EQ(l.size(), 10);
    EXPECT_TRUE(l[1].contains(QStringLiteral("Result_7, 2477 mV"))) << l[1];
    // 40000 mV is printed as "40 V": decimals that are zero are dropped, and the point with them.
    EXPECT_TRUE(l[2].endsWith(QStringLiteral(" 40 V"))) << l[2];
    EXPECT_TRUE(l[7].endsWith(QStringLiteral(", -10\u00B0C"))) << l[7];
    // The count chooses the text as well as filling it: 40 satellites use text 3249, where the 12
    // of the canned reply use 3247.
    EXPECT_TRUE(l[9].endsWith(T(3249).replace(QStringLiteral("\u00A7\u00A7"), QStringLiteral("40")))) << l[9];
    // Built on the same reply, so only the satellite count differs; zero has a text without a
    // number.
    const QStringList none = lines(decodeNavStatus(withDataByte(withDataByte(r, 28, 0), 29, 0)));
    EXPECT_TRUE(none[9].endsWith(T(3235))) << none[9];
}

TEST_F(StatusDecoders, ShortDataAndListEntriesBeyondTheirListAreErrors) {
    // Twenty data bytes are too few, as the satellite count alone sits in bytes 28 and 29. The
    // radio needs more than three, since its decoder reads up to byte 10.
    EXPECT_EQ(errorNumber([] { decodeNavStatus(qmtest::replyToTester(0x7F, 0xA0, QByteArray(20, '\0'))); }), err::InvalidCall);
    EXPECT_EQ(errorNumber([] { decodeRadioStatus(qmtest::replyToTester(0x68, 0xA0, QByteArray(3, '\0'))); }), err::InvalidCall);
    // The frame is complete here, but the value in byte 19 points past the end of its list of
    // texts. The caller can tell this from short data by the error number.
    EXPECT_EQ(errorNumber([] { decodeNavStatus(withDataByte(cannedNav(), 19, 9)); }), err::SubscriptOutOfRange);
    EXPECT_EQ(errorNumber([] { decodeNavStatus(withDataByte(cannedNav(), 26, 3)); }), err::SubscriptOutOfRange);
}

TEST_F(StatusDecoders, EngineControlLines) {
    const QStringList canned = lines(decodeDMEStatus(cannedDme()));
    // The empty entries are the blank lines between the blocks. Fahrenheit is rounded to one
    // decimal, which is printed even when it is zero: 20 * 1.8 + 32 gives 68.0.
    const QStringList expected = {
        QStringLiteral("Battery Volts:   14.0 V"),
        QString(),
        QStringLiteral("Engine Speed:   1590 RPM"),
        QStringLiteral("Intake Air Temperature:   20 \u00B0C     68.0 \u00B0F"),
        QStringLiteral("Coolant Temperature:   88 \u00B0C     190.4 \u00B0F"),
        QStringLiteral("Oil Temperature:   71 \u00B0C     159.8 \u00B0F"),
        QString(),
        QStringLiteral("The author is still working on adding new features here."),
        QStringLiteral("You can help by sending me the log file of your car showing the DME data being read by "
                       "Quillmar."),
        QStringLiteral("Thanks!"),
    };
    EXPECT_EQ(canned, expected);

    // Cold engines, a weak battery and a high engine speed keep the readout going with sound values.
    QByteArray r = withDataByte(cannedDme(), 8, 0x00);  // -48 °C
    // Temperatures are sent with 48 added: 30 means -18, and the 0 set above means -48.
    r = withDataByte(r, 9, 30);                          // -18 °C
    // The voltage is sent in tenths, so 5 is half a volt. It is printed as ".5", without a leading
    // zero.
    r = withDataByte(r, 20, 5);                          // 0.5 V
    // 0xC000 is 49152, beyond the 32767 that a signed 16-bit value can hold.
    r = withDataByte(withDataByte(r, 1, 0xC0), 2, 0x00);
    const QStringList l = lines(decodeDMEStatus(r));
    EXPECT_EQ(l[0], QStringLiteral("Battery Volts:   .5 V"));
    EXPECT_EQ(l[2], QStringLiteral("Engine Speed:   49152 RPM"));
    EXPECT_EQ(l[3], QStringLiteral("Intake Air Temperature:   -48 \u00B0C     -54.4 \u00B0F"));
    EXPECT_EQ(l[4], QStringLiteral("Coolant Temperature:   -18 \u00B0C     -.4 \u00B0F"));
    // -48 * 1.8 + 32 = -54.4. The comparison allows for float rounding, as 1.8 has no exact binary
    // form.
    EXPECT_FLOAT_EQ(convCtoF(-48.0f), -54.4f);
    EXPECT_FLOAT_EQ(convCtoF(100.0f), 212.0f);
}

TEST_F(StatusDecoders, RadioLines) {
    // The first two lines end in a blank, which belongs to the expected text.
    const QStringList expected = {
        T(3207) + QLatin1Char(' ') + T(3208) + QLatin1Char(' '),
        T(3210) + QLatin1Char(' ') + T(3212) + QLatin1Char(' '),
        T(3213) + QStringLiteral(" 4"),
        T(3214) + QStringLiteral(" -2"),
        T(3215) + QStringLiteral(" 13"),
        T(3216) + QStringLiteral(" 15"),
        T(3217) + QStringLiteral(" 0 ") + T(3218),
    };
    EXPECT_EQ(lines(decodeRadioStatus(cannedRadio())), expected);

    // The volume nibble: no sign for 0, "+" when its bit 3 is set, "-" otherwise.
    const std::pair<int, const char*> nibbles[] = {{0x00, " 0"}, {0x80, " +8"}, {0x90, " +9"}, {0x20, " -2"}};
    // The nibble is the high half of data byte 2. 0x90 gives 9, binary 1001, whose bit 3 makes it
    // "+9"; 0x20 gives 2, where the bit is clear, so "-2". The digit is the whole nibble, sign bit
    // included.
    for (const auto& [b2, shown] : nibbles)
        EXPECT_EQ(lines(decodeRadioStatus(withDataByte(cannedRadio(), 2, quint8(b2))))[3],
                  T(3214) + QString::fromLatin1(shown));
    // GAL 1 to 8 from bits 4, 5 and 3; a mute bit; no RDS quality.
    QByteArray r = withDataByte(cannedRadio(), 1, 0x78);
    // In 0x78 bits 3 to 6 are set. The three GAL bits together give 7, shown as 8 because counting
    // starts at 1, and bit 6 is left as the mute bit. With bytes 9 and 10 at zero the quality is
    // shown as "--" instead of 15.
    r = withDataByte(withDataByte(r, 9, 0), 10, 0);
    const QStringList l = lines(decodeRadioStatus(r));
    EXPECT_EQ(l[0], T(3207) + QLatin1Char(' ') + T(3209) + QLatin1Char(' '));
    EXPECT_EQ(l[1], T(3210) + QLatin1Char(' ') + T(3211) + QLatin1Char(' '));
    EXPECT_EQ(l[2], T(3213) + QStringLiteral(" 8"));
    EXPECT_EQ(l[5], T(3216) + QStringLiteral(" --"));
}

TEST_F(StatusDecoders, NavigationBusyIsAskedFiveTimes) {
    RecordingRequester link;
    link.answerWithSimulatedReply = false;
    // Six busy replies are ready for five requests, so a sixth request would be answered and then
    // show up in the count.
    for (int i = 0; i < 6; ++i) link.replies.append(HexToBytes(QStringLiteral("7F 03 3F A1 E2")));
    EXPECT_EQ(getNavStatus(link), T(22) + kCrLf);
    EXPECT_EQ(link.requests.size(), 5u);
    // Five entries of 100: a wait follows each busy answer, the last one included.
    EXPECT_EQ(link.waits, QList<int>(5, 100));

    // In simulation the first answer is busy and the next the whole status.
    RecordingRequester sim;
    sim.simulating = true;
    EXPECT_EQ(getNavStatus(sim), decodeNavStatus(cannedNav()));
    EXPECT_EQ(sim.requests.size(), 2u);
    // Braces make a list with the single value 100: one wait, after the one busy answer.
    EXPECT_EQ(sim.waits, QList<int>{100});

    // Asking stops at once when the caller no longer wants the answer.
    RecordingRequester stopped;
    stopped.simulating = true;
    // The first request still goes out. The callback's false answer stops the repeats, and the
    // busy text is what the caller gets.
    EXPECT_EQ(getNavStatus(stopped, [] { return false; }), T(22) + kCrLf);
    EXPECT_EQ(stopped.requests.size(), 1u);
}

TEST_F(StatusDecoders, DecoderErrorsNameTheDecoder) {
    RecordingRequester link;
    // Two data bytes under a good status pass the check on the reply and fail only when the values
    // are read. The error must then carry the name of the function that the caller used.
    link.replies = {qmtest::replyToTester(0x68, 0xA0, QByteArray(2, '\0'))};
    try {
        getRadioStatus(link);
        FAIL() << "short data must raise";
    } catch (const QmError& e) {
        EXPECT_EQ(e.number(), err::InvalidCall);
        EXPECT_TRUE(e.source().startsWith(QStringLiteral("getRadioStatus."))) << e.source().toStdString();
    }
}

TEST_F(StatusDecoders, IdentityPart) {
    RecordingRequester sim;
    sim.simulating = true;
    const DeviceIdentity nav = DecodeIdentity(HexToBytes(cannedReadoutIdentity(0x7F)));
    // Shows that the canned identity was decoded; without it the lines below would be the ones for
    // a silent device.
    ASSERT_FALSE(nav.RawData.isEmpty());
    const QString part = readoutIdentityText(nav, 0x7F);
    const QStringList l = part.split(kCrLf);
    // The lines are joined by CR LF with none at the end, so three lines split into exactly three
    // pieces.
    ASSERT_EQ(l.size(), 3) << part;
    EXPECT_TRUE(l[0].startsWith(T(3202) + QLatin1Char(' ')));
    EXPECT_EQ(l[1], T(3203) + QStringLiteral(" 6 920 182"));
    EXPECT_EQ(l[2], T(3204) + QStringLiteral(" HW ") + nav.HW + QStringLiteral(", SW ") + nav.SW);

    // An empty identity gives text 20 and nothing more for most devices tried here. The radio,
    // 0x68, adds a line from the third argument and repeats text 20 there when that is missing.
    EXPECT_EQ(readoutIdentityText(DeviceIdentity{}, 0x3B), T(20));
    EXPECT_EQ(readoutIdentityText(DeviceIdentity{}, 0x68, QStringLiteral("S123")),
              T(20) + kCrLf + T(3205) + QStringLiteral(" S123"));
    EXPECT_EQ(readoutIdentityText(DeviceIdentity{}, 0x68), T(20) + kCrLf + T(3205) + QLatin1Char(' ') + T(20));

    DeviceIdentity dme;
    dme.Extra1 = QStringLiteral("E1");
    dme.Extra2 = QStringLiteral("E2");
    // Extra2 comes before Extra1, and both stand on one line. They appear even though the rest of
    // the identity is empty.
    EXPECT_EQ(readoutIdentityText(dme, 0x12), T(20) + kCrLf + T(1241) + QStringLiteral(" E2, ") + T(1240) +
                                                   QStringLiteral(" E1"));
    EXPECT_EQ(readoutIdentityText(dme, 0x7F), T(20)) << "extra fields only for the engine control";
}
