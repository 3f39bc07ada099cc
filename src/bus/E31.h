#pragma once
// The E31 dialect: its own device names, message names by direction and data layouts. Used instead of the main
// tables while E31Mode is on.
#include <QByteArray>
#include <QString>

namespace qm {

// Short or long E31 name of an address; unknown addresses read "0x80" (short) or "Adr_0x80" (long).
const QString& getE31DeviceName(quint8 address, bool shortName);

// E31 name of a message: tester requests, replies to the tester and messages between devices each have their
// own names; unknown commands read "Cmd_0x82".
const QString& getE31MessageName(quint8 sender, quint8 receiver, quint8 command);

// Readable text of an E31 frame's data. Never raises: errors become the decoder's error text. The text is not
// trimmed (some start with a blank). The sender is not looked at.
QString decodeE31MessageData(quint8 sender, quint8 receiver, quint8 command, const QByteArray& data);

}  // namespace qm
