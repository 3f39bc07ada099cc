/*
 * Builds the wording of a scan report from values already read: each public function puts together
 * one part and returns it as one string. Fixed wording comes from language texts picked by number,
 * except in the service information, where it stands in the code. The two fault tables share one
 * entry format and split it through the same parser, so a change to that format has to be made
 * there. Columns are separated by TAB characters, which is why blanks around them are trimmed with
 * care.
 */
#include "diagnostics/ScanTexts.h"

#include "bus/DeviceNames.h"
#include "bus/NumberFormat.h"
#include "bus/SupplierFault.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"
#include "frame/core/Rounding.h"

namespace qm {

namespace {

QString text(int id) { return LoadResString(id); }
QString line(const QString& s) { return s + kCrLf; }

// A field that reads as a whole number is shown in the pattern; any other text as it is.
QString numberOrText(const QString& field, QStringView pattern) {
    bool ok = false;
    // The parse is decimal and ignores blanks around the number. "1A" fails it and comes back
    // unchanged, with its own blanks; an empty field stays empty.
    const qlonglong value = field.trimmed().toLongLong(&ok);
    return ok ? formatNumber(double(value), pattern) : field;
}

// The two heading lines of a section with blank-TAB-blank closed up to a TAB.
QString headingLines(int id) { return line(text(id).replace(QStringLiteral(" \t "), QStringLiteral("\t"))); }

QString trimmedBlanks(const QString& s) { return trimBlanks(s); }

// One device's entry after splitting. The count stays text because it is only printed; nothing
// compares it with the number of codes.
struct Entry {
    quint8 address = 0;
    QString count;
    QStringList codes;
};

// "208,2,0x011F,0x0401": a malformed entry raises 13, as reading its number would.
Entry parseEntry(const QString& entry) {
    // For "208,2,0x1F04,0x0B1F" this gives address 208, count "2" and two codes. An empty entry
    // splits into one empty field, which fails as a number.
    const QStringList fields = entry.split(QLatin1Char(','));
    bool ok = false;
    const int address = fields.value(0).toInt(&ok);
    // The size check also protects the fields.at(1) below: an entry needs an address, a count and
    // at least one code field, so a failed request must carry its "-1" to "-4" there.
    if (!ok || address < 0 || address > 255 || fields.size() < 3) raiseError(err::TypeMismatch);
    return {quint8(address), fields.at(1), fields.mid(2)};
}

}  // namespace

QString deviceShortName(quint8 address) { return getDeviceName(address, true, false); }
QString deviceLongName(quint8 address) { return getDeviceName(address, false, false); }

QString formatScanIdentity(const DeviceIdentity& device) {
    // Texts a device sent stay on their line of the report.
    DeviceIdentity id = device;
    for (QString* field : {&id.PartNumber, &id.HW, &id.SW, &id.CI, &id.DI, &id.BI, &id.Week, &id.Year, &id.Supplier,
                           &id.CN, &id.MI, &id.Extra1, &id.Extra2, &id.ShortIdText})
        *field = singleLineText(*field);
    // The part number decides the form: without one, only the short ID text can be shown, and
    // without that either, the single text 1223 stands for the whole identity.
    if (id.PartNumber.isEmpty()) {
        if (id.ShortIdText.isEmpty()) return text(1223);
        QString s = text(1244) + QLatin1Char(' ') + id.ShortIdText;
        // Only the first six characters count, in upper or lower case, so "sime85" with anything
        // behind it gets the module's name added after the ID.
        if (id.ShortIdText.left(6).toUpper() == QLatin1String("SIME85"))
            s += QStringLiteral(", Safety Information Module E85");
        return s;
    }
    QString s = text(1211) + QLatin1Char(' ') + numberOrText(id.PartNumber, u"0 000 000") + QStringLiteral(", ") +
                text(1212) + QStringLiteral(" HW ") + numberOrText(id.HW, u"00") + QStringLiteral(", SW ") +
                numberOrText(id.SW, u"00") + QStringLiteral(", ") +
                text(1213).replace(QStringLiteral("%%"), getSupplierName(id.Supplier)) + QLatin1Char(' ') + id.Week +
                QLatin1Char('/') + id.Year;
    // Week and year are read as numbers a second time for the production month. Text without a
    // leading number counts as 0 and leaves the month out, while the week/year text above stays.
    const int week = clampedWhole<qint16>(ValLeadingNumber(id.Week));
    const int year = clampedWhole<qint16>(ValLeadingNumber(id.Year));
    if (week != 0 && year != 0) {
        // Week 1 gives 1 January plus 1 day, week 10 gives plus 64 days, which falls in early
        // March. Only month and year are printed, so the exact day does not matter.
        const QDate made = QDate(fourDigitYear(year), 1, 1).addDays(qint64(week) * 7 - 6);
        s += QStringLiteral(" (") + formatDateTime(made.startOfDay(), u"MMMM yyyy") + QLatin1Char(')');
    }
    s += kCrLf + text(1214) + QLatin1Char(' ') + numberOrText(id.DI, u"00") + QStringLiteral(", ") + text(1215) +
         QLatin1Char(' ') + numberOrText(id.BI, u"00") + QStringLiteral(", ") + text(1216) + QLatin1Char(' ') +
         numberOrText(id.CI, u"00");
    // MI is shown only behind CN; a device with MI but no CN shows neither.
    if (!id.CN.isEmpty()) {
        s += kCrLf + text(1238) + QLatin1Char(' ') + numberOrText(id.CN, u"00");
        if (!id.MI.isEmpty()) s += QStringLiteral(", ") + text(1239) + QLatin1Char(' ') + numberOrText(id.MI, u"00");
    }
    // Extra1 continues whichever line was written last, the CN line or the one before it, while
    // Extra2 starts a line of its own.
    if (!id.Extra1.isEmpty()) s += QStringLiteral(", ") + text(1240) + QLatin1Char(' ') + id.Extra1;
    if (!id.Extra2.isEmpty()) s += kCrLf + text(1241) + QLatin1Char(' ') + id.Extra2;
    return s;
}

QString AddFaultCodeSummaryInfo(const QStringList& FoundFaultCodes) {
    QString s = line(text(1235)) + kCrLf;
    // Entry 0 stands for no device, so a list of one entry means no faults to list, and the loop
    // below starts at 1.
    if (FoundFaultCodes.size() <= 1) return s + line(text(1236));
    s += headingLines(1234);
    for (qsizetype i = 1; i < FoundFaultCodes.size(); ++i) {
        const Entry e = parseEntry(FoundFaultCodes.at(i));
        s += deviceShortName(e.address) + QLatin1Char('\t') + e.count + QLatin1Char('\t') + e.codes.join(QStringLiteral("  "));
        s = trimmedBlanks(s) + kCrLf;
    }
    return s;
}

QString AddFaultCodeDetailledInfo(const QStringList& FoundFaultCodes) {
    QString s = line(text(1242)) + kCrLf;
    if (FoundFaultCodes.size() <= 1) return s + line(text(1236));
    s += headingLines(1243);
    for (qsizetype i = 1; i < FoundFaultCodes.size(); ++i) {
        const Entry e = parseEntry(FoundFaultCodes.at(i));
        for (qsizetype k = 0; k < e.codes.size(); ++k) {
            const QString& code = e.codes.at(k);
            // "0x1F04": fault 0x1F, second byte 4. A failed request ("-2") has neither: fault 0, second byte 0.
            bool isCode = code.startsWith(QLatin1String("0x")) && code.size() == 6;
            // Each half of the code is checked on its own: "0x1G04" has the right length and
            // prefix but raises an error instead of being listed as fault 0.
            bool okFault = false, okExtra = false;
            const int fault = isCode ? code.mid(2, 2).toInt(&okFault, 16) : 0;
            const int extra = isCode ? code.mid(4, 2).toInt(&okExtra, 16) : 0;
            if (isCode && !(okFault && okExtra)) raiseError(err::TypeMismatch);
            s += deviceShortName(e.address) + QLatin1Char('\t') + QString::number(k + 1) + QLatin1Char('\t') + code +
                 QStringLiteral("  \t") + QString::number(extra) + QLatin1Char('\t') +
                 getFaultText(e.address, qint16(fault));
            s = trimmedBlanks(s) + kCrLf;
        }
        s = trimmedBlanks(s) + kCrLf;
    }
    return s;
}

QString AddNoContactInfo(const QList<quint8>& device, const QList<bool>& NoContact) {
    // Returning early keeps the heading and hints out of a report in which every device answered.
    if (!NoContact.contains(true)) return {};
    QString s = kCrLf + line(text(1217)) + line(text(1218)) + kCrLf;
    // The two lists run in parallel, a flag belonging to the device at the same index; the shorter
    // list ends the loop.
    for (qsizetype i = 0; i < device.size() && i < NoContact.size(); ++i)
        if (NoContact.at(i)) s += line(deviceShortName(device.at(i)) + QLatin1Char('\t') + deviceLongName(device.at(i)));
    s += kCrLf + line(text(1219));
    for (int id : {1220, 1221, 1222}) s += line(QStringLiteral("--> ") + text(id));
    return s;
}

QString faultLine(qint16 count, const QStringList& codes) {
    // A negative count is a failed request and shows text 1233 in place of the number. A count of
    // 0 shows "0" without brackets.
    QString s = trimBlanks(text(1231)) + QLatin1Char(' ') + (count >= 0 ? QString::number(count) : text(1233)) +
                QStringLiteral("   ");
    if (count > 0) s += QLatin1Char('[') + codes.join(QStringLiteral("  ")) + QLatin1Char(']');
    return s;
}

QString serviceInfoText(const ServiceInfo& info, QDate today) {
    const auto number = [](qint32 n) { return formatNumber(double(n), u"#,###,##0"); };
    QString s = line(QStringLiteral("Vehicle VIN:  ") + info.VIN);
    s += line(QStringLiteral("Total distance travelled: ") + number(info.TotalDistance) + QStringLiteral(" kms"));
    s += kCrLf + line(QStringLiteral("Service Indicators"));
    s += line(QStringLiteral("Fuel consumed since last distance-service reset: ") + number(info.FuelSinceService) +
              QStringLiteral(" litres"));
    s += kCrLf + QStringLiteral("Period since last interval-service reset: ");
    // 0 days is taken as a value the car does not supply, so no reset date is worked out from it.
    // The heading above has no line end because either branch completes its line.
    if (info.DaysSinceService != 0) {
        s += line(number(info.DaysSinceService) + QStringLiteral(" days"));
        // The date is counted back from the given day: 30 days before 31 March is 1 March.
        s += line(QStringLiteral("Interval service was last reset on ") +
                  longDate(today.addDays(-qint64(info.DaysSinceService))));
        s += line(QStringLiteral("(Data may be inaccurate if vehicle battery was disconnected for more than 1 day)"));
    } else {
        s += line(QStringLiteral(" Data not supported by this vehicle"));
    }
    s += kCrLf + kCrLf + line(QStringLiteral("Note:"));
    s += line(QStringLiteral("Time and distance between scheduled service intervals varies between different model "
                             "vehicles."));
    s += line(QStringLiteral("Consult your handbook for further details."));
    return s;
}

}  // namespace qm
