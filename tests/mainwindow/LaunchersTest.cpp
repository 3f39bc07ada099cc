// The Scan, Code, Status and Tools launchers through the real main window: what each item opens or runs, how the
// window is given its icon, caption and tag, where errors end, the E31 and D-Bus markers, the device picker behind
// getDevice, and that no item or button the user can choose does nothing.
#include "LauncherStandIns.h"
#include "MainFormFixture.h"
#include "PickerUser.h"

#include "emulators/MidWindow.h"
#include "coding/radio/RadWindow.h"
#include "frame/widgets/AddCommentWindow.h"
#include "frame/core/ByteText.h"
#include "frame/widgets/OptionsDialog.h"
#include "frame/widgets/WindowRegistry.h"
#include "link/LinkEngine.h"
#include "support/RecordingLogSink.h"
#include "viewer/DeviceSelect.h"
#include "viewer/FileViewer.h"
#include "viewer/FlexGrid.h"
#include "viewer/ItemDetails.h"
#include "mainwindow/DiagnosticsBridge.h"
#include "mainwindow/LinkShell.h"
#include "mainwindow/MenuTable.h"
#include "mainwindow/StartupWiring.h"
#include "mainwindow/ViewerBridge.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolBar>

namespace {

using qm::launch::Action;
using qmtest::MainFormTest;
using qmtest::PickerUser;

// Gives the tests a main window whose launcher items have known captions. No diagnostics job is
// wired here: a test that needs one creates a LauncherStandIns or installs the real services,
// mostly before load(), so that the load already finds the items available.
class Launchers : public MainFormTest {
protected:
    Launchers() {
        // Must be written before the form loads, as the captions come from there. Text 3020 is the
        // title the device picker shows in the modal test further down.
        writeTexts(qmtest::mainWindowTexts() +
                   QStringList{"150;&Light Control Module…", "151;&Navigation…", "153;Tele&phone…", "156;&DSP…", "152;&TV…", "157;&Radio…", "160;&Navigation", "161;&Radio", "163;&DME", "162;&PDC", "154;Cl&ock", "170;&K1200 Radio Controller", "171;&Check Control Display",
                               "172;&On-Board Monitor", "173;&Steering Wheel Buttons", "184;Add &Comment",
                               "1017;Unknown", "3020;Device", "3021;Pick one", "3022;Module", "3023;All of them"});
    }
    // Launcher windows stay loaded after a test and would be found again by the next one. Child
    // widgets are left to their parents, and the form to the base fixture, whose members still
    // exist while this destructor runs.
    ~Launchers() override {
        for (QWidget* w : qm::LoadedWindows())
            if (w != form.get() && w->isWindow()) delete w;
    }

