#pragma once
// The real link in simulation mode for a window test, the sibling of PtyLink: the engine runs its timers with the
// bus idle and is the windows' requester until it goes, so what a window sends comes back through the receive path
// as its echo and the canned replies answer. The test's fixture provides the settings sandbox and the program state
// (WindowBench); the test deletes its windows first.
#include "frame/widgets/OneInstanceWindow.h"
#include "frame/core/Settings.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"
#include "platform/PortCatalog.h"
#include "support/RecordingShell.h"

#include <QStringList>

#include <memory>

namespace qmtest {

class SimulatedLink {
public:
    struct Options {
        int comTimeoutMs = 80;  // a device the simulation leaves silent costs short waits only
    };
    SimulatedLink() : SimulatedLink(Options{}) {}
    explicit SimulatedLink(Options options) {
        qm::SaveSetting(QStringLiteral("ComTimeout"), options.comTimeoutMs);
        qm::setSystemSerialDeviceSource([] { return QStringList{}; });
        qm::app::BusProtocol = qm::app::ProtocolIK;
        qm::app::SeenDevices.fill(false);
        owned_ = std::make_unique<qm::LinkEngine>(shell, qm::makeQtSerialPort());
        owned_->setBusStatus(&shell);
        run(*owned_);
    }
    // Runs an engine made elsewhere (a link test's own, with its shell) in simulation mode while this lives.
    explicit SimulatedLink(qm::LinkEngine& engine) { run(engine); }
    SimulatedLink(const SimulatedLink&) = delete;
    SimulatedLink& operator=(const SimulatedLink&) = delete;
    ~SimulatedLink() {
        qm::setWindowRequester(nullptr);
        if (!owned_) return;
        owned_.reset();
        qm::setSystemSerialDeviceSource({});
    }

    qm::LinkEngine& engine() { return *engine_; }

    RecordingShell shell;

private:
    void run(qm::LinkEngine& engine) {
        qm::app::SimulationMode = true;
        engine.BusIdleTime = 1000;
        engine.startBusTimers();
        qm::setWindowRequester(&engine);
        engine_ = &engine;
    }

    std::unique_ptr<qm::LinkEngine> owned_;
    qm::LinkEngine* engine_ = nullptr;
};

}  // namespace qmtest
