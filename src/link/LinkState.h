#pragma once
// Program-wide values owned by the bus link; other subsystems read them, only the link writes them.
#include "bus/BusOptions.h"
#include "frame/core/ProgramState.h"

#include <QDateTime>

#include <array>

namespace qm::app {

// The bus protocol in use (BusProtocolValue).
inline int BusProtocol = ProtocolAuto;
// Requests are answered by their canned replies instead of the bus.
inline bool SimulationMode = false;

// The link's plain writes, without the side effects of a protocol change or of the simulation menu: the main
// window's start-up settles the values it read from the settings through them.
inline void SetBusProtocol(int protocol) { BusProtocol = protocol; }
inline void SetSimulationMode(bool on) { SimulationMode = on; }

// Bus addresses heard since the bus last fell asleep (index = address).
inline std::array<bool, 256> SeenDevices{};

// The last GPS date and time broadcast by the navigation computer, and the PC's local time when it was taken.
inline QDateTime GpsDateTime;
inline QDateTime GpsDateTimeReceived;

// The last battery reading in millivolts; 0 until one succeeds.
inline int measuredVolts = 0;

}  // namespace qm::app

namespace qm {

// The options the program's own values give: the link's protocol, the main window's E31 dialect and expert mode.
// Whether the K1200 emulator's window is open only the link's frame registry knows.
inline BusOptions programBusOptions() {
    BusOptions options;
    options.protocol = app::BusProtocol;
    options.e31 = app::E31Mode;
    options.expertMode = app::ExpertMode;
    return options;
}

// The decoding and frame options of the running program, as the link gives them (LinkEngine::busOptions); without
// a link, the program's own values.
BusOptions currentBusOptions();

}  // namespace qm
