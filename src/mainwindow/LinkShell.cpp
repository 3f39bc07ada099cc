// The lists, panels and menus of the main window that the bus link writes. Selections made here are made in code:
// the lists' own signals stay quiet, so no user handler runs.
#include "mainwindow/LinkShell.h"

#include "mainwindow/Launchers.h"
#include "mainwindow/MainWindow.h"

#include "frame/widgets/LocaleFont.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace qm {

// Gives the bus link its view of the main window by passing each call on to the form. The class
// keeps no copy of anything: texts, selections and counts are read from the widgets at the moment
// of the call, so a change the user makes is seen by the next read. An entry of the COM list is a
// caption plus a number stored as its item data, and the number 0 marks the scan entry that the
// language load looks for.
QWidget* LinkShell::shellWidget() { return &form_; }
bool LinkShell::IsLoading() const { return form_.IsLoading(); }

QString LinkShell::panelText(int panel) const { return form_.panelText(panel); }
void LinkShell::setPanelText(int panel, const QString& text) { form_.setPanelText(panel, text); }
bool LinkShell::panelEnabled(int panel) const { return form_.panelEnabled(panel); }
void LinkShell::setPanelEnabled(int panel, bool enabled) { form_.setPanelEnabled(panel, enabled); }

void LinkShell::showStatusPanel4Text(const QString& text, bool workbench) {
    form_.showStatusPanel4Text(text, workbench);
}

int LinkShell::comCount() const { return form_.Cbo_COM()->count(); }
QString LinkShell::comCaption(int index) const { return form_.Cbo_COM()->itemText(index); }

// An index outside the list gives 0, the same value the scan entry carries: with three entries, -1
// and 3 both return 0. A caller that must tell them apart checks the index against comCount first.
int LinkShell::comItemValue(int index) const {
    const QComboBox* list = form_.Cbo_COM();
    return index >= 0 && index < list->count() ? list->itemData(index).toInt() : 0;
}

// Qt selects the first item put into an empty combo box by itself, so even an insert can change
// the selection; the blocker covers that too.
void LinkShell::comInsert(int index, const QString& caption, int itemValue) {
    const QSignalBlocker block(form_.Cbo_COM());
    form_.Cbo_COM()->insertItem(index, caption, itemValue);
}

// Removing the selected entry makes Qt move the selection, so an index read before the call may no
// longer fit.
void LinkShell::comRemove(int index) {
    const QSignalBlocker block(form_.Cbo_COM());
    form_.Cbo_COM()->removeItem(index);
}

void LinkShell::comClear() {
    const QSignalBlocker block(form_.Cbo_COM());
    form_.Cbo_COM()->clear();
}

int LinkShell::comSelectedIndex() const { return form_.Cbo_COM()->currentIndex(); }

void LinkShell::setComSelectedIndex(int index) {
    const QSignalBlocker block(form_.Cbo_COM());
    form_.Cbo_COM()->setCurrentIndex(index);
}

QString LinkShell::comSettingsText() const { return form_.Txt_ComSettings()->text(); }
// No blocker here: a changed text emits textChanged, which runs the window's
// EnableEditingControls. The Enter handler stays out of it, since setText does not emit
// returnPressed.
void LinkShell::setComSettingsText(const QString& text) { form_.Txt_ComSettings()->setText(text); }
void LinkShell::setComPortText(const QString& text, const QString& toolTip) {
    form_.txt_pBarComPort()->setText(text);
    form_.txt_pBarComPort()->setToolTip(PlainToolTip(toolTip));
}
int LinkShell::busProtocolIndex() const { return form_.Cbo_BusProtocol()->currentIndex(); }

QString LinkShell::busProtocolEntry(int index) const {
    const QComboBox* list = form_.Cbo_BusProtocol();
    return index >= 0 && index < list->count() ? list->itemText(index) : QString();
}

// Qt stacks override cursors, so each true needs its own false: after two calls with true, one
// false still leaves the wait cursor.
void LinkShell::setWaitCursor(bool waiting) {
    if (waiting) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void LinkShell::setDBusMenusHidden(bool hidden) {
    // The emulators go with their submenu; the other launchers marked for the D-Bus one by one. The rest of the
    // Tools menu stays: Options and the simulation switch are needed on every bus.
    form_.menuItem(QString::fromLatin1(launch::kEmulateMenu))->setVisible(!hidden);
    for (const launch::LauncherRow& row : launch::rows()) {
        const QString item = QString::fromLatin1(row.item);
        // Showing again is unconditional: with hidden false, every marked row outside the submenu
        // becomes visible, whatever hid it before.
        if (row.dbus && !launch::inMenu(item, launch::kEmulateMenu)) form_.menuItem(item)->setVisible(!hidden);
    }
}

void LinkShell::setSimulationMenuChecked(bool checked) {
    form_.menuItem(QStringLiteral("menuToolsSimulationMode"))->setChecked(checked);
    form_.showSimulationSwitch();
}

void LinkShell::updateMainCaption() { form_.updateMainCaption(); }
void LinkShell::MDIForm_Resize() { form_.MDIForm_Resize(); }

void LinkShell::showBatteryVoltage(const QString& languageCode, int millivolts) {
    form_.showBatteryVoltage(languageCode, millivolts);
}

}  // namespace qm
