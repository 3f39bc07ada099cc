// The status bar (seven panels, the ready text and the battery panel) and the three pop-up menus: the toolbar
// list, the MDI background menu and the edit menu of the viewers' grids.
#include "mainwindow/MainWindow.h"

#include "mainwindow/Services.h"
#include "bus/DeviceAddresses.h"
#include "bus/DeviceNames.h"
#include "frame/widgets/PanelBarLayout.h"
#include "frame/widgets/ScreenPace.h"
#include "frame/widgets/Twips.h"

#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/LogSink.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"
#include "viewer/FlexGrid.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

#include <algorithm>
#include <optional>

namespace qm {

namespace {
constexpr int kPanelChromePixels = 12;  // the frame and the margins of a panel


// Gives two decimals with the locale's decimal mark: 11800 becomes 11.80 where that mark is a
// point.
QString volts(int millivolts) { return QLocale().toString(millivolts / 1000.0, 'f', 2); }
}  // namespace

// Panels are numbered from 1 but stored from 0, so panel p lives in panels_[p - 1]; the accessors
// below make the same shift. The labels have to exist before the pace callback runs, as it
// dereferences each of them.
void QuillmarMainForm::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    bar->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    for (int p = 1; p <= PanelCount; ++p) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(p));
        label->setTextFormat(Qt::PlainText);
        // Sunken compartments, as on a classic status bar.
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        // Panel 1 takes the spare width; the others are permanent widgets, which temporary status
        // messages do not cover.
        if (p == 1) bar->addWidget(label, 1);
        else bar->addPermanentWidget(label);
        panels_[p - 1].label = label;
    }
    // The bus's idle time changes every second, mostly in digits of the same width.
    layOutPanelsOnlyWhenSizesChange(bar);
    // The bus's panels change with every frame; a panel's size follows its text, so each change lays out the
    // window's bottom.
    panelPace_ = std::make_unique<ScreenPace>(this, [this] {
        // Copies the stored texts to the labels. If a panel changed several times since the last
        // run, only its latest text is laid out, and a panel that is back at its old text costs
        // nothing.
        for (const StatusPanel& p : panels_)
            if (p.label->text() != p.text) p.label->setText(p.text);
    });
}

// Reads the stored text, which can be ahead of the label, so a caller gets back what was set last
// even if it is not on screen yet.
QString QuillmarMainForm::panelText(int panel) const { return panels_.at(panel - 1).text; }

// Stores the text and leaves the label to panelPace_. Once the closing text is up, the State panel
// ignores further writes; an unchanged text returns without waking the pace.
void QuillmarMainForm::setPanelText(int panel, const QString& text) {
    if (showsClosing_ && panel == panel::State) return;
    QString& shown = panels_.at(panel - 1).text;
    if (shown == text) return;
    shown = text;
    panelPace_->changed();
}
bool QuillmarMainForm::panelEnabled(int panel) const { return panels_.at(panel - 1).label->isEnabled(); }
void QuillmarMainForm::setPanelEnabled(int panel, bool enabled) { panels_.at(panel - 1).label->setEnabled(enabled); }
int QuillmarMainForm::panelMinWidth(int panel) const { return panels_.at(panel - 1).minWidth; }
int QuillmarMainForm::panelWidth(int panel) const { return panels_.at(panel - 1).width; }

void QuillmarMainForm::setPanelMinWidth(int panel, int twips) {
    panels_.at(panel - 1).minWidth = twips;
    applyPanelWidth(panel);
}

void QuillmarMainForm::setPanelWidth(int panel, int twips) {
    panels_.at(panel - 1).width = twips;
    applyPanelWidth(panel);
}

// The larger of the two twip values wins: minWidth 900 and width 1440 give 1440, converted to
// pixels plus 12 for the frame and margins. It is set as a minimum, so a longer text can still
// make the panel wider.
void QuillmarMainForm::applyPanelWidth(int panel) {
    const StatusPanel& p = panels_.at(panel - 1);
    p.label->setMinimumWidth(twipsToPixelsX(std::max(p.minWidth, p.width)) + kPanelChromePixels);
}

void QuillmarMainForm::StatusReady() {
    chain(u"StatusReady", [&] {
        if (panelText(1) != txtReady) setPanelText(1, txtReady);
    });
}

