#pragma once
// The radio as a coding device: its one coding block on the shared coding map (area, TP volume, GAL, REG, PTY,
// RDS/AF, key memory, CD changer line), the lists' items, what a simulated radio answers, and how Code writes the
// block back: every setting the window shows (a list without selection keeps its bits), every bit no setting
// names as read.
#include "coding/CodingDevice.h"

#include <QList>
#include <QString>

#include <span>

namespace qm {

enum class RadField { Area, TPvol, GAL, REG, PTY, RDS_AF, KeyMemory, CDC_digitalLine };
inline constexpr int kRadFieldCount = int(RadField::CDC_digitalLine) + 1;

struct RadListItem {
    QString text;
    int value;  // the item's value in the block
};

struct RadFieldRow {
    RadField field;
    const char* control;       // the control's name
    QList<RadListItem> items;  // empty for a check box
};

// The rows in the order of the map.
std::span<const RadFieldRow> radFieldRows();
const RadFieldRow& radFieldRow(RadField field);

// The key of a field's control on the map.
constexpr ControlKey radControl(RadField field) { return {int(field), 0}; }

// The shortest block Code writes (offsets 0 to 6).
inline constexpr int kRadMinWriteLength = 7;

// The block on the map: the settings for coding index 1 and up, the CD changer line for coding index 1 only; a
// setting whose byte lies past a short block is not shown.
const coding::CodingMapTable& radioMap();

// The radio: block 0 read with 08, written with 09 and read back; Code writes every shown setting. Code refuses
// a coding index of 0 and a block under kRadMinWriteLength bytes.
const coding::CodingDevice& radioDevice();

// The box text for a radio of coding index 0, after Read and as Code's refusal.
QString radioWithoutCodingText();

// The serial numbers of the simulated radios Read and Code find.
QString radioReadSerialReply();
QString radioCodeSerialReply();

}  // namespace qm
