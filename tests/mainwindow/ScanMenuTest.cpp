// The Scan menu and the text viewer of the main window: the Scan window runs the scans of the menu items and
// shows the texts other windows hand to the main window; Clear Fault Codes erases at the picker's OK, which says so.
#include "MainFormFixture.h"

#include "diagnostics/ScanWindow.h"
#include "mainwindow/DiagnosticsBridge.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/core/QmError.h"
#include "frame/widgets/WindowHost.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"
#include "viewer/DeviceSelect.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

using qmtest::MainFormTest;

class ScanMenuTest : public MainFormTest {
protected:
    ScanMenuTest() { qm::installDiagnosticsServices(); }
    // Runs before the base fixture's destructor. ScanWindow and ProgressBarWindow are reached
    // through static functions, so a window left over would be found by the next test.
    ~ScanMenuTest() override {
        qm::ScanWindow::unload();
        qm::ProgressBarWindow::unload();
        // Deferred deletions wait for an event loop, which does not run between tests, so they are
        // carried out here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(ScanMenuTest, ServiceInformationRunsInTheScanWindowInSimulation) {
    loadForm();
    // Set after the load and before the command, so the scan runs in simulation and needs no
    // device.
    qm::app::SimulationMode = true;
    qm::app::BusProtocol = qm::app::ProtocolIK;
    dialogs.messages.clear();  // the load's own boxes (no COM port)
    form->runCommand(QStringLiteral("menuScanInfo(4)"));
    qm::ScanWindow* w = qm::ScanWindow::loaded();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Service Information"));
    // The scan's index from the menu item ends up in the window's Tag.
    EXPECT_EQ(w->Tag, QStringLiteral("4"));
    // Checks the label and not the number behind it.
    EXPECT_TRUE(w->Text1->toPlainText().contains(QStringLiteral("Vehicle VIN:  ")));
    EXPECT_TRUE(w->Text1->toPlainText().contains(QStringLiteral("Consult your handbook for further details.")));
    // Any box at all is a failure, and its title and text are printed to show what went wrong.
    for (const auto& m : dialogs.messages) ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();
}

TEST_F(ScanMenuTest, TheHostsTextViewsShowInTheScanWindow) {
    loadForm();
    qm::WindowHost& host = qm::windowHost();
    host.ViewAsciiText(QStringLiteral("&Status"), QStringLiteral("some text"));
    qm::ScanWindow* w = qm::ScanWindow::loaded();
    ASSERT_NE(w, nullptr);
    // The ampersand marks a shortcut key in a menu caption and has no place in a window title, so
    // it is taken out.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Status"));
    EXPECT_EQ(w->Text1->toPlainText(), QStringLiteral("some text"));
    // This text was handed over, not scanned, so there is nothing to scan again. isHidden asks
    // about the button itself and does not depend on its window being on screen.
    EXPECT_TRUE(w->Cmd_ReScan->isHidden());
    // Equal cache keys mean the two windows share one icon, not merely icons that look alike.
    EXPECT_EQ(w->windowIcon().cacheKey(), form->windowIcon().cacheKey());

    // A new temporary folder is empty, so the file asked for cannot exist.
    QTemporaryDir dir;
    try {
        host.ViewTextFile(QStringLiteral("Readme"), dir.filePath(QStringLiteral("Readme.txt")));
        ADD_FAILURE() << "a missing file was shown";
    } catch (const qm::QmError& e) {
        EXPECT_TRUE(e.source().startsWith(QStringLiteral("ViewTextFile."))) << e.source().toStdString();
    }
    // The failed call leaves the window and the text shown before it as they were.
    EXPECT_EQ(w->Text1->toPlainText(), QStringLiteral("some text"));
}

TEST_F(ScanMenuTest, ClearFaultCodesNamesTheErasingOnThePickerAndOnlyItsOkErases) {
    // Adds the numbered captions before the load. The erasing picker has its own title,
    // instructions and button text, which differ from the plain 3020 and 800, so a mix-up would
    // show.
    writeTexts(qmtest::mainWindowTexts() + QStringList{"143;&Clear Fault Codes", "800;OK", "3020;Choose a Device",
                                                       "3024;Clear Fault Codes",
                                                       "3025;Choose the module whose fault codes are to be erased",
                                                       "3026;Erase"});
    loadForm();
    qm::app::SimulationMode = true;  // every module answers the clearing
    qm::app::BusProtocol = qm::app::ProtocolIK;
    dialogs.messages.clear();  // the load's own boxes (no COM port)
    struct Shown {
        QString title, instructions, ok;
    };
    // Keeps copies of the texts, as the picker itself is not kept after its run.
    QList<Shown> shown;
    // Read by the runner at each picker, so changing it later decides how the next one is
    // answered.
    bool confirm = false;
    const qm::DeviceSelectRunner previous = qm::setDeviceSelectRunner([&](qm::DeviceSelect& picker) {
        picker.show();
        shown.append({picker.windowTitle(), picker.Lbl_Instructions->text(), picker.Cmd_OK->text()});
        // The module is chosen before Cancel as well. A cancelled run therefore had a valid
        // choice, and the missing OK is what kept it from erasing.
        picker.Cbo_Device->setCurrentIndex(picker.Cbo_Device->findText(picker.deviceEntry(0xD0)));
        (confirm ? picker.Cmd_OK : picker.Cmd_Cancel)->click();
    });
    // The runner refers to shown and confirm, which end with this test. The guard puts the former
    // runner back even when an ASSERT leaves early.
    const auto restore = qScopeGuard([&] { qm::setDeviceSelectRunner(previous); });

    form->runCommand(QStringLiteral("menuScanClearDTC"));  // Cancel
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("Clear Fault Codes"));
    EXPECT_EQ(shown[0].instructions, QStringLiteral("Choose the module whose fault codes are to be erased"));
    EXPECT_EQ(shown[0].ok, QStringLiteral("Erase"));
    EXPECT_TRUE(form->link().TestRxBuffer.empty()) << "nothing was sent";
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "no further question, no answer";

    confirm = true;
    form->runCommand(QStringLiteral("menuScanClearDTC"));  // the picker's OK is the one confirmation
    // A single box, the result, shows that OK led to no second question.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.endsWith(QStringLiteral(" reported success")))
        << dialogs.messages[0].text.toStdString();

    // The picker of a scan keeps its plain texts.
    confirm = false;
    form->runCommand(QStringLiteral("menuScan(0)"));
    // Third picker of the test, after the cancelled and the confirmed erasing, hence index 2
    // below.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2].title, QStringLiteral("Choose a Device"));
    // The erasing captions must not stick to the picker when a scan uses it next.
    EXPECT_EQ(shown[2].ok, QStringLiteral("OK"));
}

}  // namespace
