// The main window's load and unload, its resize handling and its own mouse and menu events.
#include "mainwindow/MainWindow.h"
#include "mainwindow/BusStatusView.h"
#include "mainwindow/LinkShell.h"
#include "mainwindow/ShellHooksBridge.h"

#include "mainwindow/ScriptingBridge.h"
#include "mainwindow/Services.h"
#include "mainwindow/ViewerBridge.h"
#include "update/UpdateCheck.h"
#include "link/LinkState.h"
#include "frame/widgets/ScreenPace.h"
#include "frame/widgets/Twips.h"

#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "frame/core/StartupLog.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/widgets/OneInstanceWindow.h"
#include "frame/core/ShellHooks.h"
#include "frame/widgets/WindowBounds.h"
#include "frame/widgets/WindowJob.h"
#include "frame/widgets/WindowRegistry.h"
#include "link/LinkEngine.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

// Resources of a static library are registered by hand (outside any namespace).
static void initIconResources() { Q_INIT_RESOURCE(icons); }

namespace qm {

namespace {
constexpr int kMinWidthTwips = 10000;
constexpr int kMinHeightTwips = 5000;
// How often a close that waits for a running coding job is tried again.
constexpr int kLastProtocolIndex = app::ProtocolDBus;

enum WindowTimer : int { TmrIdle = 0, TmrBattery = 9 };

void startupLog(const QString& text) {
    if (app::StartupLogging) WriteStartupLog(text);
}

// The saved protocol, or Auto when it is no entry of the protocol list.
int savedBusProtocol() {
    static_assert(keys::ComBusProtocol.maximum == kLastProtocolIndex);
    return int(keys::ComBusProtocol.read());
}
}  // namespace

QuillmarMainForm::QuillmarMainForm(QWidget* parent) : QMainWindow(parent) {
    initIconResources();
    // The program's icon: windows opened from here take it from this window, and boxes and dialogs that set
    // none of their own show it as the application's.
    const QIcon programIcon(QStringLiteral(":/icons/quillmar.svg"));
    QApplication::setWindowIcon(programIcon);
    setWindowIcon(programIcon);
    setWindowHost(this);
    setObjectName(QStringLiteral("QuillmarMainForm"));
    RegisterWindow(this, kMainWindowName);
    setMainWindow(this);
    commandLine_ = app::CommandLine;

    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MDIClient"));
    mdiArea_->viewport()->installEventFilter(this);
    setCentralWidget(mdiArea_);
    menuBar()->installEventFilter(this);

    busLog_ = std::make_unique<BusLog>(*this);
    previousLogSink_ = setLogSink(busLog_.get());

    buildMenus();
    registerOwnCommands();
    registerViewCommands();
    createHostedControls();
    createStatusBar();
    createLink();
    shellHooks_ = std::make_unique<ShellHooksBridge>(*this);
    setShellHooks(shellHooks_.get());
    scripting_ = std::make_unique<ScriptingBridge>(*this);
    connectLinkControls();
    viewerBridge_ = std::make_unique<ViewerBridge>(*this);
    guardsLive_ = true;
    refreshCommandGuards();
    popupOpener = [this](QMenu* popup, int X, int Y) {
        popup->popup(mapToGlobal(clientOrigin() + QPoint(twipsToPixelsX(X), twipsToPixelsY(Y))));
    };
    // A sensible normal size for when the window is restored from its maximised start, within a small screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size().shrunkBy(expectedFrameMargins(this)) : QSize();
    resize(room.isValid() ? QSize(1100, 720).boundedTo(room) : QSize(1100, 720));
    setWindowState(Qt::WindowMaximized);
}

QuillmarMainForm::~QuillmarMainForm() {
    // Child windows go while the services they call on the way out still exist.
    if (mdiArea_)
        for (QMdiSubWindow* sub : mdiArea_->subWindowList()) delete sub;
    if (logSink() == busLog_.get()) setLogSink(previousLogSink_);
    if (WindowHost* host = setWindowHost(nullptr); host != this) setWindowHost(host);
    setWindowRequester(nullptr);
    if (mainWindow() == this) setMainWindow(nullptr);
    if (ShellHooks* hooks = setShellHooks(nullptr); hooks != shellHooks_.get()) setShellHooks(hooks);
}

bool QuillmarMainForm::commandLineHas(const QString& switchText) const {
    return commandLine_.contains(switchText, Qt::CaseSensitive);
}

bool QuillmarMainForm::childIsActive() const { return mdiArea_->currentSubWindow() != nullptr; }

QPoint QuillmarMainForm::clientOrigin() const {
    return QPoint(0, menuBar()->isVisible() ? menuBar()->geometry().bottom() + 1 : 0);
}

void QuillmarMainForm::endProgram() {
    programEnded_ = true;
    mainServices().endProgram(*this);
}

bool QuillmarMainForm::runLoadStep(bool trapped, const std::function<void()>& step) {
    if (!trapped) {
        step();
        return true;
    }
    try {
        step();
        return true;
    } catch (const QmError& e) {
        ShowErrorMsg(this, e, app::AppTitle, u"Form_Load");
        // An error of a trapped step ends the program at once.
        endProgram();
        return false;
    }
}

void QuillmarMainForm::MDIForm_Load() {
    if (loaded_) return;
    loaded_ = true;
    bool noPortFound = false;
    // Trapping: steps 1 to 18 unless in developer mode (decided in step 3); 19 to 22 never; 23 to 28 once the
    // missing port was reported.
    const auto early = [&] { return !app::DeveloperMode; };
    struct Step {
        int number;
        std::function<void()> body;
    };
    const Step steps[] = {
        {1,
         [&] {
             isLoading_ = true;
             startupLog(QStringLiteral("GUI form loading..."));
             startupLog(QStringLiteral("Setting Expert Mode..."));
         }},
        {2,
         [&] {
             app::ExpertMode = keys::AppExpertMode.isOn();
             startupLog(QStringLiteral("Setting Expert Mode done."));
         }},
        {3, [&] { app::DeveloperMode = app::BetaBuild && keys::AppDeveloperMode.isOn(); }},
        {4, [&] { initAllFormControls(); }},
        {5,
         [&] {
             link_->ScriptTxQueue.clear();
             link_->TestRxBuffer.clear();
         }},
        {6,
         [&] {
             if (commandLineHas(QStringLiteral("-min")))
                 setWindowState(Qt::WindowMinimized);
             else if (commandLineHas(QStringLiteral("-max")))
                 setWindowState(Qt::WindowMaximized);
             else
                 RestoreWindowBounds(this, kMainWindowName, WindowBorder::MainFrame);
         }},
        {7,
         [&] {
             loadMainSettings(QStringLiteral("Settings"));
             // The log header of step 8 tells the modes of the run, so they are settled before it.
             app::SetSimulationMode(menuItem(QStringLiteral("menuToolsSimulationMode"))->isChecked());
             app::E31Mode = commandLineHas(QStringLiteral("-e31"));
             app::SetBusProtocol(savedBusProtocol());
         }},
        {8,
         [&] {
             try {
                 busLog_->setLogging(logChecked(), true);
             } catch (const QmError& e) {
                 // A log that cannot be made is reported and the start goes on with logging off.
                 ShowErrorMsg(this, e, app::AppTitle, u"Form_Load");
             }
         }},
        {9,
         [&] {
             app::SetSimulationMode(menuItem(QStringLiteral("menuToolsSimulationMode"))->isChecked());
             updateMainCaption(app::CurrentLanguage);
         }},
        {10,
         [&] {
             app::E31Mode = commandLineHas(QStringLiteral("-e31"));
             startupLog(QStringLiteral("Settings read."));
         }},
        {11,
         [&] {
             mainServices().loadStartupScript(*this);
             setScriptingState(scriptEventCount() > 0);
         }},
        {12,
         [&] {
             startupLog(QStringLiteral("Loading lng resources..."));
             loadLngResource(app::CurrentLanguage);
             startupLog(QStringLiteral("Loading lng resources done."));
         }},
        {13,
         [&] {
             if (app::E31Mode) disableMenusIfE31();
         }},
        {14,
         [&] {
             startupLog(QStringLiteral("Refreshing Expert Mode..."));
             setExpertMode(app::ExpertMode);
             startupLog(QStringLiteral("Refreshing Expert Mode done."));
         }},
        {15, [&] { setPanelEnabled(6, false); }},
        {16,
         [&] {
             // The saved protocol goes through the one protocol setter, so that the status panel, the D-Bus menus,
             // the keep-alive and the windows that follow the protocol start with it; the list is selected in code.
             const int saved = savedBusProtocol();
             if (cboBusProtocol_->currentIndex() != saved) {
                 const QSignalBlocker block(cboBusProtocol_);
                 cboBusProtocol_->setCurrentIndex(saved);
             }
             link_->setBusProtocol(saved);
         }},
        {17,
         [&] {
             startupLog(QStringLiteral("Scanning COM ports..."));
             link_->scanComPorts();
         }},
        {18, [&] { link_->ReceiveMsgStack.clear(); }},
        {19,
         [&] {
             StatusReady();
             isLoading_ = false;
         }},
        {20,
         [&] {
             startupLog(QStringLiteral("Showing MDI form..."));
             show();
             setHostedVisible(cboBusProtocol_, true);
             link_->startMousePoll();
         }},
        {21,
         [&] {
             startupLog(QStringLiteral("Refreshing Toolbar..."));
             ToolbarRefresh();
             EnableParentNavigationControls(false, nullptr);
             toolbarButton(0, QStringLiteral("play"))->setChecked(true);
         }},
        {22,
         [&] {
             startupLog(QStringLiteral("Setting iniital COM port..."));  // sic: the start-up log's wording
             link_->setIntialComPort();
             link_->startDeviceWatcher();
         }},
        {23,
         [&] {
             // No serial device is what a first start without the interface meets: it is told, not reported
             // as an error, and the program goes on without a port. The notice goes once a port opens.
             if (linkShell_->selectedComValue() < 1) {
                 noPortFound = true;
                 link_->tellNoSerialDevice(LoadResString(10015, 1), app::AppTitle);
             }
         }},
        {24,
         [&] {
             startupLog(QStringLiteral("Opening LiveData child..."));
             mnuFNew_Click();
             startupLog(QStringLiteral("Opening LiveData child done."));
         }},
        {25,
         [&] {
             app::SilentUpdate = true;
             startupLog(QStringLiteral("Starting Check for Updates routine..."));
             mainServices().checkForUpdatesIfDue(*this);
         }},
        {26,
         [&] {
             link_->startBusTimers();  // timer 6, then timer 0
         }},
        {27,
         [&] {
             if (menuItem(QStringLiteral("mnuTSEnableScript"))->isChecked() && scriptEventCount() > 0) {
                 startupLog(QStringLiteral("Running script OnLoadEvent"));
                 mainServices().executeOnEvent(*this, script::OnLoadEvent);
             }
         }},
        {28,
         [&] {
             // The battery check re-arms itself once started; "AppBatteryCheckOn" 0 leaves it off.
             if (keys::AppBatteryCheckOn.isOn()) setTimerEnabled(TmrBattery, true);
             startupLog(QStringLiteral("GUI form load done."));
         }},
    };
    for (const Step& step : steps) {
        const int n = step.number;
        const bool trapped = n <= 3 || (n <= 18 && early()) || n == 23 || (n > 23 && noPortFound);
        if (!runLoadStep(trapped, step.body)) return;
        if (programEnded_) return;
    }
}

void QuillmarMainForm::initAllFormControls() {
    // 1. The program font on the window and its status bar.
    app::AppFont = GetSystemFont(4);
    ApplyAppFont(this);
    QFont barFont = statusBar()->font();
    barFont.setFamily(app::AppFont.Name);
    if (app::AppFont.Size > 0) barFont.setPointSize(app::AppFont.Size);
    statusBar()->setFont(barFont);
    // 2. The pop-up menus are never on the menu bar (they are made apart from it).
    // 3. The MDI pop-up's toolbar list: one entry per View > Toolbars item.
    for (int i = 1; i <= menuArrayUpperBound(QStringLiteral("mnuVTToolbar")); ++i) {
        if (QAction* entry = ensureMenuArrayItem(QStringLiteral("mnuMPToolbars"), i)) entry->setVisible(true);
    }
    // 4. The timers, all off.
    setTimerEnabled(TmrIdle, false);
    setTimerInterval(TmrIdle, 0);
    const std::pair<int, int> intervals[] = {{1, 200}, {6, 1000}, {0, 20}, {7, 5000}, {2, 200}, {3, 3000}, {10, 100}};
    for (const auto& [index, ms] : intervals) setTimerInterval(index, ms);
    const bool fastBattery = (app::DebugMode || app::VerboseDebugMode) && app::ExpertMode;
    setTimerInterval(TmrBattery, fastBattery ? 10000 : 60000);
    setTimerEnabled(TmrBattery, false);
    for (int i : {11, 12}) {
        setTimerInterval(i, 20);
        setTimerEnabled(i, false);
    }
    // 5. The COM list; the serial settings box only in expert mode, empty.
    setHostedVisible(cboCom_, true);
    setHostedVisible(txtComSettings_, app::ExpertMode);
    txtComSettings_->clear();
    // 6. Toolbars and menu pictures; the diagnostics jobs wired since the window was made count from now on.
    initToolbars();
    setMenuBitmaps();
    refreshCommandGuards();
    // 7. Panels 1 to 6 empty; panel 7 keeps its text until the bus timer writes it.
    for (int p = 1; p <= 6; ++p) setPanelText(p, QString());
    // 8. The protocol list.
    setHostedVisible(cboBusProtocol_, true);
    // 9. Beta build extras.
    if (app::BetaBuild) {
        menuItem(QStringLiteral("menuBMBT"))->setVisible(true);
        menuItem(QStringLiteral("MenuBar(5)"))->setVisible(true);
        menuItem(QStringLiteral("mnuSRadio"))->setVisible(true);
        if (app::ExpertMode && commandLineHas(QStringLiteral("-ob"))) {
            for (int i = 0; i < 3; ++i) cboBusProtocol_->addItem(QString());
            setHostedVisible(cboBusProtocol_, true);
        }
    }
    // 10. Buttons that follow their menu items from the start.
    const std::pair<const char*, const char*> follow[] = {{"copy", "mnuECopy"},     {"find", "mnuEFind(0)"},
                                                          {"first", "mnuEGPos(0)"}, {"prev", "mnuEGPos(1)"},
                                                          {"next", "mnuEGPos(2)"},  {"last", "mnuEGPos(3)"}};
    for (const auto& [key, item] : follow)
        toolbarButton(0, QString::fromLatin1(key))->setEnabled(menuItem(QString::fromLatin1(item))->isEnabled());
    // 11. Enable Scripting waits for a script with events.
    menuItem(QStringLiteral("mnuTSEnableScript"))->setEnabled(false);
}

void QuillmarMainForm::mnuFNew_Click() {
    if (LiveDataOpener* opener = liveDataOpener()) opener->newLiveDataSession(*this);
}

ScriptEngine& QuillmarMainForm::scriptEngine() { return scripting_->engine(); }

int QuillmarMainForm::scriptEventCount() { return mainServices().scriptEventCount(*this); }

void QuillmarMainForm::setScriptingState(bool turnedOn) { mainServices().setScriptingState(*this, turnedOn); }

void QuillmarMainForm::MDIForm_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    emit unloading();
    // Every step runs whatever an earlier one did; a failed save is reported, the shutdown goes on.
    const auto reported = [this](QStringView step, const std::function<void()>& body) {
        try {
            body();
        } catch (const QmError& e) {
            ShowErrorMsg(this, e, app::AppTitle, QStringLiteral("MDIForm_Unload.") + step.toString());
        }
    };
    // Timer 5 off and the serial port closed.
    reported(u"shutdown", [&] { link_->shutdown(); });
    reported(u"saveMainSettings", [&] { saveMainSettings(QStringLiteral("Settings")); });
    // The other windows, the most recently opened first.
    const QList<QWidget*> windows = LoadedWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget* w = *it;
        if (w != this && w->isWindow() && w->isVisible() && w->windowType() != Qt::Popup) w->close();
    }
    busLog_->writeClosingLinesAndClose();
    reported(u"SaveWindowBounds", [&] { SaveWindowBounds(this, kMainWindowName); });
    endProgram();
}

