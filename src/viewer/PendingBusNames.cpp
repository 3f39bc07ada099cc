/*
 * Builds device and message names from the address or command byte alone, padded to two hex
 * digits.
 */
#include "viewer/PendingBusNames.h"

#include "frame/ByteText.h"

namespace qm {

QString getDeviceName(quint8 address, bool shortName, bool) {
    return (shortName ? QString() : QStringLiteral("Adr_")) + HexPadded(address, 2);
}

QString getMessageName(quint8, quint8, quint8 command, bool) { return QStringLiteral("Cmd_") + HexPadded(command, 2); }

}  // namespace qm
