#pragma once
// The link's test bench: a recording main-window shell, live view, frame takers and message boxes, a clean
// settings store and an engine on the real serial port (or a fake port), plus waiting helpers.
#include "support/PtyBus.h"

#include "frame/core/ByteText.h"
#include "frame/core/DialogPresenter.h"
#include "frame/core/Language.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"
#include "link/Seams.h"
#include "platform/PortCatalog.h"
#include "support/ErrorMatchers.h"
#include "support/ProgramStateGuard.h"
#include "support/QtPrinters.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingShell.h"
#include "support/SettingsSandbox.h"
#include "support/SimulatedLink.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMap>
#include <QSettings>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qmtest {

// The live view: records every shown frame and run of discarded bytes.
class RecordingLiveView {
public:
    struct Item {
        QString timestamp, hex;
        int kind;
        QString decoded;
    };
    void listenTo(qm::LinkEngine& link) {
        registration = link.frameListeners().add(qm::FrameSlot::LiveView, {}, [this](const qm::ReceivedFrame& f) {
            items.push_back(Item{f.time, qm::BytesToHex(f.received), f.kind, f.decoded});
        });
    }
    std::vector<Item> items;
    qm::FrameRegistration registration;
};

// The takers of dispatched frames as the emulator windows, the PDC test and the script engine register them,
// each with its switch and its routes; every call is recorded with the frame it got.
class RecordingConsumers {
public:
    void listenTo(qm::LinkEngine& link) {
        using qm::FrameSlot;
        qm::FrameListeners& l = link.frameListeners();
        registrations.clear();
        const auto on = [](const bool& flag) { return [&flag] { return flag; }; };
        const auto add = [&](FrameSlot slot, qm::FrameRoute route, const char* name, bool received = false) {
            registrations.push_back(l.add(slot, std::move(route), [this, name, received](const qm::ReceivedFrame& f) {
                record(name, received ? f.received : f.ik);
                if (received && onScript) onScript(f.received);
            }));
        };
        const qm::ByteSet displays{0xBF, 0xE7, 0xFF};
        add(FrameSlot::K1200Emulator,
            {.senders = {0x68}, .receivers = {0x80, 0xFF}, .commands = {0x23}, .active = on(k1200)}, "displayMsg");
        registrations.push_back(
            l.add(FrameSlot::K1200Emulator,
                  {.senders = {0x68}, .receivers = {0xBF}, .commands = {0x02}, .active = on(k1200)},
                  [this](const qm::ReceivedFrame& f) {
                      if (f.ik.size() >= 5 && quint8(f.ik[4]) == 0x01)
                          calls.append(QStringLiteral("IKEDeviceStatusReadyAfterReset"));
                  }));
        add(FrameSlot::OnBoardMonitorEmulator, {.receivers = {0x3B}, .active = on(bmbt)}, "parseGTmessages");
        add(FrameSlot::OnBoardMonitorEmulator, {.receivers = displays, .commands = {0x24}, .active = on(bmbt)},
            "parseANZV_0x24_messages");
        add(FrameSlot::OnBoardMonitorEmulator, {.receivers = displays, .commands = {0x2B}, .active = on(bmbt)},
            "parseANZV_0x2B_messages");
        add(FrameSlot::OnBoardMonitorEmulator, {.receivers = {0xC8}, .commands = {0xA2, 0xA4}, .active = on(bmbt)},
            "parseNAVETELmessages");
        add(FrameSlot::OnBoardMonitorEmulator, {.receivers = {0xF0}, .active = on(bmbt)}, "parseBMBTmessages");
        add(FrameSlot::PdcTest, {.senders = {0x60}, .receivers = {0x3F}, .active = on(pdc)}, "UpdatePDCdisplay");
        add(FrameSlot::CheckControlEmulator, {.receivers = {0x80, 0x30}, .active = on(checkControl)}, "showText");
        add(FrameSlot::ScriptEngine, {.active = on(scripting)}, "executeOnEvent", true);
        QObject::connect(&link, &qm::LinkEngine::busProtocolSet, &link, [this] {
            if (editorLoaded) ++editorReloads;
        });
    }

