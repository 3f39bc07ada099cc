#include "diagnostics/StatusReadout.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/NumberFormat.h"
#include "diagnostics/ScanRun.h"
#include "diagnostics/ScanTexts.h"
#include "diagnostics/ScanWindow.h"
#include "diagnostics/StatusDecoders.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Rounding.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "frame/widgets/WindowHost.h"
#include "frame/widgets/WindowJob.h"
#include "link/LinkState.h"
#include "link/SimulatedCar.h"

#include <QPointer>
#include <QStringList>

namespace qm {

namespace {

// A turn that sent no request (a device without status, or a turn skipped while another job holds the bus) has
// let no events run; with no pause set it still pauses this long, so the window answers and Close works.
constexpr int kIdleTurnPauseMs = 50;
constexpr int kSimulatedOnDBusOnlyText = 10031;

class ScanReadoutView final : public ReadoutView {
public:
    void open(const QString& title) override {
        ScanWindow* w = ScanWindow::forNewView();
        w->showText(title, QString(), QString(), true);
        window_ = w;
        generation_ = w->viewGeneration();
    }
    bool stillOwned() const override {
        return window_ && ScanWindow::loaded() == window_.data() && window_->viewGeneration() == generation_;
    }
    void write(const QString& text) override {
        if (stillOwned()) window_->setText(text);
    }

private:
    QPointer<ScanWindow> window_;
    quint64 generation_ = 0;
};

QString statusOf(BusRequester& link, quint8 address, const std::function<bool()>& keepAsking) {
    switch (address) {
    case dev::kEngine: return getDMEStatus(link);
    case dev::kRadio: return getRadioStatus(link);
    case dev::kNavComputer: return getNavStatus(link, keepAsking);
    default: return QStringLiteral("Error - no status data for this device");
    }
}

QString readoutText(const QString& identityPart, const QString& status) {
    const QStringList lines = {
        app::AppTitle + QStringLiteral(" v") + app::AppVersionText,
        LoadResString(3200) + QLatin1Char(' ') + generalDateTime(scanNow()),
        QString(),
        LoadResString(3201) + QLatin1Char(' ') + identityPart,
        QString(),
        LoadResString(3206) + QLatin1Char(' ') + status,
    };
    return lines.join(kCrLf);
}

bool hasStatus(quint8 address) {
    return address == dev::kEngine || address == dev::kRadio || address == dev::kNavComputer;
}

}  // namespace

ReadoutView& scanReadoutView() {
    static ScanReadoutView view;
    return view;
}

int statusPollingInterval() { return int(keys::AppStatusPollingIntervalms.read()); }

void showDeviceIOstatus(BusRequester& link, ReadoutView& view, quint8 DeviceAdr, const QString& resultsTitle) {
    runHandler(mainWindow(), u"showDeviceIOstatus", app::AppTitle, [&] {
        // A device the simulated car has on the D-Bus only has no answer on the I/K bus to show.
        const bool simulatedElsewhere =
            link.simulationMode() && app::BusProtocol != app::ProtocolDBus && simulatedOnDBusOnly(DeviceAdr);
        QString identityPart = simulatedElsewhere ? LoadResString(kSimulatedOnDBusOnlyText) : QString();
        if (!simulatedElsewhere) {
            const BusJob hold = link.beginBusJob();
            const DeviceIdentity identity = getIdentity(link, DeviceAdr, cannedReadoutIdentity(DeviceAdr));
            const QString serial = DeviceAdr == dev::kRadio ? getRadioSerialNumber(link) : QString();
            identityPart = readoutIdentityText(identity, DeviceAdr, serial);
        }
        view.open(resultsTitle);
        const auto owned = [&] { return view.stillOwned(); };
        while (view.stillOwned()) {
            bool turnTaken = true;
            bool asked = false;  // a request's wait for its reply lets events run
            QString status;
            if (simulatedElsewhere) {
                status = identityPart;
            } else if (hasStatus(DeviceAdr)) {
                // A window job waiting for the bus gets it before the next turn, whatever the pause.
                BusJob turn = windowJobsPending() ? BusJob() : link.tryBusTurn();
                turnTaken = bool(turn);
                asked = turnTaken;
                if (turnTaken) status = statusOf(link, DeviceAdr, owned);
            } else {
                status = statusOf(link, DeviceAdr, owned);
            }
            // The window may have been closed or taken over while the request waited: nothing more is written.
            if (!view.stillOwned()) break;
            if (turnTaken) view.write(readoutText(identityPart, status));
            // A pause cut short (the window gone, the program closing) ends the readout.
            const int pause = statusPollingInterval();
            if (pause > 0 && !link.Wait(pause, owned)) break;
            if (pause <= 0 && !asked && !link.Wait(kIdleTurnPauseMs, owned)) break;
        }
    });
}

void showVehicleVIN(BusRequester& link) {
    chain(u"showVehicleVIN", [&] {
        const auto show = [](const QString& vin) {
            if (vin.isEmpty()) return false;
            windowHost().showStatusPanel4Text(vin, false);
            return true;
        };
        if (link.deviceSeen(dev::kLightModule)) {
            const BusJob hold = link.beginBusJob();
            if (show(getVINfmDevice(link, dev::kCluster))) return;
            if (show(getVINfmDevice(link, dev::kLightModule))) return;
        }
        if (link.deviceSeen(dev::kNavComputer)) {
            const BusJob hold = link.beginBusJob();
            show(getVINfmDevice(link, dev::kNavComputer));
        }
    });
}

}  // namespace qm
