/*
 * Runs the main window's load and unload and checks what they leave behind: start-up log, timers,
 * window state, message boxes, port list and log files. A test first puts settings, texts,
 * recorder switches and queued answers in place, because the load reads them as it goes, and then
 * calls loadForm. Where something must be set on the window before its load, or the load itself is
 * expected to raise, makeForm and MDIForm_Load are called apart. The checks then compare the
 * recorded boxes and calls with the state of the window. Tests with a table of cases load a new
 * window for each case, and settings last from one to the next.
 */
#include "MainFormFixture.h"

#include "frame/core/Cp1252.h"
#include "frame/core/QmError.h"
#include "frame/widgets/Twips.h"
#include "support/ErrorMatchers.h"
#include "support/FileBytes.h"
#include "support/FullDisk.h"
#include "support/PtyBus.h"
#include "support/RecordingLogSink.h"
#include "support/TextFit.h"
#include "frame/widgets/WindowRegistry.h"
#include "coding/nav/NavCodingWindow.h"
#include "link/LinkEngine.h"
#include "link/Seams.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QEventLoop>
#include <QTimer>
#include <QtSerialPort/QSerialPort>

#include <functional>
#include <memory>

namespace {

using qmtest::MainFormTest;

// Notes the names of the windows as they close.
class CloseRecorder : public QObject {
public:
    // The list is held by reference and must outlive the recorder, so a test declares it first.
    explicit CloseRecorder(QStringList& closed) : closed_(closed) {}
    // Returning false lets the event go on to the window, which therefore still closes; the list
    // grows in the order of closing.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) closed_ << watched->objectName();
        return false;
    }

private:
    QStringList& closed_;
};

// Runs a real event loop for the given time, so that timers and posted events are handled. The
// timer can fire only inside exec, so its quit is not missed even with 0 ms.
void pumpEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST_F(MainFormTest, TheLoadWritesItsStepsToTheStartupLogInOrderOnlyWithSd) {
    // The lines every logged start shares, compared letter by letter with what the program writes,
    // its spelling included.
    const QStringList before = {"GUI form loading...",          "Setting Expert Mode...",
                                "Setting Expert Mode done.",    "Settings read.",
                                "Loading lng resources...",     "Loading lng resources done.",
                                "Refreshing Expert Mode...",    "Refreshing Expert Mode done.",
                                "Scanning COM ports...",        "Showing MDI form...",
                                "Refreshing Toolbar...",        "Setting iniital COM port...",
                                "Opening LiveData child...",    "Opening LiveData child done.",
                                "Starting Check for Updates routine..."};
    struct Case {
        bool startupLogging;
        int scriptEvents;
        QStringList expected;
    };
    // With 3 events the script line comes between the shared lines and the last one, and with none
    // it is left out. With logging off nothing is expected, though the 3 events are still there.
    const Case cases[] = {
        {true, 0, before + QStringList{"GUI form load done."}},
        {true, 3, before + QStringList{"Running script OnLoadEvent", "GUI form load done."}},
        {false, 3, {}},
    };
    for (const Case& c : cases) {
        // Without this the last case, which writes no log, would find the lines of the case before
        // it.
        QFile::remove(qm::dataPath(QStringLiteral("_StartupLog.log")));
        qm::app::StartupLogging = c.startupLogging;
        services.scriptEvents = c.scriptEvents;  // the services play the script engine's part of the load
        calls.clear();
        loadForm();
        // Switched off at once, so that nothing after the load adds to the log that is read next.
        qm::app::StartupLogging = false;
        // The load's own lines, in order; the bus link writes its port scan in between.
        QStringList loadLines;
        for (const QString& line : startupLogLines())
            if (before.contains(line) || line.startsWith(QStringLiteral("Running script")) ||
                line.startsWith(QStringLiteral("GUI form load done")))
                loadLines << line;
        EXPECT_EQ(loadLines, c.expected);
        // The load event depends on the number of events alone: in the third case it must run
        // although nothing is logged.
        EXPECT_EQ(calls.contains(QStringLiteral("executeOnEvent 2")), c.scriptEvents > 0);
    }
}

