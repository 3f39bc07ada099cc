#pragma once
// Every frame the on-board monitor sends, as a value: sender, receiver and data (command first). The window
// builds each with buildSerialPacket in the bus form of the moment and sends it once.
#include "bus/DeviceAddresses.h"
#include "emulators/KeyPhase.h"

#include <QByteArray>

namespace qm::obm {

// Key codes with a behaviour of their own.
namespace key {
constexpr quint8 Select = 0x0F;
constexpr quint8 Bm = 0x05;
constexpr quint8 On = 0x06;
constexpr quint8 Clock = 0x07;
constexpr quint8 Up = 0x24;
constexpr quint8 RadioBm = 0x30;
constexpr quint8 Menu = 0x34;
constexpr quint8 Info = 0x38;
}  // namespace key

struct MonitorFrame {
    quint8 sender = dev::kBoardMonitor;
    quint8 receiver = 0;
    QByteArray data;

    friend bool operator==(const MonitorFrame&, const MonitorFrame&) = default;
};

// A key's press, release or long press. SELECT 0x0F and INFO 0x38 use command 0x47 to 0xFF in every phase; MENU
// is pressed and released to 0xFF; every other press and release goes to the GT; long presses to the radio.
MonitorFrame keyFrame(quint8 code, KeyPhase phase);
// Knob turn: 0 "<", 1 ">".
MonitorFrame knobFrame(int index);
// Volume: 0 "<", 1 ">".
MonitorFrame volumeFrame(int index);
MonitorFrame statusRequest(quint8 device);
MonitorFrame statusReady(quint8 requester, bool afterReset);
MonitorFrame tapeStatusNoTape(quint8 requester);
// The GT's monitor command to the monitor: on (0x10) or off (0x00).
MonitorFrame monitorCommand(bool on);

// The complete frame in the form of the bus protocol (app::BusProtocolValue).
QByteArray buildFrame(const MonitorFrame& frame, int protocol);

}  // namespace qm::obm
