// A pause lets events run for its length and ends at once, false, when the program closes (its jobs stopped by a
// stop signal, or the unload run) or when the window that runs it has gone; a job that runs to its end (a coding
// being written) keeps its pauses. A frame that waits for an idle bus while the program closes is not sent, nor is
// a script's frame from then on.
#include "LinkFixture.h"
#include "support/Frames.h"

#include <QTimer>

#include <functional>

using namespace qm;
using namespace qmtest;

namespace {
class Pause : public LinkTest {};
}  // namespace

TEST_F(Pause, EndsAtOnceWhenTheProgramClosesOrItsWindowGoes) {
    struct Case {
        const char* name;
        std::function<void(LinkEngine&, bool& windowOpen)> end;
        bool programClosing;  // every later pause ends at once too
    };
    const Case cases[] = {
        {"stop signal", [](LinkEngine& link, bool&) { link.stopBusJobs(); }, true},
        {"unload", [](LinkEngine& link, bool&) { link.shutdown(); }, true},
        {"window gone", [](LinkEngine&, bool& windowOpen) { windowOpen = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeEngine(makeQtSerialPort());
        bool windowOpen = true;
        const auto open = [&windowOpen] { return windowOpen; };
        QTimer::singleShot(0, [&] { c.end(engine(), windowOpen); });
        // A pause far longer than any test: it ends with the close, not at its deadline.
        EXPECT_FALSE(engine().Wait(60'000, open));

        // A later pause of the window ends before any event runs.
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        EXPECT_FALSE(engine().Wait(60'000, open));
        EXPECT_FALSE(engine().Wait(0, open));
        EXPECT_FALSE(ran);
        // Others run whole while the program is not closing.
        EXPECT_EQ(engine().Wait(20), !c.programClosing);
        ASSERT_TRUE(waitUntil([&] { return ran; }));
    }
}

TEST_F(Pause, AJobThatRunsToItsEndKeepsItsPausesAfterAStop) {
    BusJob job = engine().beginBusJob();
    job.runToEnd();
    engine().stopBusJobs();
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(engine().Wait(100));
    EXPECT_GE(took.elapsed(), 100);
    job.release();
    EXPECT_FALSE(engine().Wait(60'000)) << "its pauses end with it";
}

TEST_F(Pause, AFrameWaitingForAnIdleBusIsNotSentOnceTheProgramCloses) {
    PtyBus& bus = openBus(3);  // the bus timers stand still: the bus never counts as idle
    const QByteArray frame = frameOf("80 04 BF 11 01");
    QTimer::singleShot(0, [&] { engine().stopBusJobs(); });
    EXPECT_FALSE(engine().comSendTxMsg(frame));
    EXPECT_EQ(bus.timesWritten(frame), 0);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! Frame not sent, the program is closing: [80 04 BF 11 01 2B]")))
        << log.lines.join(u'\n').toStdString();
    EXPECT_EQ(linesWith(QStringLiteral("bus busy")), 0);
}

// A script's frame queued before the close, and one queued after it, stay off the port, also while a coding runs to
// its end; each is logged as not sent. Without a close the tick sends it.
TEST_F(Pause, AScriptsFramesStayOffThePortOnceTheProgramCloses) {
    struct Case {
        const char* name;
        std::function<void(LinkEngine&)> close;  // none: the program does not close
        bool codingRunsToEnd;
    };
    const Case cases[] = {
        {"no close", {}, false},
        {"stop signal", [](LinkEngine& link) { link.stopBusJobs(); }, false},
        {"stop signal during a coding", [](LinkEngine& link) { link.stopBusJobs(); }, true},
        {"unload", [](LinkEngine& link) { link.shutdown(); }, false},
    };
    const QByteArray before = frameOf("3F 03 68 00");
    const QByteArray after = frameOf("68 03 3F A0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeEngine(makeQtSerialPort());
        PtyBus& bus = idleBus();
        log.lines.clear();
        BusJob coding;
        if (c.codingRunsToEnd) {
            coding = engine().beginBusJob();
            coding.runToEnd();
        }
        engine().queueScriptMsg(before);
        if (c.close) c.close(engine());
        engine().queueScriptMsg(after);
        if (!c.close) {
            ASSERT_TRUE(waitUntil([&] { return bus.timesWritten(before) == 1 && bus.timesWritten(after) == 1; }));
            EXPECT_EQ(linesWith(QStringLiteral("not sent")), 0);
            continue;
        }
        // Ticks of the timer that sends the queue have passed: each adds its interval to the idle time.
        const qint32 idle = engine().BusIdleTime;
        ASSERT_TRUE(waitUntil([&] { return engine().BusIdleTime >= idle + 5 * 20; }));
        EXPECT_TRUE(engine().ScriptTxQueue.empty());
        EXPECT_EQ(bus.timesWritten(before), 0);
        EXPECT_EQ(bus.timesWritten(after), 0);
        EXPECT_EQ(log.lines.filter(QStringLiteral("not sent")),
                  (QStringList{QStringLiteral("! Frame not sent, the program is closing: [3F 03 68 00 54]"),
                               QStringLiteral("! Frame not sent, the program is closing: [68 03 3F A0 F4]")}));
    }
}