// The bus timers and the mouse poll run when the load ends, and the battery check unless it is switched off.
TEST_F(MainFormTest, Timers0_6_10AndTheBatteryCheckRunWhenTheLoadEnds) {
    struct Case {
        bool debug, expert;
        const char* batteryCheckOn;  // nullptr: not stored
        int battery;
        bool batteryRuns;
    };
    // The battery timer's interval is 10000 when debug and expert mode are both on, else 60000.
    // Whether it runs depends on the setting alone: unset, "1" and "2" let it run, "0" stops it in
    // either mode.
    for (const Case c : {Case{false, false, nullptr, 60000, true}, Case{true, false, "1", 60000, true},
                         Case{true, true, "2", 10000, true}, Case{false, false, "0", 60000, false},
                         Case{true, true, "0", 10000, false}}) {
        qm::app::DebugMode = c.debug;
        // Debug mode is set as a program flag, but expert mode is stored, because the load takes
        // it from the settings.
        qm::SaveSetting(QStringLiteral("AppExpertMode"), c.expert ? 1 : 0);
        // Settings outlive a pass of the loop, so the case "not stored" has to remove the value;
        // skipping the save would leave an earlier one in force.
        if (c.batteryCheckOn) qm::SaveSetting(QStringLiteral("AppBatteryCheckOn"), QString::fromLatin1(c.batteryCheckOn));
        else qm::DeleteSetting(QStringLiteral("AppBatteryCheckOn"));
        qm::SaveSetting(QStringLiteral("ComTimeout"), 450);
        qm::SaveSetting(QStringLiteral("ComBufferDisplayHoldTime"), 250);
        qm::SaveSetting(QStringLiteral("ComBufferDisplayDelayBeforeSizeReduction"), 2500);
        auto& f = loadForm();
        // The index is the timer's number. The three stored values come back here: 250 at timer 2,
        // 2500 at timer 3 and 450 at timer 5. They differ from one another, so a mix-up would
        // show.
        const int expected[qm::QuillmarMainForm::TimerCount] = {20, 200, 250, 2500, 0, 450, 1000,
                                                                5000, 0, c.battery, 100, 20, 20};
        for (int i = 0; i < qm::QuillmarMainForm::TimerCount; ++i) {
            EXPECT_EQ(f.timerInterval(i), expected[i]) << "timer " << i;
            // Timer 9 keeps its interval even when the battery check is off, so interval and
            // running are checked apart.
            EXPECT_EQ(f.timerTicking(i), i == 0 || i == 6 || i == 10 || (i == 9 && c.batteryRuns))
                << "timer " << i << " AppBatteryCheckOn " << (c.batteryCheckOn ? c.batteryCheckOn : "unset");
        }
    }
}

TEST_F(MainFormTest, TheSwitchesMinAndMaxDecideTheWindowStateElseTheSavedBoundsDo) {
    struct Case {
        QString commandLine;
        Qt::WindowState state;
    };
    // With both switches -min wins, whatever their order on the line suggests. A switch is found
    // anywhere in the text, so "x-maxy" maximizes, but its case counts: "-MIN" and "-MAX" leave
    // the saved bounds in force.
    const Case cases[] = {
        {"-min", Qt::WindowMinimized},       {"-max", Qt::WindowMaximized},
        {"-max -min", Qt::WindowMinimized},  {"-MIN", Qt::WindowNoState},
        {"x-maxy", Qt::WindowMaximized},     {"-MAX", Qt::WindowNoState},
    };
    for (const Case& c : cases) {
        // The third number is the height and the fourth the width, in twips: at 15 twips to the
        // pixel, 6000 and 12000 make a window 400 pixels high and 800 wide.
        qm::SaveSetting(QStringLiteral("AppWindowBoundsQuillmarMainForm"), QStringLiteral("1500,1200,6000,12000,0"));
        auto& f = loadForm(c.commandLine);
        // Qt::WindowNoState is 0, so the bit test can never hold for it; that case needs the
        // comparison.
        EXPECT_TRUE(f.windowState() & c.state || (c.state == Qt::WindowNoState && f.windowState() == Qt::WindowNoState))
            << c.commandLine.toStdString();
        if (c.state == Qt::WindowNoState) {
            EXPECT_EQ(f.width(), qm::twipsToPixelsX(12000)) << c.commandLine.toStdString();
            EXPECT_EQ(f.height(), qm::twipsToPixelsY(6000)) << c.commandLine.toStdString();
        }
    }
}

