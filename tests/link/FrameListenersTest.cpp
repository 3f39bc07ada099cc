// Frame listeners: each takes the frames of its route, slots are called in their fixed order with events run
// between them, and a listener that is gone takes nothing.
#include "LinkFixture.h"
#include "support/Frames.h"
#include "support/TestData.h"

#include "bus/Decoder.h"
#include "frame/core/ByteText.h"

#include <QMetaObject>

using namespace qm;
using namespace qmtest;

namespace {

QString hexOf(const QByteArray& bytes) { return BytesToHex(bytes); }

class FrameListenersTest : public LinkTest {
protected:
    // Runs `text` into the journal once events run.
    void postEvent(const QString& text) {
        QMetaObject::invokeMethod(
            &engine(), [this, text] { journal.append(text); }, Qt::QueuedConnection);
    }
    QStringList journal;
};

TEST_F(FrameListenersTest, EachTakesItsRouteInSlotOrderWithEventsRunBetween) {
    // Made in the opposite order of their slots.
    bool scripting = true;
    FrameRegistration script = engine().frameListeners().add(
        FrameSlot::ScriptEngine, {.commands = {0x23}, .active = [&] { return scripting; }},
        [&](const ReceivedFrame& f) { journal.append(QStringLiteral("script ") + hexOf(f.received)); });
    FrameRegistration k1200 = engine().frameListeners().add(
        FrameSlot::K1200Emulator, {.senders = {0x68}, .receivers = {0x80, 0xFF}}, [&](const ReceivedFrame& f) {
            journal.append(QStringLiteral("k1200 ") + hexOf(f.ik));
            postEvent(QStringLiteral("event after k1200"));
        });

    const struct {
        const char* frame;  // without checksum
        QStringList expected;
    } cases[] = {
        {"68 05 80 23 41 42",
         {"event before", "k1200 68 05 80 23 41 42 CD", "event after k1200", "script 68 05 80 23 41 42 CD"}},
        {"68 05 BF 23 41 42", {"event before", "script 68 05 BF 23 41 42 F2"}},
        {"68 04 FF 02 01", {"event before", "k1200 68 04 FF 02 01 90", "event after k1200"}},
        {"3F 03 68 00", {"event before"}},
    };
    for (const auto& c : cases) {
        journal.clear();
        postEvent(QStringLiteral("event before"));
        engine().parseMsg(frameOf(c.frame));
        EXPECT_EQ(journal, c.expected) << c.frame;
    }

    // The script's switch off: only the emulator takes the frame.
    scripting = false;
    journal.clear();
    engine().parseMsg(frameOf("68 05 80 23 41 42"));
    EXPECT_EQ(journal, (QStringList{"k1200 68 05 80 23 41 42 CD", "event after k1200"}));
}

TEST_F(FrameListenersTest, AListenerThatIsGoneTakesNothing) {
    QStringList taken;
    std::optional<FrameRegistration> gone = engine().frameListeners().add(
        FrameSlot::PdcTest, {}, [&](const ReceivedFrame&) { taken.append(QStringLiteral("gone")); });
    FrameRegistration closing = engine().frameListeners().add(
        FrameSlot::CheckControlEmulator, {}, [&](const ReceivedFrame&) { taken.append(QStringLiteral("closing")); });
    FrameRegistration script = engine().frameListeners().add(
        FrameSlot::ScriptEngine, {}, [&](const ReceivedFrame&) { taken.append(QStringLiteral("script")); });
    gone.reset();
    // The check-control window closes while events run before its turn.
    QMetaObject::invokeMethod(&engine(), [&] { closing.reset(); }, Qt::QueuedConnection);
    engine().parseMsg(frameOf("68 04 80 23 00"));
    EXPECT_EQ(taken, QStringList{QStringLiteral("script")});
    EXPECT_FALSE(closing.isRegistered());

    // A registration that outlives the link is harmless.
    FrameRegistration late = engine().frameListeners().add(FrameSlot::ScriptEngine, {}, [](const ReceivedFrame&) {});
    engine_.reset();
    EXPECT_FALSE(late.isRegistered());
    late.reset();
}

TEST_F(FrameListenersTest, TheNewestLiveViewTakesEveryShownFrameAndDiscardedBytes) {
    live.registration.reset();
    QStringList older, newer;
    FrameRegistration first = engine().frameListeners().add(
        FrameSlot::LiveView, {}, [&](const ReceivedFrame& f) { older.append(hexOf(f.received)); });
    FrameRegistration second = engine().frameListeners().add(FrameSlot::LiveView, {}, [&](const ReceivedFrame& f) {
        newer.append(QString::number(f.kind) + u' ' + hexOf(f.received) + u' ' + f.decoded);
    });
    engine().dataBufferUpdaterFromFile(HexToBytes(QStringLiteral("3F 03 68 00 54")));
    engine().showMsg(HexToBytes(QStringLiteral("11 22")), true, {}, true);
    EXPECT_TRUE(older.isEmpty());
    EXPECT_EQ(newer, (QStringList{QStringLiteral("3 3F 03 68 00 54 ") + describeMessage(frameOf("3F 03 68 00"), currentBusOptions()),
                                  QStringLiteral("4 11 22 ! WARNING: Discarded 2 bytes: [11 22]")}));
}

TEST_F(FrameListenersTest, ACaptureThroughThePortReachesTheLiveViewWholeAndAScriptByItsRoute) {
    const QByteArray capture = readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin"));
    const QList<QByteArray> frames = captureFrames(capture);
    ASSERT_EQ(frames.size(), 748);
    QList<QByteArray> toRadio;
    FrameRegistration script = engine().frameListeners().add(
        FrameSlot::ScriptEngine, {.receivers = {0x68}}, [&](const ReceivedFrame& f) { toRadio.append(f.received); });
    PtyBus& bus = openBus();
    for (qsizetype at = 0; at < capture.size(); at += 100) {
        bus.send(capture.mid(at, 100));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return live.items.size() >= size_t(frames.size()); }, 20000)) << live.items.size();

    QList<QByteArray> expectedToRadio;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(live.items[size_t(i)].hex, hexOf(frames[i])) << i;
        EXPECT_EQ(live.items[size_t(i)].kind, qmItemMessage);
        if (quint8(frames[i][2]) == 0x68) expectedToRadio.append(frames[i]);
    }
    EXPECT_FALSE(expectedToRadio.isEmpty());
    EXPECT_EQ(toRadio, expectedToRadio);
}

}  // namespace
