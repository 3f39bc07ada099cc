// The one simulated car: what it answers, what a write changes, and how the link puts its answers on the line.
#include "LinkFixture.h"

#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "frame/core/Language.h"
#include "link/FrameCutter.h"
#include "link/SimulatedCar.h"
#include "support/Frames.h"

using namespace qm;
using namespace qmtest;

namespace {
BusRequest toDevice(quint8 device, const char* data) {
    return {.receiver = device, .data = hexBytes(data), .replyTo = 0x3F};
}
}  // namespace

TEST(SimulatedCar, ReadsAnswerFromTheMemoryAndWritesChangeIt) {
    SimulatedCar car;
    // Read, write, read again: each device in its own form.
    const struct {
        quint8 device;
        const char* read;
        const char* before;  // the read's reply
        const char* write;
        const char* writeReply;
        const char* after;
    } cases[] = {
        {0x3B, "08 00 04 07", "3B 0A 3F A0 4A 4E 30 33 38 35 30 94", "09 00 04 41 42 43", "3B 03 3F A0 A7",
         "3B 0A 3F A0 41 42 43 33 38 35 30 E0"},
        {0x68, "08", "68 0B 3F A0 03 00 14 04 42 00 00 00 AD", "09 07 00 14 04 42 00 00 00", "68 03 3F A0 F4",
         "68 0B 3F A0 07 00 14 04 42 00 00 00 A9"},
        {0xED, "06 03 00 00 00 02", "ED 05 3F A0 1C 80 EB", "07 03 00 00 00 02 1E 81", "ED 05 3F A0 1E 81 E8",
         "ED 05 3F A0 1E 81 E8"},
        // The hands-free unit echoes what it stored behind the value's number; a value is as long as its last
        // write.
        {0xC8, "08 01", "C8 07 3F A0 01 0C 00 07 5A", "09 01 0C 00 06", "C8 07 3F A0 01 0C 00 06 5B",
         "C8 07 3F A0 01 0C 00 06 5B"},
        {0xC8, "1B 85", "C8 07 3F A0 85 31 31 32 E7", "1C 85 39 39", "C8 06 3F A0 85 39 39 D4",
         "C8 06 3F A0 85 39 39 D4"},
        // The telematics unit: its block 00 (Bluetooth switched off) acknowledged bare, its emergency number's
        // block 05 acknowledged with the block number, its name as the value alone.
        {0xCA, "08 00",
         "CA 21 3F A0 00 08 01 05 BF 07 D0 0B 4A 01 01 06 28 0A 00 00 00 00 00 00 4A 4E 30 33 38 35 30 00 01 02 4C",
         "09 00 08 00 05 BF 07 D0 0B 4A 01 01 06 28 0A 00 00 00 00 00 00 4A 4E 30 33 38 35 30 00 01 02",
         "CA 03 3F A0 56",
         "CA 21 3F A0 00 08 00 05 BF 07 D0 0B 4A 01 01 06 28 0A 00 00 00 00 00 00 4A 4E 30 33 38 35 30 00 01 02 4D"},
        {0xCA, "08 05", "CA 18 3F A0 05 31 31 32 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 7A",
         "09 05 31 31 30", "CA 04 3F A0 05 54", "CA 07 3F A0 05 31 31 30 67"},
        {0xCA, "40 13", "CA 0A 3F A0 42 4D 30 33 38 35 30 6E", "41 13 54 43 55 20 31", "CA 03 3F A0 56",
         "CA 08 3F A0 54 43 55 20 31 0E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.device));
        const auto answer = [&](const char* data) {
            const SimulatedCar::Answer a = car.answer(toDevice(c.device, data), app::ProtocolIK);
            EXPECT_EQ(a.kind, SimulatedCar::Answer::Reply);
            return BytesToHex(a.frame);
        };
        EXPECT_EQ(answer(c.read), QString::fromLatin1(c.before));
        EXPECT_EQ(answer(c.write), QString::fromLatin1(c.writeReply));
        EXPECT_EQ(answer(c.read), QString::fromLatin1(c.after));
    }

    // The light module's blocks: a block it does not hold is acknowledged empty.
    QByteArray block3 = hexBytes("09 03");
    block3.append(QByteArray(31, '\x11'));
    EXPECT_EQ(BytesToHex(car.answer(toDevice(0xD0, BytesToHex(block3).toLatin1().constData()), 1).frame),
              QStringLiteral("D0 03 3F A0 4C"));
    const QByteArray read = car.answer(toDevice(0xD0, "08 03"), 1).frame;
    EXPECT_EQ(read.mid(4, 32), char(3) + QByteArray(31, '\x11'));
    EXPECT_EQ(BytesToHex(car.answer(toDevice(0xD0, "08 05 00 00"), 1).frame), QStringLiteral("D0 03 3F A0 4C"));

    // The DSP's VIN block carries the car's VIN, in the light module's layout.
    EXPECT_EQ(BytesToHex(car.answer(toDevice(0x6A, "08 54"), 1).frame),
              QStringLiteral("6A 14 3F A0 54 4A 4E 03 85 00 00 00 00 00 00 00 00 00 00 00 00 37"));
}

TEST(SimulatedCar, TheTelematicsUnitCarriesTheCarsVinAndName) {
    // Its block once came from the window's sample unit, with a VIN of its own, and a Code changed nothing.
    SimulatedCar car;
    const auto frame = [&](const char* data) { return car.answer(toDevice(0xCA, data), app::ProtocolIK).frame; };
    // Block byte k is the reply's byte k + 5 behind the echoed block number: the VIN at 20 to 26.
    EXPECT_EQ(frame("08 00").mid(24, 7), simulatedVin().toLatin1());
    // The standard name of a telematics unit in this car: BM and the VIN's last five characters.
    EXPECT_EQ(frame("40 13").mid(4, 7), QByteArray("BM") + simulatedVin().right(5).toLatin1());
}

TEST(SimulatedCar, WhatTheCarDoesNotKnowIsLeftToTheCannedReply) {
    SimulatedCar car;
    const struct {
        quint8 device;
        const char* data;
        int protocol;
        SimulatedCar::Answer::Kind kind;
    } cases[] = {
        {0x24, "00", app::ProtocolIK, SimulatedCar::Answer::Unknown},   // no device of the car
        {0x18, "00", app::ProtocolIK, SimulatedCar::Answer::Unknown},   // a device without identity
        {0x3B, "11", app::ProtocolIK, SimulatedCar::Answer::Unknown},   // a request the car has no memory for
        {0x3B, "08 00 00 00", app::ProtocolIK, SimulatedCar::Answer::Unknown},  // no bytes asked
        {0x12, "00", app::ProtocolIK, SimulatedCar::Answer::Silent},    // on the D-Bus only
        {0x12, "0B", app::ProtocolAuto, SimulatedCar::Answer::Silent},
        {0x12, "00", app::ProtocolDBus, SimulatedCar::Answer::Reply},
        {0xC8, "00", app::ProtocolIK, SimulatedCar::Answer::Reply},
    };
    for (const auto& c : cases)
        EXPECT_EQ(car.answer(toDevice(c.device, c.data), c.protocol).kind, c.kind) << int(c.device) << c.data;
    EXPECT_TRUE(simulatedOnDBusOnly(0x32));
    EXPECT_FALSE(simulatedOnDBusOnly(0x68));
}

TEST(SimulatedCar, EveryIdentityIsAWholeFrameOnTheLinesItAnswersOn) {
    // One identity once had a wrong checksum: a scan on Auto logged its bytes as discarded.
    for (int address = 0; address <= 0xFF; ++address) {
        const QString identity = simulatedIdentityReply(quint8(address));
        if (identity.trimmed().isEmpty()) continue;
        for (const int protocol : {app::ProtocolIK, app::ProtocolDBus}) {
            if (simulatedOnDBusOnly(quint8(address)) && protocol != app::ProtocolDBus) continue;
            const QByteArray onLine =
                convertFrameForm(HexToBytes(identity), protocol == app::ProtocolDBus ? FormDBus : FormIK);
            EXPECT_EQ(BytesToHex(peekFrame(onLine, protocol, false)), BytesToHex(onLine))
                << "device " << address << ", protocol " << protocol;
        }
    }
}

class SimulatedCarOnTheLine : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        simulate();
    }
};

