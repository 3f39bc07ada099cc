#include "frame/core/Settings.h"

#include "frame/core/AppVersion.h"
#include "frame/core/ByteText.h"
#include "frame/core/QmError.h"
#include "frame/core/SettingsKeys.h"
#include "frame/core/StartupLog.h"

#include <QHash>
#include <QMutex>
#include <QSettings>

#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace qm {

namespace {
const QString kSection = QStringLiteral("Settings");

// One store for the program's life: every read still asks it for the value, but finding the stored spelling of a
// key is a look-up in an index of the case-folded key names, built from the store's keys and built again after
// each write, so a read costs the same however many keys the store holds. Writes go to the file at once.
class Store {
public:
    static Store& instance() {
        static Store store;
        return store;
    }

    // The stored text; nothing when the key is absent.
    std::optional<QString> value(const QString& key) {
        const QMutexLocker lock(&mutex_);
        const QString k = existingKey(key);
        if (k.isEmpty()) return std::nullopt;
        return s_.value(k).toString();
    }
    bool exists(const QString& key) {
        const QMutexLocker lock(&mutex_);
        return !existingKey(key).isEmpty();
    }
    void save(const QString& key, const QString& value) {
        const QMutexLocker lock(&mutex_);
        const QString k = existingKey(key);
        s_.setValue(k.isEmpty() ? key : k, value);
        written();
    }
    void remove(const QString& key) {
        const QMutexLocker lock(&mutex_);
        const QString k = existingKey(key);
        if (k.isEmpty()) return;
        s_.remove(k);
        written();
    }
    QString fileName() {
        const QMutexLocker lock(&mutex_);
        return s_.fileName();
    }

private:
    Store() { s_.beginGroup(kSection); }

    void written() {
        s_.sync();
        indexed_ = false;
    }

    // The stored spelling of the key, compared without regard to case; empty when absent. The exact spelling
    // wins over another one that differs only in case.
    QString existingKey(const QString& key) {
        if (s_.contains(key)) return key;
        if (!indexed_) rebuildIndex();
        const auto it = index_.constFind(key.toCaseFolded());
        if (it == index_.cend()) return {};
        if (s_.contains(*it)) return *it;
        // Removed behind the wrappers' back (another QSettings on the same file): look again.
        rebuildIndex();
        return index_.value(key.toCaseFolded());
    }

    void rebuildIndex() {
        index_.clear();
        const QStringList keys = s_.childKeys();
        // Backwards, so that of two spellings that differ only in case the first one stays.
        for (auto it = keys.crbegin(); it != keys.crend(); ++it) index_.insert(it->toCaseFolded(), *it);
        indexed_ = true;
    }

    QMutex mutex_;
    QSettings s_{QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillmar"), QStringLiteral("Quillmar")};
    QHash<QString, QString> index_;  // case-folded key -> stored spelling
    bool indexed_ = false;
};
}  // namespace

QString GetSetting(const QString& key, const QString& defaultValue) {
    return Store::instance().value(key).value_or(defaultValue);
}

std::optional<QString> GetSettingText(const QString& key) { return Store::instance().value(key); }

qint64 GetSettingInt(const QString& key, qint64 defaultValue) {
    const std::optional<QString> text = Store::instance().value(key);
    if (!text) return defaultValue;
    const double v = std::nearbyint(ValLeadingNumber(*text));
    constexpr double lo = double(std::numeric_limits<qint64>::min());
    constexpr double hi = double(std::numeric_limits<qint64>::max());
    return v <= lo ? std::numeric_limits<qint64>::min() : v >= hi ? std::numeric_limits<qint64>::max() : qint64(v);
}

void SaveSetting(const QString& key, const QString& value) { Store::instance().save(key, value); }

void SaveSetting(const QString& key, qint64 value) { SaveSetting(key, QString::number(value)); }

void DeleteSetting(const QString& key) { Store::instance().remove(key); }

bool SettingExists(const QString& key) { return Store::instance().exists(key); }

QString settingsFilePath() { return Store::instance().fileName(); }

namespace {
const QString kOldKeyMissing = QStringLiteral("++OldKeyDoesNotExist++");

struct KeyRename {
    const char16_t* oldKey;
    const char16_t* newKey;  // empty: the old key is only deleted
};

// Keys of earlier versions and their names today, in the order they are moved.
constexpr std::array<KeyRename, 28> kKeyRenames{{
    {u"Timeout (ms):", u"ComTimeout"},
    {u"Transmission retries:", u"ComRetries"},
    {u"COM Port", u"ComPort"},
    {u"ExpertMode", u"AppExpertMode"},
    {u"TestMode", u"AppTestMode"},
    {u"Log I-Bus Messages", u"AddStartupLogEntryIbusMsgs"},
    {u"I-Bus Test Msg", u"AppIbusTestMsg"},
    {u"Filter out  \"Device status request\" and \"Device status ready\" messages", u"AppFilterDevStatusMsgs"},
    {u"Nav Type", u"navType"},
    {u"Region", u"navRegion"},
    {u"Chassis Number", u"navVIN"},
    {u"Series", u"navSeries"},
    {u"Model", u"navModel"},
    {u"BMW Assist", u"navBMWAssist"},
    {u"Auto Emergency Call", u"navAutoEmergencyCall"},
    {u"SMS number:", u"navSMSnumber"},
    {u"SMSC Centre:", u"navSMSCcentre"},
    {u"Cust. service:", u"navCustService"},
    {u"Widescreen", u"navWidescreen"},
    {u"Arrival Time", u"navArrivalTime"},
    {u"Language 1", u"navLanguage1"},
    {u"Language 2", u"navLanguage2"},
    {u"Language 3", u"navLanguage3"},
    {u"Gender 1", u"navGender1"},
    {u"Gender 2", u"navGender2"},
    {u"Gender 3", u"navGender3"},
    {u"AppFontGrid", u""},
    {u"AppFontTextBox", u""},
}};
}  // namespace

void MigrateSetting(const QString& oldKey, const QString& newKey) {
    const QString value = GetSetting(oldKey, kOldKeyMissing);
    if (!newKey.isEmpty() && value != kOldKeyMissing) SaveSetting(newKey, value);
    DeleteSetting(oldKey);
}

void UpdateRegistry() {
    WriteStartupLog(QStringLiteral("Updating registry..."));
    for (const KeyRename& r : kKeyRenames)
        MigrateSetting(QString::fromUtf16(r.oldKey), QString::fromUtf16(r.newKey));
    WriteStartupLog(QStringLiteral("Updating registry done."));
}

void CleanupWindowBoundsSettings() {
    const keys::NumberSetting& marker = keys::AppWindowBoundsTELoldValueDeletedByVersion;
    if (marker.read() == 0) {
        DeleteSetting(QStringLiteral("AppWindowBoundsTEL"));
        SaveSetting(marker.key(), qint64(kAppVersionNumber));
    }
    DeleteSetting(QStringLiteral("AppWindowBoundsRAD"));
}

QString getDefaultDataViewerFont() {
    return chain(u"getDefaultDataViewerFont", [] {
        return GetSetting(QStringLiteral("AppFontViewerDefault"), QStringLiteral("Lucida Console,10,0,0,0,0"));
    });
}

}  // namespace qm
