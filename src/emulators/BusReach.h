#pragma once
// Frames an emulator sends of its own accord (the status poll, the announcement at open) go out only where they
// can reach the bus: with the port open, or in simulation mode, where nothing needs the port. Otherwise the turn
// passes without a word: no port is no fault, and a box every ten seconds would be noise.
#include "bus/BusRequester.h"

namespace qm::emu {

inline bool busReachable(const BusRequester& link) { return link.simulationMode() || link.portOpen(); }

}  // namespace qm::emu
