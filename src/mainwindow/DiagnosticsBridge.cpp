#include "mainwindow/DiagnosticsBridge.h"

#include "mainwindow/MainWindow.h"
#include "mainwindow/Services.h"

#include "diagnostics/ClearFaultCodes.h"
#include "diagnostics/SaveCodingData.h"
#include "diagnostics/ScanWindow.h"
#include "diagnostics/StatusReadout.h"
#include "link/LinkEngine.h"

#include <QAction>

namespace qm {

namespace {
QString itemCaption(const QString& item) {
    const QuillmarMainForm* form = QuillmarMainForm::instance();
    const QAction* action = form ? form->menuItem(item) : nullptr;
    return action ? action->text() : QString();
}
}  // namespace

void installDiagnosticsServices() {
    MainServices& s = mainServices();
    s.LoadAndrunScan = [](int ScanMode, const QString& device) {
        // The window takes the caption of the item chosen: vehicle ID and service information are menuScanInfo.
        const QString item = ScanMode >= 3 ? QStringLiteral("menuScanInfo(%1)") : QStringLiteral("menuScan(%1)");
        LoadAndrunScan(qint16(ScanMode), device, itemCaption(item.arg(ScanMode)));
    };
    s.clearFaultCodesFmDevice = [] {
        QuillmarMainForm* form = QuillmarMainForm::instance();
        if (!form) return;
        clearFaultCodesFmDevice(form->link(), itemCaption(QStringLiteral("menuScanClearDTC")));
    };
    s.SaveRawCodingData = [] {
        QuillmarMainForm* form = QuillmarMainForm::instance();
        if (!form) return;
        SaveRawCodingData(form->link(), progressWindow(), itemCaption(QStringLiteral("menuCodeSaveRawData")));
    };
    s.showDeviceIOstatus = [](quint8 DeviceAdr, const QString& resultsTitle) {
        QuillmarMainForm* form = QuillmarMainForm::instance();
        if (!form) return;
        showDeviceIOstatus(form->link(), scanReadoutView(), DeviceAdr, resultsTitle);
    };
}

}  // namespace qm
