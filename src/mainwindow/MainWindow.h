#pragma once
// The program's MDI main window: its load and unload, settings, menus, toolbars, status bar, texts and caption.
// The member functions are spread over the files of this folder by concern:
//   MainWindow.cpp            load, unload, resize and the window's own mouse and menu events
//   MainSettings.cpp          the settings the window reads at its load and writes at its unload
//   ExpertModeAndSizing.cpp   expert mode, the E31 menus and the text and combo-box measuring helpers
//   Menus.cpp                 the menu tree (a data table) and the dispatch of menu commands
//   Toolbars.cpp              both toolbars, their hosted controls and the menu pictures
//   MainTexts.cpp             language texts, the title and the vehicle panel
//   StatusBarAndPopups.cpp    the status bar's ready text and battery panel, the pop-up menus
//   LinkBridge.cpp            the bus link's engine: what the window asks of it (ports, timers, simulation);
//                             LinkShell shows the link's lists and panels, BusStatusView draws the bus's state
//   FileCommands.cpp          the File menu: opening files by type, saving, exporting, the recent-files list
//   NavigationState.cpp       the menus' and buttons' state by the active viewer
//   Launchers.cpp             the window launchers (a data table), the device picker and the item details
#include "frame/core/DialogPresenter.h"
#include "frame/core/Language.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/WindowHost.h"
#include "viewer/BusLog.h"
#include "viewer/FindDialog.h"
#include "viewer/ViewerServices.h"

#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QProgressBar;
class QTableView;
class QToolBar;

namespace qm {

// Styles of a toolbar button.
enum class ButtonStyle { Plain, Check, Group, Separator, Placeholder };

class BusStatusView;
class ScreenPace;
class FlexGrid;
class LinkEngine;
class LinkShell;
class ScriptEngine;
class ScriptingBridge;
class ShellHooksBridge;
class UpdateCheck;

class QuillmarMainForm : public QMainWindow, public LoggingView, public LanguageAware, public WindowHost {
    Q_OBJECT
public:
    explicit QuillmarMainForm(QWidget* parent = nullptr);
    ~QuillmarMainForm() override;

    // The command line whose switches the load reads ("-min", "-max", "-e31", "-ob"); start-up's by default.
    void setCommandLine(const QString& commandLine) { commandLine_ = commandLine; }
    const QString& commandLine() const { return commandLine_; }

    // ---- Load, unload and the window's own events (MainWindow.cpp) ----
    // Runs once, when start-up shows the window; the window is shown by it.
    void MDIForm_Load();
    // Emits `unloading` first: from then on the program is closing.
    void MDIForm_Unload();
    void MDIForm_Resize();
    // Mouse press on the empty MDI background; X, Y in twips from its top left corner.
    void MDIForm_MouseDown(Qt::MouseButton Button, int X, int Y);
    // A menu of the menu bar opens (0 File ... 8 Help).
    void MenuBar_Click(int Index);
    // Right click on the menu bar; X, Y in twips of the window's client area.
    void MenuBar_MouseDown(Qt::MouseButton Button, int X, int Y);
    // True from the first step of the load until just before the window is shown.
    bool IsLoading() const { return isLoading_; }
    QMdiArea* mdiArea() const { return mdiArea_; }
    // What the viewer windows ask of the main window.
    ViewerHost& viewerHost() { return *viewerBridge_; }
    bool childIsActive() const;

    // The bus link's engine; it lives as long as the window.
    LinkEngine& link() { return *link_; }
    // The script engine: frames reach it while Enable Scripting is ticked; its frames leave through the link.
    ScriptEngine& scriptEngine();

    // ---- Tools > Scripting (ScriptCommands.cpp) ----
    // The script named on the command line; an error is shown and leaves no script loaded.
    void loadStartupScript();
    // Replaces the loaded script by a file (the name becomes the path found) and runs its load events; unless
    // silent, tells how many events it has. Errors are passed on, the table emptied.
    void loadScriptFile(QString& ScriptFilename, bool SilentMode);
    void mnuTSEnableScript_Click();
    // 0 view the loaded script, 2 load a script file, 3 edit a script file.
    void mnuTSLoadScript_Click(int Index);
    // Closes every viewer of the loaded script; shows the current table again in each.
    void unloadAllLoadedScriptForms();
    void reloadLoadedScriptForm();

