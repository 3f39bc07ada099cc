/*
 * Adapts the main form to the free functions of the same names in qm that do the diagnostics work.
 * A job called on the adapter takes what it needs from the form, such as the link, the window icon
 * or a menu item's text, and hands it on. The adapter keeps no state, so one object serves all
 * calls once it is registered through setDiagnosticsJobs.
 */
#include "mainwindow/DiagnosticsBridge.h"

#include "mainwindow/MainWindow.h"
#include "mainwindow/Services.h"

#include "diagnostics/ClearFaultCodes.h"
#include "diagnostics/SaveCodingData.h"
#include "diagnostics/ScanWindow.h"
#include "diagnostics/StatusReadout.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "link/LinkEngine.h"

#include <QAction>

namespace qm {

namespace {
// An item the menu does not have gives an empty caption instead of a null access.
QString itemCaption(const QuillmarMainForm& form, const QString& item) {
    const QAction* action = form.menuItem(item);
    return action ? action->text() : QString();
}

class MainWindowDiagnostics final : public DiagnosticsJobs {
public:
    void LoadAndrunScan(QuillmarMainForm& form, int ScanMode, const QString& device) override {
        // The window takes the caption of the item chosen: vehicle ID and service information are menuScanInfo.
        const QString item = ScanMode >= 3 ? QStringLiteral("menuScanInfo(%1)") : QStringLiteral("menuScan(%1)");
        // Mode 2 looks up menuScan(2), mode 3 menuScanInfo(3). The qm:: is needed here and in the
        // jobs below: the bare name would find the member function, which hides the free one.
        qm::LoadAndrunScan(qint16(ScanMode), device, itemCaption(form, item.arg(ScanMode)));
    }
    void clearFaultCodesFmDevice(QuillmarMainForm& form) override {
        qm::clearFaultCodesFmDevice(form.link(), itemCaption(form, QStringLiteral("menuScanClearDTC")));
    }
    void SaveRawCodingData(QuillmarMainForm& form) override {
        // The job runs for the main window.
        const std::unique_ptr<JobProgress> progress = newJobProgress(nullptr, form.windowIcon());
        qm::SaveRawCodingData(form.link(), *progress, itemCaption(form, QStringLiteral("menuCodeSaveRawData")));
    }
    void showDeviceIOstatus(QuillmarMainForm& form, quint8 DeviceAdr, const QString& resultsTitle) override {
        qm::showDeviceIOstatus(form.link(), scanReadoutView(), DeviceAdr, resultsTitle);
    }
};
}  // namespace

void installDiagnosticsServices() {
    // Static, because the address handed over must stay valid after this function returns.
    static MainWindowDiagnostics jobs;
    setDiagnosticsJobs(&jobs);
}

}  // namespace qm
