#pragma once
// A link engine of a window test's own, in simulation mode on no serial port and set as the windows' requester:
// what a window sends comes back through the receive path and the canned replies answer. The test deletes its
// window before this goes.
#include "frame/OneInstanceWindow.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"
#include "link/SerialPortIo.h"
#include "platform/PortCatalog.h"
#include "support/RecordingShell.h"

#include <QStringList>

#include <memory>

namespace qmtest {

class SimulatedEngine {
public:
    SimulatedEngine() = default;
    SimulatedEngine(const SimulatedEngine&) = delete;
    SimulatedEngine& operator=(const SimulatedEngine&) = delete;
    ~SimulatedEngine() {
        if (!link_) return;
        qm::setWindowRequester(nullptr);
        link_.reset();
        qm::setSystemSerialDeviceSource({});
    }

    // Settings the engine reads at its start are saved before this.
    void start() {
        qm::setSystemSerialDeviceSource([] { return QStringList{}; });
        qm::app::SimulationMode = true;
        qm::app::BusProtocol = qm::app::ProtocolIK;
        qm::app::SeenDevices.fill(false);
        link_ = std::make_unique<qm::LinkEngine>(shell, qm::makeQtSerialPort());
        link_->setBusStatus(&shell);
        link_->BusIdleTime = 1000;
        link_->startBusTimers();
        qm::setWindowRequester(link_.get());
    }
    qm::LinkEngine* operator->() const { return link_.get(); }
    qm::LinkEngine& operator*() const { return *link_; }

    RecordingShell shell;

private:
    std::unique_ptr<qm::LinkEngine> link_;
};

}  // namespace qmtest
