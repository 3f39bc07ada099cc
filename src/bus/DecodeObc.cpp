// On-board computer, cluster text, check-control and vehicle data messages.
#include "bus/Decoder.h"
#include "bus/DecoderCases.h"
#include "bus/DecoderText.h"
#include "bus/NumberFormat.h"
#include "frame/core/ByteText.h"

#include <array>

namespace qm::decoder {

namespace {
// serviceData divides by this to show the distance in miles as well: 100 km become 62.
constexpr double kKmPerMile = 1.609344;

// The numbers are compared with byte 1 of the message, so they must not be renumbered. Only fields
// with a layout of their own are listed here.
enum ObcField : quint8 { FieldTime = 1, FieldDate = 2, FieldDistance = 7 };

QString obcSetDataText(const DataBytes& d) {
    const quint8 field = d.at(1);
    QString t = QStringLiteral(": Set ") + getObcFieldName(field) + QStringLiteral(" = ");
    switch (field) {
    case FieldTime: return t + twoDigits(d.at(2)) + u':' + twoDigits(d.at(3));
    case FieldDate: return t + twoDigits(d.at(2)) + u'/' + twoDigits(d.at(3)) + u'/' + twoDigits(d.at(4));
    // The distance is one two-byte value from byte 2, whereas time and date use a byte for each
    // part.
    case FieldDistance: return t + formatNumber(d.word(2), u"#,###,##0 km");
    // A field without its own layout still shows its value, as hex from byte 2 on.
    default: return t + BytesToHex(d.from(2));
    }
}

void obcSetData(TextBuffer& t, const CaseInput& in) {  // 0x40
    t += obcSetDataText(DataBytes(in.data));
}

void obcDataRequest(TextBuffer& t, const CaseInput& in) {  // 0x41
    const DataBytes d(in.data);
    t += getObcFieldName(d.at(1));
    // Byte 2 is optional; without it only the field name is printed. Several requests can be set
    // at once, and each set bit adds its own text.
    if (d.size() >= 2)
        appendBitNames(t, d.at(2),
                       {{0, u": current value request"}, {1, u": status request"}, {2, u": switch on"},
                        {3, u": switch off"}, {4, u": reset"}, {7, u": take over current speed"}});
}

void rawOnly(TextBuffer& t, const CaseInput& in) {  // 0x43
    appendDataHex(t, in.data);
}

// Gives the code an entry in the table that adds no text.
void empty(TextBuffer&, const CaseInput&) {}  // 0x53

// The byte's hex digits read as a decimal number up to the first digit A to F.
int packedDecimal(quint8 b) {
    int n = 0;
    for (QChar c : HexDigits(b)) {
        // The letters A to F sort after the digit 9, so one comparison finds them. 0x25 gives 25,
        // 0x2F gives 2 and 0xF0 gives 0.
        if (c > u'9') break;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

void clusterDistanceText(TextBuffer& t, const CaseInput& in) {  // 0x44
    const DataBytes d(in.data);
    if (d.size() <= 1) return;
    const quint8 flags = d.at(1);
    // With bit 0 clear the message only empties the display, and byte 2 is not looked at.
    if (!(flags & 0x01)) {
        t += u"Clear_Display";
        return;
    }
    // Bit 3 says that the number counts tens of metres. With byte 2 at 0x25, flags 0x09 give 250m
    // and flags 0x01 give 25m.
    const int metres = packedDecimal(d.at(2)) * ((flags & 0x08) ? 10 : 1);
    t += u"Distance=";
    appendDecimal(t, metres);
    t += u'm';
}

void checkControlSensors(TextBuffer& t, const CaseInput& in) {  // 0x51
    appendBitNames(t, DataBytes(in.data).at(1),
                   {{0, u" Low_Brake_Fluid"}, {1, u" Seatbelt_not_Fastened"}, {2, u" Key_in_Ignition"},
                    {5, u" Bit5"}, {6, u" Bit6"}, {7, u" Bit7"}});
}

void textDisplayUpdate(TextBuffer& t, const CaseInput& in) {  // 0x52
    // The text starts at the third byte; the two bytes before it are not shown.
    const QByteArray text = DataBytes(in.data).from(3);
    t += u'"';
    appendFromBusCharset(t, text);
    t += u'"';
}

// Distance, service litres and service days laid out as words from byte `p`.
QString serviceData(const DataBytes& d, int p) {
    // The word counts hundreds of kilometres: 1234 stands for 123400 km.
    const double km = 100.0 * d.word(p);
    // Only the low twelve bits count, in steps of ten litres. A word of 0x1005 gives 50, as the
    // top four bits are masked off.
    const int litres = 10 * (d.word(p + 2) & 0x0FFF);
    // The word at p + 4 is skipped, so the block reaches from byte p to byte p + 7.
    const int days = d.word(p + 6);
    return QStringLiteral("Total dist ") + formatNumber(km, u"###,###,##0") + QStringLiteral(" kms [") +
           formatNumber(km / kKmPerMile, u"###,###,##0") + QStringLiteral(" mls]; SI-L ") + QString::number(litres) +
           QStringLiteral(" litres since last service; ; SI-T ") + QString::number(days) +
           QStringLiteral(" days since last service");
}

void vehicleData(TextBuffer& t, const CaseInput& in) {  // 0x54
    const DataBytes d(in.data);
    // Two letters and five digits of the short vehicle identification number.
    d.require(5);
    // The digits come from bytes 3 and 4 and the upper half of byte 5: 12 34 56 gives 12345.
    // ByteHex keeps leading zeros, which HexDigits would drop, and so the number keeps its length.
    const QString vin = QStringLiteral("VIN ") + bytesAsText(d.upTo(1, 2)) + ByteHex(d.at(3)) + ByteHex(d.at(4)) +
                        ByteHex(d.at(5)).left(1) + QStringLiteral("; ");
    // The service block follows the identification number directly, from byte 6.
    append(t, vin, serviceData(d, 6));
}

// The same block as in message 0x54, but without the identification number in front, so it starts
// at byte 1.
void serviceInterval(TextBuffer& t, const CaseInput& in) {  // 0x55
    t += serviceData(DataBytes(in.data), 1);
}

void checkControlButton(TextBuffer& t, const CaseInput& in) {  // 0x57
    const quint8 b = DataBytes(in.data).at(1);
    // The low six bits are the button and the top two its state, so 0x42 reads BC_released.
    const int button = b & 0x3F;
    if (button == 1) {
        t += u"CHECK";
    } else if (button == 2) {
        t += u"BC";
    } else {
        t += u"Button ";
        appendDecimal(t, button);
    }
    if ((b & 0xC0) == 0x00) t += u"_pressed";
    // Here 0x40 means released, while panelPressState reads the same bits as a long press. The two
    // must not be merged. With bit 7 set no state is added.
    if ((b & 0xC0) == 0x40) t += u"_released";
}

constexpr std::array kCases{
    Case{0x40, obcSetData},          Case{0x41, obcDataRequest},    Case{0x43, rawOnly},
    Case{0x44, clusterDistanceText}, Case{0x51, checkControlSensors}, Case{0x52, textDisplayUpdate},
    Case{0x53, empty},               Case{0x54, vehicleData},       Case{0x55, serviceInterval},
    Case{0x57, checkControlButton},
};
}  // namespace

std::span<const Case> obcCases() {
    return kCases;
}

}  // namespace qm::decoder