TEST_F(MainFormTest, TheWindowKeepsItsMinimumSize) {
    // Upper-case -MIN is not taken as a switch, so the window starts in its normal state and can
    // be resized.
    auto& f = loadForm(QStringLiteral("-MIN"));
    f.setWindowState(Qt::WindowNoState);
    f.resize(200, 100);
    pumpEvents(20);
    // One pixel of rounding is allowed. At 15 twips to the pixel, 10000 twips are 666.7 pixels; a
    // window of 666 pixels measures 9990 twips, which passes the limit of 9985. The 200 by 100
    // pixels asked for would be just 3000 by 1500.
    EXPECT_GE(qm::pixelsToTwipsX(f.width()), 10000 - 15);
    EXPECT_GE(qm::pixelsToTwipsY(f.height()), 5000 - 15);
}

TEST_F(MainFormTest, WithoutASerialDeviceOneInformationBoxFollowsTheShownWindowAndTheLoadGoesOn) {
    services.scriptEvents = 1;
    qm::app::DebugMode = true;  // where an error box would name its source
    bool visibleAtBox = false;
    // Called while the box is being answered, so it sees the window as it is at that moment of the
    // load, not afterwards.
    dialogs.onMessage = [&](const qmtest::RecordingDialogs::Message&) { visibleAtBox = form && form->isVisible(); };
    auto& f = loadForm();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // A plain information box: the text alone, no source tag, no error title.
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("No COM port was found."));
    EXPECT_EQ(dialogs.messages[0].style, qm::box::Information | qm::box::OkOnly);
    EXPECT_TRUE(dialogs.messages[0].title.startsWith(QStringLiteral("Quillmar - ")));
    EXPECT_TRUE(visibleAtBox);
    EXPECT_EQ(f.txt_pBarComPort()->text(), QString()) << "no port number beside the gauge";
    EXPECT_EQ(programEnds, 0);
    // The whole list is compared, so the order counts too: session, update check, then the
    // script's load event, which is here because scriptEvents is 1.
    EXPECT_EQ(calls, (QStringList{"newLiveDataSession", "checkForUpdatesIfDue silent=1", "executeOnEvent 2"}));
    EXPECT_TRUE(f.timerTicking(6) && f.timerTicking(0));
    EXPECT_FALSE(f.IsLoading());
    // Without a device the list still offers the scan, so the user can search again.
    EXPECT_EQ(f.Cbo_COM()->count(), 1);
    EXPECT_EQ(f.Cbo_COM()->itemText(0), QStringLiteral("Scan for ports"));
    EXPECT_EQ(f.panelText(1), QStringLiteral("Ready"));
}

// The user's way out of a start without a device: the interface plugged in afterwards and taken. The notice that
// no device is there goes with the opening; it is no longer true.
TEST_F(MainFormTest, TheNoDeviceNoticeGoesOnceADevicePluggedInLaterIsOpened) {
    auto& f = loadForm();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The notice is kept as a key: noticeUp tells by it whether this box still stands, before and
    // after the port opens.
    const QString notice = dialogs.messages[0].notice;
    ASSERT_FALSE(notice.isEmpty()) << "a notice the load goes on beneath";
    EXPECT_TRUE(dialogs.noticeUp(notice));

    qmtest::PtyBus bus;
    // Stored after the load, which therefore found no device; it ties COM1 to the simulated bus
    // before the arrival is reported.
    qm::SaveSetting(QStringLiteral("ComDevice1"), bus.portPath());
    // The answer must be queued before the arrival, because the question is asked inside that
    // call.
    dialogs.answers.enqueue(qm::ResultYes);  // "Use it now?"
    f.link().onDeviceArrival(3, QStringLiteral("COM1"));
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(f.link().MSComm1().isOpen());
    EXPECT_EQ(f.txt_pBarComPort()->text(), QStringLiteral("COM1"));
    EXPECT_FALSE(dialogs.noticeUp(notice));
}

