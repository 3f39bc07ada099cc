#pragma once
// The real link on a device at the far end of a pseudo-terminal, for a window test: the engine opens the bus on
// its COM port, runs its timers with the bus idle, and is the windows' requester until it goes. The test's fixture
// provides the settings sandbox and the program state (WindowBench); the test deletes its windows first.
#include "frame/widgets/OneInstanceWindow.h"
#include "frame/core/Settings.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"
#include "platform/PortCatalog.h"
#include "support/PtyBus.h"
#include "support/RecordingShell.h"

#include <QStringList>

#include <memory>

namespace qmtest {

class PtyLink {
public:
    // A reply wait that a device answering from the bus's thread never misses on a loaded machine: for a test whose
    // device answers every request it means to, where a longer wait costs only a request the device leaves
    // unanswered.
    static constexpr int kAnsweredWaitMs = 3000;

    struct Options {
        int comTimeoutMs = 150;  // the device answers within a few turns of the reply wait
        int retries = 0;
        int comPort = 3;
    };
    PtyLink() : PtyLink(Options{}) {}
    explicit PtyLink(Options options) {
        qm::SaveSetting(QStringLiteral("ComTimeout"), options.comTimeoutMs);
        qm::SaveSetting(QStringLiteral("ComRetries"), options.retries);
        qm::SaveSetting(QStringLiteral("ComDevice%1").arg(options.comPort), bus.portPath());
        qm::setSystemSerialDeviceSource([] { return QStringList{}; });
        qm::app::SimulationMode = false;
        qm::app::BusProtocol = qm::app::ProtocolIK;
        qm::app::SeenDevices.fill(false);
        engine_ = std::make_unique<qm::LinkEngine>(shell, qm::makeQtSerialPort());
        engine_->setEchoBoundMs(PtyBus::kEchoBoundMs);
        engine_->setBusStatus(&shell);
        engine_->setComPort(options.comPort);
        engine_->startBusTimers();
        engine_->BusIdleTime = 1000;
        qm::setWindowRequester(engine_.get());
    }
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;
    ~PtyLink() {
        qm::setWindowRequester(nullptr);
        engine_.reset();
        qm::setSystemSerialDeviceSource({});
    }

    qm::LinkEngine& engine() { return *engine_; }

    PtyBus bus;
    RecordingShell shell;

private:
    std::unique_ptr<qm::LinkEngine> engine_;
};

}  // namespace qmtest
