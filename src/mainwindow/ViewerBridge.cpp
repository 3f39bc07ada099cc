/*
 * Passes what a viewer window asks for on to the main form and keeps no state of its own, only the
 * reference to that form. Menu items and toolbar buttons are looked up by name at the time of the
 * call, and a name the form does not know is skipped, or answered with false or empty text. Some
 * calls lead back to the viewer: the form applies a new view style to whichever viewer is active.
 * The end of the code serves the pop-up's Details command and registers the opener for live-data
 * viewers.
 */
#include "mainwindow/ViewerBridge.h"
#include "link/LinkEngine.h"

#include "frame/core/ProgramState.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Services.h"
#include "frame/core/QmError.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptListing.h"
#include "viewer/FileViewer.h"
#include "viewer/FlexGrid.h"
#include "viewer/ItemDetails.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>

namespace qm {

namespace {
// In milliseconds: the status bar clears the note by itself after ten seconds.
constexpr int kStatusNoteMs = 10000;

// A negative index means a single item and leaves the name as it is. Zero already counts as an
// array element: "mnuVStyle" with 0 gives "mnuVStyle(0)".
QString itemName(const QString& name, int index) {
    return index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index);
}
}  // namespace

int ViewerBridge::ViewerStyle() const { return app::ViewerStyle; }

// The form also saves the style and calls setDataViewerStyle on the active viewer, so a viewer
// that calls this must be ready to be called back.
void ViewerBridge::setViewerStyle(int style) { form_.setViewerStyle(style); }

void ViewerBridge::KeyDown(int keyCode, int shift) { form_.KeyDown(keyCode, shift); }

void ViewerBridge::showStatusNote(const QString& text) { form_.statusBar()->showMessage(text, kStatusNoteMs); }

bool ViewerBridge::isMenuChecked(const QString& name, int index) const {
    const QAction* item = form_.menuItem(itemName(name, index));
    return item && item->isChecked();
}

void ViewerBridge::setMenuEnabled(const QString& name, int index, bool enabled) {
    if (QAction* item = form_.menuItem(itemName(name, index))) item->setEnabled(enabled);
}

// QAction::setChecked emits toggled but not triggered, so code connected to triggered does not
// run.
void ViewerBridge::setMenuChecked(const QString& name, int index, bool checked) {
    if (QAction* item = form_.menuItem(itemName(name, index))) item->setChecked(checked);
}

void ViewerBridge::setMenuVisible(const QString& name, int index, bool visible) {
    if (QAction* item = form_.menuItem(itemName(name, index))) item->setVisible(visible);
}

QString ViewerBridge::menuCaption(const QString& name, int index) const {
    const QAction* item = form_.menuItem(itemName(name, index));
    return item ? item->text() : QString();
}

// The point is in the owner's coordinates, or in screen coordinates when there is no owner.
// popup() returns at once, without waiting for a choice.
void ViewerBridge::showPopupMenu(const QString& name, QWidget* owner, QPoint at) {
    if (QMenu* popup = form_.menu(name)) popup->popup(owner ? owner->mapToGlobal(at) : at);
}

void ViewerBridge::setButtonEnabled(const QString& key, bool enabled) {
    if (QAction* button = form_.toolbarButton(0, key)) button->setEnabled(enabled);
}

void ViewerBridge::setButtonPressed(const QString& key, bool pressed) {
    if (QAction* button = form_.toolbarButton(0, key)) button->setChecked(pressed);
}

void ViewerBridge::EnableEditingControls() { form_.EnableEditingControls(); }

void ViewerBridge::showAutoFilterState(bool state) { form_.showAutoFilterState(state); }

void ViewerBridge::EnableAutoFilter(bool enabled) { form_.EnableAutoFilter(enabled); }

void ViewerBridge::MSFlexGridFilterAllClear(FlexGrid* grid) { form_.MSFlexGridFilterAllClear(grid); }

QIcon ViewerBridge::imageListPicture(const QString& key) const { return QuillmarMainForm::imageListPicture(key); }

// The row passed in has no effect: the details come from the grid's current row.
void ViewerBridge::ShowItemDetails(FlexGrid* grid, int) {
    chain(u"ShowItemDetails", [&] {
        if (!grid) return;
        // The icon first: filling it from the row shows it.
        ItemDetails* details = ItemDetails::instance(grid);
        details->setWindowIcon(form_.windowIcon());
        details->loadDataFromCurrentRow();
    });
}

void ViewerBridge::EnableCtrlNavigationControls(QWidget* control, bool isUnloading) {
    form_.EnableCtrlNavigationControls(control, isUnloading);
}

void ViewerBridge::EnableParentNavigationControls(bool childIsActive, FileViewer* viewer) {
    form_.EnableParentNavigationControls(childIsActive, viewer);
}

FrameSource* ViewerBridge::liveFrames() { return &form_.link(); }

QString ViewerBridge::ScriptFileName() const { return form_.scriptEngine().state().ScriptFileName(); }

// The qm:: prefix is needed: inside the class the plain name would find this member, which takes
// no argument.
QString ViewerBridge::buildScriptListing() { return qm::buildScriptListing(form_.scriptEngine().state()); }

void ViewerBridge::buildScriptListingRich(QPlainTextEdit* box) {
    qm::buildScriptListingRich(box, form_.scriptEngine().state());
}

// Goes through the form's viewer host, the same way a viewer asks for details. A focus widget that
// is missing or is no FlexGrid makes the cast null, and nothing opens.
void mnuPDetails_Click(QuillmarMainForm& form) {
    const FileViewer* viewer = form.activeViewer();
    if (!viewer) return;
    if (auto* grid = qobject_cast<FlexGrid*>(viewer->focusWidget())) form.viewerHost().ShowItemDetails(grid, grid->Row());
}

namespace {
class LiveViewerOpener final : public LiveDataOpener {
public:
    void newLiveDataSession(QuillmarMainForm& form) override {
        openLiveDataViewer(form.mdiArea(), &form.viewerHost(), form.windowIcon());
    }
};
}  // namespace

void installViewerServices() {
    // Static because its address is handed over and has to stay valid after this function returns.
    static LiveViewerOpener opener;
    setLiveDataOpener(&opener);
}

}  // namespace qm