// The stored device is there, but another program holds its lock file: the start names it with the reason, keeps
// it in the list and says nothing of a missing device; chosen again once freed, it opens.
TEST_F(MainFormTest, AStoredDeviceAnotherProgramHoldsIsNamedAtTheStartAndOpensWhenChosenOnceFreed) {
    writeTexts(qmtest::mainWindowTexts() << QStringLiteral("10007;COM port %% could not be opened")
                                         << QStringLiteral("3057;%%device is in use (%%reason), choose %%port again."));
    qmtest::PtyBus bus;
    qm::SaveSetting(QStringLiteral("ComDevice1"), bus.portPath());
    qm::SaveSetting(QStringLiteral("ComPort"), 1);
    // Opened in this same process, yet it holds the device as another program would, so the
    // window's own attempt at the port fails.
    QSerialPort other(bus.portPath());
    ASSERT_TRUE(other.open(QIODevice::ReadWrite)) << other.errorString().toStdString();
    auto& f = loadForm();

    ASSERT_EQ(dialogs.messages.size(), 1) << "no word of a missing device";
    const QString text = dialogs.messages[0].text;
    // The box joins both texts with " - " and fills the places: port 1 in the first, the device
    // path, the reason and COM1 in the second. The reason is left out of the comparison, so the
    // check covers the start and the end around it.
    EXPECT_TRUE(text.startsWith(QStringLiteral("COM port 1 could not be opened - ") + bus.portPath() +
                                QStringLiteral(" is in use (")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("), choose COM1 again."))) << text.toStdString();
    EXPECT_FALSE(f.link().MSComm1().isOpen());
    EXPECT_EQ(f.txt_pBarComPort()->text(), QString());
    // Two entries, the port that is held and the scan. The held port stays selected, so the user
    // can see which one is meant.
    ASSERT_EQ(f.Cbo_COM()->count(), 2);
    EXPECT_EQ(f.Cbo_COM()->itemText(0), QStringLiteral("COM1"));
    EXPECT_EQ(f.Cbo_COM()->currentIndex(), 0);

    other.close();
    // The signal is sent by hand because COM1 is already current: setting index 0 again would
    // change nothing, whereas a user who picks the same entry does cause `activated`.
    emit f.Cbo_COM()->activated(0);
    EXPECT_TRUE(f.link().MSComm1().isOpen());
    EXPECT_EQ(f.txt_pBarComPort()->text(), QStringLiteral("COM1"));
    EXPECT_EQ(dialogs.messages.size(), 1);
}

// A start of this program that is closing (it finishes a coding there) holds one device until it leaves.
class ClosingStartHoldingThePort : public qm::ClosingInstances {
public:
    explicit ClosingStartHoldingThePort(QString device) : device_(std::move(device)) {}
    // A device other than the one given has no holder. For the one given, the caller receives
    // ownership of the watch, and this class keeps a weak pointer to it and the callback to run
    // later.
    std::optional<Holder> holderOf(const QString& devicePath, std::function<void()> gone) override {
        if (devicePath != device_) return std::nullopt;
        auto watch = std::make_unique<QObject>();
        // Taken before the unique pointer is moved into the result, when it would be empty.
        watch_ = watch.get();
        gone_ = std::move(gone);
        return Holder{true, std::move(watch)};
    }
    // It has gone: its watch says so from the event loop.
    void leave() {
        // The watch is the timer's context: if the caller has dropped it, before this call or
        // before the event loop gets to the timer, the callback does not run.
        if (watch_) QTimer::singleShot(0, watch_.data(), gone_);
    }

private:
    QString device_;
    // Becomes null by itself when the owner deletes the watch.
    QPointer<QObject> watch_;
    std::function<void()> gone_;
};

