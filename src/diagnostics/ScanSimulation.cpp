/*
 * Supplies scans with their address lists and simulation with canned fault replies. scanDevices()
 * fixes the order in which devices are asked and reported; its full range does not leave out the
 * addresses skippedByScan() names, so the scan has to test them itself.
 */
#include "diagnostics/ScanSimulation.h"

#include "bus/BusOptions.h"
#include "bus/DeviceAddresses.h"

namespace qm {

namespace {

// The devices that report faults in simulation: the fault-memory and the fault-codes replies.
struct CannedFaults {
    quint8 address;
    const char* faultMemory;
    const char* faultCodes;
};

// In each pair of replies the byte after A0 is the same fault count, and the codes reply adds two
// bytes per fault: F0 has 03, then 01 1F, 03 1F and 16 01. The last byte is the XOR of those
// before it.
constexpr CannedFaults kCannedFaults[] = {
    {0x68, "68 04 3F A0 01 F2", "68 06 3F A0 01 00 85 75"},
    {0xCA, "CA 04 3F A0 01 50", "CA 06 3F A0 01 91 22 E1"},
    {0xF0, "F0 04 3F A0 03 68", "F0 0A 3F A0 03 01 1F 03 1F 16 01 73"},
};

const CannedFaults* cannedOf(quint8 address) {
    for (const CannedFaults& d : kCannedFaults)
        if (d.address == address) return &d;
    return nullptr;
}

}  // namespace

QList<quint8> scanDevices(qint16 mode, quint8 single, int busProtocol) {
    using namespace dev;
    switch (mode) {
    case qmScanSingle: return {single};
    case qmScanAudioNav:
        return {0xF0, 0x47, 0x50, 0xC0, 0xA0, 0xE0, 0x3B, 0x7F, 0x68, 0x6A, 0xEA, 0x18, 0x76, 0xED, 0xC8};
    case qmScanAll: {
        QList<quint8> all;
        for (int a = 0x00; a <= 0xFE; ++a) all.append(quint8(a));
        return all;
    }
    case qmScanVehicleId:
        if (busProtocol == app::ProtocolDBus) return {kLightModule, kNavComputer};
        return {kCluster, kLightModule, kNavComputer};
    default: return {};
    }
}

bool skippedByScan(quint8 address) {
    return address == dev::kTester || address == dev::kGlobal || address == dev::kLocal;
}

// An empty string tells the scan that the table has nothing for this address.
QString cannedFaultMemoryReply(quint8 address) {
    const CannedFaults* d = cannedOf(address);
    return d ? QString::fromLatin1(d->faultMemory) : QString();
}

QString cannedFaultCodesReply(quint8 address) {
    const CannedFaults* d = cannedOf(address);
    return d ? QString::fromLatin1(d->faultCodes) : QString();
}

}  // namespace qm
