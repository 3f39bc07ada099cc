#pragma once
// Numbers in script arguments.
#include <QString>

namespace qm {

// The leading number of a script argument: as ValLeadingNumber, except that a hexadecimal number after "&H" of
// at most four digits is a signed 16-bit value ("&HFFFF" is -1) and one of five to eight digits a signed 32-bit
// value. Settings keep reading "&HFFFF" as 65535.
double scriptVal(QStringView text);

// A filter value of ONCOMEVENT or SETPARAMETER: "&H68", "0x68", "#68", "68H" and "68" are hexadecimal, "3D" is
// decimal 3, a quoted text with a letter past "F" names a device ("GT"), any other quoted text is hexadecimal.
// An unknown device raises 380; a value beyond 16 bits raises 6.
qint16 parseScriptNumber(const QString& text);

}  // namespace qm
