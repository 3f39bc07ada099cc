#pragma once
// The DSP amplifier's coding as data: its generation by coding index, the five lists with their item values,
// block 0x53 decoded by a table, the VIN of block 0x54, and the canned replies of a sample amplifier. No widgets.
#include "bus/DeviceAddresses.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>

namespace qm {
class BusRequester;
}

namespace qm::dsp {

inline constexpr quint8 kDsp = dev::addressOf("DSP");
inline constexpr int kSettingsBlock = 0x53;
inline constexpr int kVinBlock = 0x54;

enum class DspList { Sub, MidFreqBand1, Chassis, Controller, RearMid, Count };

struct ListEntry {
    const char* text;
    int value;
};
// The entries of a list, in their order.
std::span<const ListEntry> entries(DspList list);
// The position of the first entry with that item value; none when no entry has it.
std::optional<int> positionOf(DspList list, int value);

// What the coding index makes of the amplifier: "" (identity only), "DSP" (blocks read), "DSP2" or "???"
// (not supported).
struct Generation {
    QString text;
    bool readsBlocks = false;
    bool supported = false;
};
Generation generationFor(int ci);

// Block 0x53 as shown: one value per list (item values) and the rear-MID bit.
struct DspSettings {
    int values[int(DspList::Count)] = {};
    bool rearMidFitted = false;
};
// `data` are the block's data bytes after the echoed block number; one too short raises.
DspSettings decodeSettings(const QByteArray& data);
// The last seven VIN characters of block 0x54's data.
QString vinFromBlock(const QByteArray& data);

// The read of one block: 08 and the block number, only an acknowledged reply of 22 bytes that echoes the block
// number taken; the echoed block number and the data bytes.
QByteArray ReadDSPSettings(BusRequester& link, int block, const QString& cannedReply);

namespace canned {
inline const QString kIdentity = QStringLiteral("6A 0F 3F A0 86 90 51 19 03 01 02 05 42 02 09 04 EC");
inline const QString kSettings =
    QStringLiteral("6A 14 3F A0 53 11 01 40 3C 16 00 82 02 00 00 05 0A 00 00 00 00 47");
QString vinBlock();  // sample VIN "SM00001"
}  // namespace canned

}  // namespace qm::dsp