    // The load's own boxes (no COM port here) are not the launchers'.
    void load(const QString& commandLine = {}) {
        loadForm(commandLine);
        dialogs.messages.clear();
    }
    // Gives null when no window is loaded under that name, which tests use to check that a dialog
    // was unloaded.
    static QWidget* window(const char* name) { return qm::FindLoadedWindow(QString::fromLatin1(name)); }
};

TEST_F(Launchers, NoItemIsDisabledWithoutAReasonAndWiringAJobMakesItsItemUsable) {
    load();
    // This fixture wires no diagnostics job: their items alone are disabled, as every window has its loader.
    for (const auto& r : qm::launch::rows()) {
        const bool opensWindow = r.action == Action::OpenWindow;
        if (opensWindow) {
            EXPECT_NE(r.load, nullptr) << r.item;
        }
        // The table's answer and the item's state are checked separately, because the item keeps
        // its state until the guards are refreshed.
        EXPECT_EQ(qm::launch::isAvailable(r), opensWindow) << r.item;
        EXPECT_EQ(item(r.item)->isEnabled(), opensWindow) << r.item;
    }
    QAction* editor = form->toolbarButton(0, QStringLiteral("editor"));
    EXPECT_TRUE(editor->isEnabled()) << "the message editor is built";
    // Chosen anyway (a script or a stale shortcut): nothing opens, no box.
    form->runCommand(QStringLiteral("menuCodeSaveRawData"));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    {
        const qmtest::LauncherStandIns standIns;  // the jobs wired
        form->refreshCommandGuards();
        for (const auto& r : qm::launch::rows()) EXPECT_TRUE(item(r.item)->isEnabled()) << r.item;
        EXPECT_TRUE(editor->isEnabled());
    }
    form->refreshCommandGuards();
    EXPECT_FALSE(item(QStringLiteral("menuCodeSaveRawData"))->isEnabled());
    EXPECT_TRUE(editor->isEnabled());

    // Wired as the program's start wires them: every item is usable after the load.
    qm::installDiagnosticsServices();
    // No refresh is called here: the load itself has to bring the items up to date.
    load();
    for (const auto& r : qm::launch::rows()) EXPECT_TRUE(item(r.item)->isEnabled()) << r.item;
}

TEST_F(Launchers, NoVisibleUsableItemOrButtonIsWithoutItsCommand) {
    qm::installViewerServices();  // a live-data viewer is open and active: the most items are usable
    load();
    QList<QAction*> actions;
    // Collects the end items only; an action with a submenu is entered, not listed. It is a
    // std::function because a plain lambda could not call itself by name.
    std::function<void(const QMenu*)> walk = [&](const QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->menu()) walk(a->menu());
            else actions << a;
        }
    };
    for (QAction* title : form->menuBar()->actions()) walk(title->menu());
    // The pop-up menus don't hang on the menu bar, so the walk above misses them.
    for (const char* popup : {"mnuPopup", "mnuToolbarPopup", "mnuMdiPopup"}) walk(form->menu(QString::fromLatin1(popup)));
    for (int bar : {0, 1})
        for (QAction* a : form->Toolbar1(bar)->actions())
            if (form->buttonStyle(a) != qm::ButtonStyle::Placeholder && !a->objectName().isEmpty()) actions << a;

    int usable = 0;
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
        if (a->objectName() == QLatin1String("test")) continue;  // the buffer toolbar's own button
        ++usable;
        // Two things can be missing: the name of a command on the action, or a command under that
        // name. Either would leave a button that does nothing.
        const QString command = form->commandNameOf(a);
        EXPECT_FALSE(command.isEmpty()) << a->objectName().toStdString();
        EXPECT_TRUE(form->hasCommand(command)) << a->objectName().toStdString();
    }
    // Keeps the test from passing on an empty or nearly empty list, should the walk find nothing.
    EXPECT_GT(usable, 10);
}

// Start-up's wiring is all the menus need: after the load, every item of the menu table that is shown has its
// command (a launcher its window or its diagnostics job), and so does every toolbar button. The one exception a
// table may declare is a launcher row without a window to open yet; items without a command are never shown.
TEST_F(Launchers, AfterStartupsWiringAndTheLoadEveryShownItemAndButtonHasItsCommand) {
    qm::installMainWindowServices();
    load();
    qm::FileViewer* live = qm::liveDataViewer();
    ASSERT_NE(live, nullptr) << "the load opened the live-data viewer through the real opener";
    // The grid's pop-up picks its items as it opens: the menus as the user sees them.
    live->MSFlexGridPopupMenu(live->MSFlexGrid1, false, 0, 0);
    // Only the choice of items made while opening is needed; the open menu itself must not stay up
    // during the checks.
    form->menu(QStringLiteral("mnuPopup"))->close();
    for (const qm::menus::MenuRow& row : qm::menus::rows()) {
        // Submenu titles and separators have no command of their own.
        if ((row.flags & qm::menus::Submenu) || QLatin1String(row.caption) == QLatin1String("-")) continue;
        const QString name = QString::fromLatin1(row.name);
        const qm::launch::LauncherRow* launcher = qm::launch::rowFor(name);
        // Such a row has no loader, so it must have no command either. The check of visibility
        // below doesn't apply to it.
        if (launcher && launcher->action == Action::OpenWindow && !launcher->load) {
            EXPECT_FALSE(form->hasCommand(name)) << row.name;
            continue;
        }
        if (launcher) {
            EXPECT_TRUE(form->hasCommand(name)) << row.name;
        }
        if (!form->hasCommand(name)) {
            EXPECT_FALSE(item(name)->isVisible()) << row.name << " is shown and does nothing";
            EXPECT_FALSE(item(name)->isEnabled()) << row.name;
        }
    }
    for (int bar : {0, 1}) {
        for (QAction* button : form->Toolbar1(bar)->actions()) {
            const QString command = form->commandNameOf(button);
            // A button without a command name is passed over here, so this loop proves only that a
            // name, where given, leads to a command.
            if (!command.isEmpty()) {
                EXPECT_TRUE(form->hasCommand(command)) << button->objectName().toStdString();
            }
        }
    }
}

