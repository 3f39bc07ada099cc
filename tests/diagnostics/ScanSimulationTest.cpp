// Scans through the real link in simulation mode: the canned replies travel the receive path in the bus's form,
// are readdressed with fresh checksums and decode as the devices' identities.
#include "ScanTestSupport.h"

#include "bus/DeviceNames.h"
#include "bus/DiagRequests.h"
#include "diagnostics/ScanSimulation.h"
#include "diagnostics/ScanTexts.h"
#include "link/LinkFixture.h"

using namespace qm;
using namespace qmtest;

namespace {

class ScanSimulation : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        simulate();
    }

    ScanTestState scanState;
    RecordingProgress progress;
    RecordingSink sink;
};

}  // namespace

TEST_F(ScanSimulation, DevicesAnswerWithTheirCannedIdentities) {
    // 0x60, 0x80 and 0xE8 answer in the D-Bus form, 0x68 in the I/K form with one stored fault, whatever the
    // protocol. On Auto the line is cut as I/K: the D-Bus canned replies once arrived as such and the devices gave
    // no identity. The engine unit's identity is longer than an I/K frame can be: it gives it on the D-Bus only;
    // 0x18 answers only the status request, which only the I/K-bus has.
    enum Buses { IK = 1, DBus = 2, Both = 3 };
    struct Case {
        quint8 device;
        bool identity;
        QString found;
        Buses on = Both;
    };
    const Case cases[] = {{0x60, true, {}}, {0x80, true, {}}, {0xE8, true, {}}, {0x12, true, {}, DBus},
                          {0x68, true, QStringLiteral("104,1,0x0085")}, {0x18, false, {}, IK}};
    for (const int protocol : {app::ProtocolIK, app::ProtocolAuto, app::ProtocolDBus})
    for (const Case& c : cases) {
        if (!(c.on & (protocol == app::ProtocolDBus ? DBus : IK))) continue;
        SCOPED_TRACE(testing::Message() << "protocol " << protocol << ", device " << int(c.device));
        app::BusProtocol = protocol;
        sink.text.clear();
        runScan(engine(), progress, sink, qmScanSingle, c.device);
        const QString names = getDeviceName(c.device, true, false).leftJustified(4) + QLatin1Char('\t') +
                              getDeviceName(c.device, false, false) + QStringLiteral("\r\n");
        EXPECT_TRUE(sink.text.contains(names + (c.identity ? T(1211) + QLatin1Char(' ') : T(1223))))
            << qPrintable(sink.text);
        const QStringList found = c.found.isEmpty() ? QStringList{QString()} : QStringList{QString(), c.found};
        EXPECT_TRUE(sink.text.contains(AddFaultCodeSummaryInfo(found))) << int(c.device);
        EXPECT_FALSE(sink.text.contains(T(1217))) << int(c.device);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ScanSimulation, VehicleIdAndServiceInformationUseTheirCannedReplies) {
    runScan(engine(), progress, sink, qmScanVehicleId);
    EXPECT_EQ(sink.text.count(QStringLiteral("    VIN: ")), 3);
    EXPECT_FALSE(sink.text.contains(T(1228)));
    EXPECT_TRUE(sink.text.contains(QStringLiteral("    VIN: JN03850"))) << qPrintable(sink.text);

    runScan(engine(), progress, sink, qmScanServiceInfo);
    EXPECT_TRUE(sink.text.contains(QStringLiteral("Vehicle VIN:  JN03850"))) << qPrintable(sink.text);
}

TEST_F(ScanSimulation, EachDeviceOfTheOneCarAnswersWithItsOwnIdentity) {
    // The same identity every window of the simulated car reads; 0xC8 is the telephone.
    app::BusProtocol = app::ProtocolIK;
    for (const quint8 device : {0x3B, 0x68, 0xC8, 0xD0, 0xED}) {
        SCOPED_TRACE(int(device));
        sink.text.clear();
        runScan(engine(), progress, sink, qmScanSingle, device);
        const DeviceIdentity identity = getIdentity(engine(), device);
        EXPECT_FALSE(identity.PartNumber.isEmpty());
        EXPECT_EQ(identity.PartNumber, DecodeIdentity(HexToBytes(simulatedIdentityReply(device))).PartNumber);
        EXPECT_TRUE(sink.text.contains(formatScanIdentity(identity))) << qPrintable(sink.text);
        EXPECT_FALSE(sink.text.contains(QStringLiteral("SIME85")));
    }
}

TEST_F(ScanSimulation, AnAllModulesScanOnAutoDiscardsNothingAndEveryDeviceGivesItsIdentity) {
    // The IRIS's identity once had a wrong checksum: the scan logged its bytes as discarded and listed it as a
    // device that answered only the status request.
    app::BusProtocol = app::ProtocolAuto;
    runScan(engine(), progress, sink, qmScanAll);
    EXPECT_EQ(linesWith(QStringLiteral("Discarded")), 0) << qPrintable(log.lines.join(u'\n'));
    const QString iris = getDeviceName(0xE0, true, false).leftJustified(4) + QLatin1Char('\t') +
                         getDeviceName(0xE0, false, false) + QStringLiteral("\r\n");
    EXPECT_TRUE(sink.text.contains(iris + T(1211) + QLatin1Char(' '))) << qPrintable(sink.text);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}
