// The scan against a device on a pseudo-terminal: a CD changer that has no identity but answers its status and
// its fault memory is listed with its fault count, the unanswered identity costing it nothing.
#include "ScanTestSupport.h"

#include "bus/Frame.h"
#include "diagnostics/ScanSimulation.h"
#include "diagnostics/ScanTexts.h"
#include "frame/core/Settings.h"
#include "support/Frames.h"
#include "support/PtyWindowTest.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qmtest;

namespace {

class ScanOnTheBus : public PtyWindowTest {
protected:
    ScanTestState state;
    RecordingProgress progress;
    RecordingSink sink;
};

constexpr quint8 kCdChanger = 0x18;

QByteArray requestFrame(quint8 sender, const char* data) {
    return buildSerialPacket(sender, kCdChanger, hexBytes(data), app::ProtocolIK);
}

}  // namespace

TEST_F(ScanOnTheBus, ACdChangerWithoutIdentityIsListedWithItsFaultCount) {
    PtyBus& bus = freshBus();
    // The identity 00 goes unanswered; the status, fault memory and fault codes are answered.
    bus.answer(requestFrame(0x80, "01"), frameOf("18 04 FF 02 00"));
    bus.answer(requestFrame(dev::kTester, "04 00"), frameOf("18 04 3F A0 02"));
    bus.answer(requestFrame(dev::kTester, "04 01"), frameOf("18 08 3F A0 02 03 1F 01 0C"));

    // Alone, and among the other devices of the audio and navigation scan, which stay silent (asked once each with
    // a short wait, to keep the test short).
    for (const int mode : {qmScanSingle, qmScanAudioNav}) {
        if (mode == qmScanAudioNav) {
            SaveSetting(QStringLiteral("ComRetries"), 0);
            SaveSetting(QStringLiteral("ComTimeout"), 40);
        }
        SCOPED_TRACE(mode);
        sink.text.clear();
        runScan(link_.engine(), progress, sink, mode, kCdChanger);
        EXPECT_TRUE(sink.text.contains(faultLine(2, QStringLiteral("0x031F,0x010C").split(u',')) + QStringLiteral("\r\n")))
            << sink.text.toStdString();
    }
}