TEST_F(SimulatedCarOnTheLine, EveryReadOfTheGtGivesTheSameVinAndAWriteChangesIt) {
    app::BusProtocol = app::ProtocolIK;
    EXPECT_EQ(getVINfmDevice(engine(), 0x7F), QStringLiteral("JN03850"));
    EXPECT_EQ(getVINfmDevice(engine(), 0x7F), QStringLiteral("JN03850"));
    const QByteArray ack = engine().request(acknowledgedRequest(0x3B, hexBytes("09 00 04 44 4E 36 35 33 31 37"), {}));
    EXPECT_EQ(ack, hexBytes("3B 03 3F A0 A7"));
    EXPECT_EQ(getVINfmDevice(engine(), 0x7F), QStringLiteral("DN65317"));
}

TEST_F(SimulatedCarOnTheLine, TheStatusBarShowsTheCarsVinAsEveryDeviceReportsIt) {
    // Simulation runs no protocol detection, which on a real bus puts the VIN into panel 4: coding-data files,
    // which take their VIN from there, once had none.
    app::BusProtocol = app::ProtocolAuto;
    EXPECT_TRUE(shell.panels.value(panel::Vehicle).isEmpty());
    EXPECT_FALSE(getIdentity(engine(), 0x3B).PartNumber.isEmpty());
    EXPECT_EQ(shell.panels.value(panel::Vehicle), simulatedVin());
    app::BusProtocol = app::ProtocolIK;
    for (const quint8 device : {0x7F, 0x80, 0xD0}) EXPECT_EQ(getVINfmDevice(engine(), device), simulatedVin()) << int(device);

    // The bus slept: the next request shows it again. Off, it would pass for the real car's.
    shell.panels[panel::Vehicle].clear();
    getIdentity(engine(), 0x68);
    EXPECT_EQ(shell.panels.value(panel::Vehicle), simulatedVin());
    engine().setSimulationMode(false, false);
    EXPECT_TRUE(shell.panels.value(panel::Vehicle).isEmpty());
}

