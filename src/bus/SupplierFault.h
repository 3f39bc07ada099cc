#pragma once
// Readable texts for codes that devices report about themselves: the supplier of an identity and the entries of
// a fault memory.
#include <QString>

namespace qm {

// Name of a supplier code ("08" gives "Bosch"); an unknown single character gives its byte as two hex digits,
// any other unknown code comes back unchanged.
QString getSupplierName(const QString& code);

// Description of a fault code of the device at `address`, or "Unknown".
QString getFaultText(quint8 address, qint16 code);

}  // namespace qm
