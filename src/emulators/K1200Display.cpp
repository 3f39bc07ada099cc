#include "emulators/K1200Display.h"

#include "bus/DeviceAddresses.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/Rounding.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr int kTextStart = 7;  // 1-based: the first byte that may hold text
constexpr int kTextLength = 8;

// The bytes the radio's texts may come from: from position 1 to the one before the checksum.
class TextBytes {
public:
    explicit TextBytes(const QByteArray& frame) : frame_(frame), last_(int(frame.size()) - 1) {}

    // The first position at or after `from` that holds a printable byte (0x20 or above); 0 when none does.
    int firstPrintable(int from) const {
        for (int pos = std::max(from, 1); pos <= last_; ++pos)
            if (quint8(frame_.at(pos - 1)) >= 0x20) return pos;
        return 0;
    }
    // Up to `count` characters from `pos`, stopping before the checksum; count < 0 takes all there is.
    QString chars(int pos, int count) const {
        if (pos < 1 || pos > last_) return {};
        const int n = count < 0 ? last_ - pos + 1 : std::min(count, last_ - pos + 1);
        return fromCp1252(QByteArrayView(frame_).sliced(pos - 1, n));
    }

private:
    const QByteArray& frame_;
    int last_;  // the last position before the checksum
};

}  // namespace

K1200DisplayFields k1200DisplayFields(const QByteArray& frame) {
    const TextBytes bytes(frame);
    QString text, pair, flags;
    if (const int textPos = bytes.firstPrintable(kTextStart)) {
        text = bytes.chars(textPos, kTextLength);
        const int afterText = textPos + kTextLength;
        if (const int pairPos = bytes.firstPrintable(afterText)) {
            const bool broadcast = frame.size() >= 3 && quint8(frame.at(2)) == dev::kLocal;
            if (broadcast) {
                flags = bytes.chars(pairPos, -1);
                pair = flags.left(2);
            } else {
                pair = bytes.chars(pairPos, 2);
                // The byte right after the pair never belongs to the flag area.
                if (const int flagPos = bytes.firstPrintable(pairPos + 3)) flags = bytes.chars(flagPos, 5);
            }
        }
    }
    text = text.leftJustified(kTextLength, QLatin1Char(' '));

    QString status, mem, mode;
    if (!pair.isEmpty()) {
        const QChar first = pair.at(0);
        if (first == QLatin1Char('E') || first == QLatin1Char('U')) status = first;
        else mem = first;
        if (pair.size() > 1) mode = pair.at(1);
    }

    K1200DisplayFields f;
    f.display = mode == QLatin1String("2") ? text.left(7) + QLatin1Char('.') + text.at(7) : text;
    const QString statusText = status == QLatin1String("U") ? QStringLiteral("I")
                               : status == QLatin1String("E") ? QStringLiteral("II")
                                                              : QString();
    f.as = statusText + QLatin1Char('\n') + (flags.contains(QLatin1Char('A')) ? QStringLiteral("AS") : QString());
    f.mem = mem;
    QString tpField, dField;
    if (flags.contains(QLatin1String("TP"))) tpField = QStringLiteral("TP");
    else if (flags.contains(QLatin1Char('T'))) tpField = QStringLiteral("T");
    if (flags.contains(QLatin1Char('D'))) {
        if (flags.contains(QLatin1Char('B'))) dField = QStringLiteral("D-B");
        else if (flags.contains(QLatin1Char('C'))) dField = QStringLiteral("D-C");
    }
    f.tp = tpField + QLatin1Char('\n') + dField;
    return f;
}

}  // namespace qm

namespace qm {

namespace {
// Half of the number, halves to even, kept within what the speed byte holds.
int halvedSpeed(double kmh) {
    const double half = kmh / 2;
    if (!(half > 0)) return 0;  // also a text that is no number
    if (half >= 255) return 255;
    return int(roundHalfEven(half));
}
}  // namespace

int k1200TickSpeed(const QString& speedText) { return halvedSpeed(ValLeadingNumber(speedText)); }

int k1200EnterSpeed(const QString& speedText) {
    const double kmh = ValLeadingNumber(speedText);
    if (!(std::abs(kmh) < 1e9)) return halvedSpeed(kmh);
    return halvedSpeed(double(roundHalfEven(kmh)));
}

QString k1200ValidatedSpeed(const QString& speedText) {
    return ValLeadingNumber(speedText) / 2 > 255 ? QStringLiteral("510") : speedText;
}

}  // namespace qm
