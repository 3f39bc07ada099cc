/*
 * Converts between the bytes of a unit's coding and adjustment replies and the values a window
 * shows or edits. layoutFor derives offsets and features from the coding index, and the block
 * functions build on it. decodeBlock serves reading; for writing, firstUncodableField checks the
 * edited fields and patchBlock lays the changed ones over the block, so that untouched bytes go
 * back as read. Both rely on changedSinceRead. The check has to come first, because patchBlock
 * codes a size it cannot parse as 0.
 */
#include "coding/tel/TcuCodec.h"

#include "bus/DeviceAddresses.h"
#include "bus/Reply.h"
#include "coding/tel/TelTypes.h"
#include "coding/tel/UlfCodec.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"

#include <QRegularExpression>

namespace qm::tcu {

namespace {
// Selects how patchBlock writes a field. Position and ValueAt1 differ in how a list shows the
// number, not in the byte: both are written as they stand.
enum class Codec {
    UnitCode,     // number the unit keeps; no control shows or changes it
    Flag,         // bit 0 from a check box, bits 1 to 7 kept
    Word,         // big-endian 16-bit from a text box
    Position,     // the value is the list position
    ValueAt1,     // a list of numbers from 1: value v stands at position v - 1
    Vin,          // seven ASCII characters, NUL-padded
};

// One field of coding block 00; `minimumCi` > 0: only from that coding index on.
struct TcuFieldRow {
    TcuField field;
    // Counts within the block itself. patchBlock subtracts 1 to get an index; decodeBlock adds the
    // layout's offset, because read data may start with the echoed block number.
    int blockByte;  // from 1
    int width;
    Codec codec;
    int minimumCi;
    bool coded;     // false: shown only, written back as read
};

// The rows patchBlock walks. Block bytes without a row, such as 14 to 19 and 27, are carried over
// unchanged, as are the rows not marked as coded.
constexpr TcuFieldRow kBlockFields[] = {
    {TcuField::UnitCode, 1, 1, Codec::UnitCode, 0, false},
    {TcuField::Bluetooth, 2, 1, Codec::Flag, 0, true},
    {TcuField::TrackWidth, 3, 2, Codec::Word, 0, true},
    {TcuField::WheelCircumference, 5, 2, Codec::Word, 0, true},
    {TcuField::Wheelbase, 7, 2, Codec::Word, 0, true},
    {TcuField::DriveWheels, 9, 1, Codec::Position, 0, true},
    {TcuField::Profile, 10, 1, Codec::ValueAt1, 0, false},
    {TcuField::SdvSteps, 11, 1, Codec::ValueAt1, 0, true},
    {TcuField::SdvSpeed, 12, 1, Codec::ValueAt1, 0, true},
    {TcuField::SdvDelay, 13, 1, Codec::ValueAt1, 0, true},
    {TcuField::Vin, 20, kVinLength, Codec::Vin, 0, true},
    {TcuField::VoiceRecognition, 28, 1, Codec::Flag, 5, true},
    {TcuField::VoiceLanguage, 29, 1, Codec::Position, 5, true},
};
// Block byte 29 is the last the window shows: the data hold it from 30 bytes on (with the echoed block number).
constexpr int kVoiceDataBytes = 30;

// A size as the unit takes it: a whole number 0 to 65535, digits only.
std::optional<quint16> sizeValue(const QString& text) {
    const QString t = trimBlanks(text);
    // The limit of five characters keeps toInt far from overflow; "99999" still gets through here
    // and is stopped by the 0xFFFF test.
    if (t.isEmpty() || t.size() > 5 || !ulf::isDigits(t)) return std::nullopt;
    const int v = t.toInt();
    if (v > 0xFFFF) return std::nullopt;
    return quint16(v);
}

QString fieldText(const TcuFields& f, TcuField field) {
    switch (field) {
    case TcuField::TrackWidth: return f.trackWidth;
    case TcuField::WheelCircumference: return f.wheelCircumference;
    case TcuField::Wheelbase: return f.wheelbase;
    default: return {};
    }
}

// Drive wheels are passed on unclamped, since firstUncodableField refuses a changed negative
// position beforehand.
int listNumber(const TcuFields& f, TcuField field) {
    switch (field) {
    case TcuField::SdvSteps: return f.sdvSteps;
    case TcuField::SdvSpeed: return f.sdvSpeed;
    case TcuField::SdvDelay: return f.sdvDelay;
    case TcuField::DriveWheels: return f.driveWheels;
    case TcuField::VoiceLanguage: return qMax(0, f.voiceLanguage);  // nothing selected codes the first entry
    default: return 0;
    }
}

// Whatever is not Bluetooth is answered with voice recognition, so this is meant for the two Flag
// rows alone.
bool flag(const TcuFields& f, TcuField field) {
    return field == TcuField::Bluetooth ? f.bluetooth : f.voiceRecognition;
}
}  // namespace

// The features come in two steps. Index 3 has no offset; index 4 shifts the data by one byte and
// reads the emergency number without writing it; index 5 also writes that number and has voice
// recognition.
TcuLayout layoutFor(int ci) {
    TcuLayout l;
    l.dataOffset = ci > 3 ? 1 : 0;
    l.writeCommand = ci > 3 ? diag::command(diag::kWriteCoding, 0x00) : diag::command(diag::kWriteCoding);
    l.emergencyRead = ci > 3;
    l.emergencyWritten = ci >= 5;
    l.voiceRecognition = ci >= 5;
    return l;
}

// Seven digits or capital letters, without I, O and Q; lower case fails.
bool isVinText(const QString& vin) {
    static const QRegularExpression kVin(QStringLiteral("^[A-HJ-NPR-Z0-9]{7}$"));
    return kVin.match(vin).hasMatch();
}

bool changedSinceRead(const TcuFields& f, const std::optional<TcuRead>& read, TcuField field) {
    // With nothing read to compare against, fields count as changed, so they are checked and coded
    // in full.
    if (!read) return true;
    const TcuFields& r = read->shown;
    switch (field) {
    case TcuField::None:
    case TcuField::UnitCode:
    case TcuField::Profile: return false;  // no control changes them
    case TcuField::Bluetooth: return f.bluetooth != r.bluetooth;
    case TcuField::TrackWidth: return f.trackWidth != r.trackWidth;
    case TcuField::WheelCircumference: return f.wheelCircumference != r.wheelCircumference;
    case TcuField::Wheelbase: return f.wheelbase != r.wheelbase;
    case TcuField::DriveWheels: return f.driveWheels != r.driveWheels;
    case TcuField::SdvSteps: return f.sdvSteps != r.sdvSteps;
    case TcuField::SdvSpeed: return f.sdvSpeed != r.sdvSpeed;
    case TcuField::SdvDelay: return f.sdvDelay != r.sdvDelay;
    case TcuField::Vin: return f.vin != r.vin;
    case TcuField::VoiceRecognition: return f.voiceRecognition != r.voiceRecognition;
    case TcuField::VoiceLanguage: return f.voiceLanguage != r.voiceLanguage;
    case TcuField::Name: return f.name != r.name;
    case TcuField::EmergencyNumber: return f.emergencyNumber != r.emergencyNumber;
    }
    return true;
}

// Returns the first field in this fixed order that cannot be coded, or None. Unchanged fields are
// not checked: an SDV step count of 0 that came from the unit does not block the coding of other
// fields.
TcuField firstUncodableField(const TcuFields& f, int ci, const std::optional<TcuRead>& read) {
    const auto changed = [&](TcuField field) { return changedSinceRead(f, read, field); };
    for (TcuField size : {TcuField::TrackWidth, TcuField::WheelCircumference, TcuField::Wheelbase})
        if (changed(size) && !sizeValue(fieldText(f, size))) return size;
    // Stricter than for the voice language, where listNumber turns a negative position into the
    // first entry.
    if (changed(TcuField::DriveWheels) && f.driveWheels < 0) return TcuField::DriveWheels;
    if (changed(TcuField::SdvSteps) && (f.sdvSteps < 1 || f.sdvSteps > tel::kSdvMaxSteps)) return TcuField::SdvSteps;
    if (changed(TcuField::SdvSpeed) && (f.sdvSpeed < 1 || f.sdvSpeed > tel::kSdvMaxSpeed)) return TcuField::SdvSpeed;
    if (changed(TcuField::SdvDelay) && (f.sdvDelay < 1 || f.sdvDelay > tel::kSdvMaxDelay)) return TcuField::SdvDelay;
    // An emptied VIN is asked of the light module when the coding runs, and checked again then.
    if (changed(TcuField::Vin) && !trimBlanks(f.vin).isEmpty() && !isVinText(f.vin)) return TcuField::Vin;
    if (changed(TcuField::Name) && (f.name.isEmpty() || f.name.size() > kNameLength || !ulf::isPrintableAscii(f.name)))
        return TcuField::Name;
    // Below coding index 5 the number is not written, so its content cannot hold up the coding.
    if (layoutFor(ci).emergencyWritten && changed(TcuField::EmergencyNumber) &&
        (f.emergencyNumber.isEmpty() || f.emergencyNumber.size() > kEmergencyLength ||
         !ulf::isDigits(f.emergencyNumber)))
        return TcuField::EmergencyNumber;
    return TcuField::None;
}

TcuShown decodeBlock(const QByteArray& data, int ci) {
    const int offset = layoutFor(ci).dataOffset;
    // Positions count from 1. For coding index 5 the offset is 1, so Bluetooth, block byte 2, is
    // the third byte of the data.
    const auto byteAt = [&](int blockByte) { return ByteAt(data, blockByte + offset); };
    TcuShown s;
    s.bluetooth = (byteAt(2) & 1) != 0;
    s.trackWidth = WordAt(data, 3 + offset);
    s.wheelCircumference = WordAt(data, 5 + offset);
    s.wheelbase = WordAt(data, 7 + offset);
    s.driveWheels = byteAt(9);
    s.profile = byteAt(10);
    s.sdvSteps = byteAt(11);
    s.sdvSpeed = byteAt(12);
    s.sdvDelay = byteAt(13);
    // mid counts from 0, hence the - 1: with an offset of 1 the VIN starts at index 20. It is cut
    // at the first NUL because shorter ones are padded.
    s.vin = fromCp1252(CutAtNul(data.mid(20 + offset - 1, kVinLength)));
    // Shorter data leave both voice values at their defaults.
    if (layoutFor(ci).voiceRecognition && data.size() >= kVoiceDataBytes) {
        s.voiceRecognition = (byteAt(28) & 1) != 0;
        s.voiceLanguage = byteAt(29);
    }
    return s;
}

// Expects the block without the echoed block number, since no offset is added here. Returns a
// patched copy; a field reaching past its end raises an error.
QByteArray patchBlock(const QByteArray& block, const TcuFields& f, int ci, const std::optional<TcuRead>& read) {
    QByteArray out = block;
    for (const TcuFieldRow& row : kBlockFields) {
        if (!row.coded || ci < row.minimumCi || !changedSinceRead(f, read, row.field)) continue;
        // Only whole fields are written; a block that ends before one is no block of this layout.
        if (row.blockByte + row.width - 1 > out.size()) raiseError(err::SubscriptOutOfRange);
        const int at = row.blockByte - 1;
        switch (row.codec) {
        case Codec::UnitCode: break;
        // Replaces bit 0 alone: 0x83 with the box cleared becomes 0x82.
        case Codec::Flag: out[at] = char((quint8(out[at]) & 0xFE) | (flag(f, row.field) ? 1 : 0)); break;
        case Codec::Word: {
            // High byte first: "1471" is 0x05BF and is stored as 05 BF.
            const quint16 v = sizeValue(fieldText(f, row.field)).value_or(0);
            out[at] = char(v >> 8);
            out[at + 1] = char(v & 0xFF);
            break;
        }
        case Codec::Position:
        case Codec::ValueAt1: out[at] = char(listNumber(f, row.field)); break;
        case Codec::Vin: {
            // Padded to full length because replacing seven bytes by fewer would shorten the block
            // and shift the bytes behind the VIN.
            QByteArray vin = f.vin.left(kVinLength).toLatin1();
            vin.append(QByteArray(kVinLength - vin.size(), '\0'));
            out.replace(at, kVinLength, vin);
            break;
        }
        }
    }
    return out;
}

quint8 adjustmentReceiver(quint8 id) { return id == kImeiId ? dev::kTelephone : dev::kTcu; }

QList<ReplyDataLength> adjustmentLengths(quint8 id) {
    switch (id) {
    case kMacId: return {ReplyDataLength::exactly(6)};
    case kNameId: return {{0, kNameLength}};
    case kPasskeyId: return {{0, kPasskeyMaxLength}};
    default: return {};
    }
}

std::optional<QByteArray> adjustmentData(const QByteArray& reply) {
    // The status is the fourth byte. None means not acknowledged, while an acknowledged reply
    // without data gives an empty array.
    if (ByteAt(reply, 4) != diag::kAcknowledged) return std::nullopt;
    // Drops four leading bytes and the checksum: a reply of 13 bytes holds 8 data bytes.
    return reply.mid(4, reply.size() - 5);
}

QString adjustmentText(const QByteArray& reply) {
    const std::optional<QByteArray> data = adjustmentData(reply);
    return data ? trimBlanks(fromCp1252(CutAtNul(*data))) : QString();
}

QString macText(const QByteArray& reply) {
    if (ByteAt(reply, 4) != diag::kAcknowledged) return {};
    QStringList bytes;
    // Positions count from 1, so the data start at 5 and the checksum at position size() is left
    // out. A reply of 11 bytes yields six values.
    for (int pos = 5; pos < reply.size(); ++pos) bytes.append(ByteHex(ByteAt(reply, pos)));
    return bytes.join(u'-');
}

// Groups 15 characters as 2-6-6-1: "001010000000001" becomes "00-101000-000000-1". Text of another
// length is returned as it is.
QString imeiText(const QString& imei) {
    if (imei.size() != 15) return imei;
    return imei.left(2) + u'-' + imei.mid(2, 6) + u'-' + imei.mid(8, 6) + u'-' + imei.mid(14);
}

std::optional<QByteArray> emergencyField(const QByteArray& reply) {
    if (reply.size() < 25) return std::nullopt;
    // Starts one byte later than adjustmentData, past the leading byte that emergencyBytes also
    // writes, and leaves out the checksum. 25 bytes give a field of 19.
    return reply.mid(5, reply.size() - 6);
}

QString emergencyText(const QByteArray& reply) {
    const std::optional<QByteArray> field = emergencyField(reply);
    return field ? trimBlanks(fromCp1252(CutAtNul(*field))) : QString();
}

// The number is cut or padded with NULs to a fixed length, so the result has the same size for a
// short number as for a long one.
QByteArray emergencyBytes(const QString& number) {
    QByteArray digits = number.left(kEmergencyLength).toLatin1();
    digits.append(QByteArray(kEmergencyLength - digits.size(), '\0'));
    return QByteArray(1, '\x05') + digits;
}

// Cut to the maximum but not padded, so the length follows the name.
QByteArray nameBytes(const QString& name) { return name.left(kNameLength).toLatin1(); }

// With an offset, the reply repeats the command's bytes after the first, and this is what to
// expect there; without one there is no echo.
QByteArray blockReadEcho(int ci, const QByteArray& readCommand) {
    return layoutFor(ci).dataOffset > 0 ? readCommand.mid(1) : QByteArray();
}

namespace canned {
QString name() { return ulf::replyWith(dev::kTcu, QByteArray("TCU-TEST")); }
QString passkey() { return ulf::replyWith(dev::kTcu, QByteArray("1234")); }
QString mac() { return ulf::replyWith(dev::kTcu, QByteArray::fromHex("020000000001")); }
QString esn() { return ulf::replyWith(dev::kTcu, QByteArray("012345678901234")); }
QString imei() { return ulf::replyWith(dev::kTelephone, QByteArray("001010000000001")); }
QString block() {
    // Unit code 8, Bluetooth on, 1471, 2000 and 2890 mm, driven wheels 1, profile 1, SDV 6, 40, 10, VIN "SMP0001",
    // voice recognition on, language 2.
    return ulf::replyWith(dev::kTcu, QByteArray::fromHex("00" "08" "01" "05BF" "07D0" "0B4A" "01" "01" "06280A"
                                                         "000000000000") +
                                         QByteArray("SMP0001") + QByteArray::fromHex("00" "01" "02"));
}
// Built with emergencyBytes, so the canned reply has the same field layout as a written number.
QString emergency() { return ulf::replyWith(dev::kTcu, emergencyBytes(QStringLiteral("112"))); }
}  // namespace canned

}  // namespace qm::tcu
