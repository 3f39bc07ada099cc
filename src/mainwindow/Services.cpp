/*
 * Forwards the main window's requests to the subsystems and keeps the three pointers through which
 * those providers can be exchanged. Without installed MainServices a built-in object answers, so
 * mainServices always has something to return; the other two getters can return null, which
 * callers must check. Each setter hands back the previous pointer, so that it can be put back
 * later.
 */
#include "mainwindow/Services.h"

#include "mainwindow/MainWindow.h"
#include "scripting/ScriptEngine.h"
#include "update/UpdateCheck.h"
#include "viewer/CaptureReplay.h"
#include "viewer/LogExport.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace qm {

namespace {
// Borrowed pointers: nothing here deletes them, so an installed object has to outlive its
// installation.
MainServices* g_services = nullptr;
LiveDataOpener* g_liveDataOpener = nullptr;
DiagnosticsJobs* g_diagnosticsJobs = nullptr;
}  // namespace

void MainServices::checkForUpdatesIfDue(QuillmarMainForm& form) { form.updateCheck().CheckForUpdatesIfDue(); }

void MainServices::loadStartupScript(QuillmarMainForm& form) { form.loadStartupScript(); }

int MainServices::scriptEventCount(QuillmarMainForm& form) { return form.scriptEngine().state().EventCount(); }

void MainServices::setScriptingState(QuillmarMainForm& form, bool turnedOn) {
    form.scriptEngine().setScriptingState(turnedOn);
}

void MainServices::executeOnEvent(QuillmarMainForm& form, qint16 kind) { form.scriptEngine().executeOnEvent(kind); }

void MainServices::readBinFile(QuillmarMainForm& form, const QString& binFilename) {
    qm::readBinFile(form.link(), binFilename);
}

void MainServices::readLogFile(QuillmarMainForm& form, const QString& logFilename, qint16 mode,
                               const QString& outputFilename) {
    qm::readLogFile(&form, logFilename, mode, nullptr, outputFilename);
}

// The quit is queued with a zero timer, so the calling handler finishes first. It also works while
// the window is still loading, when a direct quit would have no effect because the event loop has
// not started.
void MainServices::endProgram(QuillmarMainForm& form) {
    form.hide();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

MainServices& mainServices() {
    static MainServices real;
    return g_services ? *g_services : real;
}

MainServices* setMainServices(MainServices* services) { return std::exchange(g_services, services); }

LiveDataOpener* liveDataOpener() { return g_liveDataOpener; }

LiveDataOpener* setLiveDataOpener(LiveDataOpener* opener) { return std::exchange(g_liveDataOpener, opener); }

DiagnosticsJobs* diagnosticsJobs() { return g_diagnosticsJobs; }

DiagnosticsJobs* setDiagnosticsJobs(DiagnosticsJobs* jobs) { return std::exchange(g_diagnosticsJobs, jobs); }

}  // namespace qm
