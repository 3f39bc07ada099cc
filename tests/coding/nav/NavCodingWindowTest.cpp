// The navigation coding window: its first load, the saved settings, the nav type rules, the busy lock and texts.
#include "NavWindowFixture.h"

#include "frame/widgets/LanguageAware.h"
#include "frame/core/Settings.h"
#include "frame/widgets/Twips.h"
#include "support/CloseWays.h"
#include "support/TempProgramDir.h"

#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <functional>

using namespace qm;
using qmtest::NavWindowTest;

// No setting is stored when this window loads, so each value checked here is the one the window
// falls back to. Later tests pick values that differ from these, so that a stored or kept value
// can be told from a default.
TEST_F(NavWindowTest, FirstLoadWithoutSettingsShowsTheDefaults) {
    NavCodingWindow& w = window();
    EXPECT_EQ(w.objectName(), QStringLiteral("NAVE"));
    EXPECT_TRUE(w.isWindow());
    EXPECT_EQ(w.parentWidget(), &main_);
    EXPECT_EQ(w.Cbo_NavType->currentIndex(), 1);
    EXPECT_EQ(w.Cbo_Region->currentIndex(), 0);
    EXPECT_EQ(w.Txt_ChassisNbr->text(), QStringLiteral("AA12345"));
    EXPECT_EQ(w.Cbo_Series->currentIndex(), 1);
    EXPECT_EQ(w.Cbo_Model->currentIndex(), 1);
    EXPECT_FALSE(w.Chk_BMWassist->isChecked());
    EXPECT_FALSE(w.Chk_AutoEmCall->isChecked());
    EXPECT_EQ(w.Cbo_Widescreen->currentIndex(), 1);
    // The three number fields start with 13 spaces, not empty, so a comparison with an empty
    // string would fail here.
    for (QLineEdit* number : {w.Txt_Default_SMSC_Address, w.Txt_Def_Destination_Address, w.Txt_Hotline})
        EXPECT_EQ(number->text(), QString(13, u' '));
    EXPECT_EQ(w.Cbo_Lang[0]->currentIndex(), 1);
    EXPECT_EQ(w.Cbo_Lang[1]->currentIndex(), 0);
    EXPECT_EQ(w.Cbo_Lang[2]->currentIndex(), 6);
    for (QComboBox* gender : w.Cbo_Gndr) EXPECT_EQ(gender->currentIndex(), 1);
    EXPECT_TRUE(w.Opt_Output[1]->isChecked());
    EXPECT_TRUE(w.Chk_ArrivalTime->isChecked()) << "the rules disable it; they never change it";
    EXPECT_FALSE(w.Chk_ArrivalTime->isEnabled());
    EXPECT_TRUE(w.Txt_ID->text().isEmpty());
    EXPECT_TRUE(w.Cmd_ResetAdaptiveValues->isHidden());
    EXPECT_TRUE(w.Cmd_Diagnostics->isHidden());
    // Sixteen entries give the positions 0 to 15, and 1 is selected by default; a stored position
    // has to be judged against this range.
    EXPECT_EQ(w.Cbo_Series->count(), 16);
    EXPECT_EQ(w.Cbo_Model->count(), 16);
    EXPECT_EQ(w.Cbo_Widescreen->count(), 5);
}

