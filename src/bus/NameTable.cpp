/*
 * Fills all 256 names when a table is built, so that a lookup is plain indexing.
 */
#include "bus/NameTable.h"

#include "frame/core/ByteText.h"

namespace qm {

// Fallbacks go in first and rows overwrite them; for a repeated code the last named row wins.
NameTable::NameTable(std::span<const NameRow> rows, Fallback fallback) {
    for (int code = 0; code < 256; ++code) names_[code] = fallback(quint8(code));
    for (const NameRow& row : rows)
        if (row.name) names_[row.code] = QString::fromUtf8(row.name);
}

// The empty row list makes the other constructor store fallbacks only; a null name leaves its
// fallback standing.
NameTable::NameTable(std::span<const DeviceRow> rows, bool shortNames)
    : NameTable({}, shortNames ? unnamedDeviceShort : unnamedDeviceLong) {
    for (const DeviceRow& row : rows)
        if (const char* name = shortNames ? row.shortName : row.longName) names_[row.address] = QString::fromUtf8(name);
}

QString unnamedCommand(quint8 command) {
    return QStringLiteral("Cmd_0x") + BytesToHex(QByteArray(1, char(command)));
}

QString unnamedDeviceShort(quint8 address) {
    return HexPadded(address, 2);
}

QString unnamedDeviceLong(quint8 address) {
    return QStringLiteral("Adr_") + HexPadded(address, 2);
}

}  // namespace qm
