#pragma once
// Device and message names until the bus name tables are in place.
#include <QString>

namespace qm {

QString getDeviceName(quint8 address, bool shortName, bool e31);
QString getMessageName(quint8 sender, quint8 receiver, quint8 command, bool e31);

}  // namespace qm
