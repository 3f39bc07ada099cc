// Whose window the progress window belongs to: each job that shows it names the window it runs for, and the
// progress window stays above that window (its transient parent), whichever window the user clicked last.
#include "MainFormFixture.h"
#include "PickerUser.h"

#include "coding/nav/NavCodingWindow.h"
#include "diagnostics/EepromToBin.h"
#include "diagnostics/ScanWindow.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/widgets/WindowRegistry.h"
#include "mainwindow/DiagnosticsBridge.h"
#include "support/EventWait.h"
#include "support/FileBytes.h"
#include "support/ProgressWatch.h"
#include "viewer/LogExport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <functional>

namespace {

class ProgressOwner : public qmtest::MainFormTest {
protected:
    ProgressOwner() { qm::installDiagnosticsServices(); }
    ~ProgressOwner() override {
        for (QWidget* w : qm::LoadedWindows())
            if (w != form.get() && w->isWindow()) delete w;
    }
};

TEST_F(ProgressOwner, EachJobsProgressWindowStaysAboveTheWindowTheJobRunsFor) {
    loadForm();
    form->show();
    qm::app::SimulationMode = true;
    qm::app::BusProtocol = qm::app::ProtocolIK;
    dialogs.questionsAnswerNo = true;
    const QString log = qmtest::writeFileBytes(data_.filePath(QStringLiteral("day.log")),
                                               "2026-03-01 10:20:01.125:  50 04 68 32 11 1F\r\n");

    struct Job {
        const char* name;
        std::function<void()> run;
        // The window the job runs for; none: the job shows no progress window.
        std::function<QWidget*()> window;
    };
    const Job jobs[] = {
        {"scan", [this] { form->runCommand(QStringLiteral("menuScanInfo(4)")); },
         [] { return static_cast<QWidget*>(qm::ScanWindow::loaded()); }},
        {"raw coding data",
         [this] {
             const qmtest::PickerUser user([](qm::DeviceSelect& picker) {
                 qmtest::PickerUser::choose(picker, 0x3B);
                 picker.Cmd_OK->click();
             });
             form->runCommand(QStringLiteral("menuCodeSaveRawData"));
         },
         [this] { return static_cast<QWidget*>(form.get()); }},
        // The memory dump tells its progress in its own status line.
        {"memory dump",
         [] {
             qm::EepromToBin* dump = qm::EepromToBin::instance();
             dump->show();
             dump->Cmd_Read_Click();
             EXPECT_TRUE(dump->Label4->text().contains(QStringLiteral("bytes read and saved")))
                 << dump->Label4->text().toStdString();
         },
         [] { return static_cast<QWidget*>(nullptr); }},
        // As File > Save As hands it on.
        {"export",
         [&] { services.readLogFile(*form, log, qm::LogReadDelimited, data_.filePath(QStringLiteral("day.csv"))); },
         [this] { return static_cast<QWidget*>(form.get()); }},
        // A job of a coding window: its progress window shows whatever the device answers.
        {"coding window",
         [this] {
             form->runCommand(QStringLiteral("menuCodeNav"));
             qm::NavCodingWindow* nav = qm::NavCodingWindow::loaded();
             ASSERT_NE(nav, nullptr);
             dialogs.answers.enqueue(qm::ResultYes);  // the warning before the read
             nav->Cmd_ReadSysParam_Click();
         },
         [] { return static_cast<QWidget*>(qm::NavCodingWindow::loaded()); }},
    };
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.name);
        // The user clicked another window last.
        QWidget clickedLast;
        clickedLast.show();
        clickedLast.activateWindow();
        ASSERT_TRUE(qmtest::waitUntil([&] { return QApplication::activeWindow() == &clickedLast; }));
        dialogs.messages.clear();

        qmtest::ProgressWatch watch;
        job.run();

        QWidget* window = job.window();
        if (!window) {
            EXPECT_TRUE(watch.owners.isEmpty());
        } else {
            ASSERT_NE(window->windowHandle(), nullptr);
            EXPECT_EQ(watch.owners, QList<QWindow*>{window->windowHandle()});
        }
        EXPECT_FALSE(qm::ProgressBarWindow::isShown());
    }
}

}  // namespace