// The first window is changed and closed, which writes the settings; a second one then loads them.
// The inner block keeps the reference to the closed window from being used afterwards.
TEST_F(NavWindowTest, SettingsSurviveARestartAndStoredValuesWinOverTheRules) {
    {
        NavCodingWindow& w = window();
        w.setNavType(2);
        w.Cbo_Region->setCurrentIndex(3);
        w.Txt_ChassisNbr->setText(QStringLiteral("XY98765"));
        w.Cbo_Series->setCurrentIndex(4);
        w.Chk_BMWassist->setChecked(true);
        // Both boxes are ticked only so that finding them clear in the second window proves they
        // were not stored.
        w.Chk_FleetMode->setChecked(true);
        w.Chk_PositionDisplayOff->setChecked(true);
        w.Txt_Hotline->setText(QStringLiteral("+4989123"));
        w.Cbo_Gndr[2]->setCurrentIndex(0);
        // Clearing the selection is a state of its own: it is saved as the text -1 and must come
        // back as no selection, not as the default 0.
        w.Cbo_Lang[1]->setCurrentIndex(-1);
        QWidget other;
        other.show();
        closeWindow();
        EXPECT_TRUE(other.isVisible()) << "closing leaves the other windows open";
    }
    // The settings are read before the second window exists, so what is found here was written by
    // the closing.
    EXPECT_EQ(GetSetting(QStringLiteral("navType"), {}), QStringLiteral("2"));
    EXPECT_EQ(GetSetting(QStringLiteral("navLanguage2"), {}), QStringLiteral("-1"));
    EXPECT_EQ(GetSetting(QStringLiteral("navVIN"), {}), QStringLiteral("XY98765"));
    // The key of the window's bounds ends in its object name, NAVE, so renaming the object would
    // lose the stored position.
    EXPECT_TRUE(SettingExists(QStringLiteral("AppWindowBoundsNAVE")));
    const char* keys[] = {"navType", "navRegion", "navVIN", "navSeries", "navModel", "navBMWAssist",
                          "navAutoEmergencyCall", "navSMSCcentre", "navSMSnumber", "navCustService", "navWidescreen",
                          "navArrivalTime", "navLanguage1", "navLanguage2", "navLanguage3", "navGender1",
                          "navGender2", "navGender3"};
    for (const char* key : keys) EXPECT_TRUE(SettingExists(QString::fromLatin1(key))) << key;

    NavCodingWindow& w = window();
    EXPECT_EQ(w.Cbo_NavType->currentIndex(), 2);
    EXPECT_EQ(w.Cbo_Region->currentIndex(), 3);
    EXPECT_EQ(w.Cbo_Series->currentIndex(), 4);
    EXPECT_TRUE(w.Chk_BMWassist->isChecked());
    EXPECT_EQ(w.Txt_Hotline->text(), QStringLiteral("+4989123"));
    EXPECT_EQ(w.Cbo_Gndr[2]->currentIndex(), 0) << "the stored gender";
    EXPECT_EQ(w.Cbo_Lang[1]->currentIndex(), -1);
    EXPECT_FALSE(w.Chk_FleetMode->isChecked()) << "fleet mode and position display are never kept";
    EXPECT_FALSE(w.Chk_PositionDisplayOff->isChecked());
}

// A position no list of its kind can have is a damaged value and gives its default; -1 is no selection.
TEST_F(NavWindowTest, StoredPositionOutsideItsListSelectsItsDefaultOrNothing) {
    // All three values are stored before the window is first asked for, because loading is what
    // judges them. 40 lies past the last series position 15 and gives the default 1; -3 lies below
    // -1 and gives region 0; -1 is kept.
    SaveSetting(QStringLiteral("navSeries"), QStringLiteral("40"));
    SaveSetting(QStringLiteral("navRegion"), QStringLiteral("-3"));
    SaveSetting(QStringLiteral("navModel"), QStringLiteral("-1"));
    NavCodingWindow& w = window();
    EXPECT_EQ(w.Cbo_Series->currentIndex(), 1);
    EXPECT_EQ(w.Cbo_Region->currentIndex(), 0);
    EXPECT_EQ(w.Cbo_Model->currentIndex(), -1) << "none selected, as stored";
}

