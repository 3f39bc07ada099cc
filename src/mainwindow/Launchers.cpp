/*
 * Turns menu items into work through one constant table, whose rows name the item, the action, the
 * window loader and the way errors are reported. A command enters through run, which puts bus work
 * off while a poll's turn is running, checks that the row is available and calls carryOut inside
 * the error handling the row asks for. carryOut then opens the row's window or hands the job to
 * the installed DiagnosticsJobs. The two form methods at the end choose a device for a scan and
 * pass item details on to the viewer.
 */
#include "mainwindow/Launchers.h"

#include "mainwindow/MainWindow.h"
#include "mainwindow/MenuTable.h"
#include "mainwindow/Services.h"
#include "link/LinkEngine.h"

#include "coding/dsp/DspWindow.h"
#include "coding/lcm/LcmWindow.h"
#include "coding/nav/NavCodingWindow.h"
#include "coding/radio/RadWindow.h"
#include "coding/radio/RadioStatusWindow.h"
#include "coding/tel/TelWindow.h"
#include "coding/tv/TvWindow.h"
#include "diagnostics/ClockWindow.h"
#include "diagnostics/PdcWindow.h"
#include "emulators/CheckControlWindow.h"
#include "emulators/K1200Window.h"
#include "emulators/MflWindow.h"
#include "emulators/MidWindow.h"
#include "emulators/obm/BmbtWindow.h"
#include "frame/widgets/AddCommentWindow.h"
#include "frame/core/ByteText.h"
#include "frame/core/LogSink.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/core/MessageBoxes.h"
#include "frame/widgets/OneInstanceWindow.h"
#include "frame/widgets/OptionsDialog.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "scripting/MsgEditorWindow.h"
#include "viewer/DeviceSelect.h"
#include "viewer/FlexGrid.h"
#include "viewer/ViewerServices.h"

#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace qm::launch {

