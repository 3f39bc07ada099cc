#pragma once
// Filling in a frame typed by hand: hex text in which the length byte ("LL"), the checksum ("CS" or "CK") and an
// ASCII part between double quotes are left for the program. A caller trims the typed text, applies
// replaceQuotedText, upper-cases it, then applies replaceLL and last replaceCS.
#include <QString>

namespace qm {

// The text between the first and the last double quote turned into hex bytes, the quotes dropped. A single
// double quote raises errQuote.
QString replaceQuotedText(const QString& text);

// Every "LL" replaced by the length byte of the frame in the form of the protocol (app::BusProtocolValue). The
// first "LL" must be the second byte (characters 4 and 5), else errLLPosition.
QString replaceLL(const QString& text, int protocol);

// The frame as standard hex text with its checksum in the last byte. "CS" or "CK" must be the last two
// characters, else errCSPosition; a text without either comes back unchanged.
QString replaceCS(const QString& text);

// The language text that explains a wrong length byte (errLength) in the frame form of the protocol: the D-Bus
// length counts the whole frame, the I/K-bus length the bytes after itself.
int lengthErrorTextId(int protocol);

}  // namespace qm