TEST_F(SimulatedCarOnTheLine, ADeviceOnTheDBusOnlyIsSilentOnTheIkBusWithoutDiscardedBytes) {
    for (const int protocol : {app::ProtocolIK, app::ProtocolDBus}) {
        SCOPED_TRACE(protocol);
        app::BusProtocol = protocol;
        log.lines.clear();
        const QByteArray status = getIOStatus(engine(), 0x12);
        EXPECT_EQ(status.isEmpty(), protocol == app::ProtocolIK);
        EXPECT_TRUE(log.lines.filter(QStringLiteral("Discarded")).isEmpty()) << log.lines.join(u'\n').toStdString();
        EXPECT_EQ(log.lines.contains(QStringLiteral("! Simulation: DME is simulated on the D-Bus only")),
                  protocol == app::ProtocolIK);
    }
}

TEST_F(SimulatedCarOnTheLine, AMissingSimulatedAnswerGivesNoAdviceOnCablesAndPorts) {
    const auto description = [] {
        try {
            CheckResponse(QByteArray());
        } catch (const QmError& e) {
            return e.description();
        }
        return QString();
    };
    EXPECT_TRUE(description().contains(LoadResString(10030))) << description().toStdString();
    EXPECT_FALSE(description().contains(LoadResString(10001, 2)));
    app::SimulationMode = false;
    EXPECT_TRUE(description().contains(LoadResString(10001, 2)));
    EXPECT_TRUE(description().startsWith(LoadResString(10001, 1)));
}