namespace {
using enum Action;
// Box and Own both go through runHandler and differ in the name they report: Box gives the row's
// error source, Own its handler, so a row with Own can leave the source empty. Warning writes a
// log line instead.
constexpr Errors Box = Errors::Box;
constexpr Errors Own = Errors::Own;
constexpr Errors Warning = Errors::Warning;

QWidget* loadAddComment(const QString&) { return AddCommentWindow::instance(); }
QWidget* loadNavCoding(const QString&) { return NavCodingWindow::instance(); }
QWidget* loadLcm(const QString&) { return LcmWindow::instance(); }
QWidget* loadTelephone(const QString&) { return TelWindow::instance(); }
QWidget* loadDsp(const QString&) { return DspWindow::instance(); }
// Options is loaded anew for each modal run.
QWidget* loadOptions(const QString&) { return new OptionsDialog(mainWindow()); }
QWidget* loadMsgEditor(const QString&) { return MsgEditorWindow::instance(); }
QWidget* loadBmbt(const QString&) { return BmbtWindow::instance(); }
// The emulators. The MID plays the unit of its tag: a new window takes it before its load sends anything, an open
// one takes the new role at once.
QWidget* loadMfl(const QString&) { return MflWindow::instance(); }
QWidget* loadCheckControl(const QString&) { return CheckControlWindow::instance(); }
QWidget* loadK1200(const QString&) { return K1200Window::instance(); }
QWidget* loadMid(const QString& tag) {
    MidWindow* mid = MidWindow::instance(tag);
    mid->setRole(tag);
    return mid;
}
QWidget* loadPdc(const QString&) { return PdcWindow::instance(); }
QWidget* loadClock(const QString&) { return ClockWindow::instance(); }
QWidget* loadRad(const QString&) { return RadWindow::instance(); }
QWidget* loadTv(const QString&) { return TvWindow::instance(); }
QWidget* loadRadioStatus(const QString&) { return RadioStatusWindow::instance(); }

// item, handler, action, window, loader, menu caption, tag, modal, argument, E31, D-Bus, errors, error source
constexpr LauncherRow kRows[] = {
    {"menuScan(0)", "menuScan_Click(0)", PickAndScan, "Scan", nullptr, true, "", false, 0, false, false, Box,
     "menuScan_Click(0)"},
    {"menuScan(1)", "menuScan_Click(1)", Scan, "Scan", nullptr, true, "", false, 1, true, false, Box,
     "menuScan_Click(1)"},
    {"menuScan(2)", "menuScan_Click(2)", Scan, "Scan", nullptr, true, "", false, 2, false, false, Box,
     "menuScan_Click(2)"},
    {"menuScanClearDTC", "menuScanClearDTC_Click", ClearFaultCodes, "", nullptr, false, "", false, 0, false, false,
     Box, "menuScanClearDTC_Click"},
    {"menuScanInfo(3)", "menuScanInfo_Click(3)", Scan, "Scan", nullptr, true, "", false, 3, true, false, Box,
     "menuScanInfo_Click(3)"},
    {"menuScanInfo(4)", "menuScanInfo_Click(4)", Scan, "Scan", nullptr, true, "", false, 4, true, true, Box,
     "menuScanInfo_Click(4)"},
    {"menuCodeLCM", "menuCodeLCM_Click", OpenWindow, "LCM", loadLcm, false, "", false, 0, true, false, Own, ""},
    {"menuCodeRAD", "menuCodeRAD_Click", OpenWindow, "RAD", loadRad, false, "", false, 0, false, false, Own, ""},
    {"menuCodeNav", "menuCodeNav_Click", OpenWindow, "NAVE", loadNavCoding, false, "", false, 0, true, false, Own, ""},
    {"menuCodeTV", "menuCodeTV_Click", OpenWindow, "TV", loadTv, false, "", false, 0, true, false, Own, ""},
    {"menuCodeDSP", "menuCodeDSP_Click", OpenWindow, "DSP", loadDsp, false, "", false, 0, false, false, Own, ""},
    {"menuCodeTEL", "menuCodeTEL_Click", OpenWindow, "TEL", loadTelephone, false, "", false, 0, true, false, Own, ""},
    {"menuCodeClock", "menuCodeClock_Click", OpenWindow, "Clock", loadClock, false, "", false, 0, true, true, Own, ""},
    {"menuCodeSaveRawData", "menuCodeSaveRawData_Click", SaveRawCodingData, "", nullptr, false, "", false, 0, false,
     false, Own, ""},
    {"mnuSNav", "mnuSNav_Click", DeviceStatus, "Scan", nullptr, true, "", false, 0x7F, false, false, Box,
     "mnuSNav_Click"},
    {"mnuSRadio", "mnuSRadio_Click", OpenWindow, "RadioStatus", loadRadioStatus, true, "", false, 0, false, false, Box,
     "mnuSRadio_Click"},
    {"mnuSPDC", "mnuSPDC_Click", OpenWindow, "PDC", loadPdc, true, "", false, 0, true, false, Box, "mnuSPDC_Click"},
    {"mnuSDME", "mnuSDME_Click", DeviceStatus, "Scan", nullptr, true, "", false, 0x12, false, false, Own, ""},
    {"menuToolsAddComment", "menuToolsAddComment_Click", OpenWindow, "AddComment", loadAddComment, false, "", false,
     0, false, false, Box, "menuToolsAddComment_Click"},
    {"menuMFL", "menuMFL_Click", OpenWindow, "MFL", loadMfl, true, "", false, 0, true, true, Own, ""},
    {"menuCheckControl", "menuCheckControl_Click", OpenWindow, "CheckControl", loadCheckControl, true, "", false, 0, true,
     true, Own, ""},
    {"menuBMBT", "menuBMBT_Click", OpenWindow, "BMBT", loadBmbt, true, "", false, 0, true, true, Warning, ""},
    {"menuK1200radioController", "menuK1200radioController_Click", OpenWindow, "K1200", loadK1200, true, "", false, 0,
     true, true, Own, ""},
    {"menuMIDfront", "menuMIDfront_Click", OpenWindow, "MIDemu", loadMid, true, "F", false, 0, false, true, Own, ""},
    {"menuMIDrear", "menuMIDrear_Click", OpenWindow, "MIDemu", loadMid, true, "R", false, 0, false, true, Own, ""},
    {"mnuMsgEditor", "mnuMsgEditor_Click", OpenWindow, "MsgEditer", loadMsgEditor, false, "", false, 0, false, false,
     Own, ""},
    {"menuToolsOptions", "menuToolsOptions_Click", OpenWindow, "Options", loadOptions, false, "", true, 0, false,
     false, Box, "MenuToolsOptions_Click"},
};

// A log line holds one line: line breaks become "; ", other control characters blanks.
QString oneLogLine(QString text) {
    // This has to come before the loop, which would turn the pair into two blanks. "a\r\nb"
    // becomes "a; b", while a lone "\r" or "\n" is left to the loop and becomes one blank.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("; "));
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
    return text;
}

// The text is read from the menu at each call, so it follows a caption changed while the program
// runs. An item the form does not have gives an empty caption.
QString itemCaption(const QuillmarMainForm& form, const LauncherRow& row) {
    const QAction* item = form.menuItem(QString::fromLatin1(row.item));
    return item ? item->text() : QString();
}

// The one place the replacement loader is held, empty until setLoaderOverride fills it. It is
// handed out by reference so that the same object can be read by openWindow and exchanged by the
// setter.
LoaderOverride& loaderOverride() {
    static LoaderOverride loader;
    return loader;
}

void openWindow(QuillmarMainForm& form, const LauncherRow& row) {
    const QString tag = QString::fromLatin1(row.tag);
    const LoaderOverride& loader = loaderOverride();
    // A replacement loader gets the whole row and takes the place of the row's own. Without one,
    // row.load must not be null, which run has made sure of through isAvailable.
    QWidget* window = loader ? loader(row, tag) : row.load(tag);
    window->setWindowIcon(form.windowIcon());
    // Rows without this flag keep the title their window gave itself.
    if (row.menuCaption) window->setWindowTitle(captionFromMenu(itemCaption(form, row)));
    // An empty tag is not written, so a window whose row has none keeps the tag it has.
    if (!tag.isEmpty()) setControlTag(window, tag);
    if (row.modal) {
        // A modal window unloads when it closes.
        QPointer<QWidget> loaded(window);
        if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->exec();
        // If the dialog was destroyed during its run, the guarded pointer is null by now and the
        // delete does nothing; a plain pointer would be deleted twice.
        delete loaded.data();
        return;
    }
    // Already open: brought to the front as it is.
    window->show();
    window->raise();
    window->activateWindow();
}

// An available row's work: its window opened, or its diagnostics job run (installed, or the row would not be).
void carryOut(QuillmarMainForm& form, const LauncherRow& row) {
    // This may be null when the row opens a window. The other cases use it unchecked, relying on
    // isAvailable having refused their rows when no jobs are installed.
    DiagnosticsJobs* jobs = diagnosticsJobs();
    switch (row.action) {
    case OpenWindow: openWindow(form, row); break;
    case PickAndScan: {
        const QString device = form.getDevice(0);
        // An empty answer from the device choice starts no scan.
        if (!device.isEmpty()) jobs->LoadAndrunScan(form, row.argument, device);
        break;
    }
    // No device is chosen here, so the name goes along empty and the row's argument alone tells
    // the scans apart.
    case Scan: jobs->LoadAndrunScan(form, row.argument, QString()); break;
    case ClearFaultCodes: jobs->clearFaultCodesFmDevice(form); break;
    case SaveRawCodingData: jobs->SaveRawCodingData(form); break;
    // The cast keeps the low eight bits, so an argument in the table must fit into a byte, as 0x7F
    // and 0x12 do.
    case DeviceStatus: jobs->showDeviceIOstatus(form, quint8(row.argument), itemCaption(form, row)); break;
    }
}
}  // namespace

