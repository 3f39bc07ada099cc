#pragma once
// The launchers of the Scan, Code, Status and Tools menus as one table: one row per menu item, saying what the
// item does, which window it opens and how (icon, caption, tag, modal or not), where its errors go, and where the
// E31 dialect and the D-Bus take it away. One function carries a row out. A row whose window or diagnostics job
// does not exist yet is present and not available: its menu item stays disabled until the row is filled in.
#include <QString>

#include <functional>
#include <span>

class QWidget;

namespace qm {

class QuillmarMainForm;

namespace launch {

// What choosing the item does.
enum class Action {
    OpenWindow,         // load the window, give it the icon (and caption and tag where the row says), show it
    PickAndScan,        // getDevice(0); unless cancelled, LoadAndrunScan(argument, the device)
    Scan,               // LoadAndrunScan(argument, "")
    ClearFaultCodes,    // clearFaultCodesFmDevice, which asks for the device itself
    SaveRawCodingData,  // SaveRawCodingData, which asks for one or all devices itself
    DeviceStatus,       // showDeviceIOstatus(argument, the item's caption with its "&")
};

// How the handler ends an error.
enum class Errors {
    Box,      // the common error box with `errorSource` before the error's source; error 18 shows nothing
    Own,      // no reporting of its own: the common error box with the handler's name
    Warning,  // no box: one "! WARNING: " line in the bus log
};

// Loads the window: its one-instance accessor, which creates it when it is not loaded yet (a window that plays
// one of two devices takes `tag` as the accessor's argument, so its own load knows it), and returns it. nullptr in
// a row: the window is not built yet.
using WindowLoader = QWidget* (*)(const QString& tag);

struct LauncherRow {
    const char* item;         // the menu item's control name
    const char* handler;      // the handler's name
    Action action;
    const char* window;       // registry name of the window it opens; "" for a diagnostics job
    WindowLoader load;        // OpenWindow only
    bool menuCaption;         // the window's caption is the item's caption without "&" and "…"
    const char* tag;          // given to the window before its own load; "" for none
    bool modal;
    int argument;             // the scan mode, or the device address of a status readout
    bool e31;                 // disabled in the E31 dialect
    bool dbus;                // hidden while the bus protocol is D-Bus (with the Emulate submenu for its items)
    Errors errors;
    const char* errorSource;  // Errors::Box: what is put before the error's source, without its full stop
};

// The rows in menu order. A row's window (or its installed diagnostics job) makes it available.
std::span<const LauncherRow> rows();
// The row of a menu item; nullptr when the item launches nothing.
const LauncherRow* rowFor(const QString& item);
// The window or the diagnostics job the row needs exists.
bool isAvailable(const LauncherRow& row);
// The Tools menu's submenu of the emulators, hidden as a whole while the protocol is D-Bus.
inline constexpr const char* kEmulateMenu = "mnuTEmulate";
// True for an item of `menu` (a menu bar entry "MenuBar(n)" or a submenu) or of one of its submenus.
bool inMenu(const QString& item, const QString& menu);

// Carries the row out as its handler, ending its errors as the row says.
void run(QuillmarMainForm& form, const LauncherRow& row);

// Loads the window of an OpenWindow row in place of the row's own loader (a test's stand-in, which may call
// row.load itself). Empty: the rows' own loaders. Returns the one set before.
using LoaderOverride = std::function<QWidget*(const LauncherRow& row, const QString& tag)>;
LoaderOverride setLoaderOverride(LoaderOverride loader);

}  // namespace launch

}  // namespace qm
