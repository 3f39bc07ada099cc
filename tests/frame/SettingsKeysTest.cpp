// The number settings read through their keys: a text that starts with no number reads as 0; a number that lies
// outside its key's range gives the default and names the key once in the start-up log; nothing else happens.
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "frame/core/StartupLog.h"

#include "support/ProgramStateGuard.h"
#include "support/RecordingDialogs.h"
#include "support/SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace qm;

namespace {

class SettingsKeys : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(startupLogPath());
        app::StartupLogging = true;
    }
    void TearDown() override { QFile::remove(startupLogPath()); }

    static QStringList logLinesNaming(const QString& key) {
        QFile f(startupLogPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList found;
        for (const QString& line : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n")))
            if (line.contains(QLatin1Char('"') + key + QLatin1Char('"'))) found.append(line);
        return found;
    }
    // Numbers no key takes: beyond its range, or beyond any whole number at all.
    static QStringList garbageFor(const keys::NumberSetting& s) {
        QStringList values{QStringLiteral("1e308"), QStringLiteral("-1e308"), QStringLiteral("1e999"),
                           QStringLiteral("99999999999999999999")};
        // Just beyond the range, unless a number there reads as the range's end; below it, unless that is a 0
        // with a meaning of its own.
        if (s.outside != keys::Outside::Nearest)
            values << QStringLiteral("&HFFFFFFFFFFFFFFFFFFFF") << QString::number(s.maximum + 1);
        if (s.outside == keys::Outside::Unusable)
            values << QString::number(s.minimum - 1 == 0 && s.zero != keys::Zero::IsValue ? -1 : s.minimum - 1);
        return values;
    }

    qmtest::SettingsSandbox sandbox;
    qmtest::ProgramStateGuard state;
    qmtest::RecordingDialogs dialogs;
};

TEST_F(SettingsKeys, EveryKeyDeclaresADefaultWithinItsRange) {
    QStringList names;
    for (const keys::NumberSetting& s : keys::kNumberSettings) {
        EXPECT_LE(s.minimum, s.maximum) << s.key().toStdString();
        EXPECT_GE(s.defaultValue, s.minimum) << s.key().toStdString();
        EXPECT_LE(s.defaultValue, s.maximum) << s.key().toStdString();
        EXPECT_FALSE(names.contains(s.key(), Qt::CaseInsensitive)) << "declared twice: " << s.key().toStdString();
        names.append(s.key());
    }
}

TEST_F(SettingsKeys, AGarbageValueGivesTheDefaultAndNamesTheKeyOnce) {
    for (const keys::NumberSetting& s : keys::kNumberSettings) {
        for (const QString& stored : garbageFor(s)) {
            SCOPED_TRACE((s.key() + QStringLiteral(" = \"") + stored + u'"').toStdString());
            qmtest::SettingsSandbox::clear();
            QFile::remove(startupLogPath());
            SaveSetting(s.key(), stored);
            EXPECT_EQ(s.read(), s.defaultValue);
            EXPECT_EQ(s.read(), s.defaultValue);
            EXPECT_EQ(GetSetting(s.key(), QStringLiteral("gone")), stored) << "the stored value is left as it was";
            const QStringList lines = logLinesNaming(s.key());
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines[0].contains(QStringLiteral("ignored"))) << lines[0].toStdString();
            EXPECT_TRUE(lines[0].contains(QString::number(s.defaultValue) + QStringLiteral(" is used instead")))
                << lines[0].toStdString();
        }
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(SettingsKeys, ValuesInTheRangeAreReadAsStoredAndAnAbsentKeyQuietlyGivesTheDefault) {
    for (const keys::NumberSetting& s : keys::kNumberSettings) {
        SCOPED_TRACE(s.key().toStdString());
        qmtest::SettingsSandbox::clear();
        EXPECT_EQ(s.read(), s.defaultValue);
        for (const qint64 value : {s.minimum, s.maximum, s.defaultValue}) {
            if (value == 0 && s.zero != keys::Zero::IsValue) continue;
            SaveSetting(s.key(), value);
            EXPECT_EQ(s.read(), value);
            SaveSetting(s.key(), QStringLiteral(" %1.0 ").arg(value));  // blanks and decimals as the store writes
            EXPECT_EQ(s.read(), value);
        }
        // Fractions round halves to even, as every number the program reads.
        if (s.minimum <= 2 && s.maximum >= 2 && s.zero == keys::Zero::IsValue) {
            SaveSetting(s.key(), QStringLiteral("2.5"));
            EXPECT_EQ(s.read(), 2);
            SaveSetting(s.key(), QStringLiteral("1.5"));
            EXPECT_EQ(s.read(), 2);
            // The leading number of a text, as the program reads every number ("&H" for hex).
            SaveSetting(s.key(), QStringLiteral("2 ms"));
            EXPECT_EQ(s.read(), 2);
            SaveSetting(s.key(), QStringLiteral("&H2"));
            EXPECT_EQ(s.read(), 2);
        }
        EXPECT_TRUE(logLinesNaming(s.key()).isEmpty());
    }
}

// A 0 that means "not set" gives the default without a word; an interval of 0, which no timer takes, is replaced
// by the default in the store and named in the start-up log.
TEST_F(SettingsKeys, AZeroWithAMeaningOfItsOwnGivesTheDefault) {
    struct Case {
        const keys::NumberSetting& setting;
        const char* storedAfter;
    };
    const Case cases[] = {{keys::ComTimeout, "300"},
                          {keys::PDCtestPollInterval, "200"},
                          {keys::RadioPollInterval, "200"},
                          {keys::ComIdleTimeBeforeSendms, "0"},
                          {keys::AppBINfileReadChunkSize, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.key().toStdString());
        SaveSetting(c.setting.key(), QStringLiteral("0"));
        EXPECT_EQ(c.setting.read(), c.setting.defaultValue);
        EXPECT_EQ(GetSetting(c.setting.key(), {}), QString::fromLatin1(c.storedAfter));
        EXPECT_EQ(logLinesNaming(c.setting.key()).size(), c.setting.zero == keys::Zero::SavesDefault ? 1 : 0);
    }
    // Everywhere else a 0 is a value like any other.
    SaveSetting(keys::ComRetries.key(), QStringLiteral("0"));
    EXPECT_EQ(keys::ComRetries.read(), 0);
}

// Words such as "nan" and "inf" are no numbers either: like an empty text they read as 0, which is then a value,
// the default without a word (a 0 with a meaning of its own), or outside the key's range.
TEST_F(SettingsKeys, ATextWithoutANumberReadsAsZero) {
    for (const keys::NumberSetting& s : keys::kNumberSettings) {
        const bool zeroIsOutside = s.zero == keys::Zero::IsValue && (s.minimum > 0 || s.maximum < 0);
        const bool named = zeroIsOutside || s.zero == keys::Zero::SavesDefault;
        const qint64 expected = s.zero == keys::Zero::IsValue && !zeroIsOutside ? 0 : s.defaultValue;
        for (const char* stored : {"abc", "nan", "NaN", "inf", "-inf", "Infinity", "", "   ", "-", "x12", "&Hz"}) {
            SCOPED_TRACE((s.key() + QStringLiteral(" = \"") + QString::fromLatin1(stored) + u'"').toStdString());
            qmtest::SettingsSandbox::clear();
            QFile::remove(startupLogPath());
            SaveSetting(s.key(), QString::fromLatin1(stored));
            EXPECT_EQ(s.read(), expected);
            EXPECT_EQ(logLinesNaming(s.key()).size(), named ? 1 : 0);
        }
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The readings the program's keys keep: switches, counts, the reply time-out and the update interval.
TEST_F(SettingsKeys, EachKeyReadsItsValuesAsTheProgramAlwaysHas) {
    struct Case {
        const keys::NumberSetting& setting;
        const char* stored;
        qint64 read;
        std::optional<bool> on;   // for the switches
        const char* storedAfter;  // nullptr: as stored
    };
    const Case cases[] = {
        {keys::AppViewToolbarStandard, "2", 2, false, nullptr},  // on exactly when 1
        {keys::AppViewToolbarStandard, "1.0", 1, true, nullptr},
        {keys::AppViewToolbarStandard, "-1", -1, false, nullptr},
        {keys::AppViewToolbarStandard, "yes", 0, false, nullptr},
        {keys::AppExpertMode, "2", 2, true, nullptr},  // on when not 0
        {keys::AppExpertMode, "-1", -1, true, nullptr},
        {keys::AppExpertMode, "abc", 0, false, nullptr},
        {keys::AppBatteryCheckOn, "2", 2, true, nullptr},
        {keys::AppMRUmaxEntries, "-3", 0, std::nullopt, nullptr},  // a count below 0: none
        {keys::AppMRUmaxEntries, "12", 12, std::nullopt, nullptr},
        {keys::ComRetries, "abc", 0, std::nullopt, nullptr},  // sends once
        {keys::ComRetries, "-2", 0, std::nullopt, nullptr},
        {keys::ComTimeout, "abc", 300, std::nullopt, "300"},
        {keys::ComTimeout, "19", 19, std::nullopt, nullptr},
        {keys::ComTimeout, "-5", 300, std::nullopt, nullptr},  // the main window's load writes it back
        {keys::ComTimeout, "70000", 300, std::nullopt, nullptr},
        {keys::AppUpdateCheckEveryxDays, "-3", -3, std::nullopt, nullptr},  // at every start, never a reminder
        {keys::AppStatusPollingIntervalms, "-5", 0, std::nullopt, nullptr},  // no pause
        {keys::AppStatusPollingIntervalms, "100000", 64000, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.setting.key() + QStringLiteral(" = ") + QString::fromLatin1(c.stored)).toStdString());
        qmtest::SettingsSandbox::clear();
        SaveSetting(c.setting.key(), QString::fromLatin1(c.stored));
        EXPECT_EQ(c.setting.read(), c.read);
        if (c.on) {
            EXPECT_EQ(c.setting.isOn(), *c.on);
        }
        EXPECT_EQ(GetSetting(c.setting.key(), {}), QString::fromLatin1(c.storedAfter ? c.storedAfter : c.stored));
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(SettingsKeys, EachKeyIsNamedOncePerRunWhateverItsValues) {
    SaveSetting(keys::ComRetries.key(), QStringLiteral("1e308"));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(keys::ComRetries.read(), 2);
    SaveSetting(QStringLiteral("comretries"), QStringLiteral("40000"));
    EXPECT_EQ(keys::ComRetries.read(), 2);
    SaveSetting(keys::AppMRUmaxEntries.key(), QStringLiteral("1e20"));
    EXPECT_EQ(keys::AppMRUmaxEntries.read(), 4);
    ASSERT_EQ(logLinesNaming(QStringLiteral("ComRetries")).size(), 1);
    EXPECT_TRUE(logLinesNaming(QStringLiteral("ComRetries"))[0].endsWith(
        QStringLiteral("Setting \"ComRetries\" ignored: \"1e308\" is not a whole number from 0 to 32767; 2 is used "
                       "instead.")));
    EXPECT_EQ(logLinesNaming(QStringLiteral("AppMRUmaxEntries")).size(), 1);
}

TEST_F(SettingsKeys, AnOverlongValueIsShortenedInTheLogLine) {
    SaveSetting(keys::ComRetries.key(), QString(5000, QLatin1Char('9')));
    EXPECT_EQ(keys::ComRetries.read(), 2);
    const QStringList lines = logLinesNaming(QStringLiteral("ComRetries"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_LT(lines[0].size(), 200);
}

TEST_F(SettingsKeys, AFamilyKeyGivesNothingForAnAbsentOrUnusableValue) {
    const keys::NumberSettingFamily& width = keys::AppGridWidthCol;
    EXPECT_EQ(width.key(3), QStringLiteral("AppGridWidthCol3"));
    EXPECT_EQ(width.read(3), std::nullopt);
    SaveSetting(width.key(3), QStringLiteral("2000"));
    EXPECT_EQ(width.read(3), 2000);
    SaveSetting(width.key(3), QStringLiteral("2000 twips"));  // its leading number, as every number is read
    EXPECT_EQ(width.read(3), 2000);
    for (const char* stored : {"abc", "-1", "1e308", "twips 2000", "100000", "nan", "inf", "-inf"}) {
        SCOPED_TRACE(stored);
        keys::forgetReportedSettings();
        QFile::remove(startupLogPath());
        SaveSetting(width.key(3), QString::fromLatin1(stored));
        EXPECT_EQ(width.read(3), std::nullopt);
        EXPECT_EQ(logLinesNaming(width.key(3)).size(), 1);
    }
}

TEST_F(SettingsKeys, ATextSettingTheUserCannotUseGivesItsDefault) {
    const auto fourFields = [](const QString& text) { return text.split(QLatin1Char(',')).size() == 4; };
    EXPECT_EQ(keys::ComSettings.read(fourFields), QStringLiteral("9600,E,8,1"));
    SaveSetting(keys::ComSettings.key(), QStringLiteral("19200,N,8,1"));
    EXPECT_EQ(keys::ComSettings.read(fourFields), QStringLiteral("19200,N,8,1"));
    EXPECT_TRUE(logLinesNaming(QStringLiteral("ComSettings")).isEmpty());
    SaveSetting(keys::ComSettings.key(), QStringLiteral("abc,Z,99"));
    EXPECT_EQ(keys::ComSettings.read(fourFields), QStringLiteral("9600,E,8,1"));
    EXPECT_EQ(keys::ComSettings.read(fourFields), QStringLiteral("9600,E,8,1"));
    const QStringList lines = logLinesNaming(QStringLiteral("ComSettings"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(
        QStringLiteral("Setting \"ComSettings\" ignored: \"abc,Z,99\" is not usable; \"9600,E,8,1\" is used instead.")));
}

}  // namespace
