#pragma once
// Program-wide values owned by the bus link; other subsystems read them, only the link writes them.
#include "bus/BusOptions.h"
#include "frame/ProgramState.h"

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

// The K1200 emulator's window is open (set as the last step of its load, cleared at its unload). Only that window
// writes it; the decoder then names the K1200 buttons.
inline bool K1200FormOpen = false;

}  // namespace qm::app

namespace qm {

// The decoding and frame options of the running program: the link's protocol, the main window's E31 dialect
// and expert mode, and whether the K1200 emulator's window is open.
inline BusOptions currentBusOptions() {
    BusOptions options;
    options.protocol = app::BusProtocol;
    options.e31 = app::E31Mode;
    options.expertMode = app::ExpertMode;
    options.k1200Open = app::K1200FormOpen;
    return options;
}

}  // namespace qm