std::span<const LauncherRow> rows() { return kRows; }

// Returns the loader that was set before, so a caller can put it back afterwards; an empty one
// brings back the rows' own loaders.
LoaderOverride setLoaderOverride(LoaderOverride loader) { return std::exchange(loaderOverride(), std::move(loader)); }

// The name must match exactly, index included, as in "menuScan(1)". The pointer leads into the
// constant table, so it stays valid for the whole run; an item without a row gives null.
const LauncherRow* rowFor(const QString& item) {
    for (const LauncherRow& row : kRows)
        if (item == QLatin1String(row.item)) return &row;
    return nullptr;
}

// A window row needs only its loader, the others an installed set of jobs. The jobs are looked up
// at each call, so the answer can change once they are installed.
bool isAvailable(const LauncherRow& row) {
    return row.action == OpenWindow ? row.load != nullptr : diagnosticsJobs() != nullptr;
}

bool inMenu(const QString& item, const QString& menu) {
    QString name = item;
    // Climbs from the item to its parent and on, so an item in a submenu also counts as part of
    // the menus above it. The limit of eight steps ends the climb even if the parents formed a
    // ring.
    for (int depth = 0; depth < 8; ++depth) {
        const menus::MenuRow* found = nullptr;
        for (const menus::MenuRow& row : menus::rows())
            if (name == QLatin1String(row.name)) found = &row;
        // A name without a row of its own has no parent to climb to, so the search ends here.
        if (!found) return false;
        name = QString::fromLatin1(found->parent);
        if (name == menu) return true;
    }
    return false;
}

