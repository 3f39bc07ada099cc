// The dispatch of received frames: devices heard, the GPS date and time, and which window gets which frame.
#include "LinkFixture.h"
#include "support/Frames.h"

#include "frame/core/ByteText.h"

using namespace qm;
using namespace qmtest;

namespace {
}  // namespace

using Dispatch = LinkTest;

// The first byte of a frame is its sender and the third its destination. Here 68 04 3B marks 0x68
// but not 0x3B, so reading the wrong byte as the sender fails the test.
TEST_F(Dispatch, MarksEverySenderIncludingTheTesterEcho) {
    engine().parseMsg(qmtest::frameOf("3F 03 68 00"));
    engine().parseMsg(qmtest::frameOf("68 04 3B 23 00"));
    EXPECT_TRUE(app::SeenDevices[0x3F]);
    EXPECT_TRUE(app::SeenDevices[0x68]);
    EXPECT_FALSE(app::SeenDevices[0x3B]);
    engine().clearDevicesSeen();
    EXPECT_FALSE(app::SeenDevices[0x3F]);
}

TEST_F(Dispatch, GpsDateAndTimeInBothForms) {
    const QDateTime before = QDateTime::currentDateTime();
    // Binary form, BCD digits counted from byte 0: hour 13 in byte 5, minute 45 in byte 6, day 25
    // in byte 7, month 12 in byte 9, year 20 09 in bytes 10 and 11. 0x13 must read as 13, not as
    // 19.
    engine().parseMsg(hexBytes("7F 0B 80 1F 40 13 45 25 00 12 20 09 E3"));
    EXPECT_EQ(app::GpsDateTime, QDateTime(QDate(2009, 12, 25), QTime(13, 45)));
    // The time of receipt comes from the local clock, not from the frame, so it can only be
    // compared with a moment taken before the call.
    EXPECT_GE(app::GpsDateTimeReceived, before);

    // ASCII form: hours at 6-7, minutes 8-9, day 12-13, month 14-15, year 16-19.
    QByteArray ascii = hexBytes("7F 13 80 1F 20");
    // The positions above count from 1. Five header bytes precede this text, so "07" lands at 6-7,
    // "42" at 8-9, two spaces at 10-11, then "03", "06" and the year, whose last digit is appended
    // next.
    ascii += QByteArray("0742  0306201");
    ascii += QByteArray("0");
    // frameOf takes hex text, so the raw bytes go back through BytesToHex before the checksum is
    // added.
    ascii = qmtest::frameOf(qPrintable(BytesToHex(ascii)));
    ASSERT_GE(ascii.size(), 20);
    engine().parseMsg(ascii);
    EXPECT_EQ(app::GpsDateTime, QDateTime(QDate(2010, 6, 3), QTime(7, 42)));
}

TEST_F(Dispatch, MalformedGpsFrameChangesNothingAndDispatchGoesOn) {
    consumers.scripting = true;
    // Both values start out equal and far in the past, so a partial update of either one shows in
    // the checks below.
    app::GpsDateTime = QDateTime(QDate(2001, 1, 1), QTime(1, 1));
    app::GpsDateTimeReceived = app::GpsDateTime;
    const QByteArray cases[] = {
        qmtest::frameOf("7F 0B 80 1F 40 13 45 25 00 13 20 09"),  // month 13
        qmtest::frameOf("7F 0B 80 1F 40 25 45 25 00 12 20 09"),  // hour 25
        qmtest::frameOf("7F 08 80 1F 40 13 45 25 00"),           // ends before the year
        qmtest::frameOf("7F 0B 80 1F 40 1A 45 25 00 12 20 09"),  // no BCD digit
    };
    for (const QByteArray& frame : cases) {
        // Cleared for each frame, so the count below means exactly one '!' line per malformed
        // frame rather than a running total.
        log.lines.clear();
        EXPECT_NO_THROW(engine().parseMsg(frame)) << BytesToHex(frame).toStdString();
        EXPECT_EQ(app::GpsDateTime, QDateTime(QDate(2001, 1, 1), QTime(1, 1)));
        EXPECT_EQ(app::GpsDateTimeReceived, app::GpsDateTime);
        EXPECT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines.value(0).startsWith(QLatin1Char('!')));
    }
    EXPECT_EQ(consumers.calls.size(), 4) << "the script still sees every frame";
}