TEST_F(NavWindowTest, NavTypeRulesByPosition) {
    // One row per nav type position. Each flag says whether a group of controls, together with its
    // labels, is enabled once the rules for that position have run.
    struct Case {
        int position;
        bool widescreen, arrivalGroup, thirdLanguage, numbers, outputMode;
    };
    const Case cases[] = {
        {0, false, false, false, false, false},
        {1, true, false, false, false, true},
        {2, true, true, true, true, true},
    };
    NavCodingWindow& w = window();
    for (const Case& c : cases) {
        // Each pass starts with the boxes enabled and ticked, so a nav type that should disable
        // them has something to change, and a rule that also cleared them would be noticed.
        for (QCheckBox* box : {w.Chk_ArrivalTime, w.Chk_FleetMode, w.Chk_PositionDisplayOff}) {
            box->setEnabled(true);
            box->setChecked(true);
        }
        // Position 0 is not the default 1, so a rule that reset the genders would show.
        for (QComboBox* gender : w.Cbo_Gndr) gender->setCurrentIndex(0);
        w.setNavType(c.position);
        const QString at = QStringLiteral("nav type ") + QString::number(c.position);
        EXPECT_EQ(w.Cbo_Widescreen->isEnabled(), c.widescreen) << at;
        EXPECT_EQ(w.Label2->isEnabled(), c.widescreen) << at;
        // The rules say what the user may edit; the values stay, and a write carries them as they are.
        for (QCheckBox* box : {w.Chk_ArrivalTime, w.Chk_FleetMode, w.Chk_PositionDisplayOff}) {
            EXPECT_EQ(box->isEnabled(), c.arrivalGroup) << at;
            EXPECT_TRUE(box->isChecked()) << at;
        }
        EXPECT_EQ(w.lbl_FleetMode->isEnabled(), c.arrivalGroup) << at;
        EXPECT_EQ(w.Label1->isEnabled(), c.arrivalGroup) << at;
        EXPECT_EQ(w.Cbo_Lang[2]->isEnabled(), c.thirdLanguage) << at;
        EXPECT_EQ(w.Lbl_Lang[2]->isEnabled(), c.thirdLanguage) << at;
        for (QComboBox* gender : w.Cbo_Gndr) EXPECT_EQ(gender->currentIndex(), 0) << at;
        EXPECT_EQ(w.Txt_Hotline->isEnabled(), c.numbers) << at;
        EXPECT_EQ(w.Label4->isEnabled(), c.numbers) << at;
        // The element type is spelled out because buttons, an option and a label have different
        // pointer types, from which the loop could not deduce a common one.
        for (QWidget* out : std::initializer_list<QWidget*>{w.Cmd_CheckScreenCoding, w.Cmd_CodeOutputMode, w.Cmd_Reset,
                                                            w.Opt_Output[0], w.Label5})
            EXPECT_EQ(out->isEnabled(), c.outputMode) << at;
    }

    // No selection: only the two notes follow their controls.
    w.Chk_ArrivalTime->setEnabled(true);
    // The last row left both controls and their notes enabled. Disabling the widescreen list gives
    // its note, Label2, something to follow, while Label1 has to stay enabled with the arrival
    // time box.
    w.Cbo_Widescreen->setEnabled(false);
    w.Chk_ArrivalTime->setChecked(true);
    w.setNavType(-1);
    EXPECT_TRUE(w.Chk_ArrivalTime->isChecked());
    EXPECT_TRUE(w.Label1->isEnabled());
    EXPECT_FALSE(w.Label2->isEnabled());
}

namespace {
// Every bus button of the window, and Close.
std::vector<QPushButton*> lockedButtons(NavCodingWindow& w) {
    return {w.Cmd_CodeLang, w.Cmd_CodeNav, w.Cmd_ReadLang, w.Cmd_ReadNav, w.Cmd_Reset, w.Cmd_QueryVIN,
            w.Cmd_ReadSysParam, w.Cmd_CheckScreenCoding, w.Cmd_CodeOutputMode, w.Cmd_Close};
}
// One enabled control is enough for true, so the negated result demands that all ten buttons, the
// nav type list and the first output option are disabled.
bool anyUsable(NavCodingWindow& w) {
    const auto buttons = lockedButtons(w);
    return std::any_of(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->isEnabled(); }) ||
           w.Cbo_NavType->isEnabled() || w.Opt_Output[0]->isEnabled();
}
}  // namespace

