#pragma once
// The decoded line of a frame: who sent it to whom, the message's name and the meaning of its data.
#include <QByteArray>
#include <QString>

namespace qm {

// "! " + sender + " --> " + receiver + ": " + message name [+ ", " + decoded data], for a frame of either form.
// A frame too short for its form raises 9.
QString describeMessage(const QByteArray& frame);

// Readable text of a frame's data; never raises outside the E31 dialect (errors become an error text).
QString decodeMessageData(quint8 sender, quint8 receiver, quint8 command, const QByteArray& data, bool e31);

// Readable text of diagnostic data (frames from or to the tester).
QString decodeDiagData(quint8 command, const QByteArray& data);

// The bytes as text, each below 32 replaced by a blank.
QString toPrintableText(const QByteArray& bytes);

}  // namespace qm
