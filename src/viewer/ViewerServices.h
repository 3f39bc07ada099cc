#pragma once
// What a viewer window needs of the main window: its menu and toolbar state, its shortcut keys, the Edit and
// Go To command state, the view style, the item details, the loaded script's listing and the link's received
// frames. The main window implements ViewerHost; every operation but the item details does nothing by default, so
// a test fake overrides only what it records.
#include "viewer/KeyCodes.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QVariant>

class QPlainTextEdit;
class QWidget;

namespace qm {

class FileViewer;
class FlexGrid;
class FrameSource;

class ViewerHost {
public:
    virtual ~ViewerHost() = default;

    // The program-wide view style (0 grid, 1 text box) and the command that applies it to the active viewer.
    virtual int ViewerStyle() const { return 0; }
    virtual void setViewerStyle(int /*style*/) {}

    // Menu items by control name; `index` is the element of a menu array, -1 for a single item.
    virtual bool isMenuChecked(const QString& /*name*/, int /*index*/ = -1) const { return false; }
    virtual void setMenuEnabled(const QString& /*name*/, int /*index*/, bool /*enabled*/) {}
    virtual void setMenuChecked(const QString& /*name*/, int /*index*/, bool /*checked*/) {}
    virtual void setMenuVisible(const QString& /*name*/, int /*index*/, bool /*visible*/) {}
    // The item's current caption, access marks included; empty when there is no such item.
    virtual QString menuCaption(const QString& /*name*/, int /*index*/ = -1) const { return {}; }
    // Shows a pop-up menu of the main window at a point of `owner`.
    virtual void showPopupMenu(const QString& /*name*/, QWidget* /*owner*/, QPoint /*at*/) {}

    // Buttons of the standard toolbar by key ("grid", "text", "cut", ...).
    virtual void setButtonEnabled(const QString& /*key*/, bool /*enabled*/) {}
    virtual void setButtonPressed(const QString& /*key*/, bool /*pressed*/) {}

    // The main window's shortcuts for keys a viewer does not handle (key code and Shift/Ctrl/Alt mask).
    virtual void KeyDown(int /*keyCode*/, int /*shift*/) {}
    // Edit commands from the focused control; Go To commands from a control's caret or current cell.
    virtual void EnableEditingControls() {}
    virtual void EnableCtrlNavigationControls(QWidget* /*control*/, bool /*isUnloading*/) {}
    // The item-details window for the current row of `grid`; `row` is the row the user pointed at, the window
    // reads the current row itself. Errors are passed on.
    virtual void ShowItemDetails(FlexGrid* grid, int row);
    // The AutoFilter command and its shown state.
    virtual void EnableAutoFilter(bool /*enabled*/) {}
    virtual void showAutoFilterState(bool /*state*/) {}
    // Shows every row of a viewer's grid again (the AutoFilter switched off).
    virtual void MSFlexGridFilterAllClear(FlexGrid* /*grid*/) {}
    // A picture of the main window's image list by key ("autoFilter").
    virtual QIcon imageListPicture(const QString& /*key*/) const { return {}; }
    // Menus and toolbar for the viewer that was activated, minimised or is closing (none: `form` null).
    virtual void EnableParentNavigationControls(bool /*childIsActive*/, FileViewer* /*form*/) {}
    // A short note in the main window's status bar, in place of its first panel until the next note or a while
    // later: no box to dismiss.
    virtual void showStatusNote(const QString& /*text*/) {}

    // The link's received frames, which the live-data viewer takes while it is open; none: it takes nothing.
    virtual FrameSource* liveFrames() { return nullptr; }

    // The loaded script: its file name, its plain listing, and its coloured listing written into a box.
    virtual QString ScriptFileName() const { return {}; }
    virtual QString buildScriptListing() { return {}; }
    virtual void buildScriptListingRich(QPlainTextEdit* /*box*/) {}
};

// The Tag text of a window or control (the viewer's window is "LiveData", its data controls "DataViewer").
inline QString controlTag(const QObject* object) {
    return object ? object->property("Tag").toString() : QString();
}
inline void setControlTag(QObject* object, const QString& tag) { object->setProperty("Tag", tag); }

}  // namespace qm
