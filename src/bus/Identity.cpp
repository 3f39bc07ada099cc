/*
 * Turns an identity reply into a DeviceIdentity record and derives display text and numbers from
 * it. DecodeIdentity finds the frame form, cuts out the data bytes and lets their count alone
 * choose the ASCII, binary or short-text layout. formatIdentity, codingIndexNumber and NavType
 * then work on the filled record and need no frame. An empty part number means no identity to
 * formatIdentity and NavType, so a new layout has to fill it to be recognised there.
 */
#include "bus/Identity.h"

#include "bus/DeviceNames.h"
#include "bus/Frame.h"
#include "bus/SupplierFault.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/QmError.h"
#include "frame/core/Rounding.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <span>

namespace qm {

namespace {

// Navigation computers by part number, newest generation first.
constexpr const char* kNavGeneration2[] = {"6942910", "6957604", "6971809", "6972752", "0412427",
                                           "6983311", "9115033", "9176686", "6920182", "6942908"};
// The YIB entry has the form decodeAscii builds: data starting DB 07 A1 48 keep 0x7A148, which is
// 500040 in decimal.
constexpr const char* kNavGeneration1[] = {"6908529", "6908530", "6915035", "6915036",
                                           "6920758", "6922720", "YIB 500040"};
constexpr const char* kNavGeneration0[] = {"8378168", "6908313", "6908311", "8368226", "8368227", "4105062"};

struct NavGeneration {
    int type;
    std::span<const char* const> partNumbers;
};

// NavType compares whole strings, so entries need their leading zeros and must not have the blanks
// that groupedPartNumber adds.
constexpr NavGeneration kNavGenerations[] = {{2, kNavGeneration2}, {1, kNavGeneration1}, {0, kNavGeneration0}};

// Characters `from` to `to` (1-based, inclusive) of the raw data as text.
QString charsOf(const QByteArray& raw, int from, int to) {
    // mid counts from 0 and clips at the end of the data, so a range reaching past it gives a
    // shorter or empty text.
    return fromCp1252(raw.mid(from - 1, to - from + 1));
}

// Holds an index to exactly two characters: "5" gets a trailing blank, longer text is cut.
QString twoChars(const QString& value) {
    return value.leftJustified(2, QLatin1Char(' '), true);
}

// Reads fixed columns. The caller guarantees kIdentityAsciiMinLength bytes, so the columns up to
// 31 exist; the later ones are optional and tested below.
void decodeAscii(DeviceIdentity& id, const QByteArray& raw) {
    const qsizetype n = raw.size();
    if (byteAtPosition(raw, 1) == 0xDB) {  // the last five hex digits of the first four bytes, in decimal
        const quint32 value = quint32(byteAtPosition(raw, 1)) << 24 | quint32(byteAtPosition(raw, 2)) << 16 |
                              quint32(byteAtPosition(raw, 3)) << 8 | byteAtPosition(raw, 4);
        id.PartNumber = QStringLiteral("YIB ") + QString::number(value & 0xFFFFF);
    } else {
        id.PartNumber = charsOf(raw, 1, 7);
    }
    id.HW = twoChars(charsOf(raw, 8, 9));
    id.CI = twoChars(charsOf(raw, 10, 11));
    id.DI = twoChars(charsOf(raw, 12, 13));
    id.BI = twoChars(charsOf(raw, 14, 15));
    id.Week = charsOf(raw, 16, 17);
    id.Year = charsOf(raw, 18, 19);
    id.Supplier = charsOf(raw, 20, 29);
    id.SW = twoChars(charsOf(raw, 30, 31));

    const bool engineUnit = id.Address == 0x12 || id.Address == 0x32;
    if (n >= 33) (engineUnit ? id.Extra1 : id.CN) = charsOf(raw, 32, 33);
    if (n >= 35) {
        // Position 34 to the end of the data, however long, whereas MI is only the two characters
        // at 34 and 35.
        if (engineUnit)
            id.Extra2 = fromCp1252(raw.mid(33)).remove(QChar(0));
        else
            id.MI = charsOf(raw, 34, 35);
    }
}

// The hex digits themselves are the text: a byte 0x16 gives "16", not 22. The caller's minimum of
// 12 bytes matters, because byteToHex raises 5 past the end.
void decodeBinary(DeviceIdentity& id, const QByteArray& raw) {
    QString digits = BytesToHex(raw.left(4)).remove(QLatin1Char(' '));
    // Four bytes give eight digits and the last seven are kept, so this changes the first digit of
    // the part number: C6 90 12 34 gives "8901234".
    if (digits.startsWith(QStringLiteral("C6"))) digits[1] = QLatin1Char('8');
    id.PartNumber = digits.right(7);
    id.HW = byteToHex(raw, 5, true);
    id.CI = byteToHex(raw, 6, true);
    id.DI = byteToHex(raw, 7, true);
    id.BI = byteToHex(raw, 8, true);
    id.Week = byteToHex(raw, 9, true);
    id.Year = byteToHex(raw, 10, true);
    id.Supplier = byteToHex(raw, 11, true);
    id.SW = byteToHex(raw, 12, true);
    if (raw.size() >= 13) id.CN = byteToHex(raw, 13, true);
    if (raw.size() >= 14) id.MI = byteToHex(raw, 14, true);
}

// A part number of digits only, in groups of three from the right ("6920182" reads "6 920 182"). Leading zeros
// are digits of the part number and stay.
QString groupedPartNumber(const QString& partNumber) {
    const bool digitsOnly = std::all_of(partNumber.begin(), partNumber.end(),
                                        [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    if (!digitsOnly) return partNumber;
    QString grouped;
    for (qsizetype i = 0; i < partNumber.size(); ++i) {
        // A blank goes in when the digits still to come are a multiple of three; for seven digits
        // that is before the second and the fifth.
        if (i > 0 && (partNumber.size() - i) % 3 == 0) grouped += QLatin1Char(' ');
        grouped += partNumber[i];
    }
    return grouped;
}

// Production date: the week's last day in the two-digit year (0 to 29 are 2000 to 2029).
QString productionDate(const DeviceIdentity& id) {
    // Two characters each; the 16-bit bound only keeps other text from overflowing the sums.
    const int yy = clampedWhole<qint16>(ValLeadingNumber(id.Year));
    const int week = clampedWhole<qint16>(ValLeadingNumber(id.Week));
    const int year = yy < 30 ? 2000 + yy : 1900 + yy;
    // Only month and year are shown, so the exact day matters just at month ends. Week 10 of year
    // 04 adds 64 days to 1 January 2004 and gives 5 March.
    const QDate date = QDate(year, 1, 1).addDays(7 * week - 6);
    return QLocale().toString(date, QStringLiteral("MMMM yyyy"));
}

}  // namespace

// Fields not set here, such as Address, the names, CN, MI and RawData, keep their values, so a
// reused record is not fully reset.
DeviceIdentity& clearIdentity(DeviceIdentity& identity) {
    identity.PartNumber.clear();
    identity.Supplier.clear();
    const QString zeroIndex = QStringLiteral("0 ");
    identity.HW = identity.SW = identity.CI = identity.DI = identity.BI = zeroIndex;
    identity.Week = identity.Year = QStringLiteral("0");
    return identity;
}

// Works on a local record: when a step raises an error, the caller gets the error and no
// half-filled identity.
DeviceIdentity DecodeIdentity(const QByteArray& reply) {
    DeviceIdentity id;
    clearIdentity(id);
    if (reply.isEmpty()) return id;
    return chainWithMessage(u"DecodeIdentity", reply, [&] {
        const QByteArray b = StrConvB(reply);
        const int n = int(b.size());
        int dataStart;  // 1-based
        // In I/K form the length byte leaves out itself and the source, hence the 2. Data follow
        // four header bytes there and three in D-Bus form. Any frame that fails this test is read
        // as D-Bus, without a check of its own length.
        if (n == byteAtPosition(b, 2) + 2) {  // I/K form
            dataStart = 5;
            id.Address = byteAtPosition(b, 1);
        } else {  // D-Bus form: a request carries the tester's address
            dataStart = 4;
            id.Address = byteAtPosition(b, 3) >= kFirstReplyCommand ? byteAtPosition(b, 1) : kTesterAddress;
        }
        id.ShortName = getDeviceName(id.Address, true, false).leftJustified(4, QLatin1Char(' '), true);
        id.LongName = getDeviceName(id.Address, false, false);
        // An I/K reply of 36 bytes gives mid(4, 31), which stops before the checksum. A frame
        // without data fails the condition and leaves RawData empty.
        if (n - 1 >= dataStart) id.RawData = b.mid(dataStart - 1, n - dataStart);  // up to the checksum

        const qsizetype dataLength = id.RawData.size();
        // The ASCII test has no upper limit. Lengths that match no branch, and the short text too,
        // leave PartNumber empty, so formatIdentity shows "--" for them.
        if (dataLength >= kIdentityAsciiMinLength)
            decodeAscii(id, id.RawData);
        else if (dataLength >= kIdentityBinaryLengths.first && dataLength <= kIdentityBinaryLengths.second)
            decodeBinary(id, id.RawData);
        else if (dataLength == kIdentityShortLength)
            id.ShortIdText = fromCp1252(id.RawData).remove(QChar(0));
        return id;
    });
}

QString formatIdentity(const DeviceIdentity& identity, int style) {
    // Tested before the style, so an unknown style still gives "--" for an empty record.
    if (identity.PartNumber.isEmpty()) return QStringLiteral("--");
    const QString part = groupedPartNumber(identity.PartNumber);
    const QString sep = QStringLiteral(",  ");
    const QString common = part + sep + QStringLiteral("HW") + identity.HW + sep + QStringLiteral("SW") +
                           identity.SW + sep + QStringLiteral("CI") + identity.CI;
    switch (style) {
    case 0:
        return common + sep + productionDate(identity);
    case 1:
        return common + sep + QStringLiteral("DI") + identity.DI + sep + QStringLiteral("BI") + identity.BI + sep +
               productionDate(identity);
    case 2:
        return getSupplierName(identity.Supplier) + sep + common + QStringLiteral("\r\n") + productionDate(identity);
    default:
        return QStringLiteral("Cannot_determine_FormatID_style");
    }
}

int codingIndexNumber(const DeviceIdentity& identity) {
    int number = 0;
    for (QChar c : identity.CI) {
        // Stops at the first other character, such as the padding blank: "5 " gives 5.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        number = number * 10 + (c.unicode() - '0');
    }
    return number;
}

// A listed part number outranks the coding index: "8378168" gives 0 even with CI "06".
int NavType(const DeviceIdentity& identity, int /*replyLength*/) {
    return chain(u"NavType", [&] {
        // An empty part number is no identity at all and is left to the coding index.
        if (!identity.PartNumber.isEmpty()) {
            for (const NavGeneration& generation : kNavGenerations)
                for (const char* partNumber : generation.partNumbers)
                    if (identity.PartNumber == QLatin1String(partNumber)) return generation.type;
        }
        const int codingIndex = codingIndexNumber(identity);
        // Reached for part numbers in none of the lists; 4 and 5 give generation 1, and a CI
        // without leading digits counts as 0.
        if (codingIndex >= 6) return 2;
        if (codingIndex >= 4) return 1;
        return 0;
    });
}

}  // namespace qm