// Shows the most specific reason for the wait: a running job with its step count, else a reply
// still awaited, else the plain closing text. It can be called again to refresh the text while the
// program closes.
void QuillmarMainForm::showClosing() {
    QString text = txtClosing;
    // A job that reports no steps has nothing to count, so it falls through to the other two
    // texts.
    if (const std::optional<JobStep> coding = link_->jobRunningToEnd(); coding && coding->steps > 0) {
        // %%steps has to be replaced before %%step, which is its beginning. At step 3 of 8 the
        // reverse order would turn %%steps into "3s" and the 8 would never appear.
        text = QString(txtClosingFinishingCoding)
                   .replace(QStringLiteral("%%steps"), QString::number(coding->steps))
                   .replace(QStringLiteral("%%step"), QString::number(coding->step));
    } else if (const std::optional<LinkEngine::AwaitedReply> awaited = link_->awaitedReply()) {
        // Whole seconds, rounded up; past the wait's end the last frames on the line are still read, briefly.
        const qint64 seconds = std::max<qint64>((awaited->until.remainingTime() + 999) / 1000, 1);
        // With 2001 ms left, `seconds` is 3000 / 1000 = 3; with 2000 ms it is 2999 / 1000 = 2.
        // With none left the division gives 0 and the lower limit makes it 1.
        text = QString(txtClosingWaitingForReply)
                   .replace(QStringLiteral("%%device"), getDeviceName(awaited->device, true, app::E31Mode).trimmed())
                   .replace(QStringLiteral("%%seconds"), QString::number(seconds));
    }
    // setPanelText refuses the State panel while this flag is set, so it is lowered for this one
    // write and raised again to keep later status texts from replacing the closing text.
    showsClosing_ = false;
    setPanelText(panel::State, text);
    showsClosing_ = true;
}

// Updates the battery panel and warns when the voltage is low. Nothing is shown unless the check
// is switched on and the kNavComputer device has been seen. `Lng` chooses the language of the
// warning box, not of the panel.
void QuillmarMainForm::showBatteryVoltage(const QString& Lng, int millivolts) {
    chain(u"showBatteryVoltage", [&] {
        if (!keys::AppBatteryCheckOn.isOn()) {
            debugTrace(QStringLiteral("! showBatteryVoltage: AppBatteryCheckOn=0, exiting..."));
            return;
        }
        if (!app::SeenDevices[dev::kNavComputer]) {
            debugTrace(QStringLiteral("! showBatteryVoltage: Nave not alive, exiting..."));
            return;
        }
        debugTrace(QStringLiteral("! showBatteryVoltage: evaluating measuredVolts: ") + QString::number(millivolts));
        // 0 stands for no reading: the panel shows "--" and the test below returns before any
        // warning.
        setPanelText(5, txtBattery + QStringLiteral(":  ") +
                            (millivolts == 0 ? QStringLiteral("--") : volts(millivolts)) + QStringLiteral(" V"));
        const qint64 threshold = keys::AppBatteryLowThreshold.read();
        // The threshold is in millivolts too, and a value equal to it is not low: with 11800 set,
        // 11800 returns here and 11799 goes on to the warning.
        if (millivolts == 0 || millivolts >= threshold) return;
        // One box at a time: the timer that reads the battery goes on while the box waits.
        if (lowVoltageBoxOpen_) return;
        debugTrace(QStringLiteral("! Showing low voltage warning..."));
        const QString text = LoadResString(Lng, 3031) + QStringLiteral("\r\n\r\n") + LoadResString(Lng, 3032) +
                             QStringLiteral(":  ") + volts(millivolts) + QStringLiteral(" V\r\n\r\n") +
                             LoadResString(Lng, 3033);
        // Raised before the box opens, because events are still handled while it waits and this
        // method can be entered again. The guard lowers it on every way out, exceptions included.
        lowVoltageBoxOpen_ = true;
        const auto reopen = qScopeGuard([this] { lowVoltageBoxOpen_ = false; });
        ShowWarningMsg(this, text, LoadResString(Lng, 3030));
    });
}