void run(QuillmarMainForm& form, const LauncherRow& row) {
    // A menu command that works on the bus waits for a poll's turn (a battery or status request) to end; it cannot
    // wait inside that turn's own reply wait, and it must not be refused for it.
    if (row.action != OpenWindow && form.link().busTurnRunning()) {
        // The form may be closed before the bus is free; the guarded pointer then turns null and
        // the command is dropped.
        QPointer<QuillmarMainForm> waiting(&form);
        // The zero timer starts the command from the event loop, after the link's callback has
        // returned. run then checks the bus again and waits once more if another turn has begun.
        // The row is held by reference across the wait, so it must be one that lasts, as the
        // table's rows do.
        form.link().whenBusFree([waiting, &row] {
            QTimer::singleShot(0, waiting.data(), [waiting, &row] {
                if (waiting) run(*waiting, row);
            });
        });
        return;
    }
    // The availability check sits inside the body, so an error it raised would take the same route
    // as one from the work itself.
    const auto body = [&] {
        if (!isAvailable(row)) return;  // its item is disabled; nothing to open yet
        carryOut(form, row);
    };
    switch (row.errors) {
    case Errors::Box: runHandler(&form, QString::fromLatin1(row.errorSource), app::AppTitle, body); break;
    case Errors::Own: runHandler(&form, QString::fromLatin1(row.handler), app::AppTitle, body); break;
    case Errors::Warning:
        // Only QmError is caught here; other exceptions pass on to the caller.
        try {
            body();
        } catch (const QmError& e) {
            // A stop by the user is no fault, so it ends the command without a log line.
            if (e.number() == err::UserInterrupt) return;
            // The handler's name goes in front of the error's own source, so the line shows which
            // menu command failed.
            WriteLogFile(QStringLiteral("! WARNING: ") +
                         oneLogLine(TidyErrorSource(QString::fromLatin1(row.handler) + QLatin1Char('.') + e.source()) +
                                    QStringLiteral(" - ") + e.description()));
        }
        break;
    }
}

}  // namespace qm::launch

namespace qm {

QString QuillmarMainForm::getDevice(int devSelectOptions) {
    // The picker's tag works both ways: the option number goes in as text, "0" for a scan, and
    // what the tag holds after the modal run is the result.
    return chain(u"getDevice", [&] {
        DeviceSelect picker(this);  // loaded; unloaded when this returns
        picker.setTag(QString::number(devSelectOptions));
        runDeviceSelectModal(picker);
        return picker.tag();
    });
}

void QuillmarMainForm::ShowItemDetails(QWidget* oCtrl, int ListIndex) {
    // A null control or one that is not a FlexGrid fails the cast, and the call does nothing.
    if (auto* grid = qobject_cast<FlexGrid*>(oCtrl)) viewerHost().ShowItemDetails(grid, ListIndex);
}

}  // namespace qm
