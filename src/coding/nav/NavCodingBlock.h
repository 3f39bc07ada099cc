#pragma once
// The GT's navigation coding as bytes: the block at offset 0 of its coding memory and the three telematics
// numbers, built from the window's field values and read back into them. Which fields a GT holds depends on its
// coding index (CI). Pure: no window, no bus.
#include <QByteArray>
#include <QString>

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

// The first field that cannot be coded, in the order of the window.
enum class NavField { None, Region, Vin, Series, Model, Widescreen, SmscCentre, SmsNumber, Hotline };

// Coding memory of the GT.
inline constexpr quint8 kReadCoding = 0x08;
inline constexpr quint8 kWriteCoding = 0x09;
inline constexpr quint16 kBlockOffset = 0x0000;
inline constexpr quint16 kSmscOffset = 0x0010;
inline constexpr quint16 kSmsNumberOffset = 0x0030;
inline constexpr quint16 kHotlineOffset = 0x0050;
inline constexpr int kNumberLength = 14;
inline constexpr int kVinLength = 7;

// The byte at `pos` (from 1); a position past the end raises 5.
quint8 Ebyte(const QByteArray& data, int pos);

// Widescreen list position <-> code in the block: 0, 1, 2, 4, 8.
int widescreenCode(int position);
int widescreenPosition(int code);

// The field check: every list with a selection inside its list and its coded range, the VIN of at most seven
// characters A-Z and 0-9 (blanks only after them), each number of at most 14 digits, "+" and blanks, optionally
// followed by zero bytes. None when all can be coded.
NavField firstUncodableField(const NavCodingFields& fields);

// The block for a GT of coding index `ci`: 5 bytes below CI 2, 13 bytes for CI 2 and 3, 14 from CI 4. A bit or
// field the CI does not hold is written 0 or left out. Raises 380 for fields that fail the check.
QByteArray makeCodeNavCmd(const NavCodingFields& fields, int ci);

// A number as written: its characters, blanks appended and cut at 14. Raises 380 for a number that fails the check.
QByteArray paddedNumber(const QString& number);

// A number as the GT's 14 bytes show it: the reply's data with blanks at both ends removed (other characters,
// zero bytes among them, stay).
QString numberFromReply(const QByteArray& reply);

// The fields after showing the reply to a block read (the whole frame: 3B, LL, 3F, A0, data, checksum). A reply
// shorter than 6 bytes changes nothing. A reply too short for a field raises 5, a value outside its list 380;
// either way with "DisplayNavSettings." in front of the source, and nothing is returned.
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

// The GT's canned reply to the read-back of `data`: exactly what was written.
QString readBackReply(const QByteArray& data);

}  // namespace qm::nav
