// The pure parts of the update check: sizes and times as text, the version file's record, version numbers, and
// the rules for package names and server addresses.
#include "update/UpdateFormats.h"

#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

using namespace qm;

namespace {

// The default locale is shared by the whole process, so the fixture puts it back afterwards. US
// English is fixed because the expected texts contain its grouping comma and decimal point, as in
// "1,024.0 kB".
class EnglishLocale : public ::testing::Test {
protected:
    // The old default is copied in the initialiser list, before the body replaces it; the other
    // way round, the destructor would restore US English.
    EnglishLocale() : previous_(QLocale()) { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() override { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

// A limit itself still belongs to the smaller unit: 1024 stays "1,024 B", while 1025 / 1024 =
// 1.001 gives "1.0 kB". The same step repeats at 1024 squared and cubed.
TEST_F(EnglishLocale, DataSizesChangeUnitOnlyAboveEachLimit) {
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {{0, "0 B"},           {1024, "1,024 B"},           {1025, "1.0 kB"},
                 {1536, "1.5 kB"},     {1048576, "1,024.0 kB"},     {1048577, "1.0 MB"},
                 {1073741824, "1,024.0 MB"}, {1073741825, "1.0 GB"}, {5LL * 1073741824, "5.0 GB"}};
    for (const auto& c : cases) EXPECT_EQ(FormatDataSize(c.bytes), c.text) << c.bytes;
}

// The number of the chosen unit replaces %%time in that unit's template. 60 s and 3600 s still use
// the smaller unit, and the value is rounded: 90 s is 1.5 minutes and reads "2 min". A null
// template gives an empty text.
TEST(UpdateFormats, RemainingTimeUsesTheTemplateOfItsUnit) {
    const QString h = QStringLiteral("%%time h"), m = QStringLiteral("%%time min"), s = QStringLiteral("%%time s");
    const struct {
        qint64 seconds;
        QString hours;
        const char* text;
    } cases[] = {{45, h, "45 s"},   {60, h, "60 s"},    {61, h, "1 min"}, {90, h, "2 min"},
                 {3600, h, "60 min"}, {3601, h, "1 h"}, {7200, h, "2 h"}, {7200, QString(), ""}};
    for (const auto& c : cases) EXPECT_EQ(FormatRemainingTime(c.seconds, c.hours, m, s), c.text) << c.seconds;
}

TEST(UpdateFormats, FileNamesStatusTagsAndHeaderLines) {
    EXPECT_EQ(GetFileName("https://h/downloads/Q.zip"), "Q.zip");
    EXPECT_EQ(GetFileName("Q.zip"), "Q.zip");
    EXPECT_EQ(GetFileName("https://h/downloads/"), "");
    // The status is the number before the colon. Without a colon, or with nothing before it, the
    // result is 0.
    const struct {
        const char* tag;
        qint32 status;
    } tags[] = {{"12345: x", 12345}, {"12002: Connection closed", 12002}, {"no colon", 0}, {": leading", 0}, {"", 0},
                // Numbers beyond 32 bits keep to its limits.
                {"1e99:", INT32_MAX}, {"-1e99: x", INT32_MIN}, {"99999999999: x", INT32_MAX}};
    for (const auto& t : tags) EXPECT_EQ(statusFromTag(t.tag), t.status) << t.tag;
    EXPECT_EQ(firstHeaderLine("HTTP/1.1 200 OK\r\nContent-Length: 4"), "HTTP/1.1 200 OK");
    EXPECT_EQ(firstHeaderLine("HTTP/1.1 404 Not Found"), "HTTP/1.1 404 Not Found");
}

TEST(UpdateFormats, TheRecordOfThisProgramOnlyPaddedToElevenFields) {
    // Comment and blank lines are skipped, also when indented. The name matches whatever its case,
    // and the first matching record wins, so the later 1,1,1 is not returned. Blanks around the
    // record go, but the name keeps the file's spelling.
    const QByteArray file = "! comment\r\n; comment\r\n' comment\r\n< comment\r\n\r\n   ! indented comment\r\n"
                            "Other,9,9,9,Other.zip\r\n  quillmar,2,10,0,Q.zip,,3,0,1,QB.zip,b2  \r\nQuillmar,1,1,1\r\n";
    EXPECT_EQ(versionRecord(file, "Quillmar"),
              (QStringList{"quillmar", "2", "10", "0", "Q.zip", "", "3", "0", "1", "QB.zip", "b2"}));
    EXPECT_EQ(versionRecord("Quillmar,2,9", "Quillmar"),
              (QStringList{"Quillmar", "2", "9", "", "", "", "", "", "", "", ""}));
    // Another program's record is never taken for this one.
    EXPECT_TRUE(versionRecord("Other,9,9,9,Other.exe\r\n", "Quillmar").isEmpty());
    // Lines end at CR LF, at LF and at CR alone alike.
    for (const char* end : {"\r\n", "\n", "\r"}) {
        // If a lone CR did not end a line, the whole text would be one comment starting with "!"
        // and no record would be found. value(3) then gives an empty string, so the check fails
        // without an index error.
        const QByteArray text = QByteArray("! versions") + end + "Other,9,9,9,Other.zip" + end + "Quillmar,2,9,184,Q.zip" + end;
        EXPECT_EQ(versionRecord(text, "Quillmar").value(3), "184") << QByteArray(end).toHex().toStdString();
    }
}

// The second argument is an offset into the record: 0 reads the version from fields 1 to 3, 5
// reads it from fields 6 to 8. The number is major * 10,000,000 + minor * 10,000 + build, so
// 2.9.183 gives 20090183 and 2.10.0 gives the larger 20100000.
TEST(UpdateFormats, VersionNumbersCompareAsNumbersAndOverflowIsAnError) {
    const QStringList newer = versionRecord("Quillmar,2,10,0,Q.zip,,3,0,1,QB.zip,b2", "Quillmar");
    const QStringList older = versionRecord("Quillmar,2,9,183", "Quillmar");
    EXPECT_GT(offeredVersionNumber(newer, 0), offeredVersionNumber(older, 0));
    EXPECT_EQ(offeredVersionNumber(older, 0), 20090183);
    EXPECT_EQ(offeredVersionNumber(newer, 5), 30000001);
    EXPECT_EQ(offeredVersionNumber(older, 5), 0);  // empty fields read 0
    EXPECT_EQ(offeredVersionText(newer, 5), "Quillmar v3.0.1.b2");
    EXPECT_EQ(offeredVersionText(newer, 0), "Quillmar v2.10.0");
    // Fields are read leniently: "2x" counts as 2 and "9.6" is rounded to 10.
    EXPECT_EQ(offeredVersionDigits(versionRecord("Quillmar,2x,9.6,1", "Quillmar"), 0), "2.10.1");
    // 300 * 10,000,000 is 3,000,000,000, beyond the 32-bit limit of 2,147,483,647.
    EXPECT_QM_ERROR(offeredVersionNumber(versionRecord("Quillmar,300,0,0", "Quillmar"), 0), err::Overflow);
}

// Separators, blanks, a question mark and a leading dot are refused, and so is an empty name. The
// longest accepted name has 121 characters.
TEST(UpdateFormats, PackageNamesAreOnePlainFileName) {
    const struct {
        QString name;
        bool plain;
    } cases[] = {{"Setup.exe", true},      {"Quillmar-2.10_0.zip", true}, {"../evil.zip", false},
                 {"a/b.zip", false},       {"a\\b.zip", false},           {".", false},
                 {"..", false},            {".hidden", false},            {"", false},
                 {"a b.zip", false},       {"x.zip?y", false},            {QString(121, u'a'), true},
                 {QString(122, u'a'), false}};
    for (const auto& c : cases) EXPECT_EQ(isPlainPackageName(c.name), c.plain) << c.name.toStdString();
}

// Plain http is accepted for loopback hosts. The host must match as a whole:
// 127.0.0.1.evil.example merely begins like the loopback address.
TEST(UpdateFormats, OnlyHttpsOrHttpToThisMachineServesUpdates) {
    const struct {
        const char* setting;
        bool usable;
    } cases[] = {{"https://updates.example", true}, {"https://updates.example/base/", true},
                 {"http://127.0.0.1:8080", true},   {"http://localhost", true},
                 {"http://[::1]:80", true},         {"http://updates.example", false},
                 {"http://127.0.0.1.evil.example", false}, {"ftp://updates.example", false},
                 {"file:///etc/passwd", false},     {"", false},
                 {"updates.example", false}};
    for (const auto& c : cases) {
        // The reason is filled exactly when the address is refused, so a caller can rely on either
        // result.
        QString why;
        EXPECT_EQ(usableServerUrl(c.setting, &why).isValid(), c.usable) << c.setting;
        EXPECT_EQ(why.isEmpty(), c.usable) << c.setting;
    }
    // The base address may end in a slash or not; one slash joins the parts either way.
    EXPECT_EQ(serverFileUrl(QUrl("https://h/base/"), "downloads", "a b.zip").toString(QUrl::FullyEncoded),
              "https://h/base/downloads/a%20b.zip");
    EXPECT_EQ(serverFileUrl(QUrl("https://h"), "versioncheck", "QuillmarLatestVersion.txt").toString(),
              "https://h/versioncheck/QuillmarLatestVersion.txt");
}

// Day 1 is 31 December 1899, so day 0 would be the 30th. Both directions must agree on the same
// number.
TEST(UpdateFormats, DayNumbersCountFromTheEndOf1899) {
    EXPECT_EQ(dayNumber(QDate(1899, 12, 31)), 1);
    EXPECT_EQ(dayNumber(QDate(2026, 12, 14)), 46370);
    EXPECT_EQ(dateOfDayNumber(46370), QDate(2026, 12, 14));
}

}  // namespace
