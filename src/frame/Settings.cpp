/*
 * Reads, writes, renames and deletes the program's settings in a per-user INI file, all within one
 * group. Each access opens a Store and first asks it for the stored spelling of the key, then
 * works on that spelling, so keys that differ only in case share one entry. Integers are saved as
 * text and parsed again on reading. The migration steps at the end are built on these same
 * routines.
 */
#include "frame/Settings.h"

#include "frame/AppVersion.h"
#include "frame/ByteText.h"
#include "frame/QmError.h"
#include "frame/StartupLog.h"

#include <QSettings>
#include <QStandardPaths>

#include <array>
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
        // An exact match wins over a key that differs only in case, and saves the walk through the
        // whole group.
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
    // Only an absent key gives the default; a key stored with an empty text gives that empty text.
    return k.isEmpty() ? defaultValue : st.s.value(k).toString();
}

qint64 GetSettingInt(const QString& key, qint64 defaultValue) {
    Store st;
    const QString k = st.existingKey(key);
    if (k.isEmpty()) return defaultValue;
    // nearbyint rounds halves to the even number in the default rounding mode: 2.5 gives 2 and 3.5
    // gives 4.
    const double v = std::nearbyint(ValLeadingNumber(st.s.value(k).toString()));
    constexpr double lo = double(std::numeric_limits<qint64>::min());
    // The largest qint64 has no exact double and becomes 2^63 here, one too many. Values from
    // there on must therefore be caught by the comparison below, as converting them to qint64
    // would overflow.
    constexpr double hi = double(std::numeric_limits<qint64>::max());
    return v <= lo ? std::numeric_limits<qint64>::min() : v >= hi ? std::numeric_limits<qint64>::max() : qint64(v);
}

void SaveSetting(const QString& key, const QString& value) {
    Store st;
    const QString k = st.existingKey(key);
    // Writing under the stored spelling keeps a second entry from appearing beside the first.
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

namespace {
// Returned as the default for an absent old key, so that an old key with an empty value is still
// moved.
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

// Overwrites a value already stored under the new key. The two names must differ by more than
// case: otherwise the save would land on the old spelling and the delete after it would remove the
// value.
void MigrateSetting(const QString& oldKey, const QString& newKey) {
    const QString value = GetSetting(oldKey, kOldKeyMissing);
    if (!newKey.isEmpty() && value != kOldKeyMissing) SaveSetting(newKey, value);
    DeleteSetting(oldKey);
}

void UpdateRegistry() {
    WriteStartupLog(QStringLiteral("Updating registry..."));
    // Running this again moves nothing, because the first pass has deleted the old keys.
    for (const KeyRename& r : kKeyRenames)
        MigrateSetting(QString::fromUtf16(r.oldKey), QString::fromUtf16(r.newKey));
    WriteStartupLog(QStringLiteral("Updating registry done."));
}

void CleanupWindowBoundsSettings() {
    const QString telephoneBounds = QStringLiteral("AppWindowBoundsTEL");
    const QString marker = telephoneBounds + QStringLiteral("oldValueDeletedByVersion");
    // The marker makes this a one-time step: once it holds a number other than 0, telephone bounds
    // saved later are kept.
    if (GetSettingInt(marker, 0) == 0) {
        DeleteSetting(telephoneBounds);
        SaveSetting(marker, qint64(kAppVersionNumber));
    }
    // This key has no marker and is deleted at every call.
    DeleteSetting(QStringLiteral("AppWindowBoundsRAD"));
}

QString getDefaultDataViewerFont() {
    return chain(u"getDefaultDataViewerFont", [] {
        return GetSetting(QStringLiteral("AppFontViewerDefault"), QStringLiteral("Lucida Console,10,0,0,0,0"));
    });
}

}  // namespace qm
