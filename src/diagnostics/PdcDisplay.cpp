/*
 * Turns a reply frame into eight distances and a distance into a colour and a text, and chooses
 * the bytes of the next poll request. The functions keep no state between calls; PollSequence
 * does, and needs stop before a new start, because start leaves the reply flag as it is.
 */
#include "diagnostics/PdcDisplay.h"

#include "frame/core/Rounding.h"

#include <QLocale>

#include <cmath>

namespace qm::pdc {

namespace {
constexpr double kCmPerInch = 2.54;
constexpr int kStatusPosition = 4;  // frame byte of the status
constexpr int kFirstData = 5;

const QString kCm = QStringLiteral("cm");
const QString kIn = QStringLiteral("in");

// The number in the user's notation without trailing zeros ("2", "17.7").
QString plainNumber(double value, int decimals) {
    QString text = QLocale().toString(value, 'f', decimals);
    const QChar point = QLocale().decimalPoint().at(0);
    // Without this test a whole number such as "20" would lose its zero.
    if (text.contains(point)) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(point)) text.chop(1);
    }
    return text;
}
}  // namespace

SensorColour colourFor(quint8 v) {
    if (v <= 30) return SensorColour::Red;
    if (v <= 90) return SensorColour::Yellow;
    if (v < kNoDistance) return SensorColour::Green;
    return SensorColour::ButtonFace;
}

QString distanceText(quint8 v, bool centimetres) {
    if (v == kNoDistance) return QStringLiteral("--");
    if (centimetres) return QString::number(v) + kCm;
    return QLocale().toString(v / kCmPerInch, 'f', 1) + kIn;
}

QString convertedDistanceText(const QString& text, bool toCentimetres) {
    const QString unit = toCentimetres ? kCm : kIn;
    if (text.isEmpty() || text.endsWith(unit) || text.size() < 3) return text;
    bool ok = false;
    const double number = QLocale().toDouble(text.left(text.size() - 2), &ok);
    if (!ok) return text;  // "--"
    if (toCentimetres) return plainNumber(double(roundHalfEven(number * kCmPerInch)), 0) + unit;
    // From "5cm": 5 / 2.54 * 10 is about 19.7, rounded to 20, divided to 2.0 and shown as "2in".
    return plainNumber(double(roundHalfEven(number / kCmPerInch * 10.0)) / 10.0, 1) + unit;
}

std::optional<std::array<quint8, kSensors>> readDistances(const QByteArray& frame) {
    // Status, a first data byte of 0 and eight distances, then the checksum.
    constexpr int dataBytes = 1 + kSensors;
    // At least 4 + 9 + 1 = 14 bytes, so the highest data position, 9, reads index 12, just before
    // the checksum at 13.
    if (frame.size() < kFirstData - 1 + dataBytes + 1) return std::nullopt;
    if (quint8(frame[kStatusPosition - 1]) == 0xFF) return std::nullopt;
    if (frame[kFirstData - 1] != 0) return std::nullopt;
    std::array<quint8, kSensors> distances{};
    for (int sensor = 0; sensor < kSensors; ++sensor)
        distances[sensor] = quint8(frame[kFirstData - 2 + kSensorDataPosition[sensor]]);
    return distances;
}

void PollSequence::start() {
    requestKind_ = 1;
    tickCount_ = 0;
}

QByteArray PollSequence::nextRequest() {
    // The kind flips on even ticks only: start leaves 1, tick 0 makes it 0 (1B), tick 1 keeps it,
    // tick 2 makes it 1 (53 00).
    if (!replySeen_ && tickCount_ % 2 == 0) requestKind_ = 1 - requestKind_;
    ++tickCount_;
    return requestKind_ == 0 ? QByteArray(1, '\x1B') : QByteArray("\x53\x00", 2);
}

}  // namespace qm::pdc
