#pragma once
// A name for each of the 256 values of a byte, looked up by index: the bus name tables are filled once from
// their rows, and every value without a row carries the fallback name made from its hex value.
#include <QString>

#include <array>
#include <span>

namespace qm {

// One row of a name table; the name is UTF-8, nullptr for none.
struct NameRow {
    quint8 code;
    const char* name;
};

// One row of a device table: an address with its short and long names (UTF-8, nullptr for none).
struct DeviceRow {
    quint8 address;
    const char* shortName;
    const char* longName;
};

class NameTable {
public:
    using Fallback = QString (*)(quint8 code);

    NameTable(std::span<const NameRow> rows, Fallback fallback);
    // The short or long names of a device table.
    NameTable(std::span<const DeviceRow> rows, bool shortNames);

    const QString& operator[](quint8 code) const { return names_[code]; }

private:
    std::array<QString, 256> names_;
};

// Fallback names: "Cmd_0x1F", "0x5A", "Adr_0x5A".
QString unnamedCommand(quint8 command);
QString unnamedDeviceShort(quint8 address);
QString unnamedDeviceLong(quint8 address);

}  // namespace qm
