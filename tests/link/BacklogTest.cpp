// A backlog in the port: read a bound at a time with the event loop between the turns, every frame handled in
// order while the emulators' takers let events run only once per batch, and what still waits at the exit logged.
#include "LinkFixture.h"
#include "support/Frames.h"
#include "support/TestData.h"

#include <QMetaObject>

using namespace qm;
using namespace qmtest;

namespace {

// A port holding a backlog: each read gives at most `bound` bytes, and bytes put in raise one event, as new bytes
// on a real port do.
class BacklogPort : public SerialPortIo {
public:
    int commPort() const override { return 3; }
    void setCommPort(int) override {}
    QString settings() const override { return QStringLiteral("9600,E,8,1"); }
    void setSettings(const QString&) override {}
    bool isOpen() const override { return open_; }
    void open() override { open_ = true; }
    void close() override { open_ = false; }
    void setRts(bool) override {}
    QByteArray readAll() override {
        if (!open_) return {};
        if (!endless.isEmpty()) return endless;
        ++reads;
        const QByteArray bytes = waiting.left(bound);
        waiting.remove(0, bytes.size());
        return bytes;
    }
    void write(const QByteArray&) override {}
    qint64 bytesAvailable() const override { return open_ ? (endless.isEmpty() ? waiting.size() : endless.size()) : 0; }

    void arrive(const QByteArray& bytes) {
        waiting += bytes;
        emit commEvent(comev::Receive);
    }

    QByteArray waiting;
    QByteArray endless;  // given by every read: a bus that never stops
    qsizetype bound = 4096;
    int reads = 0;

private:
    bool open_ = true;
};

// Runs once in every pass of the event loop, noting whether it ran inside the handling of received bytes and
// how many reads the port had given by then.
class LoopPasses : public QObject {
public:
    LoopPasses(const LinkEngine& link, const BacklogPort& port) : link_(link), port_(port) { again(); }
    void stop() { stopped_ = true; }

