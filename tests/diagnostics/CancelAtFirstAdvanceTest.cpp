// The user's Cancel at the first advance of the diagnostic jobs that show progress: the scan, the raw coding data
// and the memory dump (whose progress is its own status line and whose Cancel is closing its window).
#include "DeviceToolsFixture.h"
#include "ScanTestSupport.h"

#include "diagnostics/EepromToBin.h"
#include "diagnostics/SaveCodingData.h"
#include "diagnostics/ScanWindow.h"
#include "frame/core/MessageBoxes.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "support/CancelAtFirstAdvance.h"
#include "support/FakeWindowHost.h"
#include "support/FileBytes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace qm;

namespace {

class DiagnosticsCancel : public qmtest::DeviceToolsTest {
protected:
    DiagnosticsCancel() {
        qputenv("QUILLMAR_DATA_DIR", dataFolder.path().toLocal8Bit());
        link.simulating = true;
        app::SimulationMode = true;
    }
    ~DiagnosticsCancel() override {
        for (QWidget* w : {static_cast<QWidget*>(ScanWindow::loaded()), static_cast<QWidget*>(EepromToBin::loaded())})
            closeAndDelete(w);
        qputenv("QUILLMAR_DATA_DIR", savedDataDir_);
    }

    const QByteArray savedDataDir_ = qgetenv("QUILLMAR_DATA_DIR");
    qmtest::ScanTestState scanState;
    qmtest::FakeWindowHost host;
    QTemporaryDir dataFolder;
    QTemporaryDir dir;
};

TEST_F(DiagnosticsCancel, CancelAtTheFirstAdvanceAsksNothingMoreAndKeepsTheEarlierFile) {
    const QString codingFile = dir.filePath(QStringLiteral("tel.txt"));
    const QString dumpFile = dir.filePath(QStringLiteral("dump.bin"));
    const QByteArray earlier("an earlier file");
    const auto asked = [this] { return qint64(link.requests.size()); };
    QString report;
    const qmtest::CancelAtFirstAdvance jobs[] = {
        // Cancel is looked at before each device: the device under way keeps its lines whole (its identity and
        // fault memory, which holds no fault), and the report ends as cancelled.
        {.job = "scan",
         .run =
             [&](qmtest::RecordingProgress&, const std::function<void()>&) {
                 ScanWindow* w = ScanWindow::forNewView();
                 w->Tag = QStringLiteral("2");
                 w->show();
                 w->Cmd_ReScan_Click();
                 report = w->Text1->toPlainText();
             },
         .asked = asked,
         .askedAfterCancel = 2},
        // Cancel is looked at after each block: the device's identity and its first block are asked, and the file
        // chosen keeps what it held.
        {.job = "raw coding data",
         .run =
             [&](qmtest::RecordingProgress&, const std::function<void()>&) {
                 host.deviceAnswer = QStringLiteral("200");  // the telephone
                 host.savePathAnswer = codingFile;
                 SaveRawCodingData(link, *newJobProgress(nullptr, {}), QStringLiteral("Save raw coding data"));
                 EXPECT_TRUE(host.saveDialogs.isEmpty());
             },
         .asked = asked,
         .askedAfterCancel = 2,
         .file = [&] { return qmtest::readFileBytes(codingFile); },
         .fileAfter = earlier},
        // Its first line shows as the first block is asked; closing the window then stops the dump after that
        // block and leaves the earlier dump.
        {.job = "memory dump",
         .run =
             [&](qmtest::RecordingProgress&, const std::function<void()>& cancelNow) {
                 EepromToBin* w = EepromToBin::instance();
                 w->Cbo_Device->setCurrentIndex(w->Cbo_Device->findText(QStringLiteral("TEL 0xC8")));
                 w->Txt_OutputFile->setText(dumpFile);
                 w->show();
                 link.onRequest = [&, w](const BusRequest&) {
                     if (link.requests.size() != 1) return;
                     EXPECT_FALSE(w->Label4->text().isEmpty());
                     cancelNow();
                     w->close();
                 };
                 w->Cmd_Read_Click();
                 link.onRequest = nullptr;
             },
         .asked = asked,
         .file = [&] { return qmtest::readFileBytes(dumpFile); },
         .fileAfter = earlier},
    };
    for (const qmtest::CancelAtFirstAdvance& job : jobs) {
        link.requests.clear();
        qmtest::writeFileBytes(codingFile, earlier);
        qmtest::writeFileBytes(dumpFile, earlier);
        expectCancelAtFirstAdvance(job, dialogs);
    }
    EXPECT_TRUE(report.endsWith(qmtest::T(1226) + QStringLiteral("\r\n")) || report.endsWith(qmtest::T(1226) + u'\n'))
        << report.toStdString();
}

}  // namespace
