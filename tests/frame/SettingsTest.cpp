/*
 * Exercises the settings store through the program's own functions: saving, reading with a
 * fallback, checking and deleting keys, then the start-up migrations that work on the same store.
 * Tests fill the store, call the function under test and read the result back through `GetSetting`
 * or `SettingExists`. Some also open a `QSettings` object on the same store, to see the stored key
 * names or to change values without `SaveSetting`. The migration tests run their function more
 * than once, because a later start must not undo what the user has stored since.
 */
#include "frame/core/AppVersion.h"
#include "frame/core/Settings.h"

#include "support/QtPrinters.h"
#include "support/SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QSettings>

using namespace qm;

namespace {
// Googletest builds a new fixture object for each test, so no test may count on keys another one
// has saved.
class Settings : public ::testing::Test {
protected:
    // Constructed before each test body and destroyed after it. The tests rely on starting with
    // their keys absent: the migration test expects no "ComRetries", although another test creates
    // it.
    qmtest::SettingsSandbox sandbox;
};

// The old key as it was stored, including the two blanks after "Filter out". The text must match
// the key `UpdateRegistry` looks for, or the value would stay behind.
const QString kFilterCaption =
    QStringLiteral("Filter out  \"Device status request\" and \"Device status ready\" messages");
}  // namespace

