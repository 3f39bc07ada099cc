#include "frame/Settings.h"

#include "frame/ByteText.h"

#include <QSettings>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace qm {

namespace {
const QString kSection = QStringLiteral("Settings");

// A fresh store per call: nothing is cached between reads, and another instance's writes are seen.
struct Store {
    QSettings s{QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillmar"), QStringLiteral("Quillmar")};
    Store() { s.beginGroup(kSection); }

    // The stored spelling of the key, compared without regard to case; empty when absent.
    QString existingKey(const QString& key) {
        if (s.contains(key)) return key;
        const QStringList keys = s.childKeys();
        for (const QString& k : keys)
            if (k.compare(key, Qt::CaseInsensitive) == 0) return k;
        return {};
    }
};
}  // namespace

QString GetSetting(const QString& key, const QString& defaultValue) {
    Store st;
    const QString k = st.existingKey(key);
    return k.isEmpty() ? defaultValue : st.s.value(k).toString();
}

qint64 GetSettingInt(const QString& key, qint64 defaultValue) {
    Store st;
    const QString k = st.existingKey(key);
    if (k.isEmpty()) return defaultValue;
    const double v = std::nearbyint(ValLeadingNumber(st.s.value(k).toString()));
    constexpr double lo = double(std::numeric_limits<qint64>::min());
    constexpr double hi = double(std::numeric_limits<qint64>::max());
    return v <= lo ? std::numeric_limits<qint64>::min() : v >= hi ? std::numeric_limits<qint64>::max() : qint64(v);
}

void SaveSetting(const QString& key, const QString& value) {
    Store st;
    const QString k = st.existingKey(key);
    st.s.setValue(k.isEmpty() ? key : k, value);
}

void SaveSetting(const QString& key, qint64 value) { SaveSetting(key, QString::number(value)); }

void DeleteSetting(const QString& key) {
    Store st;
    const QString k = st.existingKey(key);
    if (!k.isEmpty()) st.s.remove(k);
}

bool SettingExists(const QString& key) { return !Store().existingKey(key).isEmpty(); }

QString settingsFilePath() { return Store().s.fileName(); }

}  // namespace qm