// The stored port's device is held by a start of this program that is closing: while the port waits for it, the
// toolbar names the port as one to come, its tip in the notice's words, and a request (Read of the navigation
// window) says the same in its box, never that no port is open, and sends nothing. Once that start has gone the
// port opens and is named as any open port.
TEST_F(MainFormTest, APortWaitingForAClosingStartIsNamedSoInTheToolbarAndInARequestsBox) {
    // Text 10024 is supplied although it must not appear: without it, its absence from the box
    // would prove nothing.
    writeTexts(qmtest::mainWindowTexts()
               << QStringLiteral("3046;%%appName, closing in another window, is still finishing a coding on %%port")
               << QStringLiteral("3048;the port opens here once it has closed.")
               << QStringLiteral("10024;No COM port is open.;Choose the COM port in the toolbar."));
    // Texts 3046 and 3048 joined by "; ", with the program's title and COM1 filled in. Box, tip
    // and request must all show exactly this.
    const QString told = QStringLiteral(
        "Quillmar, closing in another window, is still finishing a coding on COM1; the port opens here once it has "
        "closed.");
    qmtest::PtyBus bus;
    qm::SaveSetting(QStringLiteral("ComDevice1"), bus.portPath());
    qm::SaveSetting(QStringLiteral("ComPort"), 1);
    qm::SaveSetting(QStringLiteral("ComBusProtocol"), 1);
    QSerialPort closingStartsPort(bus.portPath());
    ASSERT_TRUE(closingStartsPort.open(QIODevice::ReadWrite)) << closingStartsPort.errorString().toStdString();
    ClosingStartHoldingThePort closing(bus.portPath());
    auto& f = makeForm();
    // Set between making and loading, because the load already tries the stored port and has to
    // find out who holds it.
    f.link().setClosingInstances(&closing);
    f.MDIForm_Load();

    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, told);
    EXPECT_FALSE(f.link().MSComm1().isOpen());
    EXPECT_EQ(f.Cbo_COM()->currentText(), QStringLiteral("COM1"));
    // The ellipsis character after the name marks a port still to come; once it is open the bare
    // name stands there.
    EXPECT_EQ(f.txt_pBarComPort()->text(), QStringLiteral("COM1") + QChar(0x2026));
    EXPECT_EQ(f.txt_pBarComPort()->toolTip(), told);
    // The longer text with its ellipsis must still fit, so the field may not be among the widgets
    // whose text is cut.
    EXPECT_EQ(qmtest::cutTexts(&f).filter(QStringLiteral("txt_pBarComPort")), QStringList());

    qm::NavCodingWindow::instance()->Cmd_ReadNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text, told);
    EXPECT_FALSE(dialogs.messages[1].text.contains(QStringLiteral("No COM port is open")));
    EXPECT_TRUE(bus.written().isEmpty());

    // The device is freed before the leaving is announced, since the callback makes the window try
    // the port again.
    closingStartsPort.close();
    closing.leave();
    // The announcement comes through the event loop, so the port cannot be open yet when leave
    // returns; the wait lets the loop run.
    ASSERT_TRUE(qmtest::waitUntil([&] { return f.link().MSComm1().isOpen(); }));
    EXPECT_EQ(f.txt_pBarComPort()->text(), QStringLiteral("COM1"));
    EXPECT_EQ(f.txt_pBarComPort()->toolTip(), QString());
    EXPECT_EQ(dialogs.messages.size(), 2);
    // Reading created this window outside the fixture, so the test removes it itself and runs the
    // pending deletions before it ends.
    delete qm::NavCodingWindow::loaded();
    qmtest::processDeletes();
}

TEST_F(MainFormTest, AnErrorInATrappedStepIsShownAndEndsTheProgram) {
    // The script's load comes before the live-data session, so an error there must keep the
    // session from being asked for. The error stays set for the second half of the test.
    services.startupScriptError = qm::err::InvalidCall;
    dialogs.answers.enqueue(qm::ResultNo);  // no error report
    loadForm();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(programEnds, 1);
    EXPECT_FALSE(calls.contains(QStringLiteral("newLiveDataSession")));
    EXPECT_FALSE(form->isVisible());

    // In developer mode the load does not trap: the error reaches start-up.
    dialogs.messages.clear();
    // Stored as a setting, not set as a flag, for the load to read. The window is made separately
    // so that the macro wraps the load alone.
    qm::SaveSetting(QStringLiteral("AppDeveloperMode"), 1);
    auto& f = makeForm();
    EXPECT_QM_ERROR(f.MDIForm_Load(), qm::err::InvalidCall);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(MainFormTest, TheFirstLogHeaderShowsTheModesOfTheRun) {
    qm::SaveSetting(QStringLiteral("AppTestMode"), 1);
    qm::SaveSetting(QStringLiteral("ComBusProtocol"), 2);
    qm::SaveSetting(QStringLiteral("AppExpertMode"), 1);
    loadForm(QStringLiteral("-e31"));
    ASSERT_EQ(logFiles().size(), 1);
    QFile log(data_.path() + QLatin1Char('/') + logFiles().first());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = qm::fromCp1252(log.readAll());
    // Three marks come from the stored test mode, the -e31 switch and bus protocol 2, shown as
    // d-bus. They are compared exactly as the program spells them.
    for (const char* line : {"! [Simulation Mode]", "! [E31 Mode]", "! [Procotol = d-bus]",
                             "[Multi-protocol] logging started"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line;
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" - Expert Mode [Simulation Mode] [E31]")))
        << form->windowTitle().toStdString();
}