// Each row starts Code Nav and performs its action from inside the job, through the link's request
// hook, while the click handler is still on the stack. The lock is measured before and after the
// action, then the finished job, its boxes and the fate of the window are checked.
TEST_F(NavWindowTest, DuringACodingNothingUnlocksTheWindowAndItNeitherClosesNorGoesUnderTheJob) {
    // The user's actions while Code Nav writes the block, and what becomes of the window.
    struct Row {
        const char* action;
        // Runs in the middle of the job with the live window; it must not keep the reference, as
        // the window may be gone after the job.
        std::function<void(NavCodingWindow&)> act;
        bool refusalBox;  // "Another bus job is still running"
        bool programEnds;
    };
    const auto esc = [](NavCodingWindow& w) { qmtest::pressEsc(&w); };
    const auto titleBar = [](NavCodingWindow& w) { qmtest::closeByTitleBar(&w); };
    const Row rows[] = {
        {"nav type rules", [](NavCodingWindow& w) { w.setNavType(2); }, false, false},
        {"click on an output-mode button", [](NavCodingWindow& w) { w.Cmd_CodeOutputMode->click(); }, false, false},
        {"second job", [](NavCodingWindow& w) { w.Cmd_ReadLang_Click(); }, true, false},
        // Once the refused job's lock released the running one's: Close came back and the box went to a freed window.
        {"output mode refused, then Close",
         [](NavCodingWindow& w) {
             // The handler is called directly because click() does nothing on a disabled button.
             // This way the second job really is attempted and has to be refused, unlike in the
             // row that clicks the button.
             w.Cmd_CodeOutputMode_Click();
             w.Cmd_Close->click();
             w.close();
         },
         true, false},
        {"Esc", esc, false, false},
        {"title bar", titleBar, false, false},
        {"program ends", [](NavCodingWindow&) { NavCodingWindow::unload(); }, false, true},
    };
    link.simulating = true;
    dialogs.questionsAnswerNo = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        // The window of the row before has been destroyed by now, so each row gets a fresh one
        // without a leftover lock.
        NavCodingWindow* w = NavCodingWindow::instance();
        w->setNavType(2);  // the output-mode commands are usable before the job
        w->show();
        // The guarded pointer turns null when the window is destroyed, so its end can be checked
        // without touching freed memory.
        QPointer<NavCodingWindow> guard(w);
        // The counts below are per row: request 3 is the block's write and 5 is the whole coding,
        // so requests left from an earlier row would move the moment of the action.
        link.requests.clear();
        dialogs.messages.clear();
        // Both flags start false, so the row fails if the third request never comes or the hook
        // stops early.
        bool lockedDuring = false;
        bool lockedAfterAction = false;
        link.onRequest = [&](const BusRequest&) {
            if (link.requests.size() != 3 || !guard) return;  // the block's write
            // Taken before the action, to show that the job itself had locked the window.
            lockedDuring = !anyUsable(*guard);
            row.act(*guard);
            // A window closed with deleteLater would normally live until control returns to the
            // event loop. Delivering the deferred deletions here brings out a deletion that was
            // scheduled during the job.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // A failed assertion leaves only this hook, not the test; lockedAfterAction then stays
            // false and fails the row further down.
            ASSERT_FALSE(guard.isNull()) << "never freed under its job";
            lockedAfterAction = !anyUsable(*guard) && guard->jobRunning();
        };
        // The OK is queued first because the warning before the coding is asked, and answered,
        // inside the click handler.
        dialogs.answers.enqueue(ResultOk);
        w->Cmd_CodeNav_Click();
        // The hook holds references to this row's locals, so it is removed before they go out of
        // scope.
        link.onRequest = {};
        EXPECT_TRUE(lockedDuring);
        EXPECT_TRUE(lockedAfterAction);
        // Exactly five also shows that a refused second job put no request of its own on the bus.
        EXPECT_EQ(link.requests.size(), 5u) << "the coding ran to its end";

        const QString refusal = LoadResString(errorTextId(err::errBusJobRunning));
        // All boxes are searched, since a refusal appears in the middle of the job and the
        // coding's own closing box comes after it.
        const bool refused = std::any_of(dialogs.messages.begin(), dialogs.messages.end(),
                                         [&](const auto& m) { return m.text.startsWith(refusal); });
        EXPECT_EQ(refused, row.refusalBox);
        ASSERT_FALSE(dialogs.messages.isEmpty());
        EXPECT_EQ(dialogs.messages.last().text, LoadResString(1461));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The unload was asked for while the job ran; the window outlives the job and goes only
        // now. The row ends here because w points to a destroyed window, and the closing box
        // belongs to the main window instead.
        if (row.programEnds) {
            EXPECT_EQ(dialogs.messages.last().owner, &main_) << "the box of a window that has gone";
            EXPECT_TRUE(guard.isNull()) << "gone once its job has ended";
            continue;
        }
        ASSERT_FALSE(guard.isNull());
        EXPECT_EQ(dialogs.messages.last().owner, w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->jobRunning());
        EXPECT_TRUE(w->Cmd_Close->isEnabled());
        EXPECT_TRUE(w->Cmd_ReadNav->isEnabled());
        // The output-mode commands follow the nav type the job left (the simulated GT is of nav type 0).
        const bool outputMode = w->Cbo_NavType->currentIndex() >= 1;
        EXPECT_EQ(w->Cmd_CodeOutputMode->isEnabled(), outputMode);
        EXPECT_EQ(w->Opt_Output[0]->isEnabled(), outputMode);
        // close() returns whether the window accepted it, so this also shows that an attempt
        // refused during the job has left nothing behind that blocks closing.
        EXPECT_TRUE(w->close()) << "once the job has ended the window closes";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
    }
}

