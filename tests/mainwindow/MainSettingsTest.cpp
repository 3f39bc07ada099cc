/*
 * Stores settings as text, starts the main form on them and checks what the form, its timers, its
 * menus and the globals in qm::app make of them; the last test goes the other way and reads back
 * what the unload writes. The keys are saved before the load, because the load is what reads them.
 * Some tests call makeForm and then loadMainSettings to run the reading of the settings by itself,
 * the others use loadForm for the whole start. The store outlives a form, so a pass either
 * overwrites the key of the pass before or clears the sandbox first.
 */
#include "MainFormFixture.h"

#include "frame/widgets/Twips.h"
#include "link/LinkEngine.h"
#include "support/PtyBus.h"

#include <QLineEdit>
#include <QStatusBar>

namespace {

using qmtest::MainFormTest;

// A stored 0 (or no number) means "not set"; it and a value no timer can take become 300, written back.
TEST_F(MainFormTest, AReplyTimeOutThatNoTimerCanTakeBecomes300AndIsWrittenBack) {
    struct Case {
        const char* stored;
        int interval;
        const char* keyAfter;
    };
    // 19 and 250 show that a value below the default is kept and not raised to 300. 65535 is kept
    // while 70000 falls back, so the upper limit lies between them.
    for (const Case c : {Case{"0", 300, "300"}, Case{"abc", 300, "300"}, Case{"-5", 300, "300"},
                         Case{"70000", 300, "300"}, Case{"nan", 300, "300"}, Case{"19", 19, "19"},
                         Case{"250", 250, "250"}, Case{"65535", 65535, "65535"}}) {
        qm::SaveSetting(QStringLiteral("ComTimeout"), QString::fromLatin1(c.stored));
        auto& f = makeForm();
        f.loadMainSettings(QStringLiteral("Settings"));
        EXPECT_EQ(f.timerInterval(5), c.interval) << c.stored;
        // The key is read back after the load: a replaced value must now be stored as 300, and an
        // accepted one must still have its old text.
        EXPECT_EQ(qm::GetSetting(QStringLiteral("ComTimeout"), {}), QString::fromLatin1(c.keyAfter)) << c.stored;
    }
}

// An on/off key is on exactly when its number is 1: 2 and a text without a number are off.
TEST_F(MainFormTest, OnOffKeysCountOnlyWhenTheirNumberIsOne) {
    struct Case {
        const char* standard;
        bool shown;
    };
    // "1.0" counts as on, so the number is compared and not the text; "-1" is off although it is
    // not zero.
    for (const Case c : {Case{"2", false}, Case{"1.0", true}, Case{"1", true}, Case{"0", false}, Case{"0.0", false},
                         Case{"yes", false}, Case{"-1", false}}) {
        qm::SaveSetting(QStringLiteral("AppViewToolbarStandard"), QString::fromLatin1(c.standard));
        qm::SaveSetting(QStringLiteral("AppViewStatusBar"), QString::fromLatin1(c.standard));
        auto& f = loadForm();
        EXPECT_EQ(f.Toolbar1(0)->isVisible(), c.shown) << c.standard;
        EXPECT_EQ(f.statusBar()->isVisible(), c.shown) << c.standard;
        // Nothing is stored here for the second toolbar, so it has to stay visible whatever the
        // first one's key says.
        EXPECT_TRUE(f.Toolbar1(1)->isVisible());
    }
}

// Each pass damages a single key but checks both timers, the viewer style and the recent files
// menu, so a bad value must neither spoil its own setting nor disturb the others.
TEST_F(MainFormTest, BadNumbersInTheSettingsTakeTheirDefaultsInsteadOfStoppingTheStart) {
    struct Case {
        const char* key;
        const char* stored;
    };
    // "-1" and "5" are readable numbers outside the accepted range. 40000 no longer fits a signed
    // 16-bit number, 70000 no 16-bit number at all, and 99999999999 not even a 32-bit one.
    const Case cases[] = {{"ComBufferDisplayHoldTime", "-1"},
                          {"ComBufferDisplayHoldTime", "70000"},
                          {"ComBufferDisplayDelayBeforeSizeReduction", "99999999999"},
                          {"AppViewStyle", "5"},
                          {"AppViewStyle", "40000"},
                          {"AppMRUmaxEntries", "70000"}};
    for (const Case& c : cases) {
        // Without the clearing, the bad value of the previous key would still be stored and a
        // failure could not be tied to one key.
        qmtest::SettingsSandbox::clear();
        // With nine files stored, an upper bound of 4 in the menu can come only from the default
        // count, not from a lack of files.
        for (int i = 1; i <= 9; ++i) qm::SaveSetting(QStringLiteral("AppMRU%1").arg(i), QStringLiteral("/logs/%1.log").arg(i));
        qm::SaveSetting(QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
        loadForm();
        EXPECT_EQ(programEnds, 0) << c.key << "=" << c.stored;
        EXPECT_EQ(form->timerInterval(2), 200) << c.key << "=" << c.stored;
        EXPECT_EQ(form->timerInterval(3), 3000) << c.key << "=" << c.stored;
        EXPECT_EQ(qm::app::ViewerStyle, 0) << c.key << "=" << c.stored;
        EXPECT_EQ(form->menuArrayUpperBound(QStringLiteral("mnuFMRUOpen")), 4) << c.key << "=" << c.stored;
    }
}

// A damaged store: the load goes on with the defaults, opens the port with "9600,E,8,1" and shows no box; the
// start-up log names each key once.
TEST_F(MainFormTest, UnusableSettingsAtTheLoadGiveTheirDefaultsWithoutABox) {
    qmtest::PtyBus bus;
    // The path of the pseudo terminal is stored as device 1 and ComPort selects number 1, so the
    // load has a real port to open and the line settings can be read from the bus side.
    qm::SaveSetting(QStringLiteral("ComDevice1"), bus.portPath());
    qm::SaveSetting(QStringLiteral("ComPort"), QStringLiteral("1"));
    // The texts fail in different ways: "12abc" starts like a number, "NaN" is none, and 1e308 is
    // a finite double that no integer type can hold.
    const std::pair<const char*, const char*> stored[] = {
        {"ComSettings", "abc,Z,99,-7"},  {"ComTimeout", "1e308"},        {"ComBufferDisplayHoldTime", "NaN"},
        {"ComBusProtocol", "12abc"},     {"AppViewStyle", "-1e308"},     {"AppMRUmaxEntries", "1e10"},
        {"AppExpertMode", "1e308"},      {"AppBatteryCheckOn", "1e99"},  {"AppTestMode", "-1e308"},
        {"ComBufferDisplayDelayBeforeSizeReduction", "-3000"},
    };
    for (const auto& [key, value] : stored) qm::SaveSetting(QString::fromLatin1(key), QString::fromLatin1(value));
    // The flag is global, so it is on just for this load and goes off again before the first check
    // can fail.
    qm::app::StartupLogging = true;
    auto& f = loadForm(QStringLiteral("-MIN"));
    qm::app::StartupLogging = false;

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.value(0).text.toStdString();
    EXPECT_EQ(programEnds, 0);
    EXPECT_TRUE(f.link().MSComm1().isOpen());
    EXPECT_EQ(f.link().MSComm1().commPort(), 1);
    EXPECT_EQ(f.Txt_ComSettings()->text(), QStringLiteral("9600,E,8,1"));
    // The bus side reports the baud rate and the stop bits; parity and data bits are covered by
    // the text box above.
    EXPECT_EQ(bus.lineSettings(), QStringLiteral("9600 baud, 1 stop bits"));
    EXPECT_EQ(f.timerInterval(5), 300);
    EXPECT_EQ(f.timerInterval(2), 200);
    EXPECT_EQ(f.timerInterval(3), 3000);
    EXPECT_EQ(qm::app::BusProtocol, qm::app::ProtocolAuto);
    EXPECT_EQ(qm::app::ViewerStyle, 0);
    EXPECT_FALSE(qm::app::ExpertMode);
    EXPECT_FALSE(qm::app::SimulationMode);
    const QStringList log = startupLogLines();
    for (const auto& [key, value] : stored) {
        // The quotation marks around the key belong to the search text, so a key whose name begins
        // another key's name cannot match that one's line.
        const QString named = QStringLiteral("Setting \"%1\" ignored").arg(QString::fromLatin1(key));
        EXPECT_EQ(log.filter(named).size(), 1) << key << "\n" << log.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(MainFormTest, TheRecentFilesComeFromUpToNineKeysAndKeepTheirNumbers) {
    struct Case {
        const char* maxEntries;
        QList<int> filled;
        QStringList captions;  // of entries 1.. in order; empty = hidden or absent
        bool separator;
    };
    // "12" with ten files gives nine entries, so the count is capped and AppMRU10 is left out. "4"
    // with files 1 and 3 leaves a gap at 2: the third entry keeps its number 3 and the list ends
    // there.
    const Case cases[] = {
        {"12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {"&1 /l/1.log", "&2 /l/2.log", "&3 /l/3.log", "&4 /l/4.log", "&5 /l/5.log", "&6 /l/6.log", "&7 /l/7.log",
          "&8 /l/8.log", "&9 /l/9.log"},
         true},
        {"0", {1, 2}, {}, false},
        {"-3", {1, 2}, {}, false},  // a count below 0 is none
        {"4", {1, 3}, {"&1 /l/1.log", "", "&3 /l/3.log"}, true},
    };
    for (const Case& c : cases) {
        qmtest::SettingsSandbox::clear();
        qm::SaveSetting(QStringLiteral("AppMRUmaxEntries"), QString::fromLatin1(c.maxEntries));
        for (int i : c.filled) qm::SaveSetting(QStringLiteral("AppMRU%1").arg(i), QStringLiteral("/l/%1.log").arg(i));
        auto& f = makeForm();
        f.loadMainSettings(QStringLiteral("Settings"));
        QStringList shown;
        for (int i = 1; i <= f.menuArrayUpperBound(QStringLiteral("mnuFMRUOpen")); ++i) {
            QAction* entry = item(QStringLiteral("mnuFMRUOpen(%1)").arg(i));
            // A hidden or absent entry adds an empty string, which keeps the later captions at the
            // position of their number.
            shown << (entry && entry->isVisible() ? entry->text() : QString());
        }
        EXPECT_EQ(item(QStringLiteral("sepMRU"))->isVisible(), c.separator) << c.maxEntries;
        // Entry 1 exists even without recent files and is merely hidden. It would add an empty
        // string to the shown list, so that list is not compared with the empty one here.
        if (c.captions.isEmpty()) {
            EXPECT_FALSE(item(QStringLiteral("mnuFMRUOpen(1)"))->isVisible()) << c.maxEntries;
        } else {
            EXPECT_EQ(shown, c.captions) << c.maxEntries;
            // The action's data holds the bare path, without the number that the caption puts
            // before it.
            EXPECT_EQ(item(QStringLiteral("mnuFMRUOpen(1)"))->data().toString(), QStringLiteral("/l/1.log"));
        }
    }
}

// The saved protocol is set at the start as a change of the list sets it: the D-Bus hides Tools > Emulate and the
// status bar names the protocol (greyed while it is Auto).
TEST_F(MainFormTest, TheSavedProtocolIsSetAtTheStart) {
    struct Case {
        const char* stored;
        int selected;
        bool emulate;
    };
    // The list has the entries 0 to 2; 3 and 7 lie above it and -1 below, and all three select
    // entry 0.
    for (const Case c : {Case{"2", 2, false}, Case{"1", 1, true}, Case{"3", 0, true}, Case{"7", 0, true},
                         Case{"-1", 0, true}}) {
        qm::SaveSetting(QStringLiteral("ComBusProtocol"), QString::fromLatin1(c.stored));
        auto& f = loadForm();
        EXPECT_EQ(f.Cbo_BusProtocol()->currentIndex(), c.selected) << c.stored;
        EXPECT_EQ(qm::app::BusProtocol, c.selected) << c.stored;
        EXPECT_EQ(item(QStringLiteral("mnuTEmulate"))->isVisible(), c.emulate) << c.stored;
        EXPECT_EQ(f.panelText(6), f.Cbo_BusProtocol()->itemText(c.selected)) << c.stored;
        // The comparison above would also pass if the panel and the list entry were both empty.
        EXPECT_FALSE(f.panelText(6).isEmpty()) << c.stored;
        EXPECT_EQ(f.panelEnabled(6), c.selected != 0) << c.stored;
    }
}

TEST_F(MainFormTest, TheUnloadWritesItsKeys) {
    struct Case {
        bool expert;
        const char* comSettings;
    };
    // Outside expert mode the stored "4800,N,8,1" must survive the unload untouched. In expert
    // mode the key is deleted beforehand, so the "9600,E,8,1" found afterwards was written by the
    // unload.
    for (const Case c : {Case{false, "4800,N,8,1"}, Case{true, "9600,E,8,1"}}) {
        qmtest::SettingsSandbox::clear();
        qm::SaveSetting(QStringLiteral("ComSettings"), QStringLiteral("4800,N,8,1"));
        qm::SaveSetting(QStringLiteral("ComPort"), 3);
        qm::SaveSetting(QStringLiteral("AppExpertMode"), c.expert ? 1 : 0);
        qm::SaveSetting(QStringLiteral("AppLogIbusMsgs"), 0);
        qm::SaveSetting(QStringLiteral("ComBusProtocol"), 1);
        auto& f = loadForm(QStringLiteral("-MIN"));
        // The store holds 1, so a 2 read back after the unload must come from the list's current
        // selection.
        f.Cbo_BusProtocol()->setCurrentIndex(2);
        // The window goes back to its normal state before it gets its size, so that the bounds
        // written belong to the 900 by 600 window.
        f.setWindowState(Qt::WindowNoState);
        f.setGeometry(40, 60, 900, 600);
        // In expert mode the serial line's settings are written; no port opened here, so they are the default.
        if (c.expert) qm::DeleteSetting(QStringLiteral("ComSettings"));
        f.MDIForm_Unload();
        EXPECT_EQ(qm::GetSetting(QStringLiteral("ComPort"), {}), QStringLiteral("0"));  // the scan entry
        EXPECT_EQ(qm::GetSetting(QStringLiteral("AppLogIbusMsgs"), {}), QStringLiteral("0"));
        // The test stores no language, so this value comes from the program itself.
        EXPECT_EQ(qm::GetSetting(QStringLiteral("AppLanguage"), {}), QStringLiteral("EN"));
        EXPECT_EQ(qm::GetSetting(QStringLiteral("ComBusProtocol"), {}), QStringLiteral("2"));
        EXPECT_EQ(qm::GetSetting(QStringLiteral("ComSettings"), {}), QString::fromLatin1(c.comSettings));
        // The bounds are one text of four numbers separated by commas. The third is the height and
        // the fourth the width, both in twips; the size is asserted first because the checks index
        // into the list.
        const QStringList bounds = qm::GetSetting(QStringLiteral("AppStartUpMainWindowBounds"), {}).split(',');
        ASSERT_EQ(bounds.size(), 4);
        EXPECT_EQ(bounds[2].toInt(), qm::pixelsToTwipsY(600));
        EXPECT_EQ(bounds[3].toInt(), qm::pixelsToTwipsX(900));
    }
}

}  // namespace
