#pragma once
// The DSP amplifier as a coding device it only reads: its generation by coding index, the five lists with their
// item values, block 0x53 on the shared coding map, the VIN of block 0x54 (seven characters, two of them as text
// and five as the hex digits of three bytes: a text, not bits of a control), and the canned replies of a sample
// amplifier. No widgets.
#include "bus/DeviceAddresses.h"
#include "coding/CodingDevice.h"

#include <QByteArray>
#include <QString>

#include <span>

namespace qm::dsp {

inline constexpr int kSettingsBlock = 0x53;
inline constexpr int kVinBlock = 0x54;

enum class DspList { Sub, MidFreqBand1, Chassis, Controller, RearMid, Count };

struct ListEntry {
    const char* text;
    int value;
};
// The entries of a list, in their order.
std::span<const ListEntry> entries(DspList list);

// What the coding index makes of the amplifier: "" (identity only), "DSP" (blocks read), "DSP2" or "???"
// (not supported).
struct Generation {
    QString text;
    bool readsBlocks = false;
    bool supported = false;
};
Generation generationFor(int ci);

// The key of a list's control, and of the rear-MID box, on the map.
constexpr ControlKey controlOf(DspList list) { return {int(list), 0}; }
inline constexpr ControlKey kRearMidControl{int(DspList::Count), 0};

// The blocks by their place: 0x53 (the settings) at 0, 0x54 (the VIN) at 1, each the data after the echoed block
// number. Coding index 1 reads both; the map shows the settings for it.
inline constexpr int kSettingsPlace = 0;
inline constexpr int kVinPlace = 1;
const coding::CodingMapTable& dspMap();
const coding::CodingDevice& dspDevice();

// The last seven VIN characters of block 0x54's data.
QString vinFromBlock(const QByteArray& data);

namespace canned {
inline const QString kIdentity = QStringLiteral("6A 0F 3F A0 86 90 51 19 03 01 02 05 42 02 09 04 EC");
inline const QString kSettings =
    QStringLiteral("6A 14 3F A0 53 11 01 40 3C 16 00 82 02 00 00 05 0A 00 00 00 00 47");
QString vinBlock();  // sample VIN "SM00001"
}  // namespace canned

}  // namespace qm::dsp