TEST_F(Launchers, EveryRowOpensTheWindowItNamesModelessWithTheIconTagAndCaptionItDeclares) {
    const qmtest::LauncherStandIns standIns;
    load();
    // Set after the load, so the windows have to take the icon the form has when the item is
    // chosen, not one remembered from the start.
    form->setWindowIcon(QIcon(QStringLiteral(":/icons/tools.svg")));
    for (const auto& r : qm::launch::rows()) {
        // A modal row would block in runCommand until someone closed the dialog; Options has its
        // own test with a timer for that.
        if (r.action != Action::OpenWindow || r.modal) continue;
        SCOPED_TRACE(r.item);
        // An item caption no window has of its own.
        item(r.item)->setText(QStringLiteral("&Chosen %1").arg(QLatin1String(r.item)) + QChar(0x2026));
        form->runCommand(QString::fromLatin1(r.item));
        QWidget* w = window(r.window);
        ASSERT_NE(w, nullptr);
        // value() gives an empty record if the loader never ran, and the comparison with the found
        // window then fails.
        const qmtest::LauncherStandIns::Load load = standIns.loads.value(QString::fromLatin1(r.item));
        EXPECT_EQ(w, load.window.data()) << "the window registered under the row's name is the one it loaded";
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isWindow());
        // A parent and isWindow() together mean a separate window that is still owned by the main
        // form.
        EXPECT_EQ(w->parentWidget(), form.get());
        EXPECT_EQ(w->windowModality(), Qt::NonModal);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Equal cache keys mean the very same icon, not just one that looks alike.
        EXPECT_EQ(w->windowIcon().cacheKey(), form->windowIcon().cacheKey());
        // The item's caption, or the one the window gave itself in its load.
        const QString caption =
            r.menuCaption ? QStringLiteral("Chosen %1").arg(QLatin1String(r.item)) : load.caption;
        EXPECT_FALSE(caption.isEmpty());
        EXPECT_EQ(w->windowTitle(), caption);
        // An empty tag in the row declares nothing, so the window's tag is not checked then.
        if (*r.tag) {
            EXPECT_EQ(qm::controlTag(w), QString::fromLatin1(r.tag));
        }
    }
    // The caption follows the language of the moment.
    writeTexts(qmtest::mainWindowTexts() + QStringList{"173;&Lenkradtasten"});
    // Reading the language again replaces the item texts. The MFL window is still open from the
    // loop, so the new title shows that a second open renews the caption of a loaded window.
    form->loadLngResource(QStringLiteral("EN"));
    form->runCommand(QStringLiteral("menuMFL"));
    EXPECT_EQ(window("MFL")->windowTitle(), QStringLiteral("Lenkradtasten"));
}

