#pragma once
// Program-wide values owned by the bus link; other subsystems read them.
#include <QDateTime>

#include <array>

namespace qm::app {

// Bus addresses heard since the bus last fell asleep (index = address).
inline std::array<bool, 256> SeenDevices{};

// The last GPS date and time broadcast by the navigation computer, and the PC's local time when it was taken.
inline QDateTime GpsDateTime;
inline QDateTime GpsDateTimeReceived;

// The last battery reading in millivolts; 0 until one succeeds.
inline int measuredVolts = 0;

}  // namespace qm::app