TEST_F(MainFormTest, ALogThatCannotBeMadeAtTheStartIsReportedAndTheStartGoesOn) {
    QFile blocker(data_.path() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The data folder now names a plain file, and no file can be created beneath one, so making
    // the log must fail. The fixture's destructor puts the variable back.
    qputenv("QUILLMAR_DATA_DIR", blocker.fileName().toLocal8Bit());
    auto& f = makeForm();
    dialogs.answers.enqueue(qm::ResultNo);  // no error report
    // Made after the window and before the load, so that the first line it holds comes from the
    // load.
    qmtest::RecordingLogSink errorLines;
    f.MDIForm_Load();
    ASSERT_EQ(dialogs.messages.size(), 2);  // the log, then the missing port
    ASSERT_FALSE(errorLines.lines.isEmpty());
    EXPECT_TRUE(errorLines.lines[0].contains(QStringLiteral("Form_Load.CreateNewLogFile"))) << errorLines.lines[0].toStdString();
    EXPECT_EQ(programEnds, 0);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(item(QStringLiteral("menuToolsLog"))->isChecked());
    EXPECT_FALSE(f.toolbarButton(0, QStringLiteral("record"))->isChecked());
    // Logging is also turned off in the stored settings, not just on the menu and the button.
    EXPECT_EQ(qm::GetSetting(QStringLiteral("AppLogIbusMsgs"), {}), QStringLiteral("0"));
    EXPECT_TRUE(calls.contains(QStringLiteral("newLiveDataSession")));
}

// The disk fills up while logging: one plain box once the program is back in its event loop, logging off on the
// menu, the record button and the status panel, and a log that ends on a whole line.
TEST_F(MainFormTest, ALogThatFillsTheDiskIsToldOnceAndLoggingGoesOff) {
    // The limit has to stand before the load, which opens the log and writes its header.
    const qmtest::FullDisk disk(4000);
    auto& f = loadForm();
    ASSERT_EQ(logFiles().size(), 1);
    ASSERT_TRUE(item(QStringLiteral("menuToolsLog"))->isChecked());
    const QString path = data_.path() + QLatin1Char('/') + logFiles().first();
    // Drops the load's own box about the missing port, so that the counts below concern the log
    // alone.
    dialogs.messages.clear();
    // A line takes at least 51 bytes: 26 before the text, 23 of text and the line end. 200 of them
    // make over 10000, well past the 4000 allowed.
    for (int i = 0; i < 200; ++i) qm::WriteLogFile(QStringLiteral("! line %1 of the traffic").arg(i));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "no box inside the writer";
    // The box waits for the event loop; this call is what brings it up.
    QCoreApplication::processEvents();

    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(path)) << dialogs.messages[0].text;
    EXPECT_EQ(dialogs.messages[0].style, qm::box::Exclamation | qm::box::OkOnly);
    EXPECT_FALSE(item(QStringLiteral("menuToolsLog"))->isChecked());
    EXPECT_FALSE(f.toolbarButton(0, QStringLiteral("record"))->isChecked());
    EXPECT_EQ(f.panelText(3), QString());
    EXPECT_FALSE(f.busLog().isOpen());
    const QByteArray bytes = qmtest::readFileBytes(path);
    EXPECT_LE(bytes.size(), 4000);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}

