#pragma once
// What the frame asks of the windows above it, as two small interfaces: the main window installs its shell hooks
// when it is made, start-up installs the error report. Until then the defaults below apply, so the frame works
// on its own. The frame's windows call them; they never include a header of the main window.
#include <QByteArray>
#include <QList>
#include <QString>

namespace qm {

// What the error box hands to the error report after the user agreed to send one.
struct ErrorReportRequest {
    QString title;              // the error box's title
    QString text;               // the description before its first TAB
    QString source;             // the tidied source chain
    QList<QByteArray> frames;   // the receive stack's frames when the box opened, oldest first
};

// The main window and its bus link, as the frame sees them. Each default body is what the frame does while no
// main window is there.
class ShellHooks {
public:
    virtual ~ShellHooks() = default;

    // Puts "ready" back into the main window's status bar.
    virtual void statusReady() {}
    // A copy of the frames waiting in the bus link's receive stack, oldest first.
    virtual QList<QByteArray> receiveMsgStack() { return {}; }
    // The bus link's simulation mode (the error report names it).
    virtual bool simulationMode() { return false; }
    // Ends the program at once, with no clean-up (std::_Exit).
    virtual void endProgram(int exitCode);
    // The main window's setExpertMode: sets ExpertMode and shows or hides what only expert mode offers.
    virtual void setExpertMode(bool on) { static_cast<void>(on); }
    // The main window's updatedMRUsize: trims the recent-files menu and its stored entries to "AppMRUmaxEntries".
    virtual void updatedMRUsize() {}
};

// The hooks in force: the installed ones, else the defaults.
ShellHooks& shellHooks();
// Installs the hooks (nullptr: the defaults again); returns the previous ones.
ShellHooks* setShellHooks(ShellHooks* hooks);

// Where the error box sends a report the user agreed to; with none installed, nothing is sent.
class ErrorReportSender {
public:
    virtual ~ErrorReportSender() = default;
    // Composes the error report and hands it to the mail program; false when it could not (the sender has said
    // so to the user).
    virtual bool sendErrorReport(const ErrorReportRequest& request) = 0;
};

// The installed sender; nullptr while there is none.
ErrorReportSender* errorReportSender();
// Installs the sender (nullptr takes it out); returns the previous one.
ErrorReportSender* setErrorReportSender(ErrorReportSender* sender);

// The main window's status bar back to "ready" (nothing while no main window has installed its hooks).
void StatusReady();

// A copy of the receive stack; empty while the bus link has none.
QList<QByteArray> ReceiveMsgStackCopy();

}  // namespace qm
