// Emulator language files: entry lines, lookups, the list of languages and the setting that names the file.
#include "ObmFixture.h"

#include "emulators/obm/EmulatorLanguage.h"
#include "frame/core/Settings.h"
#include "support/ErrorMatchers.h"

using namespace qm;
using namespace qm::obm;
using namespace qmtest;

namespace {

// Expects error 5 with `prefix` at the start of its source.
#define EXPECT_THROW_QM_SOURCE(stmt, num, prefix)                                      \
    do {                                                                               \
        const auto raised_ = raisedBy([&] { (void)(stmt); });                          \
        ASSERT_TRUE(raised_.has_value()) << #stmt " raised nothing";                   \
        EXPECT_EQ(raised_->number(), qint32(num));                                     \
        EXPECT_TRUE(raised_->source().startsWith(QStringLiteral(prefix))) << raised_->what(); \
    } while (0)

// Reads lines in two steps, first the number and then the text. The expected text is what follows
// the first blank, trimmed, less one character at each end. That is why inner quotes survive, and
// why a blank inside the number turns the remainder into 0010 "x.
TEST(EmulatorLanguageLines, EntryNumbersAndTexts) {
    struct Case {
        const char* line;
        // No value means the line is a comment or blank and thus no entry at all, which differs
        // from an entry numbered 0/0.
        std::optional<EntryNumber> number;
        const char* text;  // nullptr: reading the text fails with 5
    };
    // Parts that are not finite numbers count as 0, so a line of plain words still is entry 0/0.
    // Only a blank line or a leading semicolon, exclamation mark or apostrophe makes a line no
    // entry.
    const Case cases[] = {
        {"001,0010 \"Main Menu\"", EntryNumber{1, 10}, "Main Menu"},
        {"001,0010 \"\"", EntryNumber{1, 10}, ""},
        {"001,0010 \"say \"hi\"\"", EntryNumber{1, 10}, "say \"hi\""},
        {"001,0010 x", EntryNumber{1, 10}, nullptr},
        {"001,0010", EntryNumber{1, 10}, nullptr},
        {"000,0000 \"English\"  ", EntryNumber{0, 0}, "English"},
        {"1  ,0010 \"x\"", EntryNumber{1, 10}, "0010 \"x"},  // a blank before the text: read as written
        {"; 001,0010 \"comment\"", std::nullopt, nullptr},
        {"! note", std::nullopt, nullptr},
        {"' note", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
        {"   ", std::nullopt, nullptr},
        {"abc \"no numbers\"", EntryNumber{0, 0}, "no numbers"},
        {"nan,inf \"not finite\"", EntryNumber{0, 0}, "not finite"},
        {"-in,-inf \"nor here\"", EntryNumber{0, 0}, "nor here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromLatin1(c.line);
        EXPECT_EQ(entryNumberOf(line), c.number);
        // For such lines the text is never read, so their nullptr expects no error.
        if (!c.number) continue;
        if (c.text) {
            EXPECT_EQ(entryTextOf(line), QString::fromLatin1(c.text));
        } else {
            // A text of one character, or none, cannot lose both its quotes and raises the error.
            EXPECT_QM_ERROR(entryTextOf(line), err::InvalidCall);
        }
    }
}

// Adds nothing to the fixture; it gives the tests that need files a suite name of their own.
class EmulatorLanguageFiles : public ObmTest {};

TEST_F(EmulatorLanguageFiles, LookupFindsTheFirstEntryAndSkipsCommentsAndBlankLines) {
    // The order matters: the blank line stands before entry 0/0 and the commented line before the
    // first 1/10, so a reader that fails to skip them would meet them first.
    const QString file = writeEmulatorLng(dir, QStringLiteral("a.txt"),
                                          {QStringLiteral(""), QStringLiteral("000,0000 \"Name\""),
                                           QStringLiteral(";01,0010 \"commented\""), QStringLiteral("001,0010 \"first\""),
                                           QStringLiteral("001,0010 \"second\""), QStringLiteral("002,0010 \"other\""),
                                           QStringLiteral("001,0011 \"caf\xE9\"")});
    EXPECT_EQ(GetNavResourceText(file, 0, 0), QStringLiteral("Name")) << "a blank line is no entry 0/0";
    EXPECT_EQ(GetNavResourceText(file, 1, 10), QStringLiteral("first"));
    EXPECT_EQ(GetNavResourceText(file, 2, 10), QStringLiteral("other"));
    EXPECT_EQ(GetNavResourceText(file, 1, 11), QStringLiteral("caf\u00E9")) << "8-bit text";
    // A missing entry and a missing file raise the same error, with the function's name at the
    // start of its source.
    EXPECT_THROW_QM_SOURCE(GetNavResourceText(file, 1, 12), err::InvalidCall, "GetNavResourceText.");
    EXPECT_THROW_QM_SOURCE(GetNavResourceText(dir.path() + QStringLiteral("/EmulatorLngs/none.txt"), 1, 10),
                           err::InvalidCall, "GetNavResourceText.");
}

// The same three lines are written with each line ending. If an ending went unrecognised, the
// comment would swallow the entry after it and the lookup of 1/10 would fail.
TEST_F(EmulatorLanguageFiles, CrLfLfAndCrAloneEachEndALine) {
    QDir(dir.path()).mkpath(QStringLiteral("EmulatorLngs"));
    const char* const ends[] = {"\r\n", "\n", "\r"};
    for (const char* end : ends) {
        // Shown in hex because the endings themselves are invisible in a failure message: 0d0a for
        // the first.
        SCOPED_TRACE(QByteArray(end).toHex().toStdString());
        const QString path = dir.path() + QStringLiteral("/EmulatorLngs/ends.txt");
        QFile f(path);
        // One file serves all three rounds, so it is emptied each time.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("000,0000 \"Name\"") + end + "; comment" + end + "001,0010 \"ten\"" + end);
        f.close();
        EXPECT_EQ(GetNavResourceText(path, 0, 0), QStringLiteral("Name"));
        EXPECT_EQ(GetNavResourceText(path, 1, 10), QStringLiteral("ten"));
    }
}

TEST_F(EmulatorLanguageFiles, TheListHoldsEveryTxtFileByItsDisplayName) {
    // Removes the English file so that only the files written below can be listed.
    QDir(dir.path() + QStringLiteral("/EmulatorLngs")).remove(QStringLiteral("Lng_English.txt"));
    writeEmulatorLng(dir, QStringLiteral("LNG.TXT"), {QStringLiteral("000,0000 \"Upper\"")});
    writeEmulatorLng(dir, QStringLiteral("x.Txt"), {QStringLiteral("000,0000 \"Mixed\"")});
    writeEmulatorLng(dir, QStringLiteral("a.txt.bak"), {QStringLiteral("000,0000 \"Backup\"")});
    // An exclamation mark separates the files; within a piece, a backslash separates the display
    // name from the file name.
    const QStringList pieces = GetNavListOfLngFiles().split(QLatin1Char('!'));
    // The extension matches in any case, but it has to come last, so a.txt.bak is left out.
    EXPECT_EQ(pieces, (QStringList{QStringLiteral("Upper\\LNG.TXT"), QStringLiteral("Mixed\\x.Txt")}));

    for (const QString& name : {QStringLiteral("LNG.TXT"), QStringLiteral("x.Txt"), QStringLiteral("a.txt.bak")})
        QDir(dir.path() + QStringLiteral("/EmulatorLngs")).remove(name);
    // With no language file left the call raises an error and does not return an empty list.
    EXPECT_THROW_QM_SOURCE(GetNavListOfLngFiles(), err::InvalidCall, "GetNavListOfLngFiles.");
}

TEST_F(EmulatorLanguageFiles, TheSettingNamesAFileInsideTheFolderOnly) {
    // Cleaned so that the comparison is between normalised paths.
    const QString folder = QDir::cleanPath(dir.path() + QStringLiteral("/EmulatorLngs"));
    const QString fallback = folder + QStringLiteral("/Lng_English.txt");
    struct Case {
        const char* value;
        QString want;
    };
    // Only the folder followed by a plain file name is taken. Parent steps, absolute paths,
    // subfolders, another folder and an empty name all lead to the English file. Other.txt is not
    // created here, so the path is returned without the file having to exist.
    const Case cases[] = {
        {"\\EmulatorLngs\\Other.txt", folder + QStringLiteral("/Other.txt")},
        {"\\EmulatorLngs\\..\\..\\etc\\passwd", fallback},
        {"/etc/passwd", fallback},
        {"\\EmulatorLngs\\sub\\x.txt", fallback},
        {"\\lng\\QuillmarEN.lng", fallback},
        {"\\EmulatorLngs\\", fallback},
    };
    for (const Case& c : cases) {
        SaveSetting(kEmulatorLngSetting, QString::fromLatin1(c.value));
        EXPECT_EQ(GetNavResourceFilename(), c.want) << c.value;
    }
    // With the setting gone altogether, the answer is the same as for a refused value.
    SettingsSandbox::clear();
    EXPECT_EQ(GetNavResourceFilename(), fallback) << "the default";
    // The opposite direction: builds the setting's value from a bare file name, in the backslash
    // form accepted above.
    EXPECT_EQ(emulatorLngSettingFor(QStringLiteral("Lng_German.txt")), QStringLiteral("\\EmulatorLngs\\Lng_German.txt"));
}

}  // namespace
