#pragma once
// Makes every launcher available while it lives: the diagnostics jobs become recorders, and each window is
// loaded through its row's own loader, noting the window and the caption it gave itself in its load. `failWith`
// makes the loads and the jobs raise that error instead. The hooks are put back at the end.
#include "mainwindow/Launchers.h"
#include "mainwindow/Services.h"

#include "frame/core/QmError.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace qmtest {

class LauncherStandIns {
public:
    LauncherStandIns() {
        previousLoader_ = qm::launch::setLoaderOverride([this](const qm::launch::LauncherRow& row, const QString& tag) {
            if (failWith) throw qm::QmError(failWith, QStringLiteral("It failed"), QStringLiteral("Form_Load"));
            QWidget* window = row.load(tag);
            loads.insert(QString::fromLatin1(row.item), {window, window->windowTitle()});
            return window;
        });
        qm::MainServices& s = qm::mainServices();
        s.LoadAndrunScan = [this](int mode, const QString& device) {
            job(QStringLiteral("LoadAndrunScan %1 %2").arg(mode).arg(device));
        };
        s.clearFaultCodesFmDevice = [this] {
            job(QStringLiteral("clearFaultCodesFmDevice"));
            if (clearFaultCodes) clearFaultCodes();
        };
        s.SaveRawCodingData = [this] { job(QStringLiteral("SaveRawCodingData")); };
        s.showDeviceIOstatus = [this](quint8 address, const QString& title) {
            job(QStringLiteral("showDeviceIOstatus %1 %2").arg(address).arg(title));
        };
    }
    ~LauncherStandIns() {
        qm::launch::setLoaderOverride(std::move(previousLoader_));
        qm::MainServices& s = qm::mainServices();
        s.LoadAndrunScan = nullptr;
        s.clearFaultCodesFmDevice = nullptr;
        s.SaveRawCodingData = nullptr;
        s.showDeviceIOstatus = nullptr;
    }
    LauncherStandIns(const LauncherStandIns&) = delete;
    LauncherStandIns& operator=(const LauncherStandIns&) = delete;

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

    qm::launch::LoaderOverride previousLoader_;
};

}  // namespace qmtest