// One window serves both MID items. The tag has to be there before its load, since the load builds
// the layout by it; a tag set afterwards would leave the front unit's buttons in place.
TEST_F(Launchers, TheRearDisplayOpenedFirstPlaysTheRearDeviceFromItsLoad) {
    qm::SaveSetting(QStringLiteral("AppTestMode"), 1);  // its load's frames come back as echoes
    load();
    form->runCommand(QStringLiteral("menuMIDrear"));
    qm::MidWindow* mid = qm::MidWindow::loaded();
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->sender(), 0xA0);
    EXPECT_TRUE(mid->Cmd_m->isHidden()) << "its load built the rear unit";
    EXPECT_EQ(qm::controlTag(mid), QStringLiteral("R"));
    EXPECT_EQ(mid->windowTitle(), QStringLiteral("Rear MID (FID)"));

    // The other item: the same window takes the front role and caption at once.
    form->runCommand(QStringLiteral("menuMIDfront"));
    // No second window may appear: the same pointer comes back, with the sender changed from 0xA0
    // to 0xC0.
    EXPECT_EQ(qm::MidWindow::loaded(), mid);
    EXPECT_EQ(mid->sender(), 0xC0);
    EXPECT_EQ(mid->windowTitle(), QStringLiteral("Front MID (MID)"));
    delete mid;
}

// Covers both ways of coming back: the comment window is still open when its item is chosen again,
// the RAD window is hidden. Text typed by the user has to survive either way.
TEST_F(Launchers, ASecondOpenBringsTheSameWindowBackWithItsStateKept) {
    load();
    form->runCommand(QStringLiteral("menuToolsAddComment"));
    qm::AddCommentWindow* comment = qm::AddCommentWindow::loaded();
    ASSERT_NE(comment, nullptr);
    comment->Text1->setPlainText(QStringLiteral("half a comment"));
    form->runCommand(QStringLiteral("menuCodeRAD"));
    qm::RadWindow* rad = qm::RadWindow::loaded();
    ASSERT_NE(rad, nullptr);
    rad->txt_SN->setText(QStringLiteral("kept"));
    // Hidden, not closed, so it stays loaded and the next open has to show it again.
    rad->hide();

    form->runCommand(QStringLiteral("menuToolsAddComment"));
    form->runCommand(QStringLiteral("menuCodeRAD"));
    EXPECT_EQ(qm::AddCommentWindow::loaded(), comment);
    EXPECT_EQ(comment->Text1->toPlainText(), QStringLiteral("half a comment"));
    EXPECT_EQ(window("RAD"), rad);
    EXPECT_EQ(rad->txt_SN->text(), QStringLiteral("kept"));
    EXPECT_TRUE(rad->isVisible());
    // The lookup by name gives one window only and would not reveal a second, so the whole list is
    // counted.
    int lcmWindows = 0;
    for (QWidget* w : qm::LoadedWindows()) lcmWindows += qm::LoadedWindowName(w) == QLatin1String("RAD");
    EXPECT_EQ(lcmWindows, 1);
}

TEST_F(Launchers, OptionsRunsModalWithTheIconAndIsUnloadedAfterwards) {
    load();
    form->setWindowIcon(QIcon(QStringLiteral(":/icons/tools.svg")));
    bool modal = false;
    qint64 icon = 0;
    // The timer is set before the command because the command doesn't return while the dialog is
    // open. It fires inside the dialog's own event loop, and reject() ends that loop.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<qm::OptionsDialog*>(QApplication::activeModalWidget())) {
            modal = dialog->isModal();
            icon = dialog->windowIcon().cacheKey();
            dialog->reject();
        }
    });
    form->runCommand(QStringLiteral("menuToolsOptions"));
    // Also shows that the timer found the dialog at all: without one, the flag stays false.
    EXPECT_TRUE(modal);
    EXPECT_EQ(icon, form->windowIcon().cacheKey());
    EXPECT_EQ(window("Options"), nullptr);
}