    // ---- Help (HelpMenu.cpp) ----
    void menuHelpViewReadme_Click();
    void menuHelpViewChangeHistory_Click();
    // 0 the web site, 1 the local page of the Interfaces list, 2 to 16 its web pages.
    void menuHelpGotoWebsite_Click(int Index);
    void menuHelpContactAuthor_Click();
    void menuHelpCheckUpdates_Click();
    void menuHelpAbout_Click();
    QString aboutText() const;
    // The update check of Help > Check for Updates and of the start.
    UpdateCheck& updateCheck();

    // ---- The timer array `Tmr` 0..12, kept by the link (LinkBridge.cpp) ----
    static constexpr int TimerCount = 13;
    int timerInterval(int index) const;
    void setTimerInterval(int index, int milliseconds);
    bool timerEnabled(int index) const;
    void setTimerEnabled(int index, bool on);
    // Enabled with an interval above 0: it ticks.
    bool timerTicking(int index) const;
    // The tick of element `index`.
    void Tmr_Timer(int index);

    // ---- Settings (MainSettings.cpp) ----
    void loadMainSettings(const QString& Section);
    void saveMainSettings(const QString& Section);

    // ---- Expert mode, E31 menus and sizing helpers (ExpertModeAndSizing.cpp) ----
    void setExpertMode(bool bExpertModeSetting);
    // Tools > Simulation Mode and its separator: shown in expert mode, and in every mode while simulation is on.
    void showSimulationSwitch();
    void disableMenusIfE31();
    // Width of the text in twips, in the font name and size of `Ctrl` (the previous measurement's font when null).
    int myTextWidth(const QString& Text, const QWidget* Ctrl);
    // The widest of the samples in the status bar's font, in twips.
    double longestTextWidth(const QStringList& textSamples);
    // Box and drop-down list as wide as the widest entry + 27 pixels, at most `lMaxWidth` (<= 0: the screen).
    void ComboSetListWidth(QComboBox* cmbWidth, int lWidth);
    int ComboGetListWidth(QComboBox* cmbWidth) const;

    // ---- Toolbars (Toolbars.cpp) ----
    // A picture of the toolbars' image list by its key ("autoFilter", "open", ...).
    static QIcon imageListPicture(const QString& key);
    // 0 the standard toolbar, 1 the buffer toolbar.
    QToolBar* Toolbar1(int index) const { return toolbars_.at(index); }
    // The button (or separator or placeholder) with that key; nullptr when the toolbar has none.
    QAction* toolbarButton(int toolbar, const QString& key) const;
    ButtonStyle buttonStyle(const QAction* button) const;
    // The name the customize dialog shows: the padded tool-tip, "Separator" or "Placeholder".
    QString buttonDescription(const QAction* button) const;
    // The toolbar's display name (View > Toolbars caption), set with the texts.
    QString toolbarTag(int index) const;
    // Fits a control hosted on the standard toolbar onto its placeholder; raises 9 when it has none.
    void ToolbarResizeControl(QWidget* control);
    void ToolbarRefresh();
    void Toolbar1_ButtonClick(int Index, const QString& key);
    // Mouse press on toolbar `Index`; X, Y in twips from the toolbar's top left corner.
    void Toolbar1_MouseDown(int Index, Qt::MouseButton Button, int X, int Y);
    // Whether a hosted control's placeholder is shown.
    bool hostedVisible(const QWidget* control) const;
    void setHostedVisible(QWidget* control, bool visible);
    // The toolbars' own customize dialog (of the standard toolbar), opened modeless.
    QWidget* customizeDialog() const { return customizeDialog_; }
    void customizeToolbar();

