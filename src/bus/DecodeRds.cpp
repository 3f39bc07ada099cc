// Traffic-message and radio-data messages, with the clock-time and traffic-message radio data groups.
#include "bus/Decoder.h"
#include "bus/DecoderCases.h"
#include "bus/DecoderText.h"
#include "frame/core/QmError.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace qm::decoder {

namespace {
// Number of bytes of one radio data group in the message; tmcData steps over this many after types
// 0x30 and 0x33.
constexpr int kBlockSize = 5;
// Group numbers as they stand in the top four bits of the first byte of a block.
constexpr int kClockTimeGroup = 4;
constexpr int kTrafficMessageGroup = 8;

// Unsigned big-endian value of three bytes from `pos`.
quint32 threeBytes(const DataBytes& d, int pos) {
    // The first two bytes are widened before the shift, so the result is unsigned: 01 02 03 gives
    // 0x010203.
    return quint32(d.at(pos)) << 16 | quint32(d.at(pos + 1)) << 8 | d.at(pos + 2);
}

void tmcStatusRequest(TextBuffer& t, const CaseInput& in) {  // 0xA7
    append(t, u"Update_Class=", HexDigits(DataBytes(in.data).at(1)));
}

void tmcData(TextBuffer& t, const CaseInput& in) {  // 0xA8
    const DataBytes d(in.data);
    // Position of the next unread byte. Positions count from 1, so the loop includes d.size().
    // Each pass takes at least the type byte, so the loop ends for unknown types too.
    int i = 1;
    while (i <= d.size()) {
        const quint8 type = d.at(i++);
        append(t, u"   Type", HexDigits(type), u": ");
        switch (type) {
        case 0x30:
        case 0x33: {
            // The block is passed on as an array of its own, so both decoders count its bytes from
            // 1 wherever it lies in the message.
            const QByteArray block = d.upTo(i, kBlockSize);
            const int group = d.at(i) >> 4;
            append(t, u" Group", HexDigits(group));
            if (group == kClockTimeGroup) {
                append(t, u"_Clock_Date_&_Time: ", decodeRdsClockTime(block));
            } else if (group == kTrafficMessageGroup) {
                append(t, u"_TMC_Data: ", decodeTmcMessage(block));
            } else {
                if (group != 0) t += u": ";
                appendDataHex(t, block);
            }
            // The position moves on by a full block whichever branch handled it, so the next type
            // is read from the right place.
            i += kBlockSize;
            break;
        }
        case 0x32:
        case 0x34:
        case 0x37:
        case 0x3F:
            appendDataHex(t, d.upTo(i, 1));
            ++i;
            break;
        default:
            // The next byte is read as a type again.
            t += u"TypeUnknown_";
            appendDataHex(t, d.bytes());
            break;
        }
    }
}

constexpr std::array kCases{
    Case{0xA7, tmcStatusRequest},
    Case{0xA8, tmcData},
};
}  // namespace

std::span<const Case> rdsCases() {
    return kCases;
}

QString decodeRdsClockTime(const QByteArray& block) {
    try {
        const DataBytes d(block);
        // Byte 3 belongs to both values. Its lowest bit is the top bit of the hour in x, and its
        // other seven are the low bits of the day number in y.
        const quint32 x = threeBytes(d, 3);
        const quint32 y = threeBytes(d, 1);
        const int halfHours = int(x & 0x1F);
        // The offset is sent in half hours with the sign in bit 5: low bits 0x22 mean two half
        // hours behind, or -1.
        const double offset = halfHours == 0 ? 0.0 : ((x & 0x20) ? -halfHours : halfHours) * 0.5;
        const int minute = int((x & 0xFC0) >> 6);
        const int hour = int((x & 0x1F000) >> 12);

        // Modified Julian Date to calendar date, as the radio data standard gives it.
        const int mjd = int((y & 0x3FFFE) >> 1);
        // The formula counts years from March, which puts the leap day at the end. Day 51544 gives
        // yp 99, mp 14 and day 1.
        const int yp = int(std::floor((mjd - 15078.2) / 365.25));
        const int mp = int(std::floor((mjd - 14956.1 - std::floor(yp * 365.25)) / 30.6001));
        const int day = mjd - 14956 - int(std::floor(yp * 365.25)) - int(std::floor(mp * 30.6001));
        // Months 14 and 15 are January and February of the next calendar year. For day 51544 k is
        // 1, which makes the date 2000/01/01.
        const int k = mp == 14 || mp == 15 ? 1 : 0;
        const int year = 1900 + yp + k;
        const int month = mp - 1 - 12 * k;

        // The time is shown as UTC; the offset is printed beside it and not added. The default
        // locale decides how its decimal point looks.
        return QStringLiteral("UTC_") + QString::number(year) + u'/' + twoDigits(month) + u'/' + twoDigits(day) + u'_' +
               twoDigits(hour) + u':' + twoDigits(minute) + u'_' + (offset > 0 ? QStringLiteral("+") : QString()) +
               QLocale().toString(offset) + u'h';
    } catch (const QmError& e) {
        // Decoding goes on for the rest of the frame; the clock text tells what went wrong.
        return QStringLiteral("Error: ") + e.description();
    }
}

QString decodeTmcMessage(const QByteArray& block) {
    const DataBytes d(block);
    const int a = d.at(1) & 0x1F;
    const quint8 b = d.at(2);
    // Decides how the rest is read: a single group stands alone, otherwise the message is spread
    // over several groups.
    const bool singleGroup = a & 0x08;
    const bool firstGroup = b & 0x80;
    QString t;
    if (a == 0x10) t += u" Group3A_detected";
    t += either(a & 0x10, u" Tuning_Info", u" User_Msg,");
    if (!singleGroup) {
        t += u"Multi_Grp";
        if (firstGroup) t += u",First_Grp";
    }
    // Place and event are in a single group or in the first of several. A later group shows only
    // its continuity index.
    if (singleGroup || firstGroup) {
        const int location = d.at(4) << 8 | d.at(5);
        // The event has eleven bits, the low three of byte 2 and all of byte 3. Bytes A3 15 give
        // event 789, and bits 3 to 5 of A3 give extent 4.
        const int event = (d.at(2) << 8 | d.at(3)) & 0x7FF;
        t += QStringLiteral(" Loc=") + QString::number(location) + QStringLiteral(" Evnt=") + QString::number(event);
        // Bit 6 of block byte 2 is the direction.
        t += either(b & 0x40, u" Dir=Neg", u" Dir=Pos");
        t += QStringLiteral(" Extnt=") + QString::number((b & 0x38) >> 3);
    }
    // The same three bits are a duration in a single group and a continuity index otherwise.
    t += (singleGroup ? QStringLiteral(" Dur=") : QStringLiteral(" ConIndex=")) + QString::number(a & 0x07);
    // Bit 7 of byte 2 has two meanings: it marks the first of several groups, but advises a
    // diversion in a single group.
    if (singleGroup && firstGroup) t += u" Diversion_recommended";
    return t;
}

}  // namespace qm::decoder
