// Every frame of the real I-Bus captures gets its decoded line.
#include "bus/Decoder.h"
#include "bus/DeviceNames.h"
#include "support/Frames.h"

#include "support/ProgramStateGuard.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qm;

namespace {

// Pads a short name to four characters so that the arrows and colons line up. leftJustified does
// not cut by default, so a longer name stays whole.
QString paddedShortName(quint8 address) {
    return getDeviceName(address, true, false).leftJustified(4);
}

}  // namespace

TEST(CaptureDecode, EveryFrameGetsANamedLineWithoutErrorText) {
    // A default-constructed QLocale is the current default, so this keeps the setting that the
    // last line puts back.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (bool expert : {false, true}) {
        BusOptions options;
        options.expertMode = expert;
        for (const char* file : {"ibus/BMW_IBUS_1.bin", "ibus/BMW_IBUS_3.bin"}) {
            const QList<QByteArray> frames = qmtest::captureFrames(qmtest::readTestData(file));
            // An empty list would let the loop below pass without having checked a single frame.
            ASSERT_FALSE(frames.isEmpty()) << file;
            for (const QByteArray& f : frames) {
                const QString line = describeMessage(f, options);
                // Byte 0 is the sender, byte 2 the receiver and byte 3 the message type. The casts
                // keep bytes from 0x80 up from turning negative where char is signed.
                const QString head = QStringLiteral("! ") + paddedShortName(quint8(f[0])) + QStringLiteral(" --> ") +
                                     paddedShortName(quint8(f[2])) + QStringLiteral(": ") +
                                     getMessageName(quint8(f[0]), quint8(f[2]), quint8(f[3]), false);
                EXPECT_TRUE(line.startsWith(head)) << line.toStdString();
                EXPECT_FALSE(line.contains(QStringLiteral("Error decoding data"))) << line.toStdString();
            }
        }
    }
    QLocale::setDefault(saved);
}
