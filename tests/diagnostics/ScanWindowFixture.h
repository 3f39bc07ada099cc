#pragma once
// The Scan window on the window bench, with the scan tests' locale and clock, the viewer's host standing in and
// the canned replies answering. The Scan and progress windows are unloaded at the end; a fixture
// with a link of its own unloads them before its link goes.
#include "ScanTestSupport.h"

#include "diagnostics/ScanWindow.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "support/FakeWindowHost.h"
#include "support/WindowBench.h"

#include <QCoreApplication>

namespace qmtest {

class ScanWindowBench : public WindowBench {
protected:
    ScanWindowBench() {
        link.simulating = true;
        qm::app::AppVersionText = QStringLiteral("1.2.3");
    }
    ~ScanWindowBench() override { unloadWindows(); }
    static void unloadWindows() {
        qm::ScanWindow::unload();
        qm::ProgressBarWindow::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScanTestState state;
    FakeWindowHost host;
};

}  // namespace qmtest
