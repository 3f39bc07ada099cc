#pragma once
// What the device, coding, status, tool and emulator windows need of the main window and the viewer, as one
// interface: the window libraries link the link and the frame's widgets part, never the viewer or the main
// window. The main window implements it and installs itself; tests install a recording fake.
#include <QString>

namespace qm {

// The options of the device picker (getDevice), as bits.
namespace devselect {
constexpr int AllDevices = 1;        // the all-devices box is offered
constexpr int ClearsFaultCodes = 2;  // OK erases the chosen module's fault codes: the caption and OK say so
}  // namespace devselect

class WindowHost {
public:
    virtual ~WindowHost() = default;

    // The device picker, modal, with the devselect options. Empty when cancelled, "All" when all devices were
    // offered and chosen, else the chosen address as a decimal number text.
    virtual QString getDevice(int devSelectOptions) = 0;
    // The text viewer with `title` (without "&" and "…") showing `asciiText`, modeless.
    virtual void ViewAsciiText(const QString& title, const QString& asciiText) = 0;
    // The same viewer showing the whole text of the file `txtFile`.
    virtual void ViewTextFile(const QString& title, const QString& txtFile) = 0;
    // The common save dialog: `filenameFilter` as "desc|pattern|...", `filterIndex` from 1; asks before
    // overwriting unless `askOverwrite` is off (the caller asks itself). Empty when cancelled.
    virtual QString SaveFileDialog(const QString& seedFilename, const QString& filenameFilter, int filterIndex,
                                   const QString& dialogTitle, bool askOverwrite = true) = 0;
    // Status-bar panel 4: `text`, or the workbench text when `workbench` is set.
    virtual void showStatusPanel4Text(const QString& text, bool workbench) = 0;
    // The text status-bar panel 4 shows (the vehicle's VIN or the workbench text).
    virtual QString statusPanel4Text() const = 0;
    // Switches the bus log on or off as the log menu does.
    virtual void setBusLogging(bool on) = 0;
    // True while the bus log file is open.
    virtual bool isBusLogOpen() const = 0;
    // The check mark of the log menu item (menuToolsLog).
    virtual bool isLogMenuChecked() const = 0;
    // Sets that check mark alone: what is saved at the end changes, no log file is opened or closed.
    virtual void setLogMenuChecked(bool on) = 0;
    // The Edit menu and its toolbar buttons follow the control that has the focus.
    virtual void EnableEditingControls() = 0;
    // Edit > Clear All: empties the active viewer.
    virtual void mnuEClear_Click() = 0;
};

// The installed host; asking before one is installed raises 5.
WindowHost& windowHost();
// Installs the host (nullptr takes it out); returns the previous one.
WindowHost* setWindowHost(WindowHost* host);

// Before a coding: the bus log is switched on as the log menu does when it is off (a new log file); a log that is
// on already keeps its file.
void switchBusLoggingOnForCoding();

}  // namespace qm
