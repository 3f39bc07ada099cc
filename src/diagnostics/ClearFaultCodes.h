#pragma once
// Scan > Clear Fault Codes: erases the fault memory of one device the user picks and shows the device's answer.
#include "bus/BusRequester.h"

#include <QString>

namespace qm {

// The message for the device's answer to the clearing; empty for status 0x00, which shows none.
QString clearFaultCodesMessage(quint8 address, quint8 status);

// Asks for the device (host's picker, whose caption and OK name the erasing: its OK is the one confirmation), sends
// the clearing and shows the answer in a plain box titled with the program's title. A cancelled picker ends it
// silently; any other error ends in the common error box titled `menuCaption` (the menu item's caption).
void clearFaultCodesFmDevice(BusRequester& link, const QString& menuCaption);

}  // namespace qm
