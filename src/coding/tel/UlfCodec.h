#pragma once
// The hands-free unit's values as bytes: the requests of every read and write, the name field, the passkey in
// BCD, the voice-recognition block and the speed-dependent volume values on the shared coding map, the checks that
// keep a wrong value from being written, and the unit's canned replies for simulation mode. The name, passkey and
// emergency number are texts with their own forms (a NUL-padded field, BCD digits with FF, bare digits), not bits
// of controls: they keep their own codec. No widgets.
#include "bus/CodingData.h"
#include "bus/DiagCommands.h"
#include "coding/CodingMap.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qm::ulf {

// The text fields as the window holds them, taken once when a coding starts.
struct UlfFields {
    QString name;
    QString passkey;
    QString emergencyNumber;
};

// The voice-recognition block (block number 01 and three bytes) at place 0, its switch bit 0 of the block's third
// byte; the volume values (steps, speed, delay) at place 1, each list showing the value's position from 1 (0
// selects none).
enum class UlfControl { VoiceRecognition, SdvSteps, SdvSpeed, SdvDelay };
constexpr ControlKey key(UlfControl control) { return {int(control), 0}; }
inline constexpr int kVrPlace = 0;
inline constexpr int kSdvPlace = 1;
const coding::CodingMapTable& ulfMap();

enum class UlfField { None, Name, Passkey, EmergencyNumber, SdvSteps, SdvSpeed, SdvDelay };

// What a successful read found: the fields and the map's controls as the window showed them, and each value as
// the unit gave it (its reply from byte 6 to the checksum). A value the user leaves as it was read goes back in
// these bytes.
struct UlfRead {
    UlfFields shown;
    QByteArray name;       // the name field
    QByteArray passkey;    // the four passkey bytes
    QByteArray emergency;  // the number's characters
    QByteArray sdv;        // steps, speed, delay
    ControlPanel controls;
};
// The map's controls with each one the user changed since `read` touched; every one without a read.
ControlPanel changedSinceRead(ControlPanel controls, const std::optional<UlfRead>& read);
// A value's bytes in a reply: from byte 6 to the checksum.
QByteArray valueBytes(const QByteArray& reply);

inline constexpr int kNameLength = 16;       // characters the unit keeps
inline constexpr int kNameFieldLength = 20;  // bytes of the name field
inline constexpr int kEmergencyLength = 3;

// The first field the user changed since `read` (every field when there is none) that cannot be written as it
// stands, or None: a name of 1 to 16 printable ASCII characters, a passkey of four digits or none, an emergency
// number of 1 to 3 digits, each volume list with a selection. A value as read is never checked.
UlfField firstUncodableField(const UlfFields& fields, const ControlPanel& controls,
                             const std::optional<UlfRead>& read = std::nullopt);

// True for text of printable ASCII characters only (0x20 to 0x7E).
bool isPrintableAscii(const QString& text);
// True for text of the digits 0 to 9 only (and for empty text).
bool isDigits(const QString& text);

// The 20-byte name field: the name's characters, then NUL bytes. The name must have passed the check.
QByteArray nameField(const QString& name);
// Two BCD bytes for four digits, none for an empty passkey. The passkey must have passed the check.
QByteArray EncodePasskey(const QString& passkey);
// The passkey of a reply: each of bytes 6 to 9 that is not FF as two hex digits. A reply too short raises.
QString ExtractPasskey(const QByteArray& reply);
// The text of a reply from byte 6 up to the checksum, up to its first NUL, blanks trimmed.
QString replyText(const QByteArray& reply);

// Request data and the bytes a written value is read back with (from byte 5 of the reply on).
namespace cmd {
inline const QByteArray kReadName = diag::command(diag::kReadCoding, 0x03);
inline const QByteArray kReadPasskey("\x1B\x86", 2);
inline const QByteArray kReadEmergency("\x1B\x85", 2);
inline const QByteArray kReadVr = diag::command(diag::kReadCoding, 0x01);
inline const QByteArray kReadSdv = diag::command(diag::kReadCoding, 0x02);
inline const QByteArray kPairing("\x1C\x84", 2);
inline const QByteArray kWriteBlock = diag::command(diag::kWriteCoding);  // + block number + bytes
inline const QByteArray kWriteValue("\x1C", 1);    // + value id + bytes
}  // namespace cmd

// The unit's reply to a request: it echoes the request's second byte (the value's id or block number) right
// after its status byte, and the name, passkey, block and pairing replies have a fixed length (0: any).
QByteArray replyEcho(const QByteArray& request);
int replyLength(const QByteArray& request);

// Written bytes after the command byte: what the unit echoes from byte 5 of its reply and gives back when read.
QByteArray nameBytes(const QString& name);                 // 03 + name field
QByteArray passkeyBytes(const QString& passkey);           // 86 + BCD + FF FF
QByteArray emergencyBytes(const QString& number);          // 85 + digits
inline const QByteArray kSdvBlock("\x02", 1);              // in front of the three volume values

// The bytes of every write of a coding (after the command byte): a value unchanged since `read` as the unit gave
// it, a changed one from its field; the voice-recognition block is `oldVr` (read just before) and the volume
// values those read, with only what the user changed on the map's `controls` put in. The changed fields must have
// passed the check.
struct UlfWrites {
    QByteArray name;
    QByteArray passkey;
    QByteArray emergency;
    QByteArray voiceRecognition;
    QByteArray sdv;
};
UlfWrites writesFor(const UlfFields& fields, const ControlPanel& controls, const std::optional<UlfRead>& read,
                    const QByteArray& oldVr);

// The coding run's steps: each write, and its read-back numbered kReadBack after it.
enum UlfStep { kNameStep = 1, kPasskeyStep, kEmergencyStep, kVoiceRecognitionStep, kSdvStep };
inline constexpr int kReadBack = 10;

// Canned replies of the unit (simulation mode): sample values only.
namespace canned {
inline const QString kIdentity = QStringLiteral("C8 0F 3F A0 86 98 75 46 12 06 15 13 25 06 57 76 65");
inline const QString kVr = QStringLiteral("C8 07 3F A0 01 0C 00 07 5A");
inline const QString kSdv = QStringLiteral("C8 07 3F A0 02 08 28 0A 78");
inline const QString kPairing = QStringLiteral("C8 04 3F A0 84 D7");
QString name();       // "BMW 12345"
QString passkey();    // "1234"
QString emergency();  // "112"
}  // namespace canned

// The reply of a unit at `device` to the tester: status A0, the data, length and checksum computed.
QString replyWith(quint8 device, const QByteArray& data);

}  // namespace qm::ulf
