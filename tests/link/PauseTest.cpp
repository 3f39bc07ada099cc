// A pause lets events run for its length and ends at once, false, when the program closes (its jobs stopped by a
// stop signal, or the unload run) or when the window that runs it has gone; a job that runs to its end (a coding
// being written) keeps its pauses. A frame that waits for an idle bus while the program closes is not sent.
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
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! The program is closing, frame not sent: [80 04 BF 11 01 2B]")))
        << log.lines.join(u'\n').toStdString();
    EXPECT_EQ(linesWith(QStringLiteral("bus busy")), 0);
}
