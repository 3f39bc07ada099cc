// Applying a bus protocol, and finding it from received data or by asking the light module for the VIN.
#include "link/LinkState.h"
#include "LinkFixture.h"
#include "support/Frames.h"

#include "bus/DiagRequests.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"

using namespace qm;
using namespace qmtest;

namespace {
const QString kRule = QStringLiteral("!") + QString(54, u'-');

class ProtocolDetect : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        app::BusProtocol = app::ProtocolAuto;
    }
};
}  // namespace

TEST_F(ProtocolDetect, SetBusProtocolAppliesTheChoice) {
    struct Case {
        int value;
        const char* debugLine;  // written with DebugMode only
        int protocolAfter;
        bool panelGreyed, menusHidden, keepAlive;
    };
    const Case cases[] = {
        {2, "! Bus protocol set to D-bus", 2, false, true, true},
        {0, "! Bus protocol set to Auto", 0, true, false, true},  // Auto leaves the keep-alive as it is
        {1, "! Bus protocol set to I/K-bus", 1, false, false, false},
    };
    consumers.editorLoaded = true;
    for (const bool debug : {true, false}) {
        app::DebugMode = debug;
        for (const Case& c : cases) {
            log.lines.clear();
            engine().Cbo_BusProtocol_Change(c.value);
            EXPECT_EQ(log.lines, debug ? QStringList{QString::fromLatin1(c.debugLine)} : QStringList{}) << c.value;
            EXPECT_EQ(app::BusProtocol, c.protocolAfter);
            EXPECT_EQ(shell.panels.value(panel::Protocol), shell.protocolEntries.value(c.value));
            EXPECT_EQ(!shell.panelEnabled(panel::Protocol), c.panelGreyed) << c.value;
            EXPECT_EQ(shell.dbusMenusHidden, c.menusHidden) << c.value;
            EXPECT_EQ(engine().Tmr(LinkEngine::TmrKeepAlive).enabled(), c.keepAlive) << c.value;
        }
    }
    EXPECT_EQ(consumers.editorReloads, 6);
    EXPECT_EQ(shell.resizes, 6);

    engine().setBusProtocol(2);
    log.lines.clear();
    engine().setBusProtocol(5);
    EXPECT_EQ(log.lines, (QStringList{"! WARNING: Bus protocol unknown: 5", "! Resetting bus protocol to Auto"}));
    EXPECT_EQ(app::BusProtocol, app::ProtocolAuto);
    EXPECT_FALSE(shell.panelEnabled(panel::Protocol));
    EXPECT_FALSE(engine().Tmr(LinkEngine::TmrKeepAlive).enabled());
    EXPECT_TRUE(shell.panels.value(panel::Protocol).isEmpty());
}

TEST_F(ProtocolDetect, TooLittleDataIsNotAnalysed) {
    engine().detectBusProtocol(true, hexBytes("68 04"));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral(
                             "! Protocol Detector: Not enough data in DataBuffer to perform Protocol Detection, exiting...")});
    EXPECT_EQ(app::BusProtocol, app::ProtocolAuto);
}

TEST_F(ProtocolDetect, FromDataIkComesFirstAndTheVinIsAskedAfterTheReceive) {
    PtyBus& bus = openBus();
    engine().startBusTimers();
    engine().BusIdleTime = 1000;
    bus.answer(buildSerialPacket(0x3F, 0xD0, hexBytes("02 02"), qm::app::BusProtocol), hexBytes("D0 09 3F A0 02 4A 4E 03 85 00 C6"), 5, 1);
    // These bytes are a valid I/K frame and start with a valid D-Bus frame.
    const QByteArray both = hexBytes("12 04 00 16 00 00");
    ASSERT_FALSE(peekFrame(both, 2, false).isEmpty());
    bus.send(both);
    ASSERT_TRUE(waitUntil([&] { return linesWith(QStringLiteral("Connected to VIN")) == 1; }, 3000))
        << log.lines.join(QLatin1Char(0x0A)).toStdString();
    EXPECT_EQ(app::BusProtocol, app::ProtocolIK);
    const int start = indexOfLine(QStringLiteral("! Databus protocol unknown, starting Protocol Detection..."));
    ASSERT_GE(start, 0);
    EXPECT_EQ(log.lines.mid(start, 3),
              (QStringList{"! Databus protocol unknown, starting Protocol Detection...",
                           "! Detecting protocol via analysis of received data; trying i/k-bus protocol...",
                           "! Protocol detection successful"}));
    const int vin = indexOfLine(QStringLiteral("!     Connected to VIN JN03850 via i/k-bus"));
    EXPECT_EQ(log.lines.value(vin - 1), kRule);
    EXPECT_EQ(log.lines.value(vin + 1), kRule);
    EXPECT_EQ(shell.panels.value(panel::Vehicle), QStringLiteral("JN03850"));
}