void QuillmarMainForm::closeEvent(QCloseEvent* event) {
    // The child windows close first, each through its own unload.
    mdiArea_->closeAllSubWindows();
    if (!mdiArea_->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    // A window's bus job (a coding being written) is never cut short: the program ends once the last job has.
    if (runningWindowJobs() > 0) {
        event->ignore();
        if (!exitWhenJobsEnd_) {
            exitWhenJobsEnd_ = true;
            whenWindowJobsEnd(this, [this] {
                exitWhenJobsEnd_ = false;
                close();
            });
        }
        return;
    }
    for (QWidget* w : LoadedWindows()) {
        if (w == this || !w->isWindow() || !w->isVisible() || w->windowType() == Qt::Popup) continue;
        if (!w->close()) {
            event->ignore();
            return;
        }
    }
    MDIForm_Unload();
    event->accept();
}

void QuillmarMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
}

void QuillmarMainForm::MDIForm_Resize() {
    if (isLoading_ || isMinimized()) return;
    // Width first; the resize this causes runs the handler again for the height.
    if (pixelsToTwipsX(width()) < kMinWidthTwips) {
        resize(twipsToPixelsX(kMinWidthTwips), height());
        return;
    }
    if (pixelsToTwipsY(height()) < kMinHeightTwips) {
        resize(width(), twipsToPixelsY(kMinHeightTwips));
        return;
    }
    statusBar()->setVisible(menuItem(QStringLiteral("menuViewStatusBar"))->isChecked());
    toolbars_[0]->setVisible(menuItem(QStringLiteral("mnuVTToolbar(0)"))->isChecked());
    toolbars_[1]->setVisible(menuItem(QStringLiteral("mnuVTToolbar(1)"))->isChecked());
}

