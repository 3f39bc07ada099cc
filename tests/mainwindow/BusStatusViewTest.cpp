// The bus-status view: what the link reports becomes the panels' texts, the lamp, the gauge's scale and text,
// and the Edit menu after a shown frame.
#include "MainFormFixture.h"

#include "frame/core/ByteText.h"
#include "frame/widgets/ScreenPace.h"
#include "link/LinkEngine.h"
#include "support/EventWait.h"
#include "mainwindow/BusStatusView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

using namespace qm;
using qmtest::MainFormTest;

namespace {

using Activity = BusStatusListener::Activity;

// Drives the view from both sides: directly through its show methods, and through link ticks
// called by hand. The texts are read with panelText, which holds a report at once, so no waiting
// is needed.
TEST_F(MainFormTest, TheBusStatePanelAndTheLampFollowTheLinksReports) {
    QuillmarMainForm& f = loadForm();
    BusStatusView& view = f.busStatus();
    // The panels end in the single character U+2026; three full stops would not compare equal.
    const QString ellipsis(QChar(0x2026));
    const struct {
        Activity activity;
        QString panel1;
    } activities[] = {{Activity::Sending, "Sending" + ellipsis},
                      {Activity::WaitingForReply, "Waiting for reply" + ellipsis},
                      {Activity::Receiving, "Receiving" + ellipsis},
                      {Activity::Ready, "Ready"}};
    for (const auto& a : activities) {
        view.showActivity(a.activity);
        EXPECT_EQ(f.panelText(1), a.panel1);
    }

    view.showBusBusy();
    EXPECT_EQ(f.panelText(7), QStringLiteral("Bus: busy"));
    EXPECT_TRUE(f.RxLED()->property("lit").toBool());
    // Puts another text in panel 1 first, so the Ready found below must come from the lamp tick.
    // That one tick also puts out the lamp and sets the bus panel to idle.
    view.showActivity(Activity::Receiving);
    f.link().Tmr_Timer(LinkEngine::TmrRxLamp);
    EXPECT_FALSE(f.RxLED()->property("lit").toBool());
    EXPECT_EQ(f.panelText(1), QStringLiteral("Ready"));
    EXPECT_EQ(f.panelText(7), QStringLiteral("Bus: idle"));

    // The tick adds its own second before it writes the text, so 2000 ms shows as 3 s.
    f.link().BusIdleDisplayTime = 2000;
    f.link().Tmr_Timer(LinkEngine::TmrBusState);
    EXPECT_EQ(f.panelText(7), QStringLiteral("Bus: idle, 3 s"));
    f.link().BusIdleDisplayTime = 60000;
    // Sending is shown first for the same reason: the tick that finds the bus asleep has to bring
    // back Ready.
    view.showActivity(Activity::Sending);
    f.link().Tmr_Timer(LinkEngine::TmrBusState);
    EXPECT_EQ(f.panelText(7), QStringLiteral("Bus: asleep"));
    EXPECT_EQ(f.panelText(1), QStringLiteral("Ready"));
}

// The scale moves in powers of two between 32 and 16384. It grows at once when a fill does not
// fit, and comes down one halving per shrink tick, taking the shown value down with it.
TEST_F(MainFormTest, TheGaugeDoublesItsScaleAndHalvesItOnTheShrinkTicks) {
    QuillmarMainForm& f = loadForm();
    LinkEngine& link = f.link();
    // Reads the widgets themselves, so bar value, bar scale and text are checked together. The
    // text ends in a space, which the expected strings must keep.
    const auto gauge = [&] {
        return QStringLiteral("%1 of %2, \"%3\"")
            .arg(f.pBar_Buffer()->value())
            .arg(f.pBar_Buffer()->maximum())
            .arg(f.txt_pBarBufSize()->text());
    };
    EXPECT_EQ(gauge(), QStringLiteral("0 of 32, \"0/32 \""));

    // 40 does not fit into 32, so one doubling gives 64.
    link.dataBufferDisplayUpdater(40);
    EXPECT_EQ(gauge(), QStringLiteral("40 of 64, \"40/64 \""));
    EXPECT_TRUE(link.Tmr(LinkEngine::TmrGaugeShrink).enabled());
    link.Tmr_Timer(LinkEngine::TmrGaugeShrink);
    // Halving 64 gives 32, and the fill of 40 is cut to the new maximum. At 32 the scale is at its
    // smallest, so the shrink timer goes off.
    EXPECT_EQ(gauge(), QStringLiteral("32 of 32, \"32/32 \""));
    EXPECT_FALSE(link.Tmr(LinkEngine::TmrGaugeShrink).enabled());

    // Takes five doublings in one call: 64, 128, 256, 512, 1024.
    link.dataBufferDisplayUpdater(1000);
    EXPECT_EQ(f.busStatus().gaugeMaximum(), 1024);
    link.Tmr_Timer(LinkEngine::TmrGaugeShrink);
    EXPECT_EQ(gauge(), QStringLiteral("512 of 512, \"512/512 \""));
    // 512 is still above 32, so the timer stays on for the next halving.
    EXPECT_TRUE(link.Tmr(LinkEngine::TmrGaugeShrink).enabled());

    // Beyond any 16-bit count: the scale stops at 16384 and the gauge neither blocks nor fails.
    link.dataBufferDisplayUpdater(40000);
    EXPECT_EQ(gauge(), QStringLiteral("16384 of 16384, \"16384/16384 \""));
    link.dataBufferDisplayUpdater(0);  // held until the hold tick
    EXPECT_EQ(f.pBar_Buffer()->value(), 16384);
    link.Tmr_Timer(LinkEngine::TmrGaugeHold);
    // The hold tick lets the value fall to 0 but leaves the scale alone; bringing that down is
    // left to the shrink ticks.
    EXPECT_EQ(gauge(), QStringLiteral("0 of 16384, \"0/16384 \""));
}

// The calls come in one loop that does not return to the event loop, as in a burst of traffic. The
// gauge may skip values in between, but the last has to appear once events are processed.
TEST_F(MainFormTest, ABusyBufferRedrawsTheGaugeAFewTimesAndEndsOnItsLastFill) {
    QuillmarMainForm& f = loadForm();
    LinkEngine& link = f.link();
    link.dataBufferDisplayUpdater(1000);  // the scale grows to 1024 at once
    EXPECT_EQ(f.txt_pBarBufSize()->text(), QStringLiteral("1000/1024 "));

    // Counted from here on, so the first drawing of 1000/1024 is not included. The 999 fills that
    // follow all have different texts, so textChanged would fire for each one drawn.
    int redraws = 0;
    QObject::connect(f.txt_pBarBufSize(), &QLineEdit::textChanged, [&] { ++redraws; });
    for (int bytes = 999; bytes >= 1; --bytes) link.dataBufferDisplayUpdater(bytes);
    EXPECT_LT(redraws, 10);  // not one per frame

    QElapsedTimer waited;
    waited.start();
    // The last fill is drawn later from the event loop, so events are processed until it appears,
    // for 5 s at most.
    while (f.txt_pBarBufSize()->text() != QStringLiteral("1/1024 ") && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(f.txt_pBarBufSize()->text(), QStringLiteral("1/1024 "));
    EXPECT_EQ(f.pBar_Buffer()->value(), 1);
}

TEST_F(MainFormTest, AShownFrameMakesClearAllUsable) {
    QuillmarMainForm& f = loadForm();
    giveStandInCommands({QStringLiteral("mnuEClear")});  // its command comes with the Edit commands
    // Switched off first, so that finding it enabled can be credited to showMsg.
    item(QStringLiteral("mnuEClear"))->setEnabled(false);
    f.link().showMsg(HexToBytes(QStringLiteral("3F 03 68 00 54")), true);
    EXPECT_TRUE(item(QStringLiteral("mnuEClear"))->isEnabled());
}

// The panels say at once what the link reported; the screen shows it at its own pace, ending on the last report,
// and a window off the screen shows it when it is shown again.
TEST_F(MainFormTest, TheBusPanelsShowTheLastReportAfterABurstAndWhenShownAgain) {
    QuillmarMainForm& f = loadForm();
    BusStatusView& view = f.busStatus();
    LinkEngine& link = f.link();
    link.Tmr(LinkEngine::TmrBusState).setEnabled(false);  // its seconds of idleness would change the panels too
    // What the label on the screen says, as opposed to panelText, which gives the last report. The
    // test is about the gap between the two.
    const auto shown = [&](int panel) { return f.panelLabel(panel)->text(); };
    const auto caughtUp = [&] {
        return shown(1) == f.panelText(1) && shown(7) == f.panelText(7) &&
               f.txt_pBarBufSize()->text() == QStringLiteral("%1/%2 ").arg(view.gaugeValue()).arg(view.gaugeMaximum());
    };
    const QString receiving = QStringLiteral("Receiving") + QChar(0x2026);
    // The fills run from 1 to 20, so the scale stays at 32. The lamp tick inside the loop sets
    // Ready and idle, and the next round sets busy and Receiving again, so the panels change back
    // and forth. The three calls after the loop fix the end state: busy, Receiving, 9.
    const auto burst = [&] {
        for (int i = 0; i < 200; ++i) {
            view.showBusBusy();
            view.showActivity(Activity::Receiving);
            link.dataBufferDisplayUpdater(i % 20 + 1);
            link.Tmr_Timer(LinkEngine::TmrRxLamp);
        }
        view.showBusBusy();
        view.showActivity(Activity::Receiving);
        link.dataBufferDisplayUpdater(9);
    };
    burst();
    // Read before any events are processed: the report is already there, however far behind the
    // screen is.
    EXPECT_EQ(f.panelText(1), receiving);
    EXPECT_EQ(view.gaugeValue(), 9);
    ASSERT_TRUE(qmtest::waitUntil(caughtUp));
    EXPECT_EQ(shown(1), receiving);
    EXPECT_EQ(f.txt_pBarBufSize()->text(), QStringLiteral("9/32 "));

    const struct {
        const char* name;
        std::function<void()> leave, back;
    } cases[] = {
        {"hidden", [&] { f.hide(); }, [&] { f.show(); }},
        {"minimised", [&] { f.showMinimized(); }, [&] { f.showNormal(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.leave();
        QCoreApplication::processEvents();
        // Changes the reports while the window is off the screen: panel 1 to Ready and the gauge
        // to 7.
        link.Tmr_Timer(LinkEngine::TmrRxLamp);
        link.dataBufferDisplayUpdater(7);
        EXPECT_EQ(f.panelText(1), QStringLiteral("Ready"));
        // Two paces are enough for a pending redraw to come due, so the old texts found below mean
        // that the window held it back.
        qmtest::runTimersDueWithin(2 * kScreenPaceMs);
        EXPECT_EQ(shown(1), receiving);
        EXPECT_EQ(f.txt_pBarBufSize()->text(), QStringLiteral("9/32 "));

        c.back();
        EXPECT_TRUE(qmtest::waitUntil(caughtUp));
        EXPECT_EQ(shown(1), QStringLiteral("Ready"));
        EXPECT_EQ(f.txt_pBarBufSize()->text(), QStringLiteral("7/32 "));
        // Brings back Receiving and 9/32 on the screen, which the next case expects to find as the
        // old texts.
        burst();
        ASSERT_TRUE(qmtest::waitUntil(caughtUp));
    }
}

}  // namespace