TEST_F(Dispatch, RoutesFramesToTheOpenConsumers) {
    struct Case {
        const char* frame;  // without checksum
        QStringList expected;
    };
    consumers.k1200 = consumers.bmbt = consumers.checkControl = consumers.pdc = true;
    // Near-identical rows pin the byte that decides: 02 01 reports the IKE ready while 02 00
    // reaches nobody, and A0 from 60 reaches the PDC window when sent to 3F but not to 68.
    const Case cases[] = {
        {"68 05 FF 23 41 42", {"displayMsg"}},
        {"68 05 80 23 41 42", {"displayMsg", "showText"}},
        {"68 04 BF 02 01", {"IKEDeviceStatusReadyAfterReset"}},
        {"68 04 BF 02 00", {}},
        {"68 04 3B 21 00", {"parseGTmessages"}},
        {"80 04 E7 24 01", {"parseANZV_0x24_messages"}},
        {"80 04 BF 2B 01", {"parseANZV_0x2B_messages"}},
        {"7F 04 C8 A2 01", {"parseNAVETELmessages"}},
        {"7F 04 C8 A3 01", {}},
        {"68 04 F0 4F 01", {"parseBMBTmessages"}},
        {"60 04 3F A0 01", {"UpdatePDCdisplay"}},
        {"60 04 68 A0 01", {}},
        {"44 04 30 1A 01", {"showText"}},
    };
    for (const Case& c : cases) {
        consumers.calls.clear();
        engine().parseMsg(qmtest::frameOf(c.frame));
        QStringList names;
        // A recorded call is the method's name, a space and its arguments; only the name is kept.
        // The list comparison also fixes the order of the calls.
        for (const QString& call : consumers.calls) names.append(call.section(QLatin1Char(' '), 0, 0));
        EXPECT_EQ(names, c.expected) << c.frame;
    }
    // Closed windows get nothing; scripting off runs no script.
    consumers.k1200 = consumers.bmbt = consumers.checkControl = consumers.pdc = false;
    // The last row leaves its showText call behind, which would fail the emptiness check.
    consumers.calls.clear();
    for (const Case& c : cases) engine().parseMsg(qmtest::frameOf(c.frame));
    EXPECT_TRUE(consumers.calls.isEmpty());
}

TEST_F(Dispatch, DBusFramesAreConvertedForWindowsButScriptsGetThemAsReceived) {
    consumers.pdc = true;
    consumers.scripting = true;
    app::BusProtocol = app::ProtocolDBus;
    const QByteArray dbusReply = qmtest::frameOf("60 06 A0 01 02");
    engine().parseMsg(dbusReply);
    ASSERT_EQ(consumers.calls.size(), 2);
    // The window gets the I/K form: 3F is inserted as destination, and the length changes from 6,
    // which counts the whole D-Bus frame, to 5, which leaves out the first two bytes of the now
    // 7-byte frame.
    EXPECT_TRUE(consumers.calls[0].startsWith(QStringLiteral("UpdatePDCdisplay 60 05 3F A0 01 02")));
    EXPECT_EQ(consumers.calls[1], QStringLiteral("executeOnEvent ") + BytesToHex(dbusReply));
    EXPECT_TRUE(app::SeenDevices[0x60]);
}

TEST_F(Dispatch, AConsumerErrorEndsTheFramesDispatchWithItsName) {
    consumers.scripting = true;
    // Unlike a malformed GPS frame, which is logged inside parseMsg, an error raised by a consumer
    // reaches the caller.
    consumers.onScript = [](const QByteArray&) { raiseError(err::InvalidCall, {}, QStringLiteral("executeOnEvent")); };
    const auto error = raisedBy([&] { engine().parseMsg(qmtest::frameOf("68 04 3B 21 00")); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->source(), QStringLiteral("parseMsg.executeOnEvent"));
    // The description ends with a tab and the whole frame, checksum included: 68 ^ 04 ^ 3B ^ 21 ^
    // 00 = 76.
    EXPECT_TRUE(error->description().endsWith(QStringLiteral("\t68 04 3B 21 00 76")));
}
