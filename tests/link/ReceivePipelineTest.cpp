// The receive path end to end through a pseudo-terminal, showing frames, the gauge and a failing read.
#include "link/LinkState.h"
#include "LinkFixture.h"

#include "bus/Decoder.h"
#include "frame/core/ByteText.h"
#include "support/ErrorMatchers.h"
#include "support/TestData.h"
#include "support/Frames.h"

#include <QRandomGenerator>
#include <QThread>

using namespace qm;
using namespace qmtest;

namespace {

// A port that stands in for a device whose reads fail once.
class FailingPort : public SerialPortIo {
public:
    int commPort() const override { return 3; }
    void setCommPort(int) override {}
    QString settings() const override { return QStringLiteral("9600,E,8,1"); }
    void setSettings(const QString&) override {}
    bool isOpen() const override { return true; }
    void open() override {}
    void close() override {}
    void setRts(bool) override {}
    QByteArray readAll() override {
        if (failNext) {
            failNext = false;
            throw QmError(comerr::ReadFailed, QStringLiteral("Error reading from the port"), QStringLiteral("MSComm1"));
        }
        return std::exchange(waiting, {});
    }
    void write(const QByteArray&) override {}
    qint64 bytesAvailable() const override { return waiting.size(); }
    bool failNext = true;
    QByteArray waiting;
};

// Sleeps in short steps, running no event, until `done` holds or `ms` pass.
bool waitUntilWithoutEvents(const std::function<bool()>& done, int ms = 3000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(2);
    }
    return true;
}

class ReceivePipeline : public LinkTest {
protected:
    // Feeds the capture through the bus in pieces of 1 to 64 bytes and waits until it has all been handled.
    void feedInPieces(PtyBus& bus, const QByteArray& capture, int expectFrames) {
        QRandomGenerator random(20240611);
        for (qsizetype at = 0; at < capture.size();) {
            const int n = int(random.bounded(1, 65));
            bus.send(capture.mid(at, n));
            at += n;
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(waitUntil([&] { return int(rawLines().size()) >= expectFrames; }, 20000));
        pumpFor(50);
    }
    qsizetype discardedBytes() const {
        qsizetype n = 0;
        for (const auto& item : live.items)
            if (item.kind == qmItemDiscarded) n += HexToBytes(item.hex).size();
        return n;
    }
    int frameItems() const {
        int n = 0;
        for (const auto& item : live.items) n += item.kind == qmItemMessage ? 1 : 0;
        return n;
    }
};
}  // namespace

