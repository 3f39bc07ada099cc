#include "link/SimulatedCar.h"

#include "bus/BusOptions.h"
#include "bus/DeviceAddresses.h"
#include "bus/DiagCommands.h"
#include "bus/Frame.h"
#include "bus/Reply.h"
#include "frame/core/ByteText.h"
#include "frame/core/ProgramState.h"

#include <optional>
#include <span>

namespace qm {

namespace {

// How a device's coding memory is read and written.
struct MemoryForm {
    quint8 readCommand;
    quint8 writeCommand;
    int whereBytes;          // the bytes after the command that say where (first byte highest)
    bool lengthByte;         // a read names how many bytes it wants after them
    bool writeNamesLength;   // so does a write, before its bytes
    int blockLength;         // without a length byte: the bytes of one read, at where × this
    bool replyRepeatsWhere;  // a reply that carries data puts the where-bytes before them
    bool readTakesTail;      // a read may carry further bytes, which the device passes over
    bool missingIsEmpty;     // a block the device does not hold is acknowledged without data
    bool writeEchoes;        // a write's acknowledgement carries the bytes written
    bool ownLengths = false;  // each block is as long as its last write, at most blockLength: a read gives it whole
    bool writeAckNamesWhere = false;  // a write's acknowledgement carries the where-bytes, also without the bytes
    int onlyWhere = -1;               // the one place (a block number) the form serves; -1: every place
};

constexpr MemoryForm kGtMemory[] = {
    {diag::kReadCoding, diag::kWriteCoding, 2, true, false, 0, false, false, false, false}};
constexpr MemoryForm kLightModuleBlocks[] = {
    {diag::kReadCoding, diag::kWriteCoding, 1, false, false, 31, true, true, true, false}};
constexpr MemoryForm kRadioBlock[] = {
    {diag::kReadCoding, diag::kWriteCoding, 0, false, false, 8, false, false, false, false}};
constexpr MemoryForm kTvMemory[] = {
    {diag::kReadMemory, diag::kWriteMemory, 4, true, true, 0, false, false, false, true}};
constexpr MemoryForm kDspBlocks[] = {
    {diag::kReadCoding, diag::kWriteCoding, 1, false, false, 16, true, false, false, false}};
// The hands-free unit's blocks (voice recognition, volume, name), and its values (passkey, emergency number) with
// a read and a write of its own; both echo what a write stored.
constexpr MemoryForm kUlfMemory[] = {
    {diag::kReadCoding, diag::kWriteCoding, 1, false, false, 32, true, false, false, true, true},
    {0x1B, 0x1C, 1, false, false, 32, true, false, false, true, true},
};
// The telematics unit's coding blocks, whose reads echo the block number: a write of the emergency number's block
// 05 is acknowledged with it, a write of any other block without it. Its adjustment values (passkey, MAC address,
// name, ESN) have a read and a write of their own, which give the value alone.
constexpr MemoryForm kTcuMemory[] = {
    {diag::kReadCoding, diag::kWriteCoding, 1, false, false, 32, true, false, false, false, true, true, 0x05},
    {diag::kReadCoding, diag::kWriteCoding, 1, false, false, 32, true, false, false, false, true},
    {0x40, 0x41, 1, false, false, 32, false, false, false, false, true},
};

struct CarDevice {
    quint8 address;
    const char* identity;  // the reply to the identity request, in the form the device gives it; "": none
    bool dbusOnly = false;
    std::span<const MemoryForm> memory = {};  // the forms its memory is read and written in
};

// The devices of the car, each with its identity (the D-Bus form where the device answers in it; the link puts
// every reply into the form of the line it is sent on).
constexpr CarDevice kDevices[] = {
    {0x00, "00 10 A0 88 38 55 38 11 01 40 08 12 99 01 12 AD"},
    {0x12, "12 2E A0 31 34 30 33 37 30 30 31 34 30 30 31 30 30 30 34 38 30 32 30 30 30 30 31 31 35 38 35 32 30 30 30 "
           "31 39 32 32 34 35 30 31 33 30 96", true},
    {0x18, ""},
    {0x28, "28 0F 3F A0 84 10 58 95 30 00 02 09 24 01 34 03 C8"},
    {0x30, "30 0F 3F A0 88 36 32 29 02 04 00 05 37 94 19 06 BA"},
    {0x32, "32 2E A0 31 34 32 33 36 34 32 32 38 30 30 31 30 36 30 30 38 39 39 30 30 30 30 30 30 30 30 30 30 31 39 30 "
           "50 42 58 30 38 39 35 31 35 38 C7", true},
    {0x3B, "3B 22 3F A0 36 39 34 32 39 30 38 31 30 30 38 30 36 31 34 31 38 30 34 30 31 34 35 30 36 37 2E 31 30 30 30 "
           "A7", false, kGtMemory},
    {0x44, "44 10 A0 84 10 01 90 03 81 81 07 04 99 04 05 69"},
    {0x50, "50 10 A0 00 00 00 00 01 00 03 78 00 00 02 07 9F"},
    {0x56, "56 10 A0 01 16 48 96 05 03 69 60 10 39 04 2B 26"},
    {0x5B, "5B 10 A0 88 38 24 46 10 02 31 00 11 99 03 04 95"},
    {0x60, "60 10 A0 86 90 02 70 01 02 01 01 09 99 14 12 21"},
    {0x68, "68 11 3F A0 86 92 79 10 03 02 32 12 05 04 20 88 30 31 12", false, kRadioBlock},
    {0x6A, "6A 0F 3F A0 86 90 51 19 03 01 02 05 42 02 09 04 EC", false, kDspBlocks},
    {0x6B, "6B 10 3F A0 C8 38 71 03 01 01 01 0A 33 04 D9 17 00 94"},
    {0x72, "72 10 A0 88 26 31 36 07 01 01 01 01 00 02 0B 65"},
    {0x7F, "7F 22 3F A0 36 39 32 30 31 38 32 31 30 30 34 30 34 30 39 31 32 30 33 30 31 30 38 37 38 38 2E 31 30 31 32 "
           "EE"},
    {0x80, "80 12 A0 F8 00 80 07 05 03 51 10 10 99 26 15 03 35 86"},
    {0xA4, "A4 0A 3F A0 53 49 4D 45 38 35 00 2E"},
    {0xC8, "C8 0F 3F A0 86 98 75 46 12 06 15 13 25 06 57 76 65", false, kUlfMemory},
    {0xCA, "CA 0F 3F A0 89 12 98 50 50 05 21 12 18 06 23 34 66", false, kTcuMemory},
    {0xD0, "D0 0F 3F A0 08 37 28 74 00 16 12 00 46 96 09 31 CF", false, kLightModuleBlocks},
    {0xE0, "E0 0F 3F A0 88 36 10 87 40 00 01 07 44 95 16 41 99"},
    {0xE8, "E8 10 A0 06 92 39 54 40 02 10 00 43 04 02 32 84"},
    {0xED, "ED 0F 3F A0 86 92 32 68 06 02 02 13 47 02 09 16 7C", false, kTvMemory},
    {0xF0, "F0 13 3F A0 86 90 20 50 45 00 31 10 36 02 17 49 00 00 00 00 14"},
};

// What the coding memories hold when the car is new: the device, the place (for blocks: block × block length) and
// the bytes.
struct MemoryContents {
    quint8 address;
    quint32 place;
    const char* bytes;
};
constexpr MemoryContents kContents[] = {
    // The GT's navigation block with the car's VIN at 4, and the three telematics numbers.
    {0x3B, 0x0000, "00 FF FF FF 4A 4E 30 33 38 35 30 10 04 01 00 00"},
    {0x3B, 0x0010, "2B 34 39 31 37 31 32 33 34 35 36 37 38 00 00 00"},
    {0x3B, 0x0030, "20 20 20 20 20 20 20 20 20 20 20 20 20 20"},
    {0x3B, 0x0050, "20 20 20 20 20 20 20 20 20 20 20 20 20 20"},
    // The light module, an LCM_II: its block 0 and its check-control block.
    {0xD0, 0 * 31, "1F 10 08 00 00 08 74 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {0xD0, 18 * 31, "81 26 0A 15 88 80 12 89 20 03 15 89 40 D6 82 26 06 15 88 60 15 8A 18 D6 87 C4 18 26 03 15 88"},
    {0x68, 0, "03 00 14 04 42 00 00 00"},
    // The DSP's settings block and its VIN block, in the light module's layout.
    {0x6A, 0x53 * 16, "11 01 40 3C 16 00 82 02 00 00 05 0A 00 00 00 00"},
    {0x6A, 0x54 * 16, "4A 4E 03 85 00 00 00 00 00 00 00 00 00 00 00 00"},
    // The hands-free unit: voice recognition off, 8 volume steps every 40 km/h after 10 km/h, named with the
    // car's standard name, passkey 1234, emergency number 112.
    {0xC8, 0x01 * 32, "0C 00 07"},
    {0xC8, 0x02 * 32, "08 28 0A"},
    {0xC8, 0x03 * 32, "42 4D 57 20 30 33 38 35 30 00 00 00 00 00 00 00 00 00 00 00"},
    {0xC8, 0x86 * 32, "12 34 FF FF"},
    {0xC8, 0x85 * 32, "31 31 32"},
    // The telematics unit: its block 00 (unit code 8, Bluetooth on, 1471, 2000 and 2890 mm, driven wheels 1,
    // profile 1, volume 6, 40 and 10, the car's VIN at 20, voice recognition on, language 2), its emergency number
    // 112 in block 05, and its passkey 1234, MAC address, the car's standard name and its ESN.
    {0xCA, 0x00 * 32, "08 01 05 BF 07 D0 0B 4A 01 01 06 28 0A 00 00 00 00 00 00 4A 4E 30 33 38 35 30 00 01 02"},
    {0xCA, 0x05 * 32, "31 31 32 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {0xCA, 0x11 * 32, "31 32 33 34"},
    {0xCA, 0x12 * 32, "02 00 00 00 00 01"},
    {0xCA, 0x13 * 32, "42 4D 30 33 38 35 30"},
    {0xCA, 0x20 * 32, "30 31 32 33 34 35 36 37 38 39 30 31 32 33 34"},
    {0xED, 0x03000000, "1C 80"},
};

// Fixed answers: the device, the request's sender and data, and the reply. Every VIN is the car's, JN03850.
struct FixedReply {
    quint8 address;
    quint8 sender;
    const char* data;
    const char* reply;
};
constexpr FixedReply kFixedReplies[] = {
    {0xD0, 0x3F, "02 02", "D0 09 3F A0 02 4A 4E 03 85 00 C6"},
    {0xD0, 0x80, "53", "D0 10 80 54 4A 4E 03 85 00 02 1B 00 74 04 02 00 4C B1"},
    {0x68, 0x3F, "53", "68 08 3F A0 58 00 00 00 01 A6"},
    {0x12, 0x3F, "0B", "12 2A A0 06 36 00 00 05 00 6F 44 88 01 16 06 7B 06 F8 02 44 00 31 8C 80 00 80 00 00 00 00 15 39 "
                       "31 20 3C 2E 3C 03 77 03 0A 0F"},
};

const CarDevice* deviceOf(quint8 address) {
    for (const CarDevice& d : kDevices)
        if (d.address == address) return &d;
    return nullptr;
}

QByteArray hex(const char* text) { return HexToBytes(QString::fromLatin1(text)); }

// The device's acknowledgement to the tester with `data`, in the I/K form.
QByteArray acknowledgement(quint8 device, const QByteArray& data) {
    return buildSerialPacket(device, dev::kTester, char(diag::kAcknowledged) + data, app::ProtocolIK);
}

quint32 whereOf(const QByteArray& data, int bytes) {
    quint32 where = 0;
    for (int i = 1; i <= bytes; ++i) where = (where << 8) | quint8(data[i]);
    return where;
}

// A read or write of the device's memory in its form; none when the request is neither, or asks what the device
// does not hold.
std::optional<QByteArray> memoryAnswer(const MemoryForm& form, quint8 address, std::map<quint32, quint8>& memory,
                                       const QByteArray& data) {
    const quint8 command = quint8(data[0]);
    const int head = 1 + form.whereBytes;
    if (data.size() < head) return std::nullopt;
    const quint32 where = whereOf(data, form.whereBytes);
    if (form.onlyWhere >= 0 && where != quint32(form.onlyWhere)) return std::nullopt;
    const quint32 scale = form.blockLength > 0 && !form.lengthByte ? quint32(form.blockLength) : 1;
    const QByteArray whereBytes = data.mid(1, form.whereBytes);
    if (command == form.readCommand) {
        const int expected = head + (form.lengthByte ? 1 : 0);
        if (data.size() < expected || (data.size() > expected && !form.readTakesTail)) return std::nullopt;
        const int length = form.lengthByte ? quint8(data[head]) : form.blockLength;
        if (length == 0) return std::nullopt;
        QByteArray bytes;
        for (int i = 0; i < length; ++i) {
            const auto held = memory.find(where * scale + quint32(i));
            if (held == memory.end()) {
                if (form.ownLengths && i > 0) break;
                if (!form.missingIsEmpty) return std::nullopt;
                return acknowledgement(address, {});
            }
            bytes.append(char(held->second));
        }
        return acknowledgement(address, (form.replyRepeatsWhere ? whereBytes : QByteArray()) + bytes);
    }
    if (command == form.writeCommand) {
        const int first = head + (form.writeNamesLength ? 1 : 0);
        const QByteArray bytes = data.mid(first);
        if (bytes.isEmpty() || (form.writeNamesLength && quint8(data[head]) != bytes.size())) return std::nullopt;
        if (form.ownLengths) {
            if (bytes.size() > form.blockLength) return std::nullopt;
            memory.erase(memory.lower_bound(where * scale), memory.lower_bound((where + 1) * scale));
        }
        for (int i = 0; i < bytes.size(); ++i) memory[where * scale + quint32(i)] = quint8(bytes[i]);
        const bool namesWhere = form.writeAckNamesWhere || (form.writeEchoes && form.replyRepeatsWhere);
        return acknowledgement(address,
                               (namesWhere ? whereBytes : QByteArray()) + (form.writeEchoes ? bytes : QByteArray()));
    }
    return std::nullopt;
}

}  // namespace

SimulatedCar::SimulatedCar() {
    for (const MemoryContents& c : kContents) {
        const QByteArray bytes = hex(c.bytes);
        for (int i = 0; i < bytes.size(); ++i) memory_[c.address][c.place + quint32(i)] = quint8(bytes[i]);
    }
}

SimulatedCar::Answer SimulatedCar::answer(const BusRequest& request, int busProtocol) {
    const CarDevice* device = deviceOf(request.receiver);
    if (!device) return {};
    if (device->dbusOnly && busProtocol != app::ProtocolDBus) return {Answer::Silent, {}};
    if (request.data.isEmpty()) return {};
    if (request.sender == dev::kTester && request.data == diag::command(diag::kReadIdentity))
        return *device->identity ? Answer{Answer::Reply, hex(device->identity)} : Answer{};
    for (const FixedReply& f : kFixedReplies)
        if (f.address == device->address && f.sender == request.sender && request.data == hex(f.data))
            return {Answer::Reply, hex(f.reply)};
    if (request.sender == dev::kTester) {
        for (const MemoryForm& form : device->memory)
            if (auto reply = memoryAnswer(form, device->address, memory_[device->address], request.data))
                return {Answer::Reply, *reply};
    }
    return {};
}

QString simulatedVin() { return QStringLiteral("JN03850"); }

bool inSimulatedCar(quint8 address) { return deviceOf(address) != nullptr; }

bool simulatedOnDBusOnly(quint8 address) {
    const CarDevice* d = deviceOf(address);
    return d && d->dbusOnly;
}

QString simulatedIdentityReply(quint8 address) {
    const CarDevice* d = deviceOf(address);
    return d && *d->identity ? QString::fromLatin1(d->identity) : QStringLiteral(" ");
}

}  // namespace qm
