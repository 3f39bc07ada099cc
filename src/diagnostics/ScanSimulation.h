#pragma once
// What a scan asks and of whom: the scan modes, the devices of each mode, and the fault replies that simulation
// mode answers a scan's requests with. Simulation plays one car (link/SimulatedCar.h): its devices answer, each
// with its own identity (only the radio, the navigation unit's telephone part and the on-board monitor report
// fault codes); no other address answers.
#include "link/SimulatedCar.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace qm {

enum ScanMode : qint16 {
    qmScanSingle = 0,
    qmScanAudioNav = 1,
    qmScanAll = 2,
    qmScanVehicleId = 3,
    qmScanServiceInfo = 4,
    qmScanTextViewer = 5,
};

// The devices of a mode in the order they are asked; `single` is the device of a single-device scan. Vehicle ID
// asks 0xD0 and 0x7F on the D-Bus, 0x80 first on the other buses; service information asks no listed device.
QList<quint8> scanDevices(qint16 mode, quint8 single, int busProtocol);

// True for the tester and the broadcast addresses, which a scan never asks.
bool skippedByScan(quint8 address);

// The canned fault-memory and fault-codes replies of the devices that report faults in simulation; empty for
// the others (which take the defaults).
QString cannedFaultMemoryReply(quint8 address);
QString cannedFaultCodesReply(quint8 address);

// The defaults of a run: one stored fault, and the codes reply that goes with a count above 0.
inline const QString kDefaultFaultMemoryReply = QStringLiteral("7F 04 3F A0 00 E4");
inline const QString kDefaultFaultCodesReply = QStringLiteral("F0 0C 3F A0 04 01 1F 04 01 06 1F 0B 1F 71");
// The canned answer to the status request of a device without identity.
inline const QString kStatusReply = QStringLiteral("50 04 80 02 00 D6");

}  // namespace qm