TEST_F(ReceivePipeline, CleanCaptureGivesEveryFrameAndDiscardsNothing) {
    PtyBus& bus = openBus();
    ASSERT_TRUE(engine().MSComm1().isOpen());
    feedInPieces(bus, readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin")), 748);
    EXPECT_EQ(frameItems(), 748);
    EXPECT_EQ(discardedBytes(), 0);
    EXPECT_EQ(linesWith(QStringLiteral("Discarded")), 0);
    // Each frame: its raw line, then its decoded line.
    const int first = int(log.lines.indexOf(rawLines().first()));
    EXPECT_EQ(log.lines.value(first + 1), describeMessage(HexToBytes(rawLines().first()), qm::currentBusOptions()));
    EXPECT_EQ(engine().DataBuffer().size(), 0);
}

TEST_F(ReceivePipeline, MessyCaptureLosesOnlyTheInsertedText) {
    PtyBus& bus = openBus();
    const QByteArray messy = readTestData(QStringLiteral("ibus/BMW_IBUS_MESSY.bin"));
    const QByteArray clean = readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin"));
    feedInPieces(bus, messy, 748);
    EXPECT_EQ(frameItems(), 748);
    EXPECT_EQ(discardedBytes(), 5523);
    QByteArray frames;
    for (const auto& item : live.items)
        if (item.kind == qmItemMessage) frames += HexToBytes(item.hex);
    EXPECT_EQ(frames, clean) << "every real frame, in order";
}

TEST_F(ReceivePipeline, FrameInTwoPiecesAndAStrayByte) {
    PtyBus& bus = openBus();
    bus.send(hexBytes("68 04 18"));
    ASSERT_TRUE(waitUntil([&] { return engine().DataBuffer().size() == 3; }));
    EXPECT_TRUE(rawLines().isEmpty());
    bus.send(hexBytes("38 00 4C"));
    ASSERT_TRUE(waitUntil([&] { return rawLines().size() == 1; }));
    EXPECT_EQ(rawLines().first(), QStringLiteral("68 04 18 38 00 4C"));

    log.lines.clear();
    live.items.clear();
    shell.framesShown = 0;
    bus.send(hexBytes("55 3F 03 68 00 54"));
    ASSERT_TRUE(waitUntil([&] { return rawLines().size() == 2; }));
    // The discard warning comes first, logged and shown, then the frame's two lines.
    EXPECT_EQ(log.lines.mid(0, 4), (QStringList{QStringLiteral("55"), QStringLiteral("! WARNING: Discarded 1 bytes: [55]"),
                                                QStringLiteral("3F 03 68 00 54"), describeMessage(hexBytes("3F 03 68 00 54"), qm::currentBusOptions())}));
    ASSERT_EQ(live.items.size(), 2u);
    EXPECT_EQ(live.items[0].kind, qmItemDiscarded);
    EXPECT_EQ(live.items[0].decoded, QStringLiteral("! WARNING: Discarded 1 bytes: [55]"));
    EXPECT_EQ(live.items[1].kind, qmItemMessage);
    EXPECT_EQ(shell.framesShown, 2);
    EXPECT_EQ(shell.busStates.last(), QStringLiteral("busy"));
    EXPECT_TRUE(shell.lampLit);
}

// Real interfaces deliver in bursts: a pause inside a frame, shorter than the quiet time, gives exactly the real
// frame, once, and nothing else; bytes that hold a complete frame back are resolved once the line has been quiet.
TEST_F(ReceivePipeline, PausesInsideAFrameLoseNothingAndForgeNothing) {
    const QByteArray real = hexBytes("68 0A 18 38 3F 03 68 00 54 01 02 41");  // carries 3F 03 68 00 54 inside
    const QByteArray status = hexBytes("80 04 BF 02 00 39");
    const QByteArray dbus = frameOf("12 07 A0 01 02 03");
    const struct {
        const char* name;
        int protocol;
        QByteArray first;
        int pauseMs;  // then the rest
        QByteArray rest, skipped, frame;
        bool heldUntilQuiet;
    } cases[] = {
        {"30 ms inside a frame", app::ProtocolIK, status.left(3), 30, status.mid(3), {}, status, false},
        {"100 ms inside a frame", app::ProtocolIK, status.left(3), 100, status.mid(3), {}, status, false},
        {"300 ms inside a frame", app::ProtocolIK, status.left(3), 300, status.mid(3), {}, status, false},
        {"100 ms inside a frame that carries a shorter one, after a stray byte", app::ProtocolIK,
         hexBytes("00") + real.left(9), 100, real.mid(9), hexBytes("00"), real, false},
        {"100 ms inside a D-Bus frame", app::ProtocolDBus, dbus.left(2), 100, dbus.mid(2), {}, dbus, false},
        {"two stray bytes that read as a length, then a complete frame; the line goes quiet", app::ProtocolIK,
         hexBytes("55 0C") + status, 0, {}, hexBytes("55 0C"), status, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app::BusProtocol = c.protocol;
        makeEngine(makeQtSerialPort());
        PtyBus& bus = openBus();
        log.lines.clear();
        live.items.clear();
        QElapsedTimer clock;
        clock.start();
        bus.send(c.first);
        ASSERT_TRUE(waitUntil([&] { return engine().DataBuffer().size() == c.first.size() || !rawLines().isEmpty(); }));
        EXPECT_TRUE(rawLines().isEmpty());
        if (!c.rest.isEmpty()) {
            pumpFor(c.pauseMs);
            EXPECT_TRUE(rawLines().isEmpty()) << "nothing given up, nothing cut in the pause";
            bus.send(c.rest);
        }
        ASSERT_TRUE(waitUntil([&] { return rawLines().contains(BytesToHex(c.frame)); }, 2000));
        if (c.heldUntilQuiet) {
            // A coarse timer may fire up to 5 % early.
            EXPECT_GE(clock.elapsed(), kLineIdleResolveMs * 9 / 10) << "a frame held back waits for the quiet line";
        }
        pumpFor(50);
        QStringList expected;
        if (!c.skipped.isEmpty())
            expected << BytesToHex(c.skipped)
                     << QStringLiteral("! WARNING: Discarded %1 bytes: [%2]").arg(c.skipped.size()).arg(BytesToHex(c.skipped));
        expected << BytesToHex(c.frame) << describeMessage(c.frame, currentBusOptions());
        EXPECT_EQ(log.lines, expected);
        EXPECT_EQ(frameItems(), 1);
        EXPECT_EQ(engine().DataBuffer().size(), 0);
    }
}

// The quiet line is the line's, not the program's: bytes the system holds for the port count as arrived, also
// while the program is busy and has not read them in.
TEST_F(ReceivePipeline, BytesTheSystemHoldsCountAsArrived) {
    PtyBus& bus = openBus();
    const QByteArray frame = hexBytes("80 04 BF 02 00 39");
    bus.send(frame);
    // No event runs: the port object has read nothing, the system holds the bytes.
    ASSERT_TRUE(waitUntilWithoutEvents([&] { return engine().MSComm1().bytesAvailable() == frame.size(); }));
    EXPECT_TRUE(engine().DataBuffer().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return rawLines().contains(BytesToHex(frame)); }));
    EXPECT_EQ(engine().MSComm1().bytesAvailable(), 0);
}

