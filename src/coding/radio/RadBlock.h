#pragma once
// The radio's coding block as data: one row per setting (offset, mask, list of (text, item value) or a check box,
// when it is enabled), used both to show a block and to build the block to write. Every bit no row names is
// written back as it was read.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <span>

namespace qm {

enum class RadField { Area, TPvol, GAL, REG, PTY, RDS_AF, KeyMemory, CDC_digitalLine };

struct RadListItem {
    QString text;
    int value;
};

struct RadFieldRow {
    RadField field;
    const char* control;  // the control's name
    int offset;
    quint8 mask;
    QList<RadListItem> items;  // empty for a check box (bit 0 of its byte)
    int longerThan;            // enabled only for a block longer than this many bytes (-1: any block)
    bool onlyCodingIndex1;     // enabled only for coding index 1 (else for any index above 0)
};

// The rows in the order they are shown and put into the block.
std::span<const RadFieldRow> radFieldRows();
const RadFieldRow& radFieldRow(RadField field);

// The shortest block Code writes (offsets 0 to 6).
inline constexpr int kRadMinWriteLength = 7;

// True when the field's control is enabled for this coding index and block.
bool radFieldEnabled(const RadFieldRow& row, int codingIndex, int blockLength);

// What the block holds for the field: the list index of the first item whose value equals the masked byte (PTY:
// item 1 when its bit is set), or 0/1 for a check box; none when the byte lies past the block or no item matches.
std::optional<int> radFieldShown(const RadFieldRow& row, const QByteArray& block);

// What the user set: per field, the list index or check state; none for a list without selection.
struct RadSettings {
    std::optional<int> value[8];
    std::optional<int>& operator[](RadField f) { return value[int(f)]; }
    const std::optional<int>& operator[](RadField f) const { return value[int(f)]; }
};

// The block to write: `fresh` with the settings of the fields enabled for `codingIndex` put in; a field without
// a setting keeps its bits as read.
QByteArray radBlockWithSettings(const QByteArray& fresh, const RadSettings& settings, int codingIndex);

}  // namespace qm