TEST_F(Settings, StoreLivesInTheTemporaryConfigFolder) {
    EXPECT_TRUE(settingsFilePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME"))) << settingsFilePath();
}

TEST_F(Settings, NumbersReadAsTheirLeadingNumber) {
    struct Case { const char* stored; qint64 read; };
    // The fallback 999 differs from each expected number, so it would show up if a stored text
    // were taken for a missing key. An empty text and "abc" are present values and read as 0.
    for (const Case& c : {Case{"12abc", 12}, Case{"", 0}, Case{"abc", 0}, Case{"300", 300}, Case{" 42 ", 42}}) {
        SaveSetting(QStringLiteral("ComTimeout"), QString::fromLatin1(c.stored));
        EXPECT_EQ(GetSettingInt(QStringLiteral("ComTimeout"), 999), c.read) << c.stored;
    }
    // Only here does the fallback count, as the key was never saved.
    EXPECT_EQ(GetSettingInt(QStringLiteral("NoSuchKey"), 7), 7);
}

TEST_F(Settings, KeysCompareWithoutRegardToCase) {
    SaveSetting(QStringLiteral("ComTimeout"), QStringLiteral("250"));
    EXPECT_EQ(GetSetting(QStringLiteral("comtimeout"), QString()), QStringLiteral("250"));
    SaveSetting(QStringLiteral("COMTIMEOUT"), QStringLiteral("260"));
    EXPECT_EQ(GetSetting(QStringLiteral("ComTimeout"), QString()), QStringLiteral("260"));
    // The existing spelling is kept: one key, not two.
    QSettings raw(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillmar"), QStringLiteral("Quillmar"));
    raw.beginGroup(QStringLiteral("Settings"));
    // `childKeys` lists the names as stored, so this comparison fails both on a second spelling
    // and on a changed one.
    EXPECT_EQ(raw.childKeys(), QStringList{QStringLiteral("ComTimeout")});
    DeleteSetting(QStringLiteral("comTIMEout"));
    EXPECT_FALSE(SettingExists(QStringLiteral("ComTimeout")));
}

// Settings the program reads again and again while it runs (the live view's cap, the replay's chunk size): a
// change, by the program or by another handle on the same store, counts from the very next read.
TEST_F(Settings, AValueChangedWhileRunningCountsFromTheNextRead) {
    // Stays open through the whole loop. `QSettings` objects on the same file within one process
    // see each other's changes at once, so no `sync()` is needed between the steps.
    QSettings other(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillmar"), QStringLiteral("Quillmar"));
    other.beginGroup(QStringLiteral("Settings"));
    for (const QString& key : {QStringLiteral("ComMaxLiveDataRecords"), QStringLiteral("AppBINfileReadChunkSize")}) {
        EXPECT_EQ(GetSettingInt(key, 128), 128) << key;
        SaveSetting(key, 500);
        EXPECT_EQ(GetSettingInt(key, 128), 500) << key;
        // Must overwrite the 500 under the existing spelling. Had it added a second entry, that 40
        // would outlive the removal below and the reads expecting 128 would find it.
        SaveSetting(key.toLower(), 40);
        EXPECT_EQ(GetSettingInt(key, 128), 40) << key;
        EXPECT_EQ(GetSettingInt(key.toUpper(), 128), 40) << key;
        other.setValue(key, QStringLiteral("7"));
        EXPECT_EQ(GetSettingInt(key, 128), 7) << key;
        other.remove(key);
        EXPECT_EQ(GetSettingInt(key, 128), 128) << key;
        EXPECT_EQ(GetSettingInt(key.toLower(), 128), 128) << key;
        // Saving after the removal checks that the key's absence, just read twice, is not
        // remembered.
        SaveSetting(key, 9);
        EXPECT_EQ(GetSettingInt(key.toLower(), 128), 9) << key;
    }
}

// Many keys: each read finds its own key's value in any case; of two spellings the exact one wins.
TEST_F(Settings, EveryKeyOfALargeStoreIsFoundInAnyCase) {
    constexpr int kKeys = 40;
    for (int n = 0; n < kKeys; ++n) SaveSetting(QStringLiteral("Key%1Name").arg(n), QString::number(n));
    QSettings raw(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillmar"), QStringLiteral("Quillmar"));
    raw.beginGroup(QStringLiteral("Settings"));
    // Written through `QSettings` directly, since `SaveSetting` would reuse the spelling
    // "Key7Name" and replace its 7.
    raw.setValue(QStringLiteral("KEY7NAME"), QStringLiteral("second spelling"));
    for (int n = 0; n < kKeys; ++n) {
        // With two spellings stored, "key7name" matches neither exactly, so key 7 is left to the
        // exact reads below.
        if (n == 7) continue;
        const QString key = QStringLiteral("Key%1Name").arg(n);
        EXPECT_EQ(GetSetting(key.toLower(), QString()), QString::number(n)) << key;
        EXPECT_EQ(GetSetting(key.toUpper(), QString()), QString::number(n)) << key;
    }
    EXPECT_EQ(GetSetting(QStringLiteral("Key7Name"), QString()), QStringLiteral("7"));
    EXPECT_EQ(GetSetting(QStringLiteral("KEY7NAME"), QString()), QStringLiteral("second spelling"));
    // The saved keys run from 0 to 39, so number 40 is the first one missing.
    EXPECT_EQ(GetSetting(QStringLiteral("Key%1Name").arg(kKeys), QStringLiteral("none")), QStringLiteral("none"));
    DeleteSetting(QStringLiteral("key15name"));
    EXPECT_FALSE(SettingExists(QStringLiteral("Key15Name")));
    // Deleting one key must leave its neighbour findable.
    EXPECT_EQ(GetSetting(QStringLiteral("KEY16NAME"), QString()), QStringLiteral("16"));
}

TEST_F(Settings, DeletingAMissingKeyIsSilent) {
    DeleteSetting(QStringLiteral("NeverWritten"));
    EXPECT_FALSE(SettingExists(QStringLiteral("NeverWritten")));
}

TEST_F(Settings, MigrationMovesOldValuesAndDropsOldKeys) {
    SaveSetting(QStringLiteral("Timeout (ms):"), QStringLiteral("450"));
    // The new key already holds 300 when the old one holds 450. The expected result is 450: the
    // moved value replaces the one present.
    SaveSetting(QStringLiteral("ComTimeout"), QStringLiteral("300"));
    SaveSetting(QStringLiteral("COM Port"), QString(""));  // an empty old value still creates the new key
    SaveSetting(kFilterCaption, QStringLiteral("1"));
    SaveSetting(QStringLiteral("AppFontGrid"), QStringLiteral("Arial,8,0,0,0,0"));
    SaveSetting(QStringLiteral("Gender 3"), QStringLiteral("2"));

    UpdateRegistry();

    struct Case { const char* key; bool exists; const char* value; };
    // Rows for absent keys carry an unused empty value. "ComRetries" stays absent because its old
    // key was never saved: migration creates no new key without an old value.
    for (const Case& c : {Case{"ComTimeout", true, "450"}, Case{"Timeout (ms):", false, ""},
                          Case{"ComPort", true, ""}, Case{"COM Port", false, ""},
                          Case{"AppFilterDevStatusMsgs", true, "1"}, Case{"AppFontGrid", false, ""},
                          Case{"navGender3", true, "2"}, Case{"Gender 3", false, ""},
                          Case{"ComRetries", false, ""}}) {
        EXPECT_EQ(SettingExists(QString::fromLatin1(c.key)), c.exists) << c.key;
        if (c.exists) {
            // The fallback "?" tells a stored empty value, as for "ComPort", from a missing key.
            EXPECT_EQ(GetSetting(QString::fromLatin1(c.key), QStringLiteral("?")), QString::fromLatin1(c.value)) << c.key;
        }
    }
    EXPECT_FALSE(SettingExists(kFilterCaption));

    // Later starts find nothing to move and leave the new keys alone.
    SaveSetting(QStringLiteral("ComTimeout"), QStringLiteral("500"));
    // "Timeout (ms):" is gone by now, so 500 stays and 450 does not return.
    UpdateRegistry();
    EXPECT_EQ(GetSetting(QStringLiteral("ComTimeout"), QString()), QStringLiteral("500"));
}

TEST_F(Settings, MigrationCoversEveryOldKeyInOrder) {
    const QList<std::pair<QString, QString>> pairs{
        {"Timeout (ms):", "ComTimeout"}, {"Transmission retries:", "ComRetries"}, {"COM Port", "ComPort"},
        {"ExpertMode", "AppExpertMode"}, {"TestMode", "AppTestMode"}, {"Log I-Bus Messages", "AddStartupLogEntryIbusMsgs"},
        {"I-Bus Test Msg", "AppIbusTestMsg"}, {kFilterCaption, "AppFilterDevStatusMsgs"}, {"Nav Type", "navType"},
        {"Region", "navRegion"}, {"Chassis Number", "navVIN"}, {"Series", "navSeries"}, {"Model", "navModel"},
        {"BMW Assist", "navBMWAssist"}, {"Auto Emergency Call", "navAutoEmergencyCall"},
        {"SMS number:", "navSMSnumber"}, {"SMSC Centre:", "navSMSCcentre"}, {"Cust. service:", "navCustService"},
        {"Widescreen", "navWidescreen"}, {"Arrival Time", "navArrivalTime"}, {"Language 1", "navLanguage1"},
        {"Language 2", "navLanguage2"}, {"Language 3", "navLanguage3"}, {"Gender 1", "navGender1"},
        {"Gender 2", "navGender2"}, {"Gender 3", "navGender3"}};
    // Each old key gets its position in the list as its value, so a value moved to the wrong key
    // is noticed: "Region" is entry 9, and "navRegion" must then read "9".
    for (int i = 0; i < pairs.size(); ++i) SaveSetting(pairs[i].first, QString::number(i));
    UpdateRegistry();
    for (int i = 0; i < pairs.size(); ++i) {
        EXPECT_FALSE(SettingExists(pairs[i].first)) << pairs[i].first;
        EXPECT_EQ(GetSetting(pairs[i].second, QString()), QString::number(i)) << pairs[i].second;
    }
    // The font keys of old versions are only deleted.
    SaveSetting(QStringLiteral("AppFontTextBox"), QStringLiteral("x"));
    UpdateRegistry();
    EXPECT_FALSE(SettingExists(QStringLiteral("AppFontTextBox")));
}

TEST_F(Settings, MigrateSettingMarkerAndDeleteOnly) {
    // An old key that happens to hold the marker text counts as missing.
    SaveSetting(QStringLiteral("Old"), QStringLiteral("++OldKeyDoesNotExist++"));
    // The marker text is not carried over to "New", yet "Old" must no longer exist afterwards.
    MigrateSetting(QStringLiteral("Old"), QStringLiteral("New"));
    EXPECT_FALSE(SettingExists(QStringLiteral("New")));
    EXPECT_FALSE(SettingExists(QStringLiteral("Old")));

    SaveSetting(QStringLiteral("Old"), QStringLiteral("v"));
    // An empty new name asks for deletion alone, so the value "v" is dropped.
    MigrateSetting(QStringLiteral("Old"), QString());
    EXPECT_FALSE(SettingExists(QStringLiteral("Old")));

    MigrateSetting(QStringLiteral("Missing"), QStringLiteral("New"));  // nothing to move, nothing raised
    EXPECT_FALSE(SettingExists(QStringLiteral("New")));
}

TEST_F(Settings, WindowBoundsCleanup) {
    const QString marker = QStringLiteral("AppWindowBoundsTELoldValueDeletedByVersion");
    // Pins the version because the marker's expected text below is spelled out; a new version
    // number needs both changed.
    EXPECT_EQ(kAppVersionNumber, 20090183);

    SaveSetting(QStringLiteral("AppWindowBoundsTEL"), QStringLiteral("1,2,3,4,0"));
    SaveSetting(QStringLiteral("AppWindowBoundsRAD"), QStringLiteral("1,2,3,4,0"));
    // First run, with no marker yet: both windows' bounds go and the version is stored as the
    // marker.
    CleanupWindowBoundsSettings();
    EXPECT_FALSE(SettingExists(QStringLiteral("AppWindowBoundsTEL")));
    EXPECT_FALSE(SettingExists(QStringLiteral("AppWindowBoundsRAD")));
    EXPECT_EQ(GetSetting(marker, QString()), QStringLiteral("20090183"));

    // Once the marker is set the telephone window keeps its bounds; the radio window never does.
    SaveSetting(QStringLiteral("AppWindowBoundsTEL"), QStringLiteral("5,6,7,8,0"));
    SaveSetting(QStringLiteral("AppWindowBoundsRAD"), QStringLiteral("5,6,7,8,0"));
    // Second run, with the marker in place, so the two keys now fare differently.
    CleanupWindowBoundsSettings();
    EXPECT_EQ(GetSetting(QStringLiteral("AppWindowBoundsTEL"), QString()), QStringLiteral("5,6,7,8,0"));
    EXPECT_FALSE(SettingExists(QStringLiteral("AppWindowBoundsRAD")));
}

TEST_F(Settings, DefaultDataViewerFont) {
    EXPECT_EQ(getDefaultDataViewerFont(), QStringLiteral("Lucida Console,10,0,0,0,0"));
    // A stored font is returned unchanged in place of the built-in one.
    SaveSetting(QStringLiteral("AppFontViewerDefault"), QStringLiteral("DejaVu Sans Mono,9,1,0,0,0"));
    EXPECT_EQ(getDefaultDataViewerFont(), QStringLiteral("DejaVu Sans Mono,9,1,0,0,0"));
}
