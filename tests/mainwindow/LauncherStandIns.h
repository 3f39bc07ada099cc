#pragma once
// Makes every launcher available while it lives, as later windows and diagnostics jobs will: each row whose
// window is not built yet gets a stand-in top-level window (registered under the row's window name, recording the
// Tag it had when its own load ran), and the diagnostics jobs become recorders. `failWith` makes the stand-ins and
// the jobs raise that error instead. The table and the hooks are put back at the end.
#include "mainwindow/Launchers.h"
#include "mainwindow/Services.h"

#include "frame/MainWindowHost.h"
#include "frame/QmError.h"
#include "frame/WindowRegistry.h"
#include "viewer/ViewerServices.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <utility>
#include <vector>

namespace qmtest {

class StandInWindow : public QWidget {
public:
    StandInWindow(QWidget* owner, const QString& name, const QString& tag) : QWidget(owner, Qt::Window) {
        setObjectName(name);
        setAttribute(Qt::WA_DeleteOnClose);
        qm::setControlTag(this, tag);
        // Its own load: what it sees of the Tag then is what it sets itself up as.
        tagAtLoad = qm::controlTag(this);
        setWindowTitle(name + QStringLiteral(" own caption"));
        qm::RegisterWindow(this, name);
    }
    ~StandInWindow() override { qm::UnregisterWindow(this); }
    QString tagAtLoad;
    int state = 0;  // something the user changed in it
};

class LauncherStandIns {
public:
    LauncherStandIns() {
        for (qm::launch::LauncherRow& row : qm::launch::rows()) {
            saved_.push_back(row.load);
            const std::size_t i = saved_.size() - 1;
            if (row.action == qm::launch::Action::OpenWindow && !row.load) row.load = loaders().at(i);
        }
        current() = this;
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
        std::size_t i = 0;
        for (qm::launch::LauncherRow& row : qm::launch::rows()) row.load = saved_.at(i++);
        qm::MainServices& s = qm::mainServices();
        s.LoadAndrunScan = nullptr;
        s.clearFaultCodesFmDevice = nullptr;
        s.SaveRawCodingData = nullptr;
        s.showDeviceIOstatus = nullptr;
        current() = nullptr;
    }
    LauncherStandIns(const LauncherStandIns&) = delete;
    LauncherStandIns& operator=(const LauncherStandIns&) = delete;

    QStringList calls;
    qint32 failWith = 0;
    // What the fault-code job does after it was recorded (it asks for its device itself).
    std::function<void()> clearFaultCodes;

private:
    static constexpr std::size_t kMaxRows = 48;

    void job(const QString& call) {
        calls << call;
        if (failWith) throw qm::QmError(failWith, QStringLiteral("It failed"), QStringLiteral("Job"));
    }

    template <std::size_t I>
    static QWidget* standIn(const QString& tag) {
        if (current() && current()->failWith)
            throw qm::QmError(current()->failWith, QStringLiteral("It failed"), QStringLiteral("Form_Load"));
        const QString name = QString::fromLatin1(qm::launch::rows()[I].window);
        if (QWidget* loaded = qm::FindLoadedWindow(name)) return loaded;
        return new StandInWindow(qm::mainWindow(), name, tag);
    }
    template <std::size_t... I>
    static std::array<qm::launch::WindowLoader, sizeof...(I)> makeLoaders(std::index_sequence<I...>) {
        return {&standIn<I>...};
    }
    static const std::array<qm::launch::WindowLoader, kMaxRows>& loaders() {
        static const auto table = makeLoaders(std::make_index_sequence<kMaxRows>{});
        return table;
    }
    static LauncherStandIns*& current() {
        static LauncherStandIns* instance = nullptr;
        return instance;
    }

    std::vector<qm::launch::WindowLoader> saved_;
};

}  // namespace qmtest
