/*
 * Checks what the main window's status bar shows: the ready text in panel 1, the simulated car's
 * data in panels 4 and 5, and the battery reading in panel 5. One test drives the battery timer
 * through the link in simulation mode; the battery tests call showBatteryVoltage directly with
 * millivolts and compare the panel, the debug lines and the recorded message boxes. Settings, the
 * debug flag, the table of heard devices and the default locale steer the outcome, so they must be
 * set before the call under test.
 */
#include "MainFormFixture.h"

#include "bus/DiagRequests.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"
#include "support/RecordingLogSink.h"

#include <QLocale>

namespace {

using qmtest::MainFormTest;

// Starts each battery test with device 0x7F heard, debug lines on and the marker text "earlier" in
// panel 5, which stays there when a check exits without writing.
class BatteryPanelTest : public MainFormTest {
protected:
    BatteryPanelTest() {
        qm::app::SeenDevices.fill(false);
        qm::app::SeenDevices[0x7F] = true;
        // The language is loaded before the marker is set, because loading it shows the panels
        // afresh and could replace the marker.
        makeForm().loadLngResource(QStringLiteral("EN"));
        form->setPanelText(5, QStringLiteral("earlier"));
        qm::app::DebugMode = true;
    }
    // The default locale and the device table outlive the form, so they are put back for the tests
    // that follow.
    ~BatteryPanelTest() override {
        QLocale::setDefault(QLocale::c());
        qm::app::SeenDevices.fill(false);
    }
};

TEST_F(MainFormTest, TheReadyTextReturnsToPanelOne) {
    auto& f = makeForm();
    f.loadLngResource(QStringLiteral("EN"));
    // Another text goes in first, so that "Ready" can only come from StatusReady; the second call
    // shows that repeating it changes nothing.
    f.setPanelText(1, f.txtSendingMessage);
    f.StatusReady();
    EXPECT_EQ(f.panelText(1), QStringLiteral("Ready"));
    f.StatusReady();
    EXPECT_EQ(f.panelText(1), QStringLiteral("Ready"));
}

TEST_F(MainFormTest, NothingOfTheSimulatedCarStaysInTheStatusBarOnceSimulationIsOff) {
    qm::SaveSetting(QStringLiteral("AppTestMode"), 1);
    qm::SaveSetting(QStringLiteral("AppBatteryLowCheckTimerIntervalMIN"), 1);
    auto& f = loadForm();
    f.loadLngResource(QStringLiteral("EN"));
    qm::LinkEngine& link = f.link();
    link.Cbo_BusProtocol_Change(qm::app::ProtocolIK);
    ASSERT_TRUE(qm::app::SimulationMode);
    // The battery check asks the navigation computer once it has been heard: busy at first, then the voltage.
    link.BusIdleTime = 1000;
    EXPECT_FALSE(qm::getIdentity(link, 0x7F).PartNumber.isEmpty());
    for (int tick = 0; tick < 2; ++tick) {
        link.BusIdleTime = 1000;
        link.Tmr_Timer(qm::LinkEngine::TmrBattery);
    }
    EXPECT_EQ(f.panelText(4), QStringLiteral("JN03850"));
    EXPECT_EQ(f.panelText(5), QLatin1String("Battery:  ") + QLocale().toString(12.18, 'f', 2) + QLatin1String(" V"));

    item(QStringLiteral("menuToolsSimulationMode"))->trigger();
    ASSERT_FALSE(qm::app::SimulationMode);
    // A language change shows the panels afresh.
    for (const bool languageChanged : {false, true}) {
        if (languageChanged) f.loadLngResource(QStringLiteral("EN"));
        EXPECT_TRUE(f.panelText(4).isEmpty()) << f.panelText(4).toStdString();
        EXPECT_TRUE(f.panelText(5).isEmpty()) << f.panelText(5).toStdString();
    }
}

TEST_F(BatteryPanelTest, ThePanelShowsTheVoltageOnlyWhenTheCheckIsOnAndTheNavigationComputerIsHeard) {
    struct Case {
        const char* checkOn;  // nullptr: not stored
        bool navSeen;
        int millivolts;
        QString panel;
        QString debugLine;
    };
    // Row order matters: the second row deletes the "0" stored by the first, which would otherwise
    // end the check before the device test. 12884 mV is 12.884 V and shows as 12.88.
    const Case cases[] = {
        {"0", true, 12880, "earlier", "! showBatteryVoltage: AppBatteryCheckOn=0, exiting..."},
        {nullptr, false, 12880, "earlier", "! showBatteryVoltage: Nave not alive, exiting..."},
        {nullptr, true, 12880, "Battery:  12.88 V", "! showBatteryVoltage: evaluating measuredVolts: 12880"},
        {"1", true, 12884, "Battery:  12.88 V", "! showBatteryVoltage: evaluating measuredVolts: 12884"},
        {"2", true, 0, "Battery:  -- V", "! showBatteryVoltage: evaluating measuredVolts: 0"},
    };
    for (const Case& c : cases) {
        qmtest::RecordingLogSink log;
        if (c.checkOn) qm::SaveSetting(QStringLiteral("AppBatteryCheckOn"), QString::fromLatin1(c.checkOn));
        else qm::DeleteSetting(QStringLiteral("AppBatteryCheckOn"));
        qm::app::SeenDevices[0x7F] = c.navSeen;
        // Without this reset, a row that exits early would find the previous row's text in the
        // panel.
        form->setPanelText(5, QStringLiteral("earlier"));
        form->showBatteryVoltage(QStringLiteral("EN"), c.millivolts);
        EXPECT_EQ(form->panelText(5), c.panel) << c.millivolts;
        EXPECT_EQ(log.lines, QStringList{c.debugLine});
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());  // 0 mV is no reading: no warning
}

TEST_F(BatteryPanelTest, TheDecimalSignIsTheUsersAndDebugLinesNeedTheDebugFlag) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Overrides the flag set by the fixture's constructor.
    qm::app::DebugMode = false;
    qmtest::RecordingLogSink log;
    form->showBatteryVoltage(QStringLiteral("EN"), 12880);
    EXPECT_EQ(form->panelText(5), QStringLiteral("Battery:  12,88 V"));
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(BatteryPanelTest, AReadingBelowTheThresholdWarns) {
    struct Case {
        int millivolts;
        const char* threshold;
        bool warns;
    };
    // The limit itself does not warn: with nothing stored, 11499 warns and 11500 does not. The
    // rows without a threshold come first, because the loop never deletes a stored one.
    for (const Case c : {Case{11499, nullptr, true}, Case{11500, nullptr, false}, Case{11999, "12000", true},
                         Case{12000, "12000", false}}) {
        dialogs.messages.clear();
        if (c.threshold) qm::SaveSetting(QStringLiteral("AppBatteryLowThreshold"), QString::fromLatin1(c.threshold));
        qmtest::RecordingLogSink log;
        form->showBatteryVoltage(QStringLiteral("EN"), c.millivolts);
        ASSERT_EQ(dialogs.messages.size(), c.warns ? 1 : 0) << c.millivolts;
        EXPECT_EQ(log.lines.contains(QStringLiteral("! Showing low voltage warning...")), c.warns);
        if (!c.warns) continue;
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Low battery"));
        EXPECT_EQ(dialogs.messages[0].style, qm::box::Exclamation);
        // The text is rounded to two decimals, so 11499 mV warns with 11.50 V and 11999 mV with
        // 12.00 V.
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("The battery voltage is low.\r\n\r\nVoltage:  %1 V\r\n\r\nCharge the battery.")
                                           .arg(QLocale().toString(c.millivolts / 1000.0, 'f', 2)));
    }
}

TEST_F(BatteryPanelTest, OnlyOneLowVoltageBoxIsOpenAtATime) {
    int nested = 0;
    dialogs.onMessage = [&](const qmtest::RecordingDialogs::Message&) {
        // The battery timer ticks again while the box waits for the user.
        if (nested++ == 0) form->showBatteryVoltage(QStringLiteral("EN"), 11000);
    };
    form->showBatteryVoltage(QStringLiteral("EN"), 11000);
    EXPECT_EQ(dialogs.messages.size(), 1);
    // Closed again: the next low reading warns once more.
    form->showBatteryVoltage(QStringLiteral("EN"), 11000);
    EXPECT_EQ(dialogs.messages.size(), 2);
}

}  // namespace