    int insideHandling = 0;
    QList<int> readsSeenOutside;

private:
    void again() {
        QMetaObject::invokeMethod(
            this, [this] {
                if (stopped_) return;
                if (link_.IsProcessingComReceiveEvent) ++insideHandling;
                else readsSeenOutside.append(port_.reads);
                again();
            },
            Qt::QueuedConnection);
    }
    const LinkEngine& link_;
    const BacklogPort& port_;
    bool stopped_ = false;
};

QByteArray captureFramesBytes(const QList<QByteArray>& frames) {
    QByteArray all;
    for (const QByteArray& f : frames) all += f;
    return all;
}

class Backlog : public LinkTest {
protected:
    BacklogPort& holdingPort() {
        auto port = std::make_unique<BacklogPort>();
        BacklogPort& p = *port;
        makeEngine(std::move(port));
        return p;
    }
    static QList<QByteArray> framesOf(const QByteArray& capture, int times) {
        QList<QByteArray> frames;
        for (int i = 0; i < times; ++i) frames += captureFrames(capture);
        return frames;
    }
    QList<QByteArray> loggedFrames() const {
        QList<QByteArray> frames;
        for (const QString& line : rawLines()) frames.append(HexToBytes(line));
        return frames;
    }
};

TEST_F(Backlog, IsReadABoundAtATimeAndEveryFrameReachesTheEmulatorsInOrder) {
    const QByteArray capture = readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin"));
    constexpr int kTimes = 12;
    const QList<QByteArray> frames = framesOf(capture, kTimes);
    ASSERT_EQ(frames.size(), 748 * kTimes);
    BacklogPort& port = holdingPort();
    // The three emulators that let events run around their frames.
    consumers.k1200 = consumers.bmbt = consumers.checkControl = true;
    LoopPasses passes(engine(), port);
    QElapsedTimer clock;
    clock.start();

    // The backlog comes in pieces, most of them while the first is handled: each raises an event then ignored.
    const QByteArray backlog = capture.repeated(kTimes);
    constexpr qsizetype kPiece = 1000;
    qsizetype given = 0;
    const auto giveNextPiece = [&] {
        if (given >= backlog.size()) return;
        const qsizetype from = given;
        given += from == 0 ? port.bound : kPiece;
        port.arrive(backlog.mid(from, given - from));
    };
    consumers.scripting = true;
    consumers.onScript = [&](const QByteArray&) { giveNextPiece(); };
    giveNextPiece();
    ASSERT_TRUE(waitUntil([&] { return given >= backlog.size() && port.waiting.isEmpty() &&
                                       engine().framesCut() == frames.size(); }, 60000))
        << engine().framesCut() << " of " << frames.size();
    const qint64 elapsedMs = clock.elapsed();
    passes.stop();

    EXPECT_EQ(loggedFrames(), frames) << "every frame once, in order, nothing discarded";
    EXPECT_EQ(linesWith(QStringLiteral("Discarded")), 0);
    EXPECT_EQ(engine().DataBuffer().size(), 0);
    // The link came back for what one read left by itself, once per turn, the event loop running between turns.
    EXPECT_EQ(port.reads, int((backlog.size() + port.bound - 1) / port.bound));
    const auto between = std::count_if(passes.readsSeenOutside.begin(), passes.readsSeenOutside.end(),
                                       [&](int reads) { return reads > 0 && reads < port.reads; });
    EXPECT_GE(between, port.reads - 1);
    // Events ran inside the handling once per turn at most, and again only when a turn took longer than a batch.
    EXPECT_LE(passes.insideHandling, port.reads + elapsedMs / kDispatchBatchPumpMs + 1)
        << "not once per frame";

    // The emulators got their frames, each of them, in order.
    const struct {
        const char* call;
        quint8 receiver;
    } takers[] = {{"parseGTmessages ", 0x3B}, {"showText ", 0x80}};
    for (const auto& t : takers) {
        QStringList expected;
        for (const QByteArray& f : frames)
            if (quint8(f[2]) == t.receiver) expected.append(QLatin1String(t.call) + BytesToHex(f));
        ASSERT_FALSE(expected.isEmpty()) << t.call;
        EXPECT_EQ(consumers.calls.filter(QLatin1String(t.call)), expected);
    }
}

// Outside a batch (a frame dispatched on its own) pending events still run around each emulator.
TEST_F(Backlog, AFrameOnItsOwnStillLetsEventsRunAroundTheEmulator) {
    consumers.bmbt = true;
    QStringList journal;
    const QByteArray gtFrame = frameOf("68 05 3B 21 00 41");
    for (int i = 0; i < 3; ++i) {
        QMetaObject::invokeMethod(&engine(), [&] { journal.append(QStringLiteral("event")); }, Qt::QueuedConnection);
        engine().parseMsg(gtFrame);
        journal.append(QStringLiteral("dispatched"));
    }
    EXPECT_EQ(journal, (QStringList{"event", "dispatched", "event", "dispatched", "event", "dispatched"}));
}

TEST_F(Backlog, WhatWaitsInThePortAtTheExitIsLogged) {
    // A few frames over several reads: far within the time the exit gives the reading.
    const QByteArray capture = readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin")).left(160);
    const QList<QByteArray> frames = captureFrames(capture);
    const QByteArray partial = hexBytes("68 0A 18 38");  // the line ends inside a frame
    BacklogPort& port = holdingPort();
    port.bound = 32;
    consumers.bmbt = consumers.scripting = true;
    // Waiting, no event raised yet: the program was busy when the user closed it.
    port.waiting = captureFramesBytes(frames) + partial;

    engine().shutdown();

    EXPECT_FALSE(port.isOpen());
    EXPECT_GT(port.reads, 1);
    QList<QByteArray> expected = frames;
    expected.append(partial);
    ASSERT_GT(frames.size(), 5);
    EXPECT_EQ(loggedFrames(), expected);
    EXPECT_EQ(log.lines.last(), QStringLiteral("! WARNING: Discarded 4 bytes: [68 0A 18 38]"));
    EXPECT_EQ(engine().DataBuffer().size(), 0);
    EXPECT_EQ(consumers.calls, QStringList{}) << "the windows taking frames are closing";
}

TEST_F(Backlog, ABusThatNeverStopsDoesNotHoldUpTheExit) {
    BacklogPort& port = holdingPort();
    port.endless = hexBytes("80 04 BF 02 00 39").repeated(100);
    engine().shutdown();
    EXPECT_FALSE(port.isOpen());
    const QStringList logged = rawLines();
    EXPECT_FALSE(logged.isEmpty());
    for (const QString& line : logged) ASSERT_EQ(line, QStringLiteral("80 04 BF 02 00 39"));
    EXPECT_EQ(log.lines.last(), QStringLiteral("! WARNING: 600 bytes left unread in COM3 at the exit"));
}

// In simulation the port is no bus; bytes being handled when the exit comes (a window let events run inside a
// frame's dispatch) are that handling's to finish.
TEST_F(Backlog, NothingIsReadAtTheExitInSimulationOrWhileBytesAreBeingHandled) {
    for (const bool simulating : {true, false}) {
        BacklogPort& port = holdingPort();
        port.waiting = hexBytes("80 04 BF 02 00 39");
        app::SimulationMode = simulating;
        engine().IsProcessingComReceiveEvent = !simulating;
        engine().shutdown();
        EXPECT_EQ(port.reads, 0) << simulating;
        EXPECT_FALSE(port.isOpen()) << simulating;
        EXPECT_TRUE(rawLines().isEmpty()) << simulating;
    }
}

}  // namespace