// At the exit no event of the port comes any more: what the system holds for it is read and logged there, every
// whole frame of it and what is left of a frame, and no line says bytes were left unread.
TEST_F(ReceivePipeline, WhatTheSystemHoldsAtTheExitIsLogged) {
    PtyBus& bus = openBus();
    const QList<QByteArray> frames = captureFrames(readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin")).left(337));
    ASSERT_GT(frames.size(), 30);
    QByteArray waiting;
    for (const QByteArray& f : frames) waiting += f;
    const QByteArray partial = hexBytes("68 0A 18 38");
    waiting += partial;
    bus.send(waiting);
    ASSERT_TRUE(waitUntilWithoutEvents([&] { return engine().MSComm1().bytesAvailable() == waiting.size(); }));
    ASSERT_TRUE(engine().DataBuffer().isEmpty()) << "the port object has read nothing in";

    engine().shutdown();

    QList<QByteArray> logged;
    for (const QString& line : rawLines()) logged.append(HexToBytes(line));
    EXPECT_EQ(logged, frames + QList<QByteArray>{partial});
    EXPECT_EQ(log.lines.last(), QStringLiteral("! WARNING: Discarded 4 bytes: [68 0A 18 38]"));
    EXPECT_EQ(linesWith(QStringLiteral("left unread")), 0);
    EXPECT_FALSE(engine().MSComm1().isOpen());
}

TEST_F(ReceivePipeline, APauseInsideAFrameWhileTheProgramIsBusyLosesNothing) {
    const QByteArray status = hexBytes("80 04 BF 02 00 39");
    for (const int pauseMs : {100, 250, 450}) {
        SCOPED_TRACE(pauseMs);
        makeEngine(makeQtSerialPort());
        PtyBus& bus = openBus();
        log.lines.clear();
        live.items.clear();
        bus.send(status.left(3));
        ASSERT_TRUE(waitUntil([&] { return engine().DataBuffer().size() == 3; }));
        // The rest comes while the program is kept busy past the quiet time.
        bus.sendLater(status.mid(3), pauseMs);
        QThread::msleep(600);
        ASSERT_TRUE(waitUntil([&] { return !rawLines().isEmpty(); }, 2000));
        pumpFor(50);
        EXPECT_EQ(log.lines, (QStringList{BytesToHex(status), describeMessage(status, currentBusOptions())}));
        EXPECT_EQ(frameItems(), 1);
    }
}

TEST_F(ReceivePipeline, ShowMsgKindsAndLogging) {
    consumers.scripting = true;
    engine().ScriptFramesAwaitingEcho = {hexBytes("3F 03 68 00 54"), hexBytes("55 55")};
    engine().showMsg(hexBytes("3F 03 68 00 54"));
    engine().showMsg(hexBytes("3F 03 68 00 54"));  // the mark is used up
    engine().showMsg(hexBytes("55 55"), false, {}, true);  // discarded bytes are never the script's
    engine().showMsg(hexBytes("68 03 3F 00 54"), true, QStringLiteral("2024-01-02 03:04:05.006"));
    engine().showMsg({});
    ASSERT_EQ(live.items.size(), 4u);
    EXPECT_EQ(live.items[0].kind, 11);
    EXPECT_EQ(live.items[1].kind, 3);
    EXPECT_EQ(live.items[2].kind, 4);
    EXPECT_EQ(live.items[3].kind, 3);
    EXPECT_EQ(live.items[3].timestamp, QStringLiteral("2024-01-02 03:04:05.006"));
    EXPECT_EQ(engine().ScriptFramesAwaitingEcho.size(), 1u);
    EXPECT_EQ(log.lines.size(), 6) << "DoNotLog writes nothing; an empty message does nothing";

    // Other frames in between neither take the mark nor clear it; an echo takes older frames that lost theirs.
    engine().ScriptFramesAwaitingEcho = {hexBytes("01 01"), hexBytes("3F 03 68 00 54")};
    engine().showMsg(hexBytes("3F 03 60 00 5C"));
    engine().showMsg(hexBytes("3F 03 68 00 54"));
    EXPECT_EQ(live.items[4].kind, 3);
    EXPECT_EQ(live.items[5].kind, 11);
    EXPECT_TRUE(engine().ScriptFramesAwaitingEcho.empty());

    // With scripting off the mark stays for a later frame.
    consumers.scripting = false;
    engine().ScriptFramesAwaitingEcho = {hexBytes("3F 03 68 00 54")};
    engine().showMsg(hexBytes("3F 03 68 00 54"));
    EXPECT_EQ(live.items.back().kind, 3);
    EXPECT_EQ(engine().ScriptFramesAwaitingEcho.size(), 1u);
}

// The view scales the gauge; the link runs its hold and shrink timers by what the view answers.
TEST_F(ReceivePipeline, GaugeTimersFollowTheBufferAndTheViewsScale) {
    SaveSetting(QStringLiteral("ComBufferDisplayDelayBeforeSizeReduction"), 40);
    SaveSetting(QStringLiteral("ComBufferDisplayHoldTime"), 20);
    engine().loadLinkSettings();
    const ClassicTimer& shrink = engine().Tmr(LinkEngine::TmrGaugeShrink);

    engine().dataBufferDisplayUpdater(20);  // fits the scale: no shrinking to do
    EXPECT_EQ(shell.gaugeFills, QList<int>{20});
    EXPECT_FALSE(shrink.enabled());

    shell.gaugeGrows = true;
    shell.gaugeAtSmallest = false;
    engine().dataBufferDisplayUpdater(1000);
    EXPECT_TRUE(shrink.enabled());
    ASSERT_TRUE(waitUntil([&] { return shell.gaugeShrinks >= 2; }, 1000));
    EXPECT_TRUE(shrink.enabled()) << "shrinks on until the scale is at its smallest";
    shell.gaugeAtSmallest = true;
    const int shrinks = shell.gaugeShrinks;
    ASSERT_TRUE(waitUntil([&] { return !shrink.enabled(); }, 1000));
    EXPECT_EQ(shell.gaugeShrinks, shrinks + 1);

    // An empty buffer is not drawn at once: the gauge is held a moment, then cleared.
    engine().dataBufferDisplayUpdater(0);
    EXPECT_EQ(shell.gaugeFills, (QList<int>{20, 1000}));
    EXPECT_EQ(shell.gaugeClears, 0);
    ASSERT_TRUE(waitUntil([&] { return shell.gaugeClears == 1; }, 1000));
    EXPECT_FALSE(engine().Tmr(LinkEngine::TmrGaugeHold).enabled());
    // Bytes arriving within the hold time keep the gauge from being cleared.
    engine().dataBufferDisplayUpdater(0);
    engine().dataBufferDisplayUpdater(5);
    pumpFor(60);
    EXPECT_EQ(shell.gaugeClears, 1);
}

TEST_F(ReceivePipeline, ReadFailureShowsTheComReadErrorAndReceivingGoesOn) {
    auto port = std::make_unique<FailingPort>();
    FailingPort* raw = port.get();
    makeEngine(std::move(port));
    raw->waiting = hexBytes("3F 03 68 00 54");
    engine().MSComm1_OnComm(comev::Receive);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(10014))) << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ERROR: ") +
                                   TidyErrorSource(QStringLiteral("MSComm1_OnComm.dataBufferUpdater.") + app::AppTitle)))
        << log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(engine().IsProcessingComReceiveEvent);
    engine().MSComm1_OnComm(comev::Receive);
    EXPECT_EQ(rawLines(), QStringList{QStringLiteral("3F 03 68 00 54")});
}

