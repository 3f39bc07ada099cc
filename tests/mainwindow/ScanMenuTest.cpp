// The Scan menu and the text viewer of the main window: the Scan window runs the scans of the menu items and
// shows the texts other windows hand to the main window.
#include "MainFormFixture.h"

#include "diagnostics/ScanWindow.h"
#include "mainwindow/DiagnosticsBridge.h"
#include "frame/ProgressBarWindow.h"
#include "frame/QmError.h"
#include "frame/WindowHost.h"
#include "link/LinkState.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using qmtest::MainFormTest;

class ScanMenuTest : public MainFormTest {
protected:
    ScanMenuTest() { qm::installDiagnosticsServices(); }
    ~ScanMenuTest() override {
        qm::ScanWindow::unload();
        qm::ProgressBarWindow::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(ScanMenuTest, ServiceInformationRunsInTheScanWindowInSimulation) {
    loadForm();
    qm::app::SimulationMode = true;
    qm::app::BusProtocol = qm::app::ProtocolIK;
    dialogs.messages.clear();  // the load's own boxes (no COM port)
    form->runCommand(QStringLiteral("menuScanInfo(4)"));
    qm::ScanWindow* w = qm::ScanWindow::loaded();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Service Information"));
    EXPECT_EQ(w->Tag, QStringLiteral("4"));
    EXPECT_TRUE(w->Text1->toPlainText().contains(QStringLiteral("Vehicle VIN:  ")));
    EXPECT_TRUE(w->Text1->toPlainText().contains(QStringLiteral("Consult your handbook for further details.")));
    for (const auto& m : dialogs.messages) ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();
}

TEST_F(ScanMenuTest, TheHostsTextViewsShowInTheScanWindow) {
    loadForm();
    qm::WindowHost& host = qm::windowHost();
    host.ViewAsciiText(QStringLiteral("&Status"), QStringLiteral("some text"));
    qm::ScanWindow* w = qm::ScanWindow::loaded();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Status"));
    EXPECT_EQ(w->Text1->toPlainText(), QStringLiteral("some text"));
    EXPECT_TRUE(w->Cmd_ReScan->isHidden());
    EXPECT_EQ(w->windowIcon().cacheKey(), form->windowIcon().cacheKey());

    QTemporaryDir dir;
    try {
        host.ViewTextFile(QStringLiteral("Readme"), dir.filePath(QStringLiteral("Readme.txt")));
        ADD_FAILURE() << "a missing file was shown";
    } catch (const qm::QmError& e) {
        EXPECT_TRUE(e.source().startsWith(QStringLiteral("ViewTextFile."))) << e.source().toStdString();
    }
    EXPECT_EQ(w->Text1->toPlainText(), QStringLiteral("some text"));
}

}  // namespace
