/*
 * Formats numbers and dates by pattern, with signs, separators and names taken from the given
 * locale. formatNumber rounds the value to digit strings first and then lays them into the
 * pattern, through groupDigits when the integer part has a comma and through layIntoPlaceholders
 * otherwise. The date functions are independent of that; generalDateTime builds on longTime.
 */
#include "bus/NumberFormat.h"

#include <QRegularExpression>

#include <cmath>

namespace qm {

namespace {
bool isPlaceholder(QChar c) {
    return c == u'#' || c == u'0';
}

// The integer digits laid into the placeholders from the right; literals among them stay where they stand and
// digits left over go in front of the leftmost placeholder.
QString layIntoPlaceholders(QStringView intPattern, const QString& digits) {
    QString out;
    qsizetype next = digits.size();  // digits[0, next) are still to be placed
    qsizetype leftmost = -1;
    for (qsizetype i = 0; i < intPattern.size(); ++i)
        if (isPlaceholder(intPattern[i])) {
            leftmost = i;
            break;
        }
    for (qsizetype i = intPattern.size() - 1; i >= 0; --i) {
        const QChar c = intPattern[i];
        if (!isPlaceholder(c)) {
            out.prepend(c);
            continue;
        }
        // The leftmost placeholder takes all remaining digits, so none are lost: 12345 in "00-00"
        // gives "123-45", while 7 gives "00-07".
        if (i == leftmost && next > 1) {
            out.prepend(QStringView(digits).left(next));
            next = 0;
        } else if (next > 0) {
            out.prepend(digits[--next]);
        } else if (c == u'0') {
            out.prepend(u'0');
        }
    }
    return out;
}

// Counts from the right, so the first group may be shorter: "1234567" becomes 1, 234 and 567.
// Empty digits stay empty.
QString groupDigits(const QString& digits, const QString& separator) {
    QString out;
    out.reserve(digits.size() + digits.size() / 3 * separator.size());
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}
}  // namespace

// The part from the first to the last placeholder is formatted and the text around it is copied.
// In an English locale 1234.5 with "#,##0.00" scales to 123450 and gives "1,234.50".
QString formatNumber(double value, QStringView pattern, const QLocale& locale) {
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i)
        if (isPlaceholder(pattern[i])) {
            if (first < 0) first = i;
            last = i;
        }
    // Without a placeholder the pattern is the result and the value is not used.
    if (first < 0) return pattern.toString();

    const QStringView section = pattern.mid(first, last - first + 1);
    const qsizetype point = section.indexOf(u'.');
    const QStringView intPattern = point < 0 ? section : section.left(point);
    const QStringView fracPattern = point < 0 ? QStringView() : section.mid(point + 1);
    const bool grouping = intPattern.contains(u',');
    int decimals = 0;
    for (QChar c : fracPattern) decimals += isPlaceholder(c);

    // Round half away from zero, in whole units of the last decimal.
    const double magnitude = std::abs(value) * std::pow(10.0, decimals);
    QString intDigits;
    QString fracDigits;
    // Below this bound, just under 2 to the power 53, a double holds whole numbers exactly and the
    // result fits qint64. Larger and non-finite values take the text route instead.
    if (std::isfinite(magnitude) && magnitude < 9.0e15) {
        const auto scaled = static_cast<qint64>(std::floor(magnitude + 0.5));
        qint64 unit = 1;
        for (int i = 0; i < decimals; ++i) unit *= 10;
        const qint64 whole = scaled / unit;
        // Zero leaves the integer digits empty, so the pattern decides whether it shows: 0.5 gives
        // ".50" with "#.00" and "0.50" with "0.00".
        if (whole > 0) intDigits = QString::number(whole);
        if (decimals > 0) fracDigits = QString::number(scaled % unit).rightJustified(decimals, u'0');
    } else {
        const QString text = QString::number(std::abs(value), 'f', decimals);
        const qsizetype dot = text.indexOf(u'.');
        intDigits = dot < 0 ? text : text.left(dot);
        if (dot >= 0) fracDigits = text.mid(dot + 1);
        if (intDigits == u"0") intDigits.clear();
    }
    // The sign depends on the rounded digits, so -0.001 with "0.00" gives "0.00" without a minus.
    const bool negative = value < 0 && (!intDigits.isEmpty() || fracDigits.count(u'0') != fracDigits.size());