TEST_F(ReceivePipeline, AnErrorOnEveryFrameShowsOneBoxWhileItIsOpen) {
    app::SimulationMode = true;
    consumers.scripting = true;
    consumers.onScript = [](const QByteArray&) { raiseError(err::InvalidCall, {}, QStringLiteral("executeOnEvent")); };
    const QByteArray frame = hexBytes("3F 03 68 00 54");
    int shown = 0;
    dialogs.onMessage = [&](const qmtest::RecordingDialogs::Message&) {
        if (shown++ > 0) return;
        for (int i = 0; i < 5; ++i) engine().putTestMsginTestRxBuffer(frame);
        engine().Tmr(LinkEngine::TmrSimEcho).setEnabled(true);
        waitUntil([&] { return rawLines().size() == 6; }, 1000);  // delivered while the box is open
    };
    engine().putTestMsginTestRxBuffer(frame);
    engine().Tmr(LinkEngine::TmrSimEcho).setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return rawLines().size() == 6; }, 2000));
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(log.lines.contains(
        QStringLiteral("! ERROR: ") +
        TidyErrorSource(QStringLiteral("dataBufferUpdater.dataBufferParser.parseMsg.executeOnEvent"))))
        << log.lines.filter(QStringLiteral("ERROR")).join(QLatin1Char(0x0A)).toStdString();
}