    // ---- Menus (Menus.cpp) ----
    // A menu item by control name, with its index where it has one: "mnuFNew", "mnuFSave(0)"; nullptr when absent.
    QAction* menuItem(const QString& name) const;
    // A menu by name: "MenuBar(0)" to "MenuBar(8)", a submenu item's name, or "mnuPopup", "mnuToolbarPopup",
    // "mnuMdiPopup".
    QMenu* menu(const QString& name) const;
    // Creates element `index` of a run-time menu array (recent files, web list, toolbar lists) when missing.
    QAction* ensureMenuArrayItem(const QString& arrayName, int index);
    // Takes a run-time element out of its menu and deletes it.
    void removeMenuArrayItem(const QString& arrayName, int index);
    int menuArrayUpperBound(const QString& arrayName) const;
    // The command run when the named item is chosen; replaces an earlier one. Items without one do nothing. A
    // name the menu table does not hold raises 5.
    void setCommand(const QString& name, std::function<void()> command);
    // The command of every element of a menu array ("mnuFMRUOpen"), given the element's index.
    void setArrayCommand(const QString& arrayName, std::function<void(int)> command);
    // Runs the command of a menu item (as choosing it does), ending its errors in the common error box with the
    // handler's name ("mnuFSave_Click(0)").
    void runCommand(const QString& name);
    // The same, passing errors on to the caller.
    void runCommandRaising(const QString& name);
    // A caption, or "-" for a separator.
    void setMenuCaption(const QString& name, const QString& caption);
    // True when choosing the item (or a button with that command) does something: it has a command, and a launcher
    // item's window or diagnostics job exists. Items and buttons without one stay disabled whatever their state
    // logic asks; the state it asked for applies once the command exists.
    bool hasCommand(const QString& name) const;
    // Applies a change in which commands exist (a diagnostics job wired after the window was made).
    void refreshCommandGuards();
    // The command a menu item or toolbar button runs; empty for one that runs none (a submenu, a separator).
    QString commandNameOf(const QAction* action) const;

    // ---- Window launchers (Launchers.cpp; getDevice, the device picker, is there too) ----
    // The item-details window for the current row of `oCtrl` when it is a grid; nothing for other controls.
    void ShowItemDetails(QWidget* oCtrl, int ListIndex);

    // File > New Live Data Session.
    void mnuFNew_Click();

    // ---- File commands and recent files (FileCommands.cpp) ----
    // The viewer the File, Edit, View and Window menus act on; nullptr when none.
    FileViewer* activeViewer() const;
    // Opens a file by the last four characters of its name; an empty name asks with the Open dialog first and
    // takes the chosen path. Failures end in the common error box.
    void openFile(QString& FileName);
    // The one Open dialog: "" for the language text's filter, 0 for the remembered filter index (from 1).
    // Returns the chosen path, or "" on Cancel.
    QString showOpenFileDialog(const QString& SeedFilename, const QString& FilenameFilter, int FilterIndex);
    // The save dialog other windows use; `FilenameFilter` as "desc|pattern|...", `FilterIndex` from 1.
    // Asks before overwriting an existing file; "" on Cancel.
    QString SaveFileDialog(const QString& SeedFilename, const QString& FilenameFilter, int FilterIndex,
                           const QString& DialogTitle, bool askOverwrite = true) override;
    // Puts a path at the top of the recent-files list (when the list is on and the path is not listed yet).
    void addToMRU(const QString& path);
    // Cuts the recent-files list to "AppMRUmaxEntries" after the Options dialog changed it.
    void updatedMRUsize();
    // The path shortened with "…" for folders until it fits `maxLength` twips; "" when it cannot be shortened.
    QString makeShortFilename(const QString& FullFileName, int maxLength);
    void mnuFOpen_Click();
    void mnuFClose_Click();
    // 0 Save, 1 Save As.
    void mnuFSave_Click(int Index);
    void menuFileExportLog_Click();
    void mnuFMRUOpen_Click(int Index);
    void menuFileReParse_Click();
    void menuToolsViewLog_Click();
    // File > Exit.
    void MenuFileClose_Click();

    // ---- Menu and toolbar state by the active viewer (NavigationState.cpp) ----
    // `ChildIsActive`: the viewer is active and usable (not minimised); `oForm` null when there is none.
    // Failures are raised with the step under way in the description.
    void EnableParentNavigationControls(bool ChildIsActive, FileViewer* oForm);
    // The Go To items by a viewer's focused control.
    void EnableCtrlNavigationControls(QWidget* control, bool isUnloading);

