// The small emulators' frame builders send from and to the devices they play: every builder read back through
// the device table, so an address that drifts fails by name.
#include "emulators/EmulatorFrames.h"

#include "bus/BusOptions.h"
#include "bus/DeviceAddresses.h"
#include "bus/DeviceNames.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qm;

namespace {

// Calls the small emulators' frame builders as plain functions, in I/K form, and turns the address
// bytes of each result back into device names. A row pairs a label and a deferred build call with
// the expected sender and receiver, and the label is printed when a check fails. No window is
// opened and nothing is sent.
TEST(EmulatorFrames, EveryBuilderSendsFromItsDeviceToItsReceiver) {
    constexpr int ik = app::ProtocolIK;
    struct Case {
        const char* builder;
        std::function<QByteArray()> build;
        const char *sender, *receiver;
    };
    // The addresses are not simply the arguments: a K1200 long press built with dev::kMid must
    // still come from IKE, wheel button 128 goes to TEL while button 1 goes to RAD, and midKey
    // goes to IKE for dev::kRearMid but to RAD for dev::kMid.
    const Case cases[] = {
        {"statusReady", [] { return emu::statusReady(dev::kCluster, dev::kGlobal, true, ik); }, "IKE", "GLO"},
        {"statusRequest", [] { return emu::statusRequest(dev::kMid, dev::kRadio, ik); }, "MID", "RAD"},
        {"k1200Button press", [] { return emu::k1200Button(dev::kMid, 9, KeyPhase::Press, ik); }, "MID", "RAD"},
        {"k1200Button long", [] { return emu::k1200Button(dev::kMid, 9, KeyPhase::Long, ik); }, "IKE", "RAD"},
        {"k1200Button release", [] { return emu::k1200Button(dev::kCluster, 9, KeyPhase::Release, ik); }, "IKE", "RAD"},
        {"k1200Speed", [] { return emu::k1200Speed(60, ik); }, "IKE", "GLO"},
        {"k1200Ignition", [] { return emu::k1200Ignition(true, ik); }, "IKE", "GLO"},
        {"checkControlButton", [] { return emu::checkControlButton(1, false, ik); }, "IKE", "LOC"},
        {"wheelButton", [] { return emu::wheelButton(1, KeyPhase::Press, ik); }, "MFL", "RAD"},
        {"wheelButton telephone", [] { return emu::wheelButton(128, KeyPhase::Long, ik); }, "MFL", "TEL"},
        {"wheelVolume", [] { return emu::wheelVolume(17, ik); }, "MFL", "RAD"},
        {"wheelAuc", [] { return emu::wheelAuc(true, ik); }, "MFL", "IHKA"},
        {"midKey press", [] { return emu::midKey(dev::kRearMid, 3, KeyPhase::Press, ik); }, "FID", "IKE"},
        {"midKey long", [] { return emu::midKey(dev::kMid, 3, KeyPhase::Long, ik); }, "MID", "RAD"},
        {"midVolume", [] { return emu::midVolume(dev::kMid, 1, ik); }, "MID", "RAD"},
    };
    for (const Case& c : cases) {
        const QByteArray frame = c.build();
        // Sender, length, receiver and checksum make four bytes; a shorter frame ends the test
        // before the reads below run past its end.
        ASSERT_GE(frame.size(), 4) << c.builder;
        EXPECT_EQ(getDeviceName(quint8(frame.at(0)), true, false), QLatin1String(c.sender)) << c.builder;
        // Index 2, since the length byte stands between the two addresses.
        EXPECT_EQ(getDeviceName(quint8(frame.at(2)), true, false), QLatin1String(c.receiver)) << c.builder;
    }
}

}  // namespace