TEST_F(ReceivePipeline, FramesThatCameWhileABoxWasOpenAreHandledAfterIt) {
    PtyBus& bus = openBus();
    consumers.scripting = true;
    consumers.onScript = [](const QByteArray&) { raiseError(err::InvalidCall, {}, QStringLiteral("executeOnEvent")); };
    int shown = 0;
    dialogs.onMessage = [&](const qmtest::RecordingDialogs::Message&) {
        if (shown++ > 0) return;
        bus.send(hexBytes("3F 03 68 00 54 3F 03 68 00 54"));
        pumpFor(50);
    };
    bus.send(hexBytes("3F 03 68 00 54"));
    ASSERT_TRUE(waitUntil([&] { return rawLines().size() == 3; }, 2000)) << rawLines().size();
    EXPECT_EQ(engine().DataBuffer().size(), 0);
}

// An error names the step the receive loop was in: a taker's error comes from the dispatch, a frame that cannot be
// cut and shown from the cutter's own steps.
TEST_F(ReceivePipeline, AnErrorTellsTheStepOfTheReceiveLoop) {
    consumers.scripting = true;
    consumers.onScript = [](const QByteArray&) { raiseError(err::InvalidCall, {}, QStringLiteral("executeOnEvent")); };
    try {
        engine().dataBufferUpdaterFromFile(hexBytes("3F 03 68 00 54"));
        ADD_FAILURE() << "no error";
    } catch (const QmError& e) {
        EXPECT_TRUE(e.description().endsWith(QStringLiteral("\r\n State=calling parseMsg")))
            << e.description().toStdString();
    }

    consumers.onScript = nullptr;
    live.registration = engine().frameListeners().add(FrameSlot::LiveView, {}, [](const ReceivedFrame&) {
        raiseError(err::InvalidCall, {}, QStringLiteral("AddItem"));
    });
    try {
        engine().dataBufferUpdaterFromFile(hexBytes("3F 03 68 00 54"));
        ADD_FAILURE() << "no error";
    } catch (const QmError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("\r\n State=some valid msg, calling showMsg")))
            << e.description().toStdString();
    }
}

namespace {

TEST_F(ReceivePipeline, AReplaysPausesBetweenChunksNeverGiveUpAFrame) {
    const QByteArray real = hexBytes("68 0A 18 38 3F 03 68 00 54 01 02 41");
    app::SimulationMode = true;
    for (const bool replaying : {true, false}) {
        SCOPED_TRACE(replaying ? "while the replay reads" : "a quiet line");
        makeEngine(makeQtSerialPort());
        live.items.clear();
        engine().setReplayReading(replaying);
        engine().dataBufferUpdaterFromFile(real.left(7));
        // A pause longer than a quiet line's (an event turn, the live view's refresh).
        pumpFor(kLineIdleResolveMs + 100);
        engine().dataBufferUpdaterFromFile(real.mid(7));
        engine().setReplayReading(false);
        engine().resolveDataBuffer();
        pumpFor(10);
        if (replaying) {
            ASSERT_EQ(live.items.size(), 1u);
            EXPECT_EQ(live.items[0].kind, qmItemMessage);
            EXPECT_EQ(live.items[0].hex, BytesToHex(real));
        } else {
            EXPECT_GT(discardedBytes(), 0);  // what the quiet line gave up
        }
    }
}

}  // namespace