    // ---- Texts and caption (MainTexts.cpp) ----
    void loadLngResource(const QString& Lng) override;
    void updateMainCaption(const QString& Lng);
    void updateMainCaption() { updateMainCaption(QString()); }
    void showStatusPanel4Text(const QString& text, bool workbench) override;
    // Status texts, kept for the bus link and the status bar.
    QString txtBusStatus, txtBusBusy, txtBusIdle, txtBusSleep, txtBusSec, txtReady, txtSendingMessage,
        txtWaitingForReply, txtReceivingMessage, txtBattery, txtClosing;
    // "Closing: finishing the coding, %%step of %%steps".
    QString txtClosingFinishingCoding;
    // "Closing: waiting for a reply from %%device, at most %%seconds s".
    QString txtClosingWaitingForReply;

    // ---- Status bar and pop-up menus (StatusBarAndPopups.cpp) ----
    static constexpr int PanelCount = 7;
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);
    bool panelEnabled(int panel) const;  // false = greyed
    void setPanelEnabled(int panel, bool enabled);
    int panelMinWidth(int panel) const;  // twips
    void setPanelMinWidth(int panel, int twips);
    int panelWidth(int panel) const;  // twips
    void setPanelWidth(int panel, int twips);
    QLabel* panelLabel(int panel) const { return panels_.at(panel - 1).label; }

    void StatusReady();
    // The program closes on its own (a stop signal): status panel 1 says so from now on, whatever the bus does,
    // until the window has gone; while a coding being written holds the close, with how far the coding has come,
    // and while a request under way waits for its reply, which device it waits for and how long at most. Called
    // again whenever that changes.
    void showClosing();
    // Status panel 5: the battery voltage.
    void showBatteryVoltage(const QString& Lng, int millivolts);
    void showToolbarPopup(int X, int Y, bool withCustomize);
    void fillToolbarPopupMenu(const QString& arrayName, bool withCustomize);
    void mnuTPopup_Click(int Index);
    void mnuMpopup_Click(int Index);
    void mnuMPToolbars_Click(int Index);
    void mnuPopup_Click();
    // The right mouse button is down: with no child window active and the pointer over the menu bar, the toolbar
    // pop-up opens there.
    void MDIForm_MouseRightButtonState(bool down);
    // Shows every row of the grid again: rows 1 to the last get the height of row 0, the heading row.
    void MSFlexGridFilterAllClear(QTableView* oMSFlexGrid);
    // How pop-up menus open; X, Y in twips of the window's client area. Tests replace it to record the openings.
    std::function<void(QMenu* popup, int X, int Y)> popupOpener;

    // ---- View commands the toolbars and pop-ups run ----
    void mnuVTToolbar_Click(int Index);
    void menuViewStatusBar_Click();
    void mnuVLPause_Click();

    // ---- Edit, Go To and Find (EditCommands.cpp) ----
    // The viewer's keys it does not handle: Shift+F4 Find Next, Shift+F5 Find, Ctrl+F12 Open, Ctrl+Insert Copy.
    // Errors end in the box "Error trapped in KeyDown".
    void KeyDown(int KeyCode, int Shift);
    // The clipboard commands act on the program's focused control; text leaves with CR LF line breaks.
    void mnuECut_Click();
    void mnuECopy_Click();
    void mnuEPaste_Click();
    void mnuEDelete_Click();
    void mnuESelectAll_Click();
    // 0 Find (the Find dialog), 1 Find Next (the dialog while no search was made yet).
    void mnuEFind_Click(int Index);
    // Searches the focused control of the active viewer from where it stands and remembers the search, found or
    // not; a miss is shown in an information box.
    void FindNext(const QString& StringToFind, bool MatchCase, bool SearchDirectionReverse);
    const LastSearch& lastSearch() const { return lastSearch_; }
    // Go To 0 First, 1 Prev, 2 Next, 3 Last on the focused control of the active viewer.
    void mnuEGPos_Click(int Index);
    void EnableSelectAll(bool SelectAllEnabled);

    // ---- View and Window commands (ViewCommands.cpp) ----
    // The font of the active viewer's focused control, from the font dialog; saved under the key of the viewer's
    // kind and the control.
    void mnuVFont_Click();
    // 0 grid, 1 text box.
    void mnuVStyle_Click(int Index);
    // The style's checks, buttons and setting, and the active viewer's view; with none, no window is touched.
    void setViewerStyle(int Value);
    // 1 tile horizontally, 2 vertically.
    void mnuWTile_Click(int Index);
    void mnuWCascade_Click();
    void mnuWArrange_Click();
    // The Window menu's list of the open viewers, below its items.
    void fillWindowList();