TEST_F(ProtocolDetect, ByRequestDBusComesFirst) {
    // The light module and the radio answer on a D-Bus.
    PtyBus& bus = idleBus();
    const QByteArray ack = hexBytes("68 04 3F A0 00 F3");
    bus.answer(buildSerialPacket(0x3F, 0xD0, hexBytes("02 02"), app::ProtocolDBus),
               convertFrameForm(hexBytes("D0 09 3F A0 02 4A 4E 03 85 00 C6"), app::ProtocolDBus), 5, 1);
    bus.answer(buildSerialPacket(0x3F, 0x68, hexBytes("00"), app::ProtocolDBus), convertFrameForm(ack, app::ProtocolDBus),
               5, 1);
    const QByteArray reply = engine().request({.receiver = 0x68, .data = hexBytes("00"), .replyTo = 0x3F});
    EXPECT_EQ(app::BusProtocol, app::ProtocolDBus);
    EXPECT_TRUE(shell.dbusMenusHidden);
    const int start = indexOfLine(QStringLiteral("! Databus protocol unknown, starting Protocol Detection..."));
    EXPECT_EQ(log.lines.value(start + 1),
              QStringLiteral("! Detecting protocol via VIN Request; trying OBD (d-bus) protocol..."));
    const int success = indexOfLine(QStringLiteral("! Protocol detection successful"));
    ASSERT_GT(success, start);
    EXPECT_EQ(log.lines.mid(success + 1, 3),
              (QStringList{kRule, "!     Connected to VIN JN03850 via OBD (d-bus)", kRule}));
    // The request then goes out in the D-Bus form, and its reply comes back in the I/K form.
    EXPECT_EQ(bus.timesWritten(qmtest::frameOf("68 04 00")), 1);
    EXPECT_EQ(reply, ack);
}

// Echoes, canned replies and the test button's samples are made up by the program: they never find or change the
// protocol, so the Tools menu (with Simulation Mode in it) stays as the user's choice has it.
TEST_F(ProtocolDetect, SimulatedTrafficNeverChangesTheChosenProtocol) {
    app::SimulationMode = true;
    engine().BusIdleTime = 1000;
    engine().startBusTimers();
    const QByteArray ack = hexBytes("68 04 3F A0 00 F3");
    for (const int chosen : {app::ProtocolAuto, app::ProtocolIK, app::ProtocolDBus}) {
        SCOPED_TRACE(chosen);
        engine().setBusProtocol(chosen);
        log.lines.clear();
        EXPECT_EQ(engine().request({.receiver = 0x68, .data = hexBytes("1B"), .replyTo = 0x3F,
                .simulatedReply = BytesToHex(ack)}), ack);
        EXPECT_EQ(getVINfmDevice(engine(), 0xD0), QStringLiteral("JN03850"));
        engine().Command1_Click();
        pumpFor(60);  // the last echoes come in
        EXPECT_EQ(app::BusProtocol, chosen);
        EXPECT_EQ(shell.dbusMenusHidden, chosen == app::ProtocolDBus);
        EXPECT_EQ(linesWith(QStringLiteral("Protocol Detection")), 0);
        EXPECT_TRUE(rawLines().contains(BytesToHex(convertFrameForm(ack, chosen)))) << "the canned reply came";
    }
}

TEST_F(ProtocolDetect, NobodyAnswersSoTheRequestGoesOutInIkForm) {
    SaveSetting(QStringLiteral("ComRetries"), 0);
    SaveSetting(QStringLiteral("ComTimeout"), 60);
    PtyBus& bus = openBus();
    bus.setEcho(false);  // an echo would be analysed as received data and found to be I/K
    engine().startBusTimers();
    engine().BusIdleTime = 1000;
    shell.panels[panel::Vehicle] = QStringLiteral("WBA0000");
    engine().request({.receiver = 0x68, .data = hexBytes("00"), .replyTo = 0x3F});
    EXPECT_EQ(linesWith(QStringLiteral("! Detecting protocol via VIN Request; trying OBD (d-bus) protocol...")), 1);
    EXPECT_EQ(linesWith(QStringLiteral("! Detecting protocol via VIN Request; trying i/k-bus protocol...")), 1);
    EXPECT_EQ(linesWith(QStringLiteral(
                  "! Protocol detection failed; protocol reverted to Auto, exiting Protocol Detector...")),
              1);
    EXPECT_EQ(app::BusProtocol, app::ProtocolAuto);
    EXPECT_TRUE(shell.panels.value(panel::Vehicle).isEmpty());
    EXPECT_EQ(shell.panels.value(panel::Protocol), QStringLiteral("Auto"));
    EXPECT_FALSE(shell.panelEnabled(panel::Protocol));
    EXPECT_EQ(bus.timesWritten(qmtest::frameOf("3F 03 68 00")), 1);
}

TEST_F(ProtocolDetect, WithoutAPortNoDetectionRunsAndTheRequestSaysSo) {
    engine().BusIdleTime = 1000;
    const auto error = raisedBy([&] { engine().request({.receiver = 0x68, .data = hexBytes("00"), .replyTo = 0x3F}); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number(), err::errComPortClosed);
    EXPECT_EQ(app::BusProtocol, app::ProtocolAuto);
    EXPECT_EQ(linesWith(QStringLiteral("Protocol Detection")), 0);
}
