#pragma once
// The GT's navigation coding as bytes: the block at offset 0 of its coding memory and the three telematics
// numbers, built from the window's field values and read back into them. Which fields a GT holds depends on its
// coding index (CI). The block's lists and flags sit on the shared coding map; the VIN (seven characters padded with
// blanks) and the numbers (fourteen characters) are texts and keep their own codec. A write carries the GT's own
// bytes wherever the window holds no value the user gave: bits no field maps, and fields still showing what was
// read from this GT. No window, and requests only as values.
#include "coding/CodingMap.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace qm::nav {

// The field values of the navigation coding, as the window's controls hold them (-1: a list without selection).
struct NavCodingFields {
    int region = 0;
    QString vin;
    int series = 0;
    int model = 0;
    bool assist = false;
    bool emergencyCall = false;
    bool arrivalTime = false;
    bool positionDisplayOff = false;
    bool fleetMode = false;
    int widescreen = 0;
    QString smscCentre;
    QString smsNumber;
    QString hotline;

    // The lengths of the lists the positions are taken from.
    int regionCount = 256;
    int seriesCount = 16;
    int modelCount = 16;
    int widescreenCount = 5;

    bool operator==(const NavCodingFields&) const = default;
};

// The fields, in the order of the window.
enum class NavField {
    None,
    Region,
    Vin,
    Series,
    Model,
    Assist,
    EmergencyCall,
    ArrivalTime,
    PositionDisplayOff,
    FleetMode,
    Widescreen,
    SmscCentre,
    SmsNumber,
    Hotline,
};

// The block's lists and flags on the map, each field's control keyed by its NavField: the region, series and model
// by list position, the flags by their bit, the widescreen list by its code. A flag is shown whatever the CI and
// written from the CI that holds it.
constexpr ControlKey navControl(NavField field) { return {int(field), 0}; }
const coding::CodingMapTable& navMap();

// Coding memory of the GT.
inline constexpr quint16 kBlockOffset = 0x0000;
inline constexpr quint16 kSmscOffset = 0x0010;
inline constexpr quint16 kSmsNumberOffset = 0x0030;
inline constexpr quint16 kHotlineOffset = 0x0050;
inline constexpr std::array<quint16, 3> kNumberOffsets{kSmscOffset, kSmsNumberOffset, kHotlineOffset};
inline constexpr int kNumberLength = 14;
inline constexpr int kVinLength = 7;
inline constexpr int kLongestBlock = 14;
// The entries a list may offer: what its byte or nibble can hold.
inline constexpr int kNibbleValues = 16;
inline constexpr int kWidescreenCodeCount = 5;

// The byte at `pos` (from 1); a position past the end raises 5.
quint8 Ebyte(const QByteArray& data, int pos);

// The code in the block of a widescreen list position: 0, 1, 2, 4, 8.
int widescreenCode(int position);

// The fields a block of coding index `ci` carries; the numbers are written where `numbers` says so.
bool writtenAt(NavField field, int ci, bool numbers);
// True when the field holds a value of the user's: there is no coding shown from the GT, or the field no longer
// holds what was shown.
bool userValue(NavField field, const NavCodingFields& fields, const NavCodingFields* shown);

// The field check: every list with a selection inside its list and its coded range, the VIN of at most seven
// characters A-Z and 0-9 (blanks only after them), each number of at most 14 digits, "+" and blanks, optionally
// followed by zero bytes. The first field of those `checked` accepts (all when none is given) that cannot be
// coded; None when all can.
NavField firstUncodableField(const NavCodingFields& fields, const std::function<bool(NavField)>& checked = {});

// What a write starts from: the GT's block as read just before it (the bytes from offset 0), the fields the
// window showed when the coding was last read from this GT (none: every field holds a value of the user's), and
// the bytes they were shown from (none: the block read just before). Bytes a read did not cover count as
// FF FF FF for bytes 1 to 3, else 0.
struct NavBase {
    QByteArray block;
    const NavCodingFields* shown = nullptr;
    QByteArray shownBlock;
};

// The block for a GT of coding index `ci`: 5 bytes below CI 2, 13 bytes for CI 2 and 3, 14 from CI 4. Each field
// the CI holds is written from the window where it holds a value of the user's, else as the bytes it was shown
// from; every bit no field maps (bytes 1 to 3, flag bits below their CI and bits 5 to 7) is written as the GT
// holds it. Raises 380 for a user's value that fails the check.
QByteArray makeCodeNavCmd(const NavCodingFields& fields, int ci, const NavBase& base = {});

// A number as written: its characters, blanks appended and cut at 14. Raises 380 for a number that fails the check.
QByteArray paddedNumber(const QString& number);

// A number as the GT's 14 bytes show it: the reply's data with blanks at both ends removed (other characters,
// zero bytes among them, stay).
QString numberFromReply(const QByteArray& reply);

// The fields after showing the reply to a block read (the whole frame: 3B, LL, 3F, A0, data, checksum). A reply
// shorter than 6 bytes changes nothing. A value a list cannot show leaves that list without a selection. A reply
// too short for a field raises 5 with "DisplayNavSettings." in front of the source, and nothing is returned.
NavCodingFields parseNavReply(const QByteArray& reply, int ci, const NavCodingFields& current);

// Which navigation fields a GT of coding index `ci` holds: these are enabled when its coding is shown.
struct NavCiStates {
    bool vin = false;            // VIN, series and model
    bool emergencyCall = false;
    bool arrivalTime = false;
    bool positionAndFleet = false;
    bool widescreen = false;
    bool numbers = false;        // the three telematics numbers are read and written
};
NavCiStates navStatesForCi(int ci);

// The request data of a coding read and a coding write.
QByteArray readCodingCommand(quint16 offset, int length);
QByteArray writeCodingCommand(quint16 offset);

// The data of the GT's reply to a coding read of `length` bytes. The reply is exactly `length` + 5 bytes (3B,
// LL, 3F, A0, the bytes, checksum); any other is not the reply: none raises the no-response error, a shorter one
// the too-short error, a longer one counts as none.
QByteArray codingReadData(const QByteArray& reply, int length);
// True when a read-back reply of `length` bytes has that shape and begins with `written`.
bool readBackHolds(const QByteArray& reply, int length, const QByteArray& written);

// The GT's canned reply to the read-back of `data`: exactly what was written.
QString readBackReply(const QByteArray& data);

// The canned acknowledgements of the GT (a write) and of the navigation computer (a restart, a reset).
inline const QString kGtAcknowledged = QStringLiteral("3B 03 3F A0 A7");
inline const QString kNavComputerAcknowledged = QStringLiteral("7F 03 3F A0 E3");
inline constexpr int kAcknowledgementLength = 5;  // sender, 03, 3F, A0, checksum

}  // namespace qm::nav
