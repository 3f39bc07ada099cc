#include "frame/core/SettingsKeys.h"

#include "frame/core/ByteText.h"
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

// One start-up log line per key and run: a value read at every turn must not fill the log.
void reportUnusable(const QString& key, const QString& stored, const QString& why, const QString& used) {
    {
        const QMutexLocker lock(&g_reportedMutex);
        if (g_reported.contains(key.toCaseFolded())) return;
        g_reported.insert(key.toCaseFolded());
    }
    constexpr qsizetype kLongestShown = 40;
    const QString shown = stored.size() > kLongestShown ? stored.left(kLongestShown) + QChar(0x2026) : stored;
    WriteStartupLog(QStringLiteral("Setting \"%1\" ignored: \"%2\" %3; %4 is used instead.").arg(key, shown, why, used));
}

QString rangeText(qint64 minimum, qint64 maximum) {
    return QStringLiteral("is not a whole number from %1 to %2").arg(minimum).arg(maximum);
}

// The stored text read as the program reads a number: its leading number ("&H1F" and "&O17" too, blanks within
// ignored), rounded to a whole number (halves to even). Nothing when the text starts with no number, or with one
// too large for a double.
std::optional<qint64> wholeNumber(QString s) {
    // Read for every record the live view adds: the blanks go without a pattern being built for them.
    s.removeIf([](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
    if (s.startsWith(QLatin1Char('&'))) {
        static const QRegularExpression kBased(QStringLiteral("^&(?:[Hh][0-9A-Fa-f]|[Oo][0-7])"));
        if (!kBased.match(s).hasMatch()) return std::nullopt;
        return roundHalfEven(ValLeadingNumber(s));
    }
    static const QRegularExpression kDecimal(QStringLiteral("^[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[EeDd][+-]?\\d+)?"));
    const QRegularExpressionMatch m = kDecimal.match(s);
    if (!m.hasMatch()) return std::nullopt;
    QString number = m.captured();
    number.replace(QLatin1Char('D'), QLatin1Char('E')).replace(QLatin1Char('d'), QLatin1Char('E'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return roundHalfEven(value);
}

// The stored number when it is usable, with what to say when it is not.
struct Stored {
    std::optional<QString> text;  // nothing: the key is absent
    std::optional<qint64> number;
};

Stored storedNumber(const QString& key) {
    Stored s;
    s.text = GetSettingText(key);
    if (s.text) s.number = wholeNumber(*s.text);
    return s;
}

}  // namespace

qint64 NumberSetting::read() const {
    const QString k = key();
    const Stored s = storedNumber(k);
    if (!s.text) return defaultValue;
    if (s.number == 0 && zero != Zero::IsValue) {
        if (zero == Zero::SavesDefault) SaveSetting(k, defaultValue);
        return defaultValue;
    }
    if (s.number && *s.number >= minimum && *s.number <= maximum) return *s.number;
    reportUnusable(k, *s.text, rangeText(minimum, maximum), QString::number(defaultValue));
    return defaultValue;
}

std::optional<qint64> NumberSettingFamily::read(int number) const {
    const QString k = key(number);
    const Stored s = storedNumber(k);
    if (!s.text) return std::nullopt;
    if (s.number && *s.number >= minimum && *s.number <= maximum) return s.number;
    reportUnusable(k, *s.text, rangeText(minimum, maximum), QStringLiteral("the program's own value"));
    return std::nullopt;
}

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