// The counterpart of the busy rows: with no job running, each way of closing has to destroy the
// window and also clear the pointer that loaded() returns, or the next instance() could hand out a
// dead window.
TEST_F(NavWindowTest, WithoutAJobCloseEscAndTheTitleBarCloseTheWindow) {
    const std::pair<const char*, std::function<void(NavCodingWindow&)>> ways[] = {
        {"Close", [](NavCodingWindow& w) { w.Cmd_Close->click(); }},
        {"Esc", [](NavCodingWindow& w) { qmtest::pressEsc(&w); }},
        {"title bar", [](NavCodingWindow& w) { w.close(); }},
    };
    for (const auto& [name, closeIt] : ways) {
        NavCodingWindow* w = NavCodingWindow::instance();
        w->show();
        QPointer<NavCodingWindow> guard(w);
        closeIt(*w);
        // Closing only schedules the deletion; without this the guard would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull()) << name;
        EXPECT_EQ(NavCodingWindow::loaded(), nullptr) << name;
    }
    EXPECT_TRUE(SettingExists(QStringLiteral("navLanguage1"))) << "the settings were saved";
}

TEST_F(NavWindowTest, TextsComeFromTheLanguageFileAndSwitchWithoutTouchingLists) {
    NavCodingWindow& w = window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Navigation"));
    EXPECT_EQ(w.Cmd_Close->text(), LoadResString(807));
    EXPECT_EQ(w.Label13->text(), LoadResString(1404) + u':');
    // The second argument picks a part of the numbered text, and a tool tip gets a space on either
    // side. Without the argument part 1 is taken, as the placeholder 1404.1 further down shows.
    EXPECT_EQ(w.Cbo_Region->toolTip(), u' ' + LoadResString(1404, 2) + u' ');
    EXPECT_EQ(w.Cbo_Model->toolTip(), u' ' + LoadResString(1406, 4) + u' ');
    // The text holds %% where the number of the language goes; index 2 is the third language, so
    // it becomes 3.
    EXPECT_EQ(w.Lbl_Lang[2]->text(), LoadResString(1427).replace(QStringLiteral("%%"), QStringLiteral("3")) + u':');
    EXPECT_EQ(w.Cmd_ResetAdaptiveValues->text(), LoadResString(1423));
    EXPECT_TRUE(w.Cmd_QueryVIN->toolTip().contains(QStringLiteral("light module"))) << "where the VIN comes from";
    EXPECT_EQ(w.Cmd_Diagnostics->toolTip(), u' ' + LoadResString(1421, 2) + u' ');
    // The hint quotes the caption of the Reset button, so the two have to change together.
    EXPECT_TRUE(w.Label5->text().contains(w.Cmd_Reset->text()));
    EXPECT_EQ(w.Label16->textFormat(), Qt::PlainText);
    // The line starts 10 twips, converted to pixels, after the end of the label, so its place
    // depends on the label's width.
    EXPECT_EQ(w.Line2->x(), w.Label14->x() + w.Label14->width() + twipsToPixelsX(10));

    // A small program font gives the language note an empty line between its second and third texts.
    const QString crLf = QStringLiteral("\r\n");
    EXPECT_FALSE(w.Label9->text().contains(LoadResString(1429) + crLf + crLf));
    // The size only takes effect on the note when the texts are loaded again, so it is set before
    // the reload of the same language.
    app::AppFont.Size = 8;
    w.loadLngResource(QStringLiteral("EN"));
    EXPECT_TRUE(w.Label9->text().contains(LoadResString(1429) + crLf + crLf));

    // Another language, one that lacks most texts: captions change, list entries stay.
    const QString region0 = w.Cbo_Region->itemText(0);
    const qmtest::TempProgramDir program;
    // Each line is a text number, a semicolon and the text. Only 1425, the caption of Code Nav, is
    // among the texts checked below; 1404 is left out on purpose to reach the placeholder.
    program.writeLngFile(QStringLiteral("QuillmarXX.lng"), {QStringLiteral("1425;Write"), QStringLiteral("1441;Elsewhere")});
    w.loadLngResource(QStringLiteral("XX"));
    EXPECT_EQ(w.Cmd_CodeNav->text(), QStringLiteral("Write"));
    // A missing text becomes a placeholder naming its number and part, and the caption's colon is
    // still added after it.
    EXPECT_EQ(w.Label13->text(), QStringLiteral("Lng Text 1404.1 not found:"));
    EXPECT_EQ(w.Cbo_Region->itemText(0), region0);
}