    // Optional decimals ("#") that are trailing zeros are dropped.
    int keep = decimals;
    int placeholderIndex = decimals;
    // Walks back from the last decimal and stops at a "0" placeholder or a nonzero digit. For 0.5
    // with "0.##" the digits "50" shrink to "5".
    for (qsizetype i = fracPattern.size() - 1; i >= 0 && keep > 0; --i) {
        if (!isPlaceholder(fracPattern[i])) continue;
        --placeholderIndex;
        if (fracPattern[i] != u'#' || fracDigits[placeholderIndex] != u'0') break;
        keep = placeholderIndex;
    }
    fracDigits.truncate(keep);

    QString out;
    if (negative) out += locale.negativeSign();
    out += pattern.left(first);
    if (grouping) {
        int minDigits = 0;
        // Each "0" asks for one digit at least: 12 with "0,000" is padded to "0012" and reads
        // "0,012" in an English locale.
        for (QChar c : intPattern) minDigits += c == u'0';
        out += groupDigits(intDigits.rightJustified(minDigits, u'0'), locale.groupSeparator());
    } else {
        out += layIntoPlaceholders(intPattern, intDigits);
    }
    // The point stays even when all decimals were dropped: 3 with "0.##" gives "3.".
    if (point >= 0) out += locale.decimalPoint() + fracDigits;
    out += pattern.mid(last + 1);
    return out;
}

QString formatDateTime(const QDateTime& at, QStringView pattern, const QLocale& locale) {
    const QDate date = at.date();
    const QTime time = at.time();
    QString out;
    qsizetype i = 0;
    // Moves i only on a match, so each pass of the loop uses up one token or one plain character.
    auto take = [&](QStringView token) {
        if (!pattern.mid(i).startsWith(token)) return false;
        i += token.size();
        return true;
    };
    auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    while (i < pattern.size()) {
        // Longer tokens must be tried before their shorter beginnings, or "MMMM" would print the
        // month number twice. Case separates "MM" for months from "mm" for minutes; text matching
        // no token is copied.
        if (take(u"yyyy")) out += QString::number(date.year()).rightJustified(4, u'0');
        else if (take(u"MMMM")) out += locale.monthName(date.month(), QLocale::LongFormat);
        else if (take(u"MM")) out += two(date.month());
        else if (take(u"dddd")) out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
        else if (take(u"dd")) out += two(date.day());
        else if (take(u"hh")) out += two(time.hour());
        else if (take(u"mm")) out += two(time.minute());
        else if (take(u"ss")) out += two(time.second());
        else out += pattern[i++];
    }
    return out;
}

QString generalDateTime(const QDateTime& at, const QLocale& locale) {
    const QString date = locale.toString(at.date(), QLocale::ShortFormat);
    // A time of exactly midnight counts as a date without a time.
    if (at.time() == QTime(0, 0)) return date;
    return date + QLatin1Char(' ') + longTime(at.time(), locale);
}

// Edits the locale's own pattern, so "h:mm:ss t" becomes "h:mm:ss" and the field order of the
// locale is kept.
QString longTime(QTime time, const QLocale& locale) {
    // The long time format with seconds, without its time-zone field: a bare time names no zone.
    static const QRegularExpression zone(QStringLiteral("\\s*t+"));
    const QString timeFormat = locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
    return locale.toString(time, timeFormat);
}

QString longDate(QDate date, const QLocale& locale) { return locale.toString(date, QLocale::LongFormat); }

int fourDigitYear(int twoDigitYear) {
    // The second modulo brings negative input into 0 to 99: -1 becomes 99 and gives 1999. Full
    // years lose their century, so 1920 gives 2020.
    const int yy = ((twoDigitYear % 100) + 100) % 100;
    return yy >= 30 ? 1900 + yy : 2000 + yy;
}

}  // namespace qm