// Checks two separate marks of the rows: `e31` disables an item but leaves it shown, `dbus` hides
// it or the submenu it belongs to.
TEST_F(Launchers, TheE31DialectDisablesAndTheDBusHidesTheMarkedLaunchers) {
    const qmtest::LauncherStandIns standIns;
    load(QStringLiteral("-e31"));
    for (const auto& r : qm::launch::rows()) EXPECT_EQ(item(r.item)->isEnabled(), !r.e31) << r.item;

    qm::app::BetaBuild = false;  // the on-board monitor stays hidden outside a beta build
    load();
    const QSet<QString> hiddenOnDBus = {"menuScanInfo(4)", "menuCodeClock"};
    const QStringList emulators = {"menuMFL", "menuCheckControl", "menuBMBT", "menuK1200radioController",
                                   "menuMIDfront", "menuMIDrear"};
    for (const auto& r : qm::launch::rows()) {
        const QString name = QString::fromLatin1(r.item);
        // First the table is checked against the two lists here. For example, menuCodeClock is
        // marked but is no emulator, menuMFL is marked as one, and menuCodeNav is neither.
        EXPECT_EQ(qm::launch::inMenu(name, QString::fromLatin1(qm::launch::kEmulateMenu)), emulators.contains(name))
            << r.item;
        // The emulators go with their submenu; the others marked go one by one.
        EXPECT_EQ(r.dbus, emulators.contains(name) || hiddenOnDBus.contains(name)) << r.item;
    }
    // Membership reaches through nested menus: menuMIDrear lies in the emulator submenu, which in
    // turn lies in MenuBar(6).
    EXPECT_TRUE(qm::launch::inMenu(QStringLiteral("menuMIDrear"), QStringLiteral("MenuBar(6)")));
    EXPECT_FALSE(qm::launch::inMenu(QStringLiteral("menuCodeNav"), QStringLiteral("MenuBar(6)")));
    // Read before the switching, since this item is hidden for a reason of its own. Neither hiding
    // the submenu nor bringing it back may change that.
    const bool bmbtShown = item(QStringLiteral("menuBMBT"))->isVisible();
    // First hidden, then shown again, so that the second round proves the way back and not just
    // the starting state.
    for (const bool dbus : {true, false}) {
        SCOPED_TRACE(dbus ? "D-Bus" : "back to I/K-Bus");
        form->linkShell().setDBusMenusHidden(dbus);
        EXPECT_EQ(item(QStringLiteral("mnuTEmulate"))->isVisible(), !dbus);
        // The Tools menu stays, with Options, the message editor and the comment window.
        for (const char* name : {"menuScan(0)", "menuScan(1)", "menuScanInfo(3)", "menuCodeNav", "mnuSPDC",
                                 "MenuBar(6)", "menuToolsOptions", "mnuMsgEditor", "menuToolsAddComment"})
            EXPECT_TRUE(item(QString::fromLatin1(name))->isVisible()) << name;
        for (const QString& name : hiddenOnDBus) EXPECT_EQ(item(name)->isVisible(), !dbus) << name.toStdString();
        EXPECT_EQ(item(QStringLiteral("menuBMBT"))->isVisible(), bmbtShown);
    }
}

