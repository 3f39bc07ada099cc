#pragma once
// The decoded line of a frame: who sent it to whom, the message's name and the meaning of its data.
#include "bus/BusOptions.h"
#include "bus/DecoderCases.h"
#include "frame/core/QmError.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace qm {

// "! " + sender + " --> " + receiver + ": " + message name [+ ", " + decoded data], for a frame of either form.
// A frame too short for its form raises 9.
QString describeMessage(const QByteArray& frame, const BusOptions& options);

// Readable text of a frame's data; never raises (errors become an error text). With the E31 dialect chosen the
// E31 decoder reads it.
QString decodeMessageData(quint8 sender, quint8 receiver, quint8 command, const QByteArray& data,
                          const BusOptions& options);

// Readable text of diagnostic data (frames from or to the tester); detailed in expert mode.
QString decodeDiagData(quint8 command, const QByteArray& data, bool expertMode);

// The bytes as text, each below 32 replaced by a blank.
QString toPrintableText(const QByteArray& bytes);

// The hex text of the bytes between double quotes.
QString quotedHexText(const QByteArray& bytes);

// "Data=" and the quoted hex text: the text of data nobody interprets.
QString dataHexText(const QByteArray& data);

// "Data=", the quoted hex text, four blanks and the printable text in brackets: hex and text side by side.
QString dataAndPrintableText(const QByteArray& data);

// The text that stands in for data whose decoding failed.
QString decodingErrorText(const QByteArray& data, const QString& description);

// Runs a decoding body; whatever error it raises becomes the error text of `data`, so one bad frame never stops
// the log or the live view.
template <class Body>
QString decodeOrErrorText(const QByteArray& data, Body&& body) {
    try {
        return body();
    } catch (const QmError& e) {
        return decodingErrorText(data, e.description());
    } catch (const std::exception& e) {
        return decodingErrorText(data, QString::fromLocal8Bit(e.what()));
    }
}

namespace decoder {
// The text of one command: the case's text (blanks at both ends removed unless the case is untrimmed), or for a
// command without a case the "Data=" text of its data. Errors pass through.
QString applyCase(const Case* commandCase, const CaseInput& input);
// The same text appended to `out`; after an error `out` may hold part of it.
void appendCase(TextBuffer& out, const Case* commandCase, const CaseInput& input);
}  // namespace decoder

}  // namespace qm