void QuillmarMainForm::MDIForm_MouseDown(Qt::MouseButton Button, int X, int Y) {
    if (Button != Qt::RightButton) return;
    int toolbarsHeight = 0;
    for (QToolBar* bar : toolbars_)
        if (bar->isVisible()) toolbarsHeight += pixelsToTwipsY(bar->height());
    fillToolbarPopupMenu(QStringLiteral("mnuMPToolbars"), false);
    popupOpener(menu(QStringLiteral("mnuMdiPopup")), X, Y + toolbarsHeight);
}

void QuillmarMainForm::MenuBar_Click(int Index) {
    if (Index == 0) menuItem(QStringLiteral("mnuFClose"))->setEnabled(childIsActive());
    if (Index == 7) fillWindowList();
}

void QuillmarMainForm::MenuBar_MouseDown(Qt::MouseButton Button, int X, int Y) {
    if (Button == Qt::RightButton) showToolbarPopup(X, Y, false);
}

bool QuillmarMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = me->position().toPoint();
        if (watched == mdiArea_->viewport()) {
            MDIForm_MouseDown(me->button(), pixelsToTwipsX(p.x()), pixelsToTwipsY(p.y()));
            return me->button() == Qt::RightButton;
        }
        for (int i = 0; i < int(toolbars_.size()); ++i) {
            if (watched == toolbars_[i]) {
                Toolbar1_MouseDown(i, me->button(), pixelsToTwipsX(p.x()), pixelsToTwipsY(p.y()));
                return me->button() == Qt::RightButton;
            }
        }
        if (watched == menuBar() && me->button() == Qt::RightButton) {
            MDIForm_MouseRightButtonState(true);
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu && (watched == menuBar() || watched == mdiArea_->viewport())) {
        return true;  // handled on the press
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace qm