    void record(const char* name, const QByteArray& m) {
        calls.append(QString::fromLatin1(name) + QLatin1Char(' ') + QString::fromLatin1(m.toHex(' ').toUpper()));
    }

    bool k1200 = false, bmbt = false, checkControl = false, pdc = false, scripting = false, editorLoaded = false;
    int editorReloads = 0;
    QStringList calls;
    std::function<void(const QByteArray&)> onScript;
    std::vector<qm::FrameRegistration> registrations;
};

// Runs events for `ms`.
inline void pumpFor(int ms) {
    waitUntil([] { return false; }, ms);
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsSandbox::clear();
        qm::setSystemSerialDeviceSource([] { return QStringList{}; });
        qm::app::CurrentLanguage = QStringLiteral("EN");
        qm::app::DebugMode = qm::app::VerboseDebugMode = qm::app::DeveloperMode = false;
        qm::app::SimulationMode = false;
        qm::app::BusProtocol = qm::app::ProtocolIK;
        qm::app::SeenDevices.fill(false);
        // Short reply waits keep the suite fast.
        qm::SaveSetting(QStringLiteral("ComTimeout"), 80);
        // The link's boxes decline every question (no error report, no port change) unless a test answers.
        dialogs.questionsAnswerNo = true;
    }
    void TearDown() override {
        simulated_.reset();
        engine_.reset();
        qm::setSystemSerialDeviceSource({});
    }

    qm::LinkEngine& engine() {
        if (!engine_) makeEngine(qm::makeQtSerialPort());
        return *engine_;
    }
    void makeEngine(std::unique_ptr<qm::SerialPortIo> port) {
        engine_ = std::make_unique<qm::LinkEngine>(shell, std::move(port));
        // Its port is a fake interface: a pseudo-terminal whose echo the bus's thread makes, or a fake port.
        engine_->setEchoBoundMs(PtyBus::kEchoBoundMs);
        engine_->setBusStatus(&shell);
        live.listenTo(*engine_);
        consumers.listenTo(*engine_);
    }
    // A pseudo-terminal bus on COM<number>, opened by the engine.
    PtyBus& openBus(int number = 3) {
        PtyBus& bus = deviceOn(number);
        engine().setComPort(number);
        return bus;
    }
    // The bus on COM3 with the bus timers running and the bus idle long enough for a request to go out.
    PtyBus& idleBus() {
        PtyBus& bus = openBus(3);
        engine().startBusTimers();
        engine().BusIdleTime = 1000;
        return bus;
    }
    // The engine in simulation mode, with the bus timers running and the bus idle, and the windows' requester
    // until TearDown; a fixture deletes its windows before.
    void simulate() { simulated_.emplace(engine()); }
    // A pseudo-terminal device listed as COM<number>, not opened.
    PtyBus& deviceOn(int number) {
        buses_.push_back(std::make_unique<PtyBus>());
        qm::SaveSetting(QStringLiteral("ComDevice%1").arg(number), buses_.back()->portPath());
        return *buses_.back();
    }
    // Frames logged (their raw hex lines) and lines that contain `text`.
    QStringList rawLines() const {
        QStringList l;
        for (const QString& line : log.lines)
            if (!line.startsWith(QLatin1Char('!'))) l.append(line);
        return l;
    }
    int linesWith(const QString& text) const {
        int n = 0;
        for (const QString& line : log.lines) n += line.contains(text) ? 1 : 0;
        return n;
    }
    int indexOfLine(const QString& line) const { return int(log.lines.indexOf(line)); }

    ProgramStateGuard state;
    RecordingLogSink log;
    RecordingDialogs dialogs;
    RecordingShell shell;
    RecordingLiveView live;
    RecordingConsumers consumers;
    std::vector<std::unique_ptr<PtyBus>> buses_;
    std::unique_ptr<qm::LinkEngine> engine_;
    std::optional<SimulatedLink> simulated_;
};

}  // namespace qmtest
