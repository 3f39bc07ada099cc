#pragma once
// What the frame asks of the windows above it: the main window, the bus link and the error report install
// these when they start. Until then each does nothing (or returns nothing), so the frame works on its own.
// The frame's windows call them; they never include a header of the main window.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace qm {

// What the error box hands to the error report after the user agreed to send one.
struct ErrorReportRequest {
    QString title;              // the error box's title
    QString text;               // the description before its first TAB
    QString source;             // the tidied source chain
    QList<QByteArray> frames;   // the receive stack's frames when the box opened, oldest first
};

struct ShellHooks {
    // Puts "ready" back into the main window's status bar.
    std::function<void()> statusReady;
    // A copy of the frames waiting in the bus link's receive stack, oldest first.
    std::function<QList<QByteArray>()> receiveMsgStack;
    // The bus link's simulation mode (the error report names it).
    std::function<bool()> simulationMode;
    // Composes the error report and hands it to the mail program.
    std::function<void(const ErrorReportRequest&)> sendErrorReport;
    // Ends the program at once, with no clean-up; unset means std::_Exit.
    std::function<void(int exitCode)> endProgram;
    // The main window's setExpertMode: sets ExpertMode and shows or hides what only expert mode offers.
    std::function<void(bool on)> setExpertMode;
    // The main window's updatedMRUsize: trims the recent-files menu and its stored entries to "AppMRUmaxEntries".
    std::function<void()> updatedMRUsize;
};

ShellHooks& shellHooks();

// The main window's status bar back to "ready" (nothing while no main window has installed the hook).
void StatusReady();

// A copy of the receive stack; empty while the bus link has none.
QList<QByteArray> ReceiveMsgStackCopy();

}  // namespace qm
