/*
 * Turns a received text frame into the two 22-character strings the check-control display needs:
 * the blank display, and the same display with the text written over it.
 */
#include "emulators/CheckControlText.h"

#include "bus/DecoderText.h"
#include "bus/Frame.h"

namespace qm {

namespace {
constexpr int kTextWidth = 20;
constexpr int kFirstTextByte = 7;  // 1-based
}  // namespace

std::optional<CheckControlLine> checkControlLine(const QByteArray& frame) {
    // Seven bytes keep byte 6 readable and the text length at zero or more; a 12-byte frame
    // carries 12 - 7 = 5 text bytes.
    if (frame.size() < kFirstTextByte) return std::nullopt;
    const quint8 command = quint8(frame.at(3));
    if (command != 0x1A && command != 0x23 && command != 0x52) return std::nullopt;

    // The text runs from byte 7 to the byte before the checksum.
    const QByteArray textBytes = frame.mid(kFirstTextByte - 1, frame.size() - kFirstTextByte);
    const QString text = stripControlChars(fromBusCharset(textBytes)).left(kTextWidth);

    CheckControlLine result;
    result.cleared = isBitSet(quint8(frame.at(5)), 0)
                         ? QLatin1Char('<') + QString(kTextWidth, QLatin1Char(' ')) + QLatin1Char('>')
                         : QString(kTextWidth + 2, QLatin1Char(' '));
    result.line = result.cleared;
    // Overwriting as many characters as the text has keeps the line at 22 and leaves the closing
    // character in place.
    result.line.replace(1, text.size(), text);
    return result;
}

}  // namespace qm
