/*
 * Runs the viewer installer, then the diagnostics installer, and adds nothing itself.
 */
#include "mainwindow/StartupWiring.h"

#include "mainwindow/DiagnosticsBridge.h"
#include "mainwindow/ViewerBridge.h"

namespace qm {

void installMainWindowServices() {
    installViewerServices();
    installDiagnosticsServices();
}

}  // namespace qm