    // ---- View > Filter commands (ViewCommands.cpp) ----
    // Switches the AutoFilter of the active viewer and shows the new state.
    void SetAutoFilterState(bool Enabled);
    // AutoFilter ticked and "filter" pressed as `state`; Show All usable while a column of the active viewer
    // holds a filter value.
    void showAutoFilterState(bool state);
    // AutoFilter and its button usable or not (a text view has no filter).
    void EnableAutoFilter(bool AutoFilterEnabled);
    void mnuVFAutoFilter_Click();
    void mnuVFShowAll_Click();

    // ---- Hosted controls ----
    QComboBox* Cbo_COM() const { return cboCom_; }
    QLineEdit* Txt_ComSettings() const { return txtComSettings_; }
    QComboBox* Cbo_BusProtocol() const { return cboBusProtocol_; }
    QProgressBar* pBar_Buffer() const { return pBarBuffer_; }
    QLineEdit* txt_pBarComPort() const { return txtPBarComPort_; }
    QLineEdit* txt_pBarBufSize() const { return txtPBarBufSize_; }
    QWidget* RxLED() const { return rxLed_; }
    QLabel* Lbl_HiddenLabel() const { return lblHiddenLabel_; }

    // ---- The bus link's view of the window (LinkBridge.cpp) ----
    // The COM and protocol lists, panels and menus as the link shows them.
    LinkShell& linkShell() { return *linkShell_; }
    // After a frame was shown: Edit > Clear All can be used, unless the active viewer is a text opened to be read.
    void enableClearAll();
    // The Edit menu and its buttons follow the focused control.
    void EnableEditingControls() override;
    // What the window shows of the bus: lamp, gauge, activity and bus-state panels.
    BusStatusView& busStatus() { return *busStatus_; }

    // ---- Bus log ----
    BusLog& busLog() { return *busLog_; }
    // WindowHost (SaveFileDialog and showStatusPanel4Text above)
    QString getDevice(int devSelectOptions) override;
    void ViewAsciiText(const QString& title, const QString& asciiText) override;
    void ViewTextFile(const QString& title, const QString& txtFile) override;
    void setBusLogging(bool on) override;
    bool isBusLogOpen() const override;
    bool isLogMenuChecked() const override;
    QString statusPanel4Text() const override;
    void setLogMenuChecked(bool on) override;
    // Edit > Clear All (EditCommands.cpp).
    void mnuEClear_Click() override;

    // LoggingView
    bool logChecked() const override;
    void setLogChecked(bool on) override;
    void setRecordPressed(bool pressed) override;
    void setLoggingPanelText(const QString& text) override;
    bool protocolListVisible() const override;
    void logWriteFailed(const QmError& error) override;

signals:
    // The unload begins: the program is closing and takes no later start (SingleInstance::stopAnswering).
    void unloading();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; }