// Refills the menu in place, reusing the entries of the last fill. Entries after the first are
// hidden to begin with, so that none is left over when fewer are needed. With two toolbars, 0 and
// 1 are the toolbars, 2 the separator and 3 Customize.
void QuillmarMainForm::fillToolbarPopupMenu(const QString& arrayName, bool withCustomize) {
    const int upper = menuArrayUpperBound(arrayName);
    for (int i = 0; i <= upper; ++i) {
        QAction* entry = menuItem(QStringLiteral("%1(%2)").arg(arrayName).arg(i));
        if (!entry) continue;
        entry->setChecked(false);
        if (i > 0) entry->setVisible(false);
    }
    const int last = int(toolbars_.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        QAction* entry = ensureMenuArrayItem(arrayName, i);
        // The same index may have been the separator or Customize in an earlier fill, so each
        // property those set is put back, the data included.
        entry->setSeparator(false);
        entry->setCheckable(true);
        entry->setText(toolbarTag(i));
        entry->setData(QVariant());
        entry->setChecked(toolbars_[i]->isVisible());
        entry->setVisible(true);
    }
    if (!withCustomize) return;
    QAction* separator = ensureMenuArrayItem(arrayName, last + 1);
    separator->setChecked(false);
    separator->setSeparator(true);
    separator->setVisible(true);
    QAction* customize = ensureMenuArrayItem(arrayName, last + 2);
    customize->setSeparator(false);
    customize->setChecked(false);
    customize->setCheckable(false);
    customize->setText(LoadResString(234) + kEllipsis);
    // mnuTPopup_Click recognises the entry by this data, because its caption changes with the
    // language.
    customize->setData(QStringLiteral("Customize"));
    customize->setVisible(true);
}

QString QuillmarMainForm::toolbarTag(int index) const { return toolbars_.at(index)->property("Tag").toString(); }

// Filled just before each opening, so the ticks show which toolbars are visible now.
void QuillmarMainForm::showToolbarPopup(int X, int Y, bool withCustomize) {
    fillToolbarPopupMenu(QStringLiteral("mnuTPopup"), withCustomize);
    popupOpener(menu(QStringLiteral("mnuToolbarPopup")), X, Y);
}

// The toolbar an entry names, by its caption; -1 when it names none.
int QuillmarMainForm::toolbarNamedBy(const QAction* entry) const {
    // Both captions are compared without their menu control characters, so a difference in those
    // alone does not prevent a match. The index found serves for both toolbars_ and mnuVTToolbar.
    const QString caption = RemoveMenuControlChars(entry->text());
    for (int i = 0; i < int(toolbars_.size()); ++i)
        if (caption == RemoveMenuControlChars(menuItem(QStringLiteral("mnuVTToolbar(%1)").arg(i))->text())) return i;
    return -1;
}

// A toolbar's name is tried first; only an entry that names none is checked for the Customize
// mark. The separator matches neither and does nothing.
void QuillmarMainForm::mnuTPopup_Click(int Index) {
    const QAction* entry = menuItem(QStringLiteral("mnuTPopup(%1)").arg(Index));
    if (!entry) return;
    if (const int toolbar = toolbarNamedBy(entry); toolbar >= 0) mnuVTToolbar_Click(toolbar);
    else if (entry->data().toString() == QLatin1String("Customize")) customizeToolbar();
}

// The cases are positions in the background menu; any other index, 2 among them, does nothing.
void QuillmarMainForm::mnuMpopup_Click(int Index) {
    runHandler(this, QStringLiteral("mnuMpopup_Click(%1)").arg(Index), app::AppTitle, [&] {
        switch (Index) {
        case 0: mnuFNew_Click(); break;
        case 1: runCommandRaising(QStringLiteral("mnuFOpen")); break;
        case 3: runCommandRaising(QStringLiteral("menuToolsOptions")); break;
        default: break;
        }
    });
}

void QuillmarMainForm::mnuMPToolbars_Click(int Index) {
    runHandler(this, QStringLiteral("mnuMPToolbars_Click(%1)").arg(Index), app::AppTitle, [&] {
        const QAction* entry = menuItem(QStringLiteral("mnuMPToolbars(%1)").arg(Index));
        // A missing entry is treated like one that names no toolbar, and the click is ignored.
        if (const int toolbar = entry ? toolbarNamedBy(entry) : -1; toolbar >= 0) mnuVTToolbar_Click(toolbar);
    });
}

// Gives the grid's pop-up items the state of their Edit menu counterparts, so the rules for those
// are kept in one place. With no active viewer the pop-up items stay as they were.
void QuillmarMainForm::mnuPopup_Click() {
    runHandler(this, u"mnuPopup_Click", app::AppTitle, [&] {
        if (!childIsActive()) return;
        const std::pair<const char*, const char*> follow[] = {
            {"mnuPCut", "mnuECut"}, {"mnuPCopy", "mnuECopy"}, {"mnuPPaste", "mnuEPaste"},
            {"mnuPSelectAll", "mnuESelectAll"}};
        for (const auto& [popupItem, editItem] : follow)
            menuItem(QString::fromLatin1(popupItem))->setEnabled(menuItem(QString::fromLatin1(editItem))->isEnabled());
    });
}

