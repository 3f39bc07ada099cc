#include "frame/core/SettingsKeys.h"

#include "frame/core/ByteText.h"
#include "frame/core/LogSink.h"
#include "frame/core/Rounding.h"
#include "frame/core/StartupLog.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace qm::keys {

namespace {

QMutex g_reportedMutex;
QSet<QString> g_reported;  // case-folded keys already named in this run

// One line per key and run: a value read at every turn must not fill the log.
void reportUnusable(const QString& key, const QString& stored, const QString& why, const QString& used,
                    Report report = Report::StartupLog) {
    {
        const QMutexLocker lock(&g_reportedMutex);
        if (g_reported.contains(key.toCaseFolded())) return;
        g_reported.insert(key.toCaseFolded());
    }
    constexpr qsizetype kLongestShown = 40;
    const QString shown = stored.size() > kLongestShown ? stored.left(kLongestShown) + QChar(0x2026) : stored;
    const QString line =
        QStringLiteral("Setting \"%1\" ignored: \"%2\" %3; %4 is used instead.").arg(key, shown, why, used);
    if (report == Report::BusLog) WriteLogFile(QStringLiteral("! ") + line);
    else WriteStartupLog(line);
}

QString rangeText(qint64 minimum, qint64 maximum) {
    return QStringLiteral("is not a whole number from %1 to %2").arg(minimum).arg(maximum);
}

// A stored text as the program reads a number: its leading number ("&H1F" and "&O17" too, blanks within
// ignored), rounded to a whole number (halves to even).
struct Leading {
    bool found = false;            // the text starts with a number
    std::optional<qint64> number;  // nothing: beyond what 64 bits hold (or a double at all)
};

Leading leadingNumber(QString s) {
    // Read for every record the live view adds: the blanks go without a pattern being built for them.
    s.removeIf([](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
    if (s.startsWith(QLatin1Char('&'))) {
        static const QRegularExpression kBased(QStringLiteral("^&(?:[Hh][0-9A-Fa-f]|[Oo][0-7])"));
        if (!kBased.match(s).hasMatch()) return {};
        return {true, roundHalfEven(ValLeadingNumber(s))};
    }
    // Words such as "nan" and "inf" start with no number.
    static const QRegularExpression kDecimal(QStringLiteral("^[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[EeDd][+-]?\\d+)?"));
    const QRegularExpressionMatch m = kDecimal.match(s);
    if (!m.hasMatch()) return {};
    QString number = m.captured();
    number.replace(QLatin1Char('D'), QLatin1Char('E')).replace(QLatin1Char('d'), QLatin1Char('E'));
    const double value = number.toDouble();
    // 2^63, exact as a double: the first whole number that 64 bits cannot hold.
    constexpr double kBeyond64Bits = 9223372036854775808.0;
    if (!std::isfinite(value) || std::abs(value) >= kBeyond64Bits) return {true, std::nullopt};
    return {true, roundHalfEven(value)};
}

// The stored number when it is usable, with what to say when it is not.
struct Stored {
    std::optional<QString> text;  // nothing: the key is absent
    std::optional<qint64> number;
};

// A text that starts with no number reads as 0, as every number in the store.
Stored storedNumber(const QString& key) {
    Stored s;
    s.text = GetSettingText(key);
    if (!s.text) return s;
    const Leading leading = leadingNumber(*s.text);
    s.number = leading.found ? leading.number : 0;
    return s;
}

}  // namespace

qint64 NumberSetting::read(Report report) const {
    const QString k = key();
    const Stored s = storedNumber(k);
    if (!s.text) return defaultValue;
    if (s.number == 0 && zero != Zero::IsValue) {
        if (zero == Zero::SavesDefault) {
            // An interval of 0 no timer takes: the default goes over it, and the start-up log says so.
            reportUnusable(k, *s.text, QStringLiteral("reads as 0"), QString::number(defaultValue), report);
            SaveSetting(k, defaultValue);
        }
        return defaultValue;
    }
    if (s.number && *s.number < minimum && outside != Outside::Unusable) return minimum;
    if (s.number && *s.number > maximum && outside == Outside::Nearest) return maximum;
    if (s.number && *s.number >= minimum && *s.number <= maximum) return *s.number;
    reportUnusable(k, *s.text, rangeText(minimum, maximum), QString::number(defaultValue), report);
    return defaultValue;
}

std::optional<qint64> NumberSettingFamily::read(int number) const {
    const QString k = key(number);
    const std::optional<QString> text = GetSettingText(k);
    if (!text) return std::nullopt;
    const std::optional<qint64> whole = storedWholeNumber(*text);
    if (whole && *whole >= minimum && *whole <= maximum) return whole;
    reportUnusable(k, *text, rangeText(minimum, maximum), QStringLiteral("the program's own value"));
    return std::nullopt;
}

std::optional<qint64> storedWholeNumber(const QString& text) { return leadingNumber(text).number; }

QString TextSetting::read(bool (*usable)(const QString& text)) const {
    const QString k = key();
    const std::optional<QString> stored = GetSettingText(k);
    if (!stored || usable(*stored)) return stored.value_or(defaultText());
    reportUnusable(k, *stored, QStringLiteral("is not usable"), QLatin1Char('"') + defaultText() + QLatin1Char('"'));
    return defaultText();
}

void forgetReportedSettings() {
    const QMutexLocker lock(&g_reportedMutex);
    g_reported.clear();
}

}  // namespace qm::keys