// Lets every launcher fail, a window in its load and a job in its run, once with each of two error
// numbers. With 5 the row's source must head the message; with 18 neither a box nor a log line may
// appear.
TEST_F(Launchers, ErrorsEndWithTheSourceOfTheirRowAndAUserCancelShowsNothing) {
    qmtest::LauncherStandIns standIns;
    load();
    // The single-module scan asks for a device before it runs its job. The picker is answered with
    // OK, so that the job is reached and can fail.
    const PickerUser user([](qm::DeviceSelect& picker) { picker.Cmd_OK->click(); });

    // The source the error box is shown with, before the source of the failing window or job; "" for none.
    const std::pair<const char*, const char*> cases[] = {
        {"menuScan(0)", "menuScan_Click(0).Job"},
        {"menuScan(1)", "menuScan_Click(1).Job"},
        {"menuScan(2)", "menuScan_Click(2).Job"},
        {"menuScanClearDTC", "menuScanClearDTC_Click.Job"},
        {"menuScanInfo(3)", "menuScanInfo_Click(3).Job"},
        {"menuScanInfo(4)", "menuScanInfo_Click(4).Job"},
        {"menuCodeLCM", "menuCodeLCM_Click.Form_Load"},
        {"menuCodeRAD", "menuCodeRAD_Click.Form_Load"},
        {"menuCodeNav", "menuCodeNav_Click.Form_Load"},
        {"menuCodeTV", "menuCodeTV_Click.Form_Load"},
        {"menuCodeDSP", "menuCodeDSP_Click.Form_Load"},
        {"menuCodeTEL", "menuCodeTEL_Click.Form_Load"},
        {"menuCodeClock", "menuCodeClock_Click.Form_Load"},
        {"menuCodeSaveRawData", "menuCodeSaveRawData_Click.Job"},
        {"mnuSNav", "mnuSNav_Click.Job"},
        {"mnuSRadio", "mnuSRadio_Click.Form_Load"},
        {"mnuSPDC", "mnuSPDC_Click.Form_Load"},
        {"mnuSDME", "mnuSDME_Click.Job"},
        {"menuToolsAddComment", "menuToolsAddComment_Click.Form_Load"},
        {"menuMFL", "menuMFL_Click.Form_Load"},
        {"menuCheckControl", "menuCheckControl_Click.Form_Load"},
        {"menuBMBT", ""},
        {"menuK1200radioController", "menuK1200radioController_Click.Form_Load"},
        {"menuMIDfront", "menuMIDfront_Click.Form_Load"},
        {"menuMIDrear", "menuMIDrear_Click.Form_Load"},
        {"mnuMsgEditor", "mnuMsgEditor_Click.Form_Load"},
        {"menuToolsOptions", "MenuToolsOptions_Click.Form_Load"},
    };
    // A row added to the launcher table fails here until it gets a case above. Only the number is
    // compared, not the names.
    ASSERT_EQ(std::size(cases), qm::launch::rows().size());
    for (const qint32 number : {5, 18}) {
        // Set after the load, so only the chosen commands fail.
        standIns.failWith = number;
        for (const auto& [name, source] : cases) {
            SCOPED_TRACE(QStringLiteral("%1, error %2").arg(QString::fromLatin1(name)).arg(number).toStdString());
            dialogs.messages.clear();
            dialogs.answers.enqueue(qm::ResultNo);  // no error report
            qmtest::RecordingLogSink log;
            form->runCommand(QString::fromLatin1(name));
            // With no box shown, as for 18 or menuBMBT, the answer is never taken. Left in the
            // queue, it would answer a question of the next case.
            dialogs.answers.clear();
            if (number == 18) {
                EXPECT_TRUE(dialogs.messages.isEmpty());
                EXPECT_TRUE(log.lines.isEmpty());
            } else if (*source) {
                ASSERT_EQ(dialogs.messages.size(), 1);
                EXPECT_TRUE(dialogs.messages[0].title.startsWith(QStringLiteral("Quillmar")));
                ASSERT_FALSE(log.lines.isEmpty());
                EXPECT_EQ(log.lines[0], QStringLiteral("! ERROR: ") + QString::fromLatin1(source));
            } else {
                EXPECT_TRUE(dialogs.messages.isEmpty());
                // This row's error ends as a warning in the log. The whole list is compared, so
                // there must be no other line.
                EXPECT_EQ(log.lines, QStringList{"! WARNING: menuBMBT_Click.Form_Load - It failed"});
            }
        }
    }
}

