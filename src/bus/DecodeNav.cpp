// Navigation and telephone messages: emergency number, current position and location, special indicators,
// telephone data, navigation control and the remote control status.
#include "bus/Decoder.h"
#include "bus/DecoderCases.h"
#include "bus/DecoderText.h"
#include "frame/core/ByteText.h"
#include "frame/core/QmError.h"

#include <array>

namespace qm::decoder {

namespace {
// CPosition compares the whole of byte 1 with this value, so any other value counts as no fix.
constexpr quint8 kGpsFix = 1;

void emergencyNumber(TextBuffer& t, const CaseInput& in) {  // 0x85
    t += u"Emergency number = ";
    appendBytesAsText(t, in.data);
}

// Gives both codes an entry in the table that adds no text.
void empty(TextBuffer&, const CaseInput&) {}  // 0xA1, 0xA3

void currentPosition(TextBuffer& t, const CaseInput& in) {  // 0xA2
    t += CPosition(in.data);
}

// Packed decimal digits of two bytes: the first without, the second with its leading zero, or only the second
// when the first is 0 (degrees of longitude, altitude).
QString packedPair(quint8 high, quint8 low) { return high != 0 ? HexDigits(high) + ByteHex(low) : HexDigits(low); }

// Minutes, seconds and tenth of one coordinate; the second digit of the tenth's byte flags the hemisphere.
QString minutesSeconds(const DataBytes& d, int pos, QStringView positive, QStringView negative) {
    // The byte is kept as two hex characters because each has its own meaning. Only the character
    // 1 in second place selects the negative name; any other selects the positive one.
    const QString tenth = ByteHex(d.at(pos + 2));
    // The degree sign comes first because the caller has already written the degrees. For a
    // latitude the bytes 12 30 51 give °12'30.5"S.
    return u'°' + HexDigits(d.at(pos)) + u'\'' + HexDigits(d.at(pos + 1)) + u'.' + tenth[0] + u'"' +
           (tenth[1] == u'1' ? negative : positive).toString();
}

void currentLocation(TextBuffer& t, const CaseInput& in) {  // 0xA4
    const DataBytes d(in.data);
    QString text;
    // Byte 2 tells what the text is, and byte 1 is not used. An unknown kind is shown as hex from
    // byte 3 on.
    switch (d.at(2)) {
    case 1: text = QStringLiteral("Town = ") + bytesAsText(d.from(3)); break;
    case 2: text = QStringLiteral("Street = ") + bytesAsText(d.from(3)); break;
    default: text = BytesToHex(d.from(3)); break;
    }
    // The cut is made after the label has been put in front, so a name that starts with NUL still
    // leaves its label.
    t += CutAtNul(text);
}

void specialIndicators(TextBuffer& t, const CaseInput& in) {  // 0xA6
    const DataBytes d(in.data);
    t += either(d.at(1) & 0x80, u" Acknowledge", u" Request");
    appendBitNames(t, d.at(2), {{0, u" SMS_Symbol_On"}, {1, u" Yellow_blink"}});
}

// Byte 2 as a digit character; anything else, or no byte 2, counts 0.
int telephoneCount(const DataBytes& d) {
    // A request may come without a count, so the size is checked before byte 2 is read.
    if (d.size() < 2) return 0;
    const quint8 c = d.at(2);
    // The count is sent as a character: 0x33 gives 3, while the plain value 0x03 gives 0.
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// The leading decimal digits of the text, without leading zeros; "0" when there are none.
QString leadingNumber(const QString& text) {
    qsizetype end = 0;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
    // Skipping stops one short of the end, so at least one digit remains. "000" gives "0" and
    // "00310x" gives "310".
    qsizetype start = 0;
    while (start + 1 < end && text[start] == u'0') ++start;
    // Covers both an empty text and one that starts with something other than a digit.
    return end == 0 ? QStringLiteral("0") : text.mid(start, end - start);
}

// Byte 1 selects the kind of data. Some kinds add a count from byte 2, others a text from byte 4.
// Byte 3 shows up only in the hex dump of an unknown kind.
QString telephoneDataText(const DataBytes& d) {
    // Both helpers read the data only when a case calls them. A short request is therefore not
    // asked for a byte 4 that its kind does not use.
    auto count = [&](const char* label) { return QLatin1StringView(label) + QString::number(telephoneCount(d)); };
    auto text = [&](const char* label) { return QLatin1StringView(label) + bytesAsText(d.from(4)); };
    switch (d.at(1)) {
    case 1: return count("SIM_card_request Count_");
    case 2: return text("SIM_card_S/N: ");
    case 3: return count("Current_network_request Count_");
    // This identifier is shown as a number: the text is cut first, then reduced to its leading
    // digits, so "00123" reads 123. The home network identifier below keeps its text as sent.
    case 4: return QStringLiteral("Current_network_ID: ") + leadingNumber(CutAtNul(bytesAsText(d.from(4))));
    case 10: return count("Current_phone_status Count_");
    case 28: return count("Home_network_request Count_");
    case 29: return text("Home_network_ID: ");
    case 49: return QStringLiteral("Telematics_settings_request");
    case 50: return text("Telematics_settings, VIN = ");
    case 51: return text("Telematics_settings, Reg_number = ");
    case 52: return text("Telematics_settings, Vehicle_type = ");
    case 53: return text("Telematics_settings, Colour = ");
    default: return dataHexText(d.bytes());
    }
}

void telephoneData(TextBuffer& t, const CaseInput& in) {  // 0xA9
    t += telephoneDataText(DataBytes(in.data));
}

// The codes have gaps and do not follow the distance in even steps, so the scales are looked up
// one by one. A code without an entry keeps its number, for example 3 gives Scale_3.
QString mapScale(quint8 scale) {
    switch (scale) {
    case 1: return QStringLiteral("100m / 400ft");
    case 2: return QStringLiteral("200m / 800ft");
    case 4: return QStringLiteral("500m / 0.25mls");
    case 16: return QStringLiteral("1km / 0.5mls");
    case 17: return QStringLiteral("2km / 1mls");
    case 18: return QStringLiteral("5km / 2.5mls");
    case 19: return QStringLiteral("10km / 5mls");
    case 20: return QStringLiteral("20km / 10mls");
    case 21: return QStringLiteral("50km / 25mls");
    case 22: return QStringLiteral("100km / 50mls");
    case 24: return QStringLiteral("200km");
    case 25: return QStringLiteral("500km");
    case 26: return QStringLiteral("1000km");
    default: return QStringLiteral("Scale_") + QString::number(scale);
    }
}

QString placeOfInterest(quint8 place) {
    QString t;
    // The limit protects the table below: values 0 to 7 give the indexes 0 to 3.
    if (place > 7) {
        t = QStringLiteral("Type_") + QString::number(place);
    } else {
        constexpr std::array<const char*, 4> kinds{"Hotel", "Petrol station", "Car park", "Restaurant"};
        // The kind is in the bits above bit 0. Value 5 gives index 2, Car park, and its set bit 0
        // then adds the current location.
        t = QLatin1StringView(kinds[place >> 1]);
    }
    // Bit 0 is applied to unknown kinds too, so 9 reads "Type_9 at current location".
    return t + ((place & 0x01) ? QStringLiteral(" at current location") : QStringLiteral(" at destination"));
}

// Byte 2 is read only for the map scale and the place of interest, so the other named commands
// need just one byte.
QString navControlText(const DataBytes& d) {
    switch (d.at(1)) {
    case 0: return QStringLiteral("Voice recognition active");
    case 1: return QStringLiteral("Voice recognition off");
    case 2: return QStringLiteral("Route map");
    case 4: return QStringLiteral("Display map");
    case 6: return QStringLiteral("Note off");
    case 7: return QStringLiteral("Note");
    case 8: return QStringLiteral("New route");
    case 11: return QStringLiteral("Save current position");
    case 16: return QStringLiteral("Set map scale ") + mapScale(d.at(2));
    case 32: return QStringLiteral("POI - ") + placeOfInterest(d.at(2));
    // The dump includes the command byte itself, which tells unknown commands apart.
    default: return QStringLiteral(", Control_Bytes=") + quotedHexText(d.bytes());
    }
}

void navControl(TextBuffer& t, const CaseInput& in) {  // 0xAA
    t += navControlText(DataBytes(in.data));
}

void remoteControlStatus(TextBuffer& t, const CaseInput& in) {  // 0xAB
    t += u", ";
    appendDataHex(t, in.data);
}

constexpr std::array kCases{
    Case{0x85, emergencyNumber},   Case{0xA1, empty},         Case{0xA2, currentPosition},
    Case{0xA3, empty},             Case{0xA4, currentLocation}, Case{0xA6, specialIndicators},
    Case{0xA9, telephoneData},     Case{0xAA, navControl},    Case{0xAB, remoteControlStatus},
};
}  // namespace

// Hands out a view of the static table, so nothing is copied and the caller has nothing to free.
std::span<const Case> navCases() {
    return kCases;
}

// Byte 1 is the fix, bytes 3 to 6 are the latitude, 7 to 11 the longitude, 12 and 13 the altitude
// and 15 to 17 the time. Bytes 2 and 14 are not used. The values are packed decimal, so their hex
// digits are printed as they stand.
QString CPosition(const QByteArray& data) {
    return chainWithMessage(u"CPosition", data, [&] {
        const DataBytes d(data);
        const bool fix = d.at(1) == kGpsFix;
        QString t;
        if (fix) t += u"GPS fix; ";
        // One byte is enough for the degrees of latitude, which end at 90. minutesSeconds then
        // starts at the byte after it.
        t += HexDigits(d.at(3)) + minutesSeconds(d, 4, u"N", u"S") + QStringLiteral("  ");
        // Longitude goes up to 180 and needs a third digit, hence two bytes: 01 23 gives 123 and
        // 00 08 gives 8.
        t += packedPair(d.at(7), d.at(8)) + minutesSeconds(d, 9, u"E", u"W");
        // Altitude and time are read only with a fix, so a message without one needs no bytes
        // after the longitude.
        if (fix)
            t += QStringLiteral("; Alt ") + packedPair(d.at(12), d.at(13)) + QStringLiteral("m;  UTC ") +
                 ByteHex(d.at(15)) + u':' + ByteHex(d.at(16)) + u':' + ByteHex(d.at(17));
        return t;
    });
}

}  // namespace qm::decoder