private:
    struct StatusPanel {
        QLabel* label = nullptr;
        QString text;  // what the panel says; the label shows it at the screen's pace
        int minWidth = 0;  // twips
        int width = 0;     // twips
    };

    // MainWindow.cpp
    void initAllFormControls();
    bool runLoadStep(bool trapped, const std::function<void()>& step);
    bool commandLineHas(const QString& switchText) const;
    void endProgram();
    // Top left of the client area (below the menu bar), in the window's pixels.
    QPoint clientOrigin() const;
    int scriptEventCount();
    void setScriptingState(bool turnedOn);
    // HelpMenu.cpp
    void registerHelpCommands();
    // Shows a file of the program's folder in the text viewer, titled with the menu item's caption.
    void viewHelpFile(const QString& itemName, const QString& fileName);
    // ScriptCommands.cpp
    void registerScriptCommands();
    // Scripting off, the loaded-script viewers closed, the table emptied: after a failed load.
    void dropLoadedScript();
    void showLoadedScript();
    // Menus.cpp
    void buildMenus();
    void registerOwnCommands();
    void registerLaunchers();
    // Keeps `action` disabled while `commandName` has no command.
    void guardByCommand(QAction* action, const QString& commandName);
    // FileCommands.cpp
    void registerFileCommands();
    void registerEditCommands();
    QString recentFileCaption(int index, const QString& path);
    FileDialogResult showSaveDialog(const QString& seed, const QString& filter, int filterIndex, const QString& title,
                                    bool askOverwrite = true);
    void exportLog(const QString& logFilename, qint16 mode, const QString& outputFilename);
    void onMenuTriggered(QAction* action);
    QString handlerName(const QString& itemName) const;
    std::function<void()> commandFor(const QString& name) const;
    // EditCommands.cpp
    void moveGridCursor(FlexGrid* grid, int Index);
    // ViewCommands.cpp
    void registerViewCommands();
    // 0 cascade, 1 tile horizontally, 2 vertically, 3 the icons of minimised viewers.
    void arrangeViewers(int arrangement);
    // Toolbars.cpp
    void createHostedControls();
    void initToolbars();
    void ToolbarAddCtrlPlacehldr(QToolBar* toolbar, QWidget* control);
    QAction* addToolbarButton(QToolBar* toolbar, const QString& key, ButtonStyle style, const QString& picture);
    void setMenuBitmaps();
    void loadToolbarTips(const QString& Lng);
    void setButtonDescription(QAction* button, const QString& description);
    void applyPanelWidth(int panel);
    int toolbarNamedBy(const QAction* entry) const;
    // StatusBarAndPopups.cpp
    void createStatusBar();
    // LinkBridge.cpp
    void createLink();
    void connectLinkControls();
    QString serialSettingsText() const;

    bool isLoading_ = false;
    // File > Exit came while a window's bus job ran: the close is carried out once the last job has ended.
    bool exitWhenJobsEnd_ = false;
    bool showsClosing_ = false;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool programEnded_ = false;
    QString commandLine_;

    QMdiArea* mdiArea_ = nullptr;
    std::array<QToolBar*, 2> toolbars_{};
    std::array<StatusPanel, PanelCount> panels_{};
    std::unique_ptr<ScreenPace> panelPace_;
    QHash<QString, QAction*> menuItems_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, std::function<void()>> commands_;
    QHash<QString, std::function<void(int)>> arrayCommands_;
    QHash<QString, QMenu*> arrayParents_;  // menu array name -> the menu that holds its elements
    struct CommandGuard {
        QPointer<QAction> action;
        QPointer<QActionGroup> group;  // disabled while the command is missing
        QString command;
    };
    QList<CommandGuard> guards_;
    bool guardsLive_ = false;  // the commands of the constructor are in place
    QHash<QString, QWidget*> hosts_;  // hosted control name -> the widget its placeholder holds

    QComboBox* cboCom_ = nullptr;
    QLineEdit* txtComSettings_ = nullptr;
    QComboBox* cboBusProtocol_ = nullptr;
    QProgressBar* pBarBuffer_ = nullptr;
    QLineEdit* txtPBarComPort_ = nullptr;
    QLineEdit* txtPBarBufSize_ = nullptr;
    QWidget* rxLed_ = nullptr;
    QLabel* lblHiddenLabel_ = nullptr;
    QPointer<QWidget> customizeDialog_;
    bool lowVoltageBoxOpen_ = false;

    std::unique_ptr<BusStatusView> busStatus_;
    std::unique_ptr<LinkShell> linkShell_;  // outlives the link, which holds it
    std::unique_ptr<LinkEngine> link_;
    std::unique_ptr<ShellHooksBridge> shellHooks_;
    std::unique_ptr<UpdateCheck> updateCheck_;
    std::unique_ptr<ScriptingBridge> scripting_;  // goes before the link it listens to

    std::unique_ptr<BusLog> busLog_;
    LogSink* previousLogSink_ = nullptr;
    std::unique_ptr<ViewerHost> viewerBridge_;
    LastSearch lastSearch_;
    QFont fontDialogFont_;  // what the font dialog showed last
    QList<QAction*> windowListItems_;
    int commonDialogFilterIndex_ = 1;  // the file dialogs' last filter, from 1
    QString openDialogFolder_;         // the folder of the last file chosen to open; empty: none yet
};

}  // namespace qm
