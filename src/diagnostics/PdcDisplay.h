#pragma once
// The park distance control test as data: which reply byte feeds which circle, the colour and text of a distance,
// the unit change of a shown text, and the poll's request sequence. Pure: no window, no bus.
#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace qm::pdc {

inline constexpr int kSensors = 8;
inline constexpr quint8 kNoDistance = 0xFF;

// The data position (from 1 at frame byte 5) of each circle, left to right: rear 0 to 3, front 4 to 7. In each
// group of four the outer circles come first.
inline constexpr std::array<int, kSensors> kSensorDataPosition{2, 4, 5, 3, 6, 8, 9, 7};

enum class SensorColour { Red, Yellow, Green, ButtonFace };
SensorColour colourFor(quint8 distanceCm);

// "--" for no distance; otherwise "45cm", or in inches with one decimal in the user's notation ("17.7in").
QString distanceText(quint8 distanceCm, bool centimetres);
// A shown text in the other unit while the test is stopped: "17.7in" -> "45cm", "5cm" -> "2in"; a text already in
// that unit, an empty one and one without a number ("--") stay as they are.
QString convertedDistanceText(const QString& text, bool toCentimetres);

// The eight distances of a reply from the unit (I/K form), by circle; none for a frame the readout ignores: a
// status of 0xFF, a first data byte other than 0, or fewer than nine data bytes.
std::optional<std::array<quint8, kSensors>> readDistances(const QByteArray& frame);

// The request the poll sends at each tick: with no reply shown yet it alternates in pairs (1B, 1B, 53 00, 53 00,
// ...); once a reply was shown it repeats the request of that moment.
class PollSequence {
public:
    void start();
    void replyShown() { replySeen_ = true; }
    void stop() { replySeen_ = false; }
    // The data of the next request (0x1B, or 0x53 0x00), counting the tick.
    QByteArray nextRequest();
    bool replySeen() const { return replySeen_; }

private:
    int requestKind_ = 1;  // 0: 1B, 1: 53 00
    qint32 tickCount_ = 0;
    bool replySeen_ = false;
};

}  // namespace qm::pdc
