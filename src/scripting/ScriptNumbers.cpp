/*
 * Reads numbers from script arguments. parseScriptNumber turns the accepted spellings into an "&H"
 * or decimal text, or looks up a device name, and scriptVal does the conversion. Rounding to 16
 * bits comes last.
 */
#include "scripting/ScriptNumbers.h"

#include "bus/DeviceNames.h"
#include "frame/core/ByteText.h"
#include "frame/core/Rounding.h"

#include <algorithm>

namespace qm {

namespace {
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}
}  // namespace

double scriptVal(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ') ++i;
    if (i + 1 < text.size() && text.at(i) == u'&' && (text.at(i + 1) == u'H' || text.at(i + 1) == u'h')) {
        // Counted before anything is converted: a number beyond 32 bits is its plain value, which no whole number
        // the scripts use can take (an overflow where it is used), however many digits it has.
        constexpr double kBeyondAnyWhole = 18446744073709551616.0;  // 2^64
        double value = 0;
        int digits = 0;
        // Stops at the first character that isn't a hex digit, for which hexDigit gives -1.
        for (qsizetype j = i + 2; j < text.size() && hexDigit(text.at(j)) >= 0; ++j, ++digits)
            value = std::min(value * 16 + hexDigit(text.at(j)), kBeyondAnyWhole);
        // Leading zeros count as digits: "&HFFFF" has four and gives -1, "&H0FFFF" has five and
        // gives 65535.
        if (digits <= 4) return double(qint16(quint16(value)));
        if (digits <= 8) return double(qint32(quint32(value)));
        return value;
    }
    return ValLeadingNumber(text);
}

qint16 parseScriptNumber(const QString& text) {
    const QString upper = text.toUpper();
    const auto hex = [](const QString& digits) { return roundToInt16(scriptVal(QStringLiteral("&H") + digits)); };
    // Prefixes are tested before suffixes, so the D in "0x3D" is a hex digit and the result is 61,
    // not decimal 3.
    if (upper.startsWith(QLatin1String("&H")) || upper.startsWith(QLatin1String("0X"))) {
        QString t = upper;
        t.replace(QLatin1Char('#'), QLatin1String("&H")).replace(QLatin1String("0X"), QLatin1String("&H"));
        return roundToInt16(scriptVal(t));
    }
    // A lone "&" or "#" becomes "&H": "#68" is read as "&H68", which is 104.
    if (upper.startsWith(QLatin1Char('&')) || upper.startsWith(QLatin1Char('#'))) {
        QString t = upper;
        t.replace(QLatin1Char('&'), QLatin1String("&H")).replace(QLatin1Char('#'), QLatin1String("&H"));
        return roundToInt16(scriptVal(t));
    }
    if (upper.endsWith(QLatin1Char('H'))) return hex(QString(upper).remove(QLatin1Char('H')));
    if (upper.endsWith(QLatin1Char('D'))) return roundToInt16(scriptVal(QString(upper).remove(QLatin1Char('D'))));
    // The closing quote hides a final D or H from the suffix tests above, so "3D" in quotes is
    // hexadecimal 61.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        const QString inner = trimBlanks(text.mid(1, text.size() - 2));
        for (const QChar c : inner) {
            // 70 is the code of "F". "GT" goes beyond it and is looked up as a device, while "68"
            // passes the loop and is read as hex.
            if (c.unicode() > 70) return qint16(getDeviceAddress(inner));
        }
        return hex(inner);
    }
    return hex(text);
}

}  // namespace qm
