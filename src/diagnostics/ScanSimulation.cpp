#include "diagnostics/ScanSimulation.h"

#include "bus/BusOptions.h"
#include "bus/DeviceAddresses.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"

namespace qm {

namespace {

struct CannedDevice {
    quint8 address;
    const char* identity;
    const char* faultMemory;
    const char* faultCodes;
};

// Replies in the form each device family answers in; the link turns them into the bus's form.
constexpr CannedDevice kCanned[] = {
    {0x00, "00 10 A0 88 38 55 38 11 01 40 08 12 99 01 12 AD", "", ""},
    {0x18, " ", "", ""},
    {0x28, "28 0F 3F A0 84 10 58 95 30 00 02 09 24 01 34 03 C8", "", ""},
    {0x30, "30 0F 3F A0 88 36 32 29 02 04 00 05 37 94 19 06 BA", "", ""},
    {0x32, "32 2E A0 31 34 32 33 36 34 32 32 38 30 30 31 30 36 30 30 38 39 39 30 30 30 30 30 30 30 30 30 30 31 39 30 "
           "50 42 58 30 38 39 35 31 35 38 C7", "", ""},
    {0x3B, "7F 22 3F A0 DB 10 00 6E 00 00 00 31 31 30 34 30 34 30 39 30 35 30 32 30 31 30 33 37 30 38 2E 32 31 34 31 "
           "7C", "", ""},
    {0x44, "44 10 A0 84 10 01 90 03 81 81 07 04 99 04 05 69", "", ""},
    {0x50, "50 10 A0 00 00 00 00 01 00 03 78 00 00 02 07 9F", "", ""},
    {0x56, "56 10 A0 01 16 48 96 05 03 69 60 10 39 04 2B 26", "", ""},
    {0x5B, "5B 10 A0 88 38 24 46 10 02 31 00 11 99 03 04 95", "", ""},
    {0x60, "60 10 A0 86 90 02 70 01 02 01 01 09 99 14 12 21", "", ""},
    {0x68, "68 11 3F A0 86 96 44 00 03 02 39 12 04 05 20 98 30 31 20", "68 04 3F A0 01 F2", "68 06 3F A0 01 00 85 75"},
    {0x6A, "6A 0F 3F A0 88 38 62 81 01 01 02 05 37 98 09 02 0A", "", ""},
    {0x6B, "6B 10 3F A0 C8 38 71 03 01 01 01 0A 33 04 D9 17 00 94", "", ""},
    {0x72, "72 10 A0 88 26 31 36 07 01 01 01 01 00 02 0B 65", "", ""},
    {0x7F, "7F 22 3F A0 DB 10 00 6E 00 00 00 31 31 30 34 30 34 30 39 30 35 30 32 30 31 30 33 37 30 38 2E 32 31 34 31 "
           "7C", "", ""},
    {0x80, "80 12 A0 F8 00 80 07 05 03 51 10 10 99 26 15 03 35 86", "", ""},
    {0xA4, "A4 0A 3F A0 53 49 4D 45 38 35 00 2E", "", ""},
    {0xC8, "", "", ""},
    {0xCA, "CA 0F 3F A0 89 12 98 50 50 05 21 12 18 06 23 34 66", "CA 04 3F A0 01 50", "CA 06 3F A0 01 91 22 E1"},
    {0xD0, "D0 0F 3F A0 06 93 68 25 25 35 30 14 14 04 09 36 83", "", ""},
    {0xE0, "E0 0F 3F A0 88 36 10 87 40 00 01 07 44 95 16 41 FF", "", ""},
    {0xE8, "E8 10 A0 06 92 39 54 40 02 10 00 43 04 02 32 84", "", ""},
    {0xED, "ED 0F 3F A0 86 91 12 21 04 02 02 11 05 01 09 11 50", "", ""},
    {0xF0, "F0 13 3F A0 86 90 20 50 45 00 31 10 36 02 17 49 00 00 00 00 14", "F0 04 3F A0 03 68",
     "F0 0A 3F A0 03 01 1F 03 1F 16 01 73"},
};
// The engine unit answers on the D-Bus only: its reply is kept in that form and turned into the I/K form.
constexpr const char* kEngineIdentity =
    "12 2E A0 31 34 30 33 37 30 30 31 34 30 30 31 30 30 30 34 38 30 32 30 30 30 30 31 31 35 38 35 32 30 30 30 31 39 "
    "32 32 34 35 30 31 33 30 96";

const CannedDevice* cannedOf(quint8 address) {
    for (const CannedDevice& d : kCanned)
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

bool inSimulatedCar(quint8 address) { return address == dev::kEngine || cannedOf(address); }

QString cannedIdentityReply(quint8 address) {
    if (address == dev::kEngine)
        return BytesToHex(convertFrameForm(HexToBytes(QString::fromLatin1(kEngineIdentity)), app::ProtocolIK));
    if (const CannedDevice* d = cannedOf(address)) return QString::fromLatin1(d->identity);
    return QStringLiteral(" ");
}

QString cannedFaultMemoryReply(quint8 address) {
    const CannedDevice* d = cannedOf(address);
    return d ? QString::fromLatin1(d->faultMemory) : QString();
}

QString cannedFaultCodesReply(quint8 address) {
    const CannedDevice* d = cannedOf(address);
    return d ? QString::fromLatin1(d->faultCodes) : QString();
}

}  // namespace qm
