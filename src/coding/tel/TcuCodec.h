#pragma once
// The telematics unit's coding as data: the layout its coding index gives, the fields of coding block 00 with
// the codec, control and coding rule of each, the adjustment values (passkey, MAC address, name, ESN, IMEI), the
// emergency number, the checks that keep a wrong value from being written, and the canned replies of a sample
// unit for simulation mode. No widgets.
#include "bus/BusRequester.h"
#include "bus/DiagCommands.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qm::tcu {

// What the coding index decides.
struct TcuLayout {
    int dataOffset = 0;         // data bytes before block byte 1 (the echoed block number 00)
    QByteArray writeCommand;    // "09" or "09 00", followed by the block
    bool emergencyRead = false;
    bool emergencyWritten = false;
    bool voiceRecognition = false;  // read (when the reply holds it) and written
};
TcuLayout layoutFor(int ci);

enum class TcuField {
    None, UnitCode, Bluetooth, TrackWidth, WheelCircumference, Wheelbase, DriveWheels, Profile, SdvSteps, SdvSpeed,
    SdvDelay, Vin, VoiceRecognition, VoiceLanguage, Name, EmergencyNumber
};

// The fields as the window holds them, taken once when a coding starts. A list without selection is -1.
struct TcuFields {
    int unitType = 0;
    bool bluetooth = false;
    QString trackWidth;
    QString wheelCircumference;
    QString wheelbase;
    int driveWheels = -1;
    int sdvSteps = 0;   // the numbers shown; 0: none selected
    int sdvSpeed = 0;
    int sdvDelay = 0;
    QString vin;
    bool voiceRecognition = false;
    int voiceLanguage = -1;
    QString name;
    QString emergencyNumber;
};

inline constexpr int kNameLength = 20;
inline constexpr int kEmergencyLength = 20;
inline constexpr int kVinLength = 7;

// What a successful read found: the fields as the window showed them, and the name and emergency number as the
// unit gave them. A value the user leaves as it was read goes back as the unit holds it.
struct TcuRead {
    TcuFields shown;
    int ci = 0;                           // the coding index the unit gave
    std::optional<QByteArray> name;       // the name's data bytes; none when the unit refused the value
    std::optional<QByteArray> emergency;  // the number's bytes after the block number; none when not read
};
// True when the user changed `field` since `read`; every field counts as changed without a read.
bool changedSinceRead(const TcuFields& fields, const std::optional<TcuRead>& read, TcuField field);

// The first field the user changed since `read` (every field without one) that cannot be written as it stands,
// or None: sizes whole numbers 0 to 65535, driven wheels and the volume lists selected, the VIN seven characters
// of [A-HJ-NPR-Z0-9], the name 1 to 20 printable ASCII characters, the emergency number 1 to 20 digits where the
// layout writes it. A value as read is never checked.
TcuField firstUncodableField(const TcuFields& fields, int ci, const std::optional<TcuRead>& read = std::nullopt);
bool isVinText(const QString& vin);

// What block 00 shows (data = the reply's bytes after the status byte, checksum excluded).
struct TcuShown {
    bool bluetooth = false;
    quint16 trackWidth = 0;
    quint16 wheelCircumference = 0;
    quint16 wheelbase = 0;
    int driveWheels = 0;
    int profile = 0;
    int sdvSteps = 0;
    int sdvSpeed = 0;
    int sdvDelay = 0;
    QString vin;
    std::optional<bool> voiceRecognition;  // none: the layout or the reply does not hold it
    int voiceLanguage = 0;
};
// Raises 9 when the data end before a shown field (the VIN may be cut short).
TcuShown decodeBlock(const QByteArray& data, int ci);

// The block (without the echoed block number) with the fields the user changed since `read` (every coded field
// without one) put in; every other byte stays as the block holds it. Raises 9 when the block ends before a field
// that is put in. The changed fields must have passed the check.
QByteArray patchBlock(const QByteArray& block, const TcuFields& fields, int ci,
                      const std::optional<TcuRead>& read = std::nullopt);

// Adjustment values.
inline constexpr quint8 kPasskeyId = 0x11;
inline constexpr quint8 kMacId = 0x12;
inline constexpr quint8 kNameId = 0x13;
inline constexpr quint8 kEsnId = 0x20;
inline constexpr quint8 kImeiId = 0x23;
quint8 adjustmentReceiver(quint8 id);  // the telephone address for the IMEI, the TCU for every other value
// A Bluetooth passkey has at most this many characters.
inline constexpr int kPasskeyMaxLength = 16;
// The data lengths an acknowledged value has: the MAC address six bytes, the name no more than the name written,
// the passkey no more than a Bluetooth passkey holds; empty: any (the ESN and the IMEI).
QList<ReplyDataLength> adjustmentLengths(quint8 id);
// The value's data (bytes 5 to the checksum); none when the status is not A0.
std::optional<QByteArray> adjustmentData(const QByteArray& reply);
// The value's text: the data cut at their first NUL, blanks trimmed; empty when the status is not A0.
QString adjustmentText(const QByteArray& reply);
// The MAC address: each data byte as two hex digits, joined by "-"; empty when the status is not A0.
QString macText(const QByteArray& reply);
// Fifteen characters grouped "##-######-######-#"; any other length as it is.
QString imeiText(const QString& imei);

// The emergency number of block 05: bytes 6 on, cut at NUL, trimmed; empty for a reply below 25 bytes.
QString emergencyText(const QByteArray& reply);
// The number's bytes as the unit holds them (bytes 6 to the checksum); none for a reply below 25 bytes.
std::optional<QByteArray> emergencyField(const QByteArray& reply);
QByteArray emergencyBytes(const QString& number);  // 05 + the number padded with NUL to 20
QByteArray nameBytes(const QString& name);         // the name as written after 41 13, not padded

namespace cmd {
inline const QByteArray kReadBlock = diag::command(diag::kReadCoding, 0x00);
inline const QByteArray kReadEmergency = diag::command(diag::kReadCoding, 0x05);
inline const QByteArray kWriteBlock = diag::command(diag::kWriteCoding);  // + (00 +) block, or + 05 + the number
inline const QByteArray kWriteName("\x41\x13", 2);
inline const QByteArray kReadName("\x40\x13", 2);
}  // namespace cmd

// The reply to a read of coding block 00 or 05: from coding index 4 on it echoes the block number after its
// status byte.
QByteArray blockReadEcho(int ci, const QByteArray& readCommand);

// Canned replies of a sample unit (simulation mode): sample values only. The simulated car's own unit answers in
// their place with what it holds (the car's VIN, what a Code wrote); they answer only what it does not hold.
namespace canned {
inline const QString kIdentity = QStringLiteral("CA 0F 3F A0 89 12 98 50 50 05 21 12 18 06 23 34 66");
inline const QString kWriteAcknowledged = QStringLiteral("CA 03 3F A0 56");
inline const QString kEmergencyWritten = QStringLiteral("CA 04 3F A0 05 54");
QString name();
QString passkey();
QString mac();
QString esn();   // from the TCU
QString imei();  // from the telephone address
QString block();
QString emergency();
}  // namespace canned

}  // namespace qm::tcu