TEST_F(MainFormTest, UnloadingEndsTheLogClosesTheOtherWindowsAndSavesTheBounds) {
    auto& f = loadForm(QStringLiteral("-MIN"));
    QWidget first, second;
    QStringList closed;
    CloseRecorder recorder(closed);
    for (QWidget* w : {&first, &second}) {
        w->setObjectName(w == &first ? QStringLiteral("first") : QStringLiteral("second"));
        w->installEventFilter(&recorder);
        qm::RegisterWindow(w, w->objectName());
        w->show();
    }
    // Read while the log is still open, because the unload closes it.
    const QString logPath = f.busLog().LogFile();
    f.MDIForm_Unload();
    // The windows close in the reverse order of their registration, the newest first.
    EXPECT_EQ(closed, (QStringList{"second", "first"}));
    EXPECT_EQ(programEnds, 1);
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    // The closing note is the last line but one, followed by a bare "!". The size check above
    // keeps the index valid.
    EXPECT_EQ(lines[lines.size() - 2].mid(26), QStringLiteral("! Quillmar logging stopped, Quillmar closed"));
    EXPECT_EQ(lines.last().mid(26), QStringLiteral("!"));
    EXPECT_FALSE(f.busLog().isOpen());
    // Five numbers, the same form in which the load reads its saved bounds.
    EXPECT_EQ(qm::GetSetting(QStringLiteral("AppWindowBoundsQuillmarMainForm"), {}).split(',').size(), 5);
}

TEST_F(MainFormTest, UnloadingWithLoggingOffWritesNoLog) {
    qm::SaveSetting(QStringLiteral("AppLogIbusMsgs"), 0);
    auto& f = loadForm();
    dialogs.messages.clear();
    f.MDIForm_Unload();
    EXPECT_TRUE(logFiles().isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(programEnds, 1);
}

TEST_F(MainFormTest, ARightClickOnTheMdiBackgroundOpensItsPopupBelowTheToolbars) {
    auto& f = loadForm();
    struct Opened {
        QString menu;
        int x, y;
    };
    QList<Opened> opened;
    f.popupOpener = [&](QMenu* m, int x, int y) { opened.append({m->objectName(), x, y}); };
    // The click counts from the top of the MDI area, the popup from above the toolbars, so the
    // height of those shown is added, in twips.
    int bars = 0;
    for (int i = 0; i < 2; ++i) bars += qm::pixelsToTwipsY(f.Toolbar1(i)->height());
    f.MDIForm_MouseDown(Qt::RightButton, 300, 450);
    f.MDIForm_MouseDown(Qt::LeftButton, 300, 450);
    // Both toolbars are now hidden, so the same click must open the popup at 450 with nothing
    // added. The left click before this opens none, which leaves two in all.
    for (int i = 0; i < 2; ++i) f.mnuVTToolbar_Click(i);
    f.MDIForm_MouseDown(Qt::RightButton, 300, 450);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].menu, QStringLiteral("mnuMdiPopup"));
    EXPECT_EQ(opened[0].x, 300);
    EXPECT_EQ(opened[0].y, 450 + bars);
    EXPECT_EQ(opened[1].y, 450);
    // Its toolbar list shows the toolbars, now unchecked.
    EXPECT_FALSE(item(QStringLiteral("mnuMPToolbars(0)"))->isChecked());
    EXPECT_EQ(item(QStringLiteral("mnuMPToolbars(1)"))->text(), QStringLiteral("&Buffer"));
}

TEST_F(MainFormTest, OpeningTheFileMenuEnablesCloseExactlyWithAnActiveChild) {
    auto& f = loadForm();
    // Stands for opening the File menu, at which the state of its items is brought up to date;
    // hence the second click once a child is there.
    f.MenuBar_Click(0);
    EXPECT_FALSE(item(QStringLiteral("mnuFClose"))->isEnabled());
    QMdiSubWindow* child = f.mdiArea()->addSubWindow(new QWidget);
    child->show();
    // Activated explicitly, so the test does not depend on whether showing the child makes it
    // active.
    f.mdiArea()->setActiveSubWindow(child);
    f.MenuBar_Click(0);
    EXPECT_TRUE(item(QStringLiteral("mnuFClose"))->isEnabled());
}

}  // namespace
