// The bus protocol: applying a choice to the main window, and finding the protocol while it is Auto.
#include "link/LinkEngine.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "link/LinkState.h"
#include "frame/core/LogSink.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"

#include <QMetaObject>

namespace qm {

namespace {
// One row of the protocol table: the name used in detection and connection log lines, and the line
// logged when the protocol is set.
struct ProtocolInfo {
    int value;
    const char* detectorName;
    const char* setLine;
};
// Rows are looked up by position, with the protocol value as the index, so their order must follow
// the constants; a new protocol also needs the range check in setBusProtocol widened.
constexpr ProtocolInfo kProtocols[] = {
    {app::ProtocolAuto, "Auto", "! Bus protocol set to Auto"},
    {app::ProtocolIK, "i/k-bus", "! Bus protocol set to I/K-bus"},
    {app::ProtocolDBus, "OBD (d-bus)", "! Bus protocol set to D-bus"},
};

// Does no range check: callers must pass a value that has a row in kProtocols.
QString detectorName(int protocol) { return QString::fromLatin1(kProtocols[protocol].detectorName); }
QString ruleLine() { return QStringLiteral("!") + QString(54, u'-'); }
}  // namespace

// The list index serves directly as the protocol value, so the list's entries must keep the order
// of the constants.
void LinkEngine::Cbo_BusProtocol_Change(int index) { setBusProtocol(index); }

// Applies a protocol everywhere at once: stored value, panel, menus, keep-alive timer and
// listeners. Manual choice, detection and the watchdog in tickBusState all come through here, the
// last to fall back to Auto after 10 s of silence.
void LinkEngine::setBusProtocol(int newProtocolSetting) {
    app::BusProtocol = newProtocolSetting;
    shell_.setPanelText(panel::Protocol, shell_.busProtocolEntry(newProtocolSetting));
    const bool known = newProtocolSetting >= app::ProtocolAuto && newProtocolSetting <= app::ProtocolDBus;
    if (known) {
        debugTrace(QString::fromLatin1(kProtocols[newProtocolSetting].setLine));
    } else {
        WriteLogFile(QStringLiteral("! WARNING: Bus protocol unknown: ") + QString::number(newProtocolSetting));
        WriteLogFile(QStringLiteral("! Resetting bus protocol to Auto"));
        app::BusProtocol = app::ProtocolAuto;
    }
    const bool dbus = newProtocolSetting == app::ProtocolDBus;
    shell_.setPanelEnabled(panel::Protocol, newProtocolSetting == app::ProtocolIK || dbus);
    shell_.setDBusMenusHidden(dbus);
    // Auto leaves the timer as it was; a tick that finds another protocol than D-bus returns
    // without sending.
    if (dbus) Tmr(TmrKeepAlive).setEnabled(true);
    else if (newProtocolSetting != app::ProtocolAuto) Tmr(TmrKeepAlive).setEnabled(false);
    // Sends the stored value, not the argument: after an unknown number, listeners are told Auto.
    emit busProtocolSet(app::BusProtocol);
    shell_.MDIForm_Resize();
}

// Tries both protocols in turn, by one of two routes. With received data, the first protocol in
// which peekFrame finds a frame wins; without, the first in which the light module returns a VIN.
// If neither fits, the protocol ends as Auto.
void LinkEngine::detectBusProtocol(bool fromData, const QByteArray& data) {
    if (fromData && data.size() < 4) {
        WriteLogFile(QStringLiteral(
            "! Protocol Detector: Not enough data in DataBuffer to perform Protocol Detection, exiting..."));
        return;
    }
    // Received data is tested as I/K-bus first, the VIN request goes out as D-bus first.
    const int candidates[2] = {fromData ? app::ProtocolIK : app::ProtocolDBus,
                               fromData ? app::ProtocolDBus : app::ProtocolIK};
    WriteLogFile(QStringLiteral("! Databus protocol unknown, starting Protocol Detection..."));
    for (const int p : candidates) {
        WriteLogFile(QStringLiteral("! Detecting protocol via ") +
                     (fromData ? QStringLiteral("analysis of received data") : QStringLiteral("VIN Request")) +
                     QStringLiteral("; trying ") + detectorName(p) + QStringLiteral(" protocol..."));
        shell_.setPanelText(panel::Protocol, shell_.busProtocolEntry(p));
        shell_.setPanelEnabled(panel::Protocol, true);
        if (fromData) {
            // An empty result means no frame in this form; app::BusProtocol is still untouched, so
            // the next candidate can simply be tried.
            if (peekFrame(data, p, app::DeveloperMode).isEmpty()) continue;
            setBusProtocol(p);
            WriteLogFile(QStringLiteral("! Protocol detection successful"));
            // The VIN request needs the receive path, which is busy until this data has been handled.
            QMetaObject::invokeMethod(this, [this, p] { finishDetectionFromData(p); }, Qt::QueuedConnection);
            return;
        }
        app::BusProtocol = p;  // the request goes out in this form and starts no second detection
        QString vin;
        try {
            vin = getVINfmDevice(*this, dev::kLightModule);
        } catch (const QmError&) {
            // Without this, the candidate stored for the request would stay in force as if it had
            // been detected.
            setBusProtocol(app::ProtocolAuto);
            throw;
        }
        if (!vin.isEmpty()) {
            // The plain assignment above changed only the value; this call brings menus,
            // keep-alive timer and listeners into line.
            setBusProtocol(p);
            WriteLogFile(QStringLiteral("! Protocol detection successful"));
            reportVin(vin, p);
            return;
        }
    }
    setBusProtocol(app::ProtocolAuto);
    if (!shell_.panelText(panel::Vehicle).isEmpty()) shell_.showStatusPanel4Text(QString(), false);
    WriteLogFile(QStringLiteral("! Protocol detection failed; protocol reverted to Auto, exiting Protocol Detector..."));
}

// Runs later from the event loop, once the protocol is already set. A missing VIN therefore
// doesn't undo the detection, unlike in the request route, where it rejects the candidate.
void LinkEngine::finishDetectionFromData(int protocol) {
    if (app::BusProtocol != protocol) return;  // changed again meanwhile
    runHandler(shell_.shellWidget(), u"detectBusProtocol", QString(), [&] {
        // In simulation (a replayed capture) no device is asked: a canned VIN says nothing about the car, and the
        // request's frames would join the replay's.
        const bool ask = !app::SimulationMode && port_->isOpen();
        // Empty both when nothing was asked and when no VIN came back; either way Workbench Mode
        // is logged and the protocol stays.
        const QString vin = ask ? getVINfmDevice(*this, dev::kLightModule) : QString();
        if (!vin.isEmpty()) {
            reportVin(vin, protocol);
            return;
        }
        shell_.showStatusPanel4Text(QString(), true);
        WriteLogFile(ruleLine());
        WriteLogFile(QStringLiteral("!     Workbench Mode (no vehicle detected), Protocol = ") + detectorName(protocol));
        WriteLogFile(ruleLine());
    });
}

// Common end of both detection routes, reached only with a VIN that isn't empty.
void LinkEngine::reportVin(const QString& vin, int protocol) {
    shell_.showStatusPanel4Text(vin, false);
    WriteLogFile(ruleLine());
    WriteLogFile(QStringLiteral("!     Connected to VIN ") + vin + QStringLiteral(" via ") + detectorName(protocol));
    WriteLogFile(ruleLine());
}

}  // namespace qm
