#include "frame/SettingsKeys.h"

#include "frame/Rounding.h"
#include "frame/StartupLog.h"

#include <QMutex>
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

// The stored text as a whole number, when all of it (blanks aside) is one decimal number.
std::optional<qint64> wholeNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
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
