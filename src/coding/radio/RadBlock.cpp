#include "coding/radio/RadBlock.h"

#include "bus/CodingData.h"
#include "frame/QmError.h"

namespace qm {

namespace {

QList<RadListItem> tpVolumeItems() {
    QList<RadListItem> items;
    for (int n = -9; n <= 9; ++n) items.append({QString::number(n), n <= 0 ? -n : 16 + n});
    return items;
}

QList<RadListItem> numbered(int from, int to) {
    QList<RadListItem> items;
    for (int n = from; n <= to; ++n) items.append({QString::number(n), n});
    return items;
}

QList<RadListItem> regItems() {
    QList<RadListItem> items;
    for (int i = 0; i <= 4; ++i) items.append({QStringLiteral("Value 0") + QString::number(i), 16 * i});
    return items;
}

const QList<RadFieldRow>& rows() {
    static const QList<RadFieldRow> table = {
        {RadField::Area, "cbo_Area", 0, 0x07,
         {{QStringLiteral("Europe ECE"), 0}, {QStringLiteral("USA"), 1}, {QStringLiteral("Japan"), 2},
          {QStringLiteral("Oceania"), 3}, {QStringLiteral("Canada"), 4}, {QStringLiteral("No Area"), 7}},
         -1, false},
        {RadField::TPvol, "cbo_TPvol", 2, 0x1F, tpVolumeItems(), -1, false},
        {RadField::GAL, "cbo_GAL", 3, 0x0F, numbered(1, 6), -1, false},
        {RadField::REG, "cbo_REG", 4, 0x70, regItems(), 4, false},
        {RadField::PTY, "cbo_PTY", 4, 0x08, {{QStringLiteral("Europe ECE"), 0}, {QStringLiteral("USA"), 1}}, 4, false},
        {RadField::RDS_AF, "cbo_RDS_AF", 4, 0x07,
         {{QStringLiteral("RDS ON, AF OFF"), 0}, {QStringLiteral("RDS ON, AF MAN"), 1},
          {QStringLiteral("RDS ON, AF AUTO"), 2}, {QStringLiteral("RDS OFF"), 3}},
         4, false},
        {RadField::KeyMemory, "chk_KeyMemory", 5, 0x01, {}, 5, false},
        {RadField::CDC_digitalLine, "chk_CDC_digitalLine", 6, 0x01, {}, 6, true},
    };
    return table;
}

}  // namespace

std::span<const RadFieldRow> radFieldRows() { return {rows().constData(), size_t(rows().size())}; }

const RadFieldRow& radFieldRow(RadField field) { return rows()[int(field)]; }

bool radFieldEnabled(const RadFieldRow& row, int codingIndex, int blockLength) {
    if (codingIndex <= 0) return false;
    if (row.onlyCodingIndex1 && codingIndex != 1) return false;
    return blockLength > row.longerThan;
}

std::optional<int> radFieldShown(const RadFieldRow& row, const QByteArray& block) {
    if (row.offset >= block.size()) return std::nullopt;
    const quint8 byte = quint8(block.at(row.offset));
    if (row.items.isEmpty()) return (byte & row.mask) != 0 ? 1 : 0;
    if (row.field == RadField::PTY) return (byte & row.mask) != 0 ? 1 : 0;
    const int masked = byte & row.mask;
    for (int i = 0; i < row.items.size(); ++i)
        if (row.items[i].value == masked) return i;
    return std::nullopt;
}

QByteArray radBlockWithSettings(const QByteArray& fresh, const RadSettings& settings, int codingIndex) {
    QByteArray block = fresh;
    for (const RadFieldRow& row : rows()) {
        const std::optional<int>& set = settings[row.field];
        if (!set || !radFieldEnabled(row, codingIndex, int(block.size()))) continue;
        if (row.items.isEmpty() || row.field == RadField::PTY) {
            block = setBitInCodingDataNew(block, row.offset, row.mask, *set ? 1 : 0);
        } else {
            if (*set < 0 || *set >= row.items.size()) raiseError(err::InvalidPropertyValue);
            block = setByteInCodingData(block, row.offset, row.mask, quint8(row.items[*set].value));
        }
    }
    return block;
}

}  // namespace qm
