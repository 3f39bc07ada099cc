/*
 * Turns what the update server and the settings supply into values the check can use, and numbers
 * into texts for the user. The functions keep no state between calls. The version file's bytes
 * become one padded list of fields, and the version functions read that list by position, with an
 * offset that shifts them to another group of fields in the same record. Content that breaks a
 * rule either raises an error or comes back as an empty list, an invalid address or false, so
 * callers have to check both ways.
 */
#include "update/UpdateFormats.h"

#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/QmError.h"
#include "frame/core/Rounding.h"

#include <QDate>
#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace qm {

namespace {
// Day 0 of the stored dates, so 1 January 1900 is day 2.
const QDate kDayZero(1899, 12, 30);

// The bound of 9.0e15 stays below 2^53, where a double still holds every whole number exactly;
// infinities and NaN raise the same overflow error.
qint64 leadingWholeNumber(const QString& field) {
    const double value = ValLeadingNumber(field);
    if (!std::isfinite(value) || std::fabs(value) > 9.0e15) raiseError(err::Overflow);
    return roundHalfEven(value);
}

// The empty test has to come first, because front() needs at least one character.
bool isCommentLine(const QString& line) {
    return line.isEmpty() || QStringLiteral("!;'<").contains(line.front());
}
}  // namespace

QStringList versionRecord(const QByteArray& fileText, const QString& appTitle) {
    const QString text = fromCp1252(fileText);
    // The loop has no step of its own: takeLine shortens the rest, which ends it.
    for (QStringView rest(text); !rest.isEmpty();) {
        const QString line = trimBlanks(takeLine(rest)).toString();
        if (isCommentLine(line)) continue;
        QStringList fields = line.split(QLatin1Char(','));
        // Only the line as a whole was trimmed, so a blank between the title and its comma
        // prevents a match. The first matching line wins.
        if (fields.first().compare(appTitle, Qt::CaseInsensitive) != 0) continue;
        while (fields.size() < kVersionFields) fields.append(QString());
        // Fields past the eleventh are dropped.
        return fields.mid(0, kVersionFields);
    }
    return {};
}

QStringList readVersionInfo(const QString& path, const QString& appTitle) {
    return chain(u"readVersionInfo", [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) raiseError(err::FileNotFound, QStringLiteral("File not found: ") + path);
        if (file.size() > kMaxVersionFileBytes) raiseError(err::InvalidPropertyValue, QStringLiteral("The version file is too large."));
        // The limit is repeated here in case the file grew after its size was read.
        return versionRecord(file.read(kMaxVersionFileBytes), appTitle);
    });
}

// Fields 2, 5 and 13 give 20050013. Numbers sort like versions only while minor stays below 1000
// and revision below 10000.
qint32 offeredVersionNumber(const QStringList& fields, int offset) {
    const qint64 number = leadingWholeNumber(fields.value(1 + offset)) * 10000000 +
                          leadingWholeNumber(fields.value(2 + offset)) * 10000 +
                          leadingWholeNumber(fields.value(3 + offset));
    if (number > INT32_MAX || number < INT32_MIN) raiseError(err::Overflow);
    return qint32(number);
}

QString offeredVersionDigits(const QStringList& fields, int offset) {
    QString text = QStringLiteral("%1.%2.%3")
                       .arg(leadingWholeNumber(fields.value(1 + offset)))
                       .arg(leadingWholeNumber(fields.value(2 + offset)))
                       .arg(leadingWholeNumber(fields.value(3 + offset)));
    // The field at 4 + offset is not part of the version text.
    const QString extra = fields.value(5 + offset);
    if (!extra.isEmpty()) text += QLatin1Char('.') + extra;
    return text;
}

QString offeredVersionText(const QStringList& fields, int offset) {
    return fields.value(0) + QStringLiteral(" v") + offeredVersionDigits(fields, offset);
}

bool isPlainPackageName(const QString& name) {
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,120}$"));
    return name != QLatin1String(".") && name != QLatin1String("..") && rule.match(name).hasMatch();
}

QUrl usableServerUrl(const QString& setting, QString* why) {
    const auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return QUrl();
    };
    const QUrl url(setting.trimmed(), QUrl::StrictMode);
    // Tested before validity, since an empty address is invalid too and would get the wrong
    // message.
    if (setting.trimmed().isEmpty()) return refuse(QStringLiteral("No update server is set."));
    if (!url.isValid() || url.host().isEmpty())
        return refuse(QStringLiteral("The update server address is not a valid address: ") + setting);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return url;
    if (scheme == QLatin1String("http")) {
        const QString host = url.host().toLower();
        // Parses literal addresses only and looks up no names, so a host name other than localhost
        // leaves it null and is refused over http.
        const QHostAddress address(host);
        if (host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback())) return url;
        return refuse(QStringLiteral("The update server must be reached over https; plain http is only used for this "
                                     "machine: ") + setting);
    }
    return refuse(QStringLiteral("The update server address must start with https://: ") + setting);
}

QUrl serverFileUrl(const QUrl& base, const QString& folder, const QString& fileName) {
    QUrl url = base;
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    path += QLatin1Char('/') + folder + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
    // The path is already percent-encoded; the default mode would encode its percent signs again,
    // turning %20 into %2520.
    url.setPath(path, QUrl::TolerantMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QString GetFileName(const QString& address) {
    return address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
}

qint32 statusFromTag(const QString& tag) {
    const qsizetype colon = tag.indexOf(QLatin1Char(':'));
    // Covers both a missing colon (-1) and one in first place (0).
    if (colon < 1) return 0;
    return clampedRound<qint32>(ValLeadingNumber(tag.left(colon)));
}

QString firstHeaderLine(const QString& header) {
    const qsizetype end = header.indexOf(QStringLiteral("\r\n"));
    return end < 0 ? header : header.left(end);
}

QString FormatDataSize(qint64 bytes) {
    const QLocale locale;
    const struct {
        qint64 limit;
        const char* unit;
    } units[] = {{1073741824LL, " GB"}, {1048576LL, " MB"}, {1024LL, " kB"}};
    // Largest unit first with a strict comparison: 1536 reads as 1.5 kB in an English format,
    // while exactly 1048576 reads as 1024.0 kB.
    for (const auto& u : units)
        if (bytes > u.limit) return locale.toString(double(bytes) / double(u.limit), 'f', 1) + QLatin1String(u.unit);
    return locale.toString(bytes) + QStringLiteral(" B");
}

QString FormatRemainingTime(qint64 seconds, const QString& hours, const QString& minutes, const QString& secs) {
    const QString token = QStringLiteral("%%time");
    // 5400 s is 1.5 hours and shows as 2; exactly 3600 s falls through to the minutes template as
    // 60.
    if (seconds > 3600) return QString(hours).replace(token, QString::number(roundHalfEven(seconds / 3600.0)));
    if (seconds > 60) return QString(minutes).replace(token, QString::number(roundHalfEven(seconds / 60.0)));
    return QString(secs).replace(token, QString::number(seconds));
}

// An invalid date also gives 0, as daysTo does.
qint64 dayNumber(const QDate& date) { return kDayZero.daysTo(date); }

QDate dateOfDayNumber(qint64 day) { return kDayZero.addDays(day); }

}  // namespace qm
