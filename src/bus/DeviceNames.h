#pragma once
// Names of bus devices, messages and diagnostic commands. Every 8-bit value has a name: values outside the
// tables are named after their hex value. With the E31 flag the E31 tables are used instead. The names returned
// are the tables' own strings, which last as long as the program.
#include "bus/NameTable.h"

#include <QString>

#include <span>

namespace qm {

// Short name (at most four characters) or long name of a bus address. Unknown addresses read "0x5A" (short)
// or "Adr_0x5A" (long).
const QString& getDeviceName(quint8 address, bool shortName, bool e31);

// The address whose short name (main table, unknown addresses as "0x5A") is exactly `shortName`: case-sensitive,
// not trimmed. Raises 380 when no address has that name.
quint8 getDeviceAddress(const QString& shortName);

// Name of a message. With the tester 0x3F on either side the diagnostic names apply; unknown commands read
// "Cmd_0x1F".
const QString& getMessageName(quint8 sender, quint8 receiver, quint8 command, bool e31);

// Name of a diagnostic request or reply status byte; unknown codes read "Cmd_0x13".
const QString& getDiagCommandName(quint8 code);

// The rows of the diagnostic names, in ascending order (the E31 dialect takes its request names from them).
std::span<const NameRow> diagnosticNameRows();

}  // namespace qm