TEST_F(Launchers, ScanAndStatusItemsHandTheirModeAddressAndCaptionToTheDiagnosticsJobs) {
    qmtest::LauncherStandIns jobs;
    load();
    // Not expected to be used: it is here to note any request for a device, and its list must
    // still be empty at the end.
    const PickerUser user([](qm::DeviceSelect& picker) { picker.Cmd_OK->click(); });
    const std::pair<const char*, QString> cases[] = {
        {"menuScan(1)", "LoadAndrunScan 1 "},
        {"menuScan(2)", "LoadAndrunScan 2 "},
        {"menuScanInfo(3)", "LoadAndrunScan 3 "},
        {"menuScanInfo(4)", "LoadAndrunScan 4 "},
        {"menuScanClearDTC", "clearFaultCodesFmDevice"},
        {"menuCodeSaveRawData", "SaveRawCodingData"},
        {"mnuSNav", QStringLiteral("showDeviceIOstatus 127 ") + item(QStringLiteral("mnuSNav"))->text()},
        {"mnuSDME", QStringLiteral("showDeviceIOstatus 18 ") + item(QStringLiteral("mnuSDME"))->text()},
    };
    for (const auto& [name, call] : cases) {
        jobs.calls.clear();
        form->runCommand(QString::fromLatin1(name));
        EXPECT_EQ(jobs.calls, QStringList{call}) << name;
    }
    EXPECT_TRUE(item(QStringLiteral("mnuSNav"))->text().startsWith(QLatin1Char('&')));  // the readout strips it
    EXPECT_TRUE(user.options.isEmpty());  // none of them asked for a device here
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Launchers, ABusCommandChosenDuringAPollsTurnRunsOnceTheTurnHasEndedAndIsNeverRefused) {
    qmtest::LauncherStandIns jobs;
    load();
    for (const char* name : {"menuScan(1)", "menuScanClearDTC", "menuCodeSaveRawData", "mnuSDME"}) {
        SCOPED_TRACE(name);
        jobs.calls.clear();
        {
            // Holds the bus as a poll would, until the inner block ends. The object has to be kept
            // in a variable; a temporary would give the turn back at once.
            const qm::BusJob turn = form->link().tryBusTurn();
            ASSERT_TRUE(bool(turn));
            form->runCommand(QString::fromLatin1(name));
            EXPECT_TRUE(jobs.calls.isEmpty()) << "waits for the turn";
        }
        // The waiting command is started from the event loop, not from the end of the turn itself,
        // so the events have to be run before the count.
        QCoreApplication::processEvents();
        // Exactly one call: the command was neither lost while it waited nor run twice.
        EXPECT_EQ(jobs.calls.size(), 1);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Launchers, SingleModuleAndClearFaultCodesAskForTheDeviceFirstAndACancelDoesNothingMore) {
    qmtest::LauncherStandIns jobs;
    jobs.clearFaultCodes = [this] {
        const QString device = form->getDevice(0);
        if (device.isEmpty()) qm::raiseError(qm::err::UserInterrupt, {}, QStringLiteral("clearFaultCodesFmDevice"));
        form->setProperty("cleared", device);
    };
    load();
    {
        // In a block of its own, so that this user is gone before the one that chooses a device
        // takes over.
        const PickerUser cancel([](qm::DeviceSelect& picker) { picker.Cmd_Cancel->click(); });
        form->runCommand(QStringLiteral("menuScan(0)"));
        // The two items differ on a cancel: the scan asks first and never reaches its job, while
        // the clearing job is entered and gives up inside.
        EXPECT_TRUE(jobs.calls.isEmpty());
        form->runCommand(QStringLiteral("menuScanClearDTC"));
        EXPECT_EQ(jobs.calls, QStringList{"clearFaultCodesFmDevice"});
        EXPECT_FALSE(form->property("cleared").isValid());
        // Each item asked once, both without offering all devices.
        EXPECT_EQ(cancel.options, (QStringList{"0", "0"}));
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
    jobs.calls.clear();
    const PickerUser user([](qm::DeviceSelect& picker) {
        EXPECT_TRUE(picker.chk_AllDevices->isHidden());
        PickerUser::choose(picker, 0x3B);
        picker.Cmd_OK->click();
    });
    form->runCommand(QStringLiteral("menuScan(0)"));
    // Mode 0, and the chosen address 0x3B in decimal: 3 * 16 + 11 = 59.
    EXPECT_EQ(jobs.calls, QStringList{"LoadAndrunScan 0 59"});
    form->runCommand(QStringLiteral("menuScanClearDTC"));
    EXPECT_EQ(form->property("cleared").toString(), QStringLiteral("59"));
}

// Each case gives the options of the request, what the user does in the picker and the text that
// must come back. Cancel, the title bar and Esc all give the same empty text, so callers have one
// value to test for.
TEST_F(Launchers, GetDeviceGivesEmptyOnCancelAllOnlyWhenOfferedAndTickedElseTheDecimalAddress) {
    load();
    struct Case {
        const char* name;
        int options;
        std::function<void(qm::DeviceSelect&)> act;
        const char* result;
    };
    const Case cases[] = {
        {"Cancel", 1, [](qm::DeviceSelect& p) { p.Cmd_Cancel->click(); }, ""},
        {"title-bar close", 1, [](qm::DeviceSelect& p) { p.close(); }, ""},
        {"Esc", 0, [](qm::DeviceSelect& p) { p.reject(); }, ""},
        {"all ticked", 1,
         [](qm::DeviceSelect& p) {
             p.chk_AllDevices->setChecked(true);
             p.Cmd_OK->click();
         },
         "All"},
        {"one device with all offered", 1,
         [](qm::DeviceSelect& p) {
             p.chk_AllDevices->setChecked(false);
             // The addresses come back in decimal: 0x7F as "127" and 0x11 in the last case as
             // "17".
             PickerUser::choose(p, 0x7F);
             p.Cmd_OK->click();
         },
         "127"},
        {"all never offered", 0,
         [](qm::DeviceSelect& p) {
             p.chk_AllDevices->setChecked(true);  // stored from before, but not shown
             PickerUser::choose(p, 0x11);
             p.Cmd_OK->click();
         },
         "17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each round, so its list holds the one request of this case.
        const PickerUser user(c.act);
        EXPECT_EQ(form->getDevice(c.options), QString::fromLatin1(c.result));
        EXPECT_EQ(user.options, QStringList{QString::number(c.options)});
        EXPECT_EQ(window("DeviceSelect"), nullptr);  // unloaded again
    }
    // The real modal run, closed through the title bar.
    QString shownTitle;
    // No PickerUser is in force any more, so the picker really runs its own event loop. The timer
    // has to be set first, as getDevice doesn't return before the picker closes.
    QTimer::singleShot(0, [&] {
        if (auto* picker = qobject_cast<qm::DeviceSelect*>(QApplication::activeModalWidget())) {
            shownTitle = picker->windowTitle();
            picker->close();
        }
    });
    EXPECT_EQ(form->getDevice(1), QString());
    // Would be empty if the timer had found no picker, so it also proves that the dialog was
    // shown.
    EXPECT_EQ(shownTitle, QStringLiteral("Device"));
}

TEST_F(Launchers, ItemDetailsOpenForAGridWithTheIconAndNothingForOtherControls) {
    load();
    form->setWindowIcon(QIcon(QStringLiteral(":/icons/tools.svg")));
    QLineEdit box;
    form->ShowItemDetails(&box, 0);
    // A control that is no grid is passed over quietly; not even a hidden details window may be
    // loaded.
    EXPECT_EQ(qm::ItemDetails::loaded(), nullptr);

    qm::FlexGrid grid;
    // One row to begin with, so AddItem puts the data in row 1, and the tabs spread it over the
    // three columns. The row is made current only after it exists.
    grid.setRows(1);
    grid.setCols(3);
    grid.AddItem(QStringLiteral("1\t2012-09-15 08:04:31.045\t3B 05 68 A0 01 C1"));
    grid.setRow(1);
    form->ShowItemDetails(&grid, 1);
    qm::ItemDetails* details = qm::ItemDetails::loaded();
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isVisible());
    EXPECT_FALSE(details->isModal());
    EXPECT_EQ(details->windowIcon().cacheKey(), form->windowIcon().cacheKey());
    // Ends the window before the grid, which is a local and goes when the test's body is left.
    delete details;
}

}  // namespace

