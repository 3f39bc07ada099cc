// The emulators on the real link with no port open: what they send of their own accord (the MID's announcement at
// open, the status polls every 10 s) skips its turn without a box; in simulation mode, which needs no port, it
// goes out.
#include "link/LinkFixture.h"

#include "emulators/EmuButton.h"
#include "emulators/K1200Window.h"
#include "emulators/MidWindow.h"
#include "frame/core/ClassicTimer.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QTest>

using namespace qm;
using namespace qmtest;

namespace {

class EmulatorsWithoutAPort : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        engine().BusIdleTime = 1000;
        setWindowRequester(&engine());
    }
    void TearDown() override {
        delete MidWindow::loaded();
        delete K1200Window::loaded();
        setWindowRequester(nullptr);
        LinkTest::TearDown();
    }
    QStringList boxes() const {
        QStringList texts;
        for (const auto& m : dialogs.messages) texts.append(m.text);
        return texts;
    }
};

TEST_F(EmulatorsWithoutAPort, ThePollsSkipTheirTurnWithoutABox) {
    ASSERT_FALSE(engine().portOpen());
    struct Case {
        const char* name;
        std::function<ClassicTimer*()> open;  // the window as the user has it, and its poll
    };
    const Case cases[] = {
        {"MID front", [] { return MidWindow::instance(QStringLiteral("F"))->Tmr[0]; }},
        {"K1200 switched on",
         [] {
             // Switched on while simulating; the simulation is then switched off.
             app::SimulationMode = true;
             K1200Window* w = K1200Window::instance();
             QTest::mousePress(w->Cmd_Button[2], Qt::LeftButton);
             QTest::mouseRelease(w->Cmd_Button[2], Qt::LeftButton);
             app::SimulationMode = false;
             EXPECT_TRUE(w->K1200RadioOn);
             return w->Tmr[0];
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicTimer* poll = c.open();
        EXPECT_TRUE(poll->enabled());
        const qsizetype linesBefore = log.lines.size();
        emit poll->tick();
        emit poll->tick();
        EXPECT_EQ(boxes(), QStringList{});
        EXPECT_EQ(log.lines.mid(linesBefore), QStringList{}) << "nothing sent, nothing dropped";
        EXPECT_TRUE(poll->enabled()) << "the poll tries again at its next turn";
    }
}

// ON without a port: the send fails with the plain no-port message and the radio stays off, so the next ON, with a
// way to the bus, switches it on (ignition on) instead of off.
TEST_F(EmulatorsWithoutAPort, K1200OnWithoutAPortLeavesTheRadioOff) {
    K1200Window* w = K1200Window::instance();
    const auto pressOn = [w] {
        QTest::mousePress(w->Cmd_Button[2], Qt::LeftButton);
        QTest::mouseRelease(w->Cmd_Button[2], Qt::LeftButton);
    };
    pressOn();
    EXPECT_FALSE(w->K1200RadioOn);
    EXPECT_FALSE(w->Tmr[0]->enabled());
    EXPECT_EQ(boxes().size(), 1);

    app::SimulationMode = true;
    engine().startBusTimers();
    pressOn();
    EXPECT_TRUE(w->K1200RadioOn);
    ASSERT_TRUE(waitUntil([&] { return rawLines().contains(QStringLiteral("80 04 BF 11 03 29")); }));
    EXPECT_TRUE(rawLines().contains(QStringLiteral("80 04 BF 02 01 38")));
    EXPECT_FALSE(rawLines().contains(QStringLiteral("80 04 BF 11 00 2A"))) << "no ignition off";
    EXPECT_EQ(boxes().size(), 1);
}

TEST_F(EmulatorsWithoutAPort, InSimulationModeThePollStillGoesOut) {
    app::SimulationMode = true;
    engine().startBusTimers();
    MidWindow* w = MidWindow::instance(QStringLiteral("R"));
    ASSERT_TRUE(waitUntil([&] { return rawLines().contains(QStringLiteral("A0 03 68 01 CA")); }));
    const qsizetype polls = rawLines().count(QStringLiteral("A0 03 68 01 CA"));
    emit w->Tmr[0]->tick();
    EXPECT_TRUE(waitUntil([&] { return rawLines().count(QStringLiteral("A0 03 68 01 CA")) == polls + 1; }));
    EXPECT_EQ(boxes(), QStringList{});
}

}  // namespace
