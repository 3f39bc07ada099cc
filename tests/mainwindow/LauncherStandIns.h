#pragma once
// Makes every launcher available while it lives: the diagnostics jobs become recorders, and each window is
// loaded through its row's own loader, noting the window and the caption it gave itself in its load. `failWith`
// makes the loads and the jobs raise that error instead. The loader and the jobs in force before are put back at
// the end.
#include "mainwindow/Launchers.h"
#include "mainwindow/Services.h"

#include "frame/core/QmError.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace qmtest {

class LauncherStandIns : public qm::DiagnosticsJobs {
public:
    LauncherStandIns() : previousJobs_(qm::setDiagnosticsJobs(this)) {
        previousLoader_ = qm::launch::setLoaderOverride([this](const qm::launch::LauncherRow& row, const QString& tag) {
            if (failWith) throw qm::QmError(failWith, QStringLiteral("It failed"), QStringLiteral("Form_Load"));
            QWidget* window = row.load(tag);
            loads.insert(QString::fromLatin1(row.item), {window, window->windowTitle()});
            return window;
        });
    }
    ~LauncherStandIns() override {
        qm::launch::setLoaderOverride(std::move(previousLoader_));
        qm::setDiagnosticsJobs(previousJobs_);
    }
    LauncherStandIns(const LauncherStandIns&) = delete;
    LauncherStandIns& operator=(const LauncherStandIns&) = delete;

    void LoadAndrunScan(qm::QuillmarMainForm&, int mode, const QString& device) override {
        job(QStringLiteral("LoadAndrunScan %1 %2").arg(mode).arg(device));
    }
    void clearFaultCodesFmDevice(qm::QuillmarMainForm&) override {
        job(QStringLiteral("clearFaultCodesFmDevice"));
        if (clearFaultCodes) clearFaultCodes();
    }
    void SaveRawCodingData(qm::QuillmarMainForm&) override { job(QStringLiteral("SaveRawCodingData")); }
    void showDeviceIOstatus(qm::QuillmarMainForm&, quint8 address, const QString& title) override {
        job(QStringLiteral("showDeviceIOstatus %1 %2").arg(address).arg(title));
    }

    QStringList calls;
    qint32 failWith = 0;
    // What the fault-code job does after it was recorded (it asks for its device itself).
    std::function<void()> clearFaultCodes;
    // By menu item: the window its loader returned, and the caption the window had then.
    struct Load {
        QPointer<QWidget> window;
        QString caption;
    };
    QHash<QString, Load> loads;

private:
    void job(const QString& call) {
        calls << call;
        if (failWith) throw qm::QmError(failWith, QStringLiteral("It failed"), QStringLiteral("Job"));
    }

    qm::DiagnosticsJobs* previousJobs_;
    qm::launch::LoaderOverride previousLoader_;
};

}  // namespace qmtest
