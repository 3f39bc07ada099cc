/*
 * Keeps the current host in one shared pointer; lookups fail until setWindowHost has installed
 * one.
 */
#include "frame/widgets/WindowHost.h"

#include "frame/core/QmError.h"

namespace qm {

namespace {
// Not owned: swapping deletes nothing, so a host must be taken out before it is destroyed.
WindowHost* g_host = nullptr;
}  // namespace

WindowHost& windowHost() {
    if (!g_host) raiseError(err::InvalidCall, QStringLiteral("No main window hosts the windows"), QStringLiteral("windowHost"));
    return *g_host;
}

void switchBusLoggingOnForCoding() {
    WindowHost& host = windowHost();
    // The menu's check mark decides, not isBusLogOpen.
    if (!host.isLogMenuChecked()) host.setBusLogging(true);
}

WindowHost* setWindowHost(WindowHost* host) {
    WindowHost* previous = g_host;
    g_host = host;
    return previous;
}

}  // namespace qm
