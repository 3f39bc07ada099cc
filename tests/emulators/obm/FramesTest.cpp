// The monitor's frames and the knob's walk over the menu, without widgets.
#include "emulators/obm/BmbtFrames.h"
#include "emulators/obm/KnobOrder.h"

#include "bus/BusOptions.h"
#include "bus/DeviceAddresses.h"
#include "bus/DeviceNames.h"
#include "bus/Frame.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::obm;

namespace {

// Checks the frames built for the on-board monitor and the order in which its knob walks a menu,
// with no window and no bus. Frames are built with buildFrame, then compared as hex text through
// ik or by the device names of sender and receiver. ik first makes sure that the XOR over the
// whole frame is 0, then cuts the checksum off, so the expected texts end at the last data byte.
// The knob tests need only lists of captions.
QString ik(const MonitorFrame& f) {
    const QByteArray bytes = buildFrame(f, app::ProtocolIK);
    EXPECT_EQ(calcXorChecksum(bytes), 0) << "the checksum closes the frame";
    return QString::fromLatin1(bytes.left(bytes.size() - 1).toHex(' ').toUpper());
}

TEST(MonitorFrames, EachKeyPhaseGoesToItsReceiverWithItsCode) {
    struct Case {
        quint8 code;
        const char* press;
        const char* release;
        const char* longPress;
    };
    // The phase sits in the upper bits of the code: a press sends it as it is, a release adds 0x80
    // and a long press 0x40, so 0x11 becomes 0x91 and 0x51. Codes 0x38 and 0x0F use command 47
    // with a zero before the code and go to FF in each phase; the other rows turn to 68 for the
    // long press.
    const Case cases[] = {
        {0x11, "F0 04 3B 48 11", "F0 04 3B 48 91", "F0 04 68 48 51"},
        {0x34, "F0 04 FF 48 34", "F0 04 FF 48 B4", "F0 04 68 48 74"},
        {0x38, "F0 05 FF 47 00 38", "F0 05 FF 47 00 B8", "F0 05 FF 47 00 78"},
        {0x0F, "F0 05 FF 47 00 0F", "F0 05 FF 47 00 8F", "F0 05 FF 47 00 4F"},
        {0x07, "F0 04 3B 48 07", "F0 04 3B 48 87", "F0 04 68 48 47"},
        {0x20, "F0 04 3B 48 20", "F0 04 3B 48 A0", "F0 04 68 48 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ik(keyFrame(c.code, KeyPhase::Press)), QLatin1String(c.press));
        EXPECT_EQ(ik(keyFrame(c.code, KeyPhase::Release)), QLatin1String(c.release));
        EXPECT_EQ(ik(keyFrame(c.code, KeyPhase::Long)), QLatin1String(c.longPress));
    }
}

TEST(MonitorFrames, KnobVolumeStatusAndMonitorCommands) {
    // The argument changes the top bit of the knob's data byte (01, 81) but the lowest bit of the
    // volume's (10, 11).
    EXPECT_EQ(ik(knobFrame(0)), QStringLiteral("F0 04 3B 49 01"));
    EXPECT_EQ(ik(knobFrame(1)), QStringLiteral("F0 04 3B 49 81"));
    EXPECT_EQ(ik(volumeFrame(0)), QStringLiteral("F0 04 68 32 10"));
    EXPECT_EQ(ik(volumeFrame(1)), QStringLiteral("F0 04 68 32 11"));
    EXPECT_EQ(ik(statusRequest(0x68)), QStringLiteral("F0 03 68 01"));
    EXPECT_EQ(ik(statusReady(0xBF, true)), QStringLiteral("F0 04 BF 02 01"));
    EXPECT_EQ(ik(statusReady(0x68, false)), QStringLiteral("F0 04 68 02 30"));
    EXPECT_EQ(ik(tapeStatusNoTape(0x68)), QStringLiteral("F0 04 68 4B 05"));
    EXPECT_EQ(ik(monitorCommand(true)), QStringLiteral("3B 04 F0 4F 10"));
    EXPECT_EQ(ik(monitorCommand(false)), QStringLiteral("3B 04 F0 4F 00"));
    // The full reply to the radio, checksum included.
    EXPECT_EQ(buildFrame(statusReady(0x68, false), app::ProtocolIK).toHex(' ').toUpper(), "F0 04 68 02 30 AE");
}

// Every builder read back through the device table, so an address that drifts fails by name.
TEST(MonitorFrames, EveryBuilderSendsFromItsDeviceToItsReceiver) {
    struct Case {
        const char* builder;
        MonitorFrame frame;
        const char *sender, *receiver;
    };
    const Case cases[] = {
        {"keyFrame press", keyFrame(0x11, KeyPhase::Press), "BMBT", "GT"},
        {"keyFrame long", keyFrame(0x11, KeyPhase::Long), "BMBT", "RAD"},
        {"keyFrame Menu", keyFrame(key::Menu, KeyPhase::Release), "BMBT", "LOC"},
        {"keyFrame Select", keyFrame(key::Select, KeyPhase::Press), "BMBT", "LOC"},
        {"keyFrame Info", keyFrame(key::Info, KeyPhase::Long), "BMBT", "LOC"},
        {"knobFrame", knobFrame(1), "BMBT", "GT"},
        {"volumeFrame", volumeFrame(0), "BMBT", "RAD"},
        {"statusRequest", statusRequest(dev::kRadio), "BMBT", "RAD"},
        {"statusReady", statusReady(dev::kGlobal, true), "BMBT", "GLO"},
        {"tapeStatusNoTape", tapeStatusNoTape(dev::kRadio), "BMBT", "RAD"},
        {"monitorCommand", monitorCommand(true), "GT", "BMBT"},
    };
    for (const Case& c : cases) {
        const QByteArray frame = buildFrame(c.frame, app::ProtocolIK);
        // In an I/K frame byte 0 is the sender, byte 1 the length and byte 2 the receiver.
        EXPECT_EQ(getDeviceName(quint8(frame.at(0)), true, false), QLatin1String(c.sender)) << c.builder;
        EXPECT_EQ(getDeviceName(quint8(frame.at(2)), true, false), QLatin1String(c.receiver)) << c.builder;
    }
}

QStringList twelveItems() {
    QStringList l;
    for (int i = 0; i < 12; ++i) l.append(QString::number(i));
    return l;
}

TEST(KnobOrder, WalksBothColumnsInTheKnobsOrder) {
    struct Case {
        int from;
        bool forward;
        int to;
    };
    // Of twelve items, 0 to 5 form the left column and 6 to 11 the right. Forward runs down the
    // right column, crosses from 11 to 5, climbs the left one and crosses from 0 to 6; backward is
    // the same ring reversed.
    const Case cases[] = {{0, true, 6}, {11, true, 5}, {5, false, 11}, {6, false, 0},
                          {3, true, 2},  {7, true, 8},  {3, false, 4}, {8, false, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.from).arg(c.forward ? ">" : "<").toStdString());
        EXPECT_EQ(nextKnobLabel(twelveItems(), c.from, c.forward), c.to);
    }
}

TEST(KnobOrder, PassesOverEmptyCaptionsAndEndsWhenNoneHasOne) {
    QStringList items = twelveItems();
    items[4] = items[9] = items[10] = QStringLiteral("  ");  // the main menu's empty items
    // Captions of blanks alone count as empty: from 5 the walk passes 4 and stops at 3, and from 8
    // it passes both 9 and 10.
    EXPECT_EQ(nextKnobLabel(items, 5, true), 3);
    EXPECT_EQ(nextKnobLabel(items, 8, true), 11);
    EXPECT_EQ(nextKnobLabel(items, 3, false), 5);

    const QStringList empty(12);
    EXPECT_EQ(nextKnobLabel(empty, 7, true), 7) << "one full round, then the selection stays";
    EXPECT_EQ(nextKnobLabel(empty, 7, false), 7);
    EXPECT_EQ(nextKnobLabel({}, 3, true), 3);
    EXPECT_EQ(nextKnobLabel({QStringLiteral("only")}, 0, true), 0);
    // A selection left beyond a shorter menu starts from its nearest end.
    EXPECT_EQ(nextKnobLabel(QStringList{"a", "b", "c"}, 9, true), 1);
}

}  // namespace
