// Every frame of the real I-Bus captures checks out with the checksum and the length rules.
#include "bus/Frame.h"
#include "support/Frames.h"

#include "support/TestData.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {
}  // namespace

TEST(CaptureFrames, EveryFrameChecksOut) {
    struct Capture { const char* file; int frames; };
    // The frame counts are fixed, so a splitter that merges or drops frames shows up even if what
    // it returns is well formed.
    for (const Capture& c : {Capture{"ibus/BMW_IBUS_1.bin", 229}, Capture{"ibus/BMW_IBUS_3.bin", 748}}) {
        const QByteArray bytes = qmtest::readTestData(c.file);
        ASSERT_FALSE(bytes.isEmpty()) << c.file;
        const auto frames = qmtest::captureFrames(bytes);
        EXPECT_EQ(frames.size(), c.frames) << c.file;
        qsizetype covered = 0;
        for (const QByteArray& f : frames) {
            covered += f.size();
            // Five bytes is a frame without data, which has LL = 3; 37 bytes give LL = 35 and 32
            // data bytes. These are assertions because the checksum line below needs a last byte.
            ASSERT_GE(f.size(), 5);
            ASSERT_LE(f.size(), 37);
            EXPECT_EQ(calcXorChecksum(f.left(f.size() - 1)), quint8(f.back())) << f.toHex(' ').toStdString();
            EXPECT_FALSE(isDBusForm(f));
            const BusMessage m = toMessageRecord(f);
            EXPECT_EQ(m.Data.size(), m.LL - 3);
        }
        // Equal sums mean that no capture bytes were left over between or after the frames.
        EXPECT_EQ(covered, bytes.size()) << c.file;
    }
}
