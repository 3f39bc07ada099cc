// Simulation mode: the switch, the simulated receive buffer, and the developer's receive aids.
#include "link/LinkEngine.h"

#include "bus/DeviceNames.h"
#include "bus/Frame.h"
#include "link/FrameCutter.h"
#include "link/LinkState.h"
#include "frame/core/ByteText.h"
#include "frame/core/LogSink.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"

namespace qm {

void LinkEngine::menuToolsSimulationMode_Click() { setSimulationMode(!app::SimulationMode, true); }

void LinkEngine::setSimulationMode(bool on, bool store) {
    app::SimulationMode = on;
    if (!on) forgetSimulatedCar();
    if (store) SaveSetting(keys::AppTestMode.key(), on ? 1 : 0);
    shell_.setSimulationMenuChecked(on);
    displaySimulationMode();
}

LinkEngine::SimulationForReplay::SimulationForReplay(LinkEngine& link)
    : link_(link), switchedOn_(!app::SimulationMode) {
    if (switchedOn_) link_.setSimulationMode(true, false);
}

LinkEngine::SimulationForReplay::~SimulationForReplay() {
    if (switchedOn_ && app::SimulationMode) link_.setSimulationMode(false, false);
}

void LinkEngine::displaySimulationMode() { shell_.updateMainCaption(); }

void LinkEngine::forgetSimulatedCar() {
    // Its VIN would pass for the real car's, in coding-data files too, until a detection ran.
    if (shell_.panelText(panel::Vehicle) == simulatedVin()) shell_.showStatusPanel4Text(QString(), false);
    if (simulatedBatteryShown_) {
        simulatedBatteryShown_ = false;
        // Not measured on the real bus: a language change must not show it again.
        app::measuredVolts = 0;
        shell_.setPanelText(panel::Battery, QString());
    }
    // Its devices were never heard on the real bus: the battery check must not ask its navigation computer.
    clearDevicesSeen();
}

QString LinkEngine::simulatedReply(const BusRequest& request) {
    if (!app::SimulationMode) return {};
    // Simulation runs no protocol detection, which on a real bus puts the VIN into panel 4 (and again after the
    // bus slept). A replayed capture is some other car.
    if (!replayReading_ && shell_.panelText(panel::Vehicle) != simulatedVin())
        shell_.showStatusPanel4Text(simulatedVin(), false);
    const SimulatedCar::Answer answer = car_.answer(request, app::BusProtocol);
    const QByteArray frame =
        answer.kind == SimulatedCar::Answer::Unknown ? HexToBytes(request.simulatedReply.trimmed()) : answer.frame;
    // On Auto the line is cut in the I/K form.
    const bool dbus = app::BusProtocol == app::ProtocolDBus;
    const QByteArray onLine = convertFrameForm(frame, dbus ? FormDBus : FormIK);
    const bool noIkFrame = !dbus && onLine.size() > maxFrameLength(app::ProtocolIK, app::DeveloperMode);
    if (answer.kind == SimulatedCar::Answer::Silent || noIkFrame) {
        // Such a reply would reach the line only as discarded bytes.
        WriteLogFile(QStringLiteral("! Simulation: ") + getDeviceName(request.receiver, true, app::E31Mode).trimmed() +
                     QStringLiteral(" is simulated on the D-Bus only"));
        return {};
    }
    return BytesToHex(onLine);
}

void LinkEngine::putTestMsginTestRxBuffer(const QByteArray& TestMsg) {
    if (!TestMsg.isEmpty()) TestRxBuffer.push_back(TestMsg);
}

QByteArray LinkEngine::EmulateReceive(const QString& EmulatedRxMsg) {
    const QString text = EmulatedRxMsg.trimmed();
    QByteArray frame;
    if (text.endsWith(QLatin1String("CS")) || text.endsWith(QLatin1String("CK"))) {
        frame = HexToBytes(text.chopped(2).trimmed());
        frame.append(char(calcXorChecksum(frame)));
    } else {
        frame = HexToBytes(text);
    }
    showMsg(frame);
    return frame;
}

void LinkEngine::Command1_Click() {
    runHandler(shell_.shellWidget(), u"Command1_Click", QStringLiteral("Command1_Click"), [&] {
        static const QString kLongSample = QStringLiteral(
            "03 7F 01 68 19 3B 23 62 30 2E 2E 2E 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 35");
        const QStringList samples =
            app::BusProtocol == app::ProtocolIK
                ? QStringList{QStringLiteral("3F 4F 11 11 57"), QStringLiteral("3F"), QStringLiteral("7F 01 C8"),
                              kLongSample, kLongSample}
                : QStringList{QStringLiteral("80 12 A0 F8 00 80 07 05 03 51 10 10 99 26 15 03 35 86")};
        for (const QString& sample : samples) dataBufferUpdater(sample);
    });
}

}  // namespace qm