// Turns a right-button press over the menu bar into MenuBar_MouseDown. The press counts only if no
// pop-up is open, the main window itself is active rather than a viewer, and the pointer is within
// the bar. `status` and `activeFormName` are kept outside the try block so that the error box can
// show how far it got.
void QuillmarMainForm::MDIForm_MouseRightButtonState(bool down) {
    if (!down) return;
    QString status = QStringLiteral("About to request Screen.ActiveForm.Name");
    QString activeFormName;
    try {
        // A pop-up already open (this one among them) takes the click itself.
        if (QApplication::activePopupWidget()) return;
        activeFormName = childIsActive() ? mdiArea_->currentSubWindow()->objectName()
                         : isActiveWindow() ? objectName()
                                            : QString();
        status = QStringLiteral("Screen.ActiveForm.Name was retrieved OK, name=") + activeFormName;
        if (activeFormName != objectName()) return;
        // Over the menu bar? Y then counts up from the bar's bottom edge, so it is 0 or less.
        const QMenuBar* bar = menuBar();
        const QPoint p = bar->mapFromGlobal(QCursor::pos());
        if (p.y() < 0 || p.y() > bar->height() || p.x() < 0 || p.x() >= bar->width()) return;
        // In a bar 20 pixels high, a pointer 5 pixels below its top gives 5 - 20 = -15 pixels,
        // which is then converted to twips.
        MenuBar_MouseDown(Qt::RightButton, pixelsToTwipsX(p.x()), pixelsToTwipsY(p.y() - bar->height()));
    } catch (const QmError& e) {
        ShowErrorMsg(
            this, e, QStringLiteral("MDIForm_MouseRightButtonState"), u"MDIForm_MouseRightButtonState",
            QStringLiteral("\r\nStatus: ") + status + QStringLiteral("\r\nstrActiveFormName: ") + activeFormName);
    }
}

// Shows every row again in one of two ways: a FlexGrid does it itself, while in a plain table the
// rows are unhidden here one by one.
void QuillmarMainForm::MSFlexGridFilterAllClear(QTableView* oMSFlexGrid) {
    // The grid passed in is cleared whatever has the focus, so no filtered row can stay hidden.
    if (!oMSFlexGrid || !oMSFlexGrid->model()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked, so each one set needs exactly one restore; the guard provides
    // it for the early return as well.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // A viewer's grid keeps its heading row in the header: all of its model rows are data rows. Whether it is
    // shown is the viewer's view style.
    if (auto* grid = qobject_cast<FlexGrid*>(oMSFlexGrid)) {
        grid->showAllRows();
        return;
    }
    const int rows = oMSFlexGrid->model()->rowCount();
    const int heading = oMSFlexGrid->rowHeight(0);
    // Starts at 1 because row 0 of a plain table is its heading, whose height the data rows take
    // over.
    for (int r = 1; r < rows; ++r) {
        oMSFlexGrid->setRowHidden(r, false);
        oMSFlexGrid->setRowHeight(r, heading);
    }
    oMSFlexGrid->setVisible(true);
}

// ---- View commands that the toolbars and pop-ups run ----

void QuillmarMainForm::mnuVTToolbar_Click(int Index) {
    QAction* item = menuItem(QStringLiteral("mnuVTToolbar(%1)").arg(Index));
    item->setChecked(!item->isChecked());
    SaveSetting(Index == 0 ? QStringLiteral("AppViewToolbarStandard") : QStringLiteral("AppViewToolbarBuffer"),
                QString::number(item->isChecked() ? 1 : 0));
    MDIForm_Resize();
}

void QuillmarMainForm::menuViewStatusBar_Click() {
    QAction* item = menuItem(QStringLiteral("menuViewStatusBar"));
    item->setChecked(!item->isChecked());
    SaveSetting(QStringLiteral("AppViewStatusBar"), QString::number(item->isChecked() ? 1 : 0));
    MDIForm_Resize();
}

void QuillmarMainForm::mnuVLPause_Click() {
    QAction* item = menuItem(QStringLiteral("mnuVLPause"));
    // setChecked does not emit the action's triggered signal, so changing the tick here does not
    // start the command again.
    item->setChecked(!item->isChecked());
    // A tick means scrolling is paused: ticked checks the pause button, unticked the play button.
    toolbarButton(0, item->isChecked() ? QStringLiteral("pause") : QStringLiteral("play"))->setChecked(true);
    SaveSetting(QStringLiteral("AppViewPauseScrolling"), QString::number(item->isChecked() ? 1 : 0));
    MDIForm_Resize();
}

}  // namespace qm
