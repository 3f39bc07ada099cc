// The file dialogs' filters: the Open dialog's from its language text, the save dialogs' from their pairs, and
// the list the dialogs show.
#include "mainwindow/FileFilters.h"

#include "frame/core/Cp1252.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using qm::FilterPair;

TEST(FileFilters, OpenDialogFilterFromTheLanguageText) {
    struct Case {
        const char* text;
        const char* filter;
    };
    const Case cases[] = {
        {"Log files,log", "Log files (*.log)|*.log|"},
        {"Log files,log!Text files,txt", "Log files (*.log)|*.log|Text files (*.txt)|*.txt|"},
        // The description is trimmed, the extension is not.
        {"  Log files ,log", "Log files (*.log)|*.log|"},
        {"Logs, log", "Logs (*. log)|*. log|"},
        // The first comma parts description and extension; further commas part further extensions.
        {"Capture files,bin,hex", "Capture files (*.bin;*.hex)|*.bin;*.hex|"},
        {"Odd, a,b ", "Odd (*. a;*.b )|*. a;*.b |"},
        // The first empty piece ends the list.
        {"Log files,log!!Text files,txt", "Log files (*.log)|*.log|"},
        {"Log files,log!", "Log files (*.log)|*.log|"},
        {"", ""},
        // A piece without a comma stands for every file.
        {"All files", "All files (*.*)|*.*|"},
        {"Log files,log!Everything", "Log files (*.log)|*.log|Everything (*.*)|*.*|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qm::openDialogFilter(QString::fromUtf8(c.text)), QString::fromUtf8(c.filter)) << c.text;
}

// File > Open and Edit Script File list what they open: the Open dialog starts with logs and offers both capture
// kinds; both list the copies kept at a stop, after the filters a remembered filter index may name.
TEST(FileFilters, ShippedOpenFiltersOfferWhatTheDialogsOpen) {
    QFile file(QStringLiteral(QUILLMAR_SOURCE_DIR "/lng/QuillmarEN.lng"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString openText, scriptText;
    for (const QString& line : qm::fromCp1252(file.readAll()).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QStringLiteral("1101;"))) openText = line.section(QLatin1Char(';'), 1, 1);
        if (line.startsWith(QStringLiteral("1102;"))) scriptText = line.section(QLatin1Char(';'), 2, 2);
    }
    const QStringList filters = qm::dialogFilters(qm::openDialogFilter(openText));
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters.first(), QStringLiteral("Log files (*.log *.LOG)"));
    EXPECT_TRUE(filters.contains(QStringLiteral("Capture files (*.bin *.BIN *.hex *.HEX)"))) << filters.join(" | ").toStdString();
    const QString kept = QStringLiteral("Kept copies (*.unsaved *.UNSAVED)");
    EXPECT_EQ(filters.last(), kept);
    EXPECT_EQ(filters.value(filters.size() - 2), QStringLiteral("All files (*)"));
    const QStringList scriptFilters = qm::dialogFilters(qm::openDialogFilter(scriptText));
    ASSERT_FALSE(scriptFilters.isEmpty());
    EXPECT_EQ(scriptFilters.first(), QStringLiteral("Script files (*.qsc *.QSC)"));
    EXPECT_EQ(scriptFilters.last(), kept);
}

TEST(FileFilters, SaveFiltersFromPairsEndAtTheFirstEmptyDescription) {
    const FilterPair log[] = {{"CSV File", "csv"}, {"Binary File", "bin"}};
    EXPECT_EQ(qm::buildFileFilter(log), QStringLiteral("CSV File (*.csv)|*.csv|Binary File (*.bin)|*.bin|"));
    const FilterPair text[] = {
        {"All Files", "*"}, {"Plain Text", "txt"}, {"Quillmar Script File", "qsc"}, {"Quillmar Script File", "scr"}};
    EXPECT_EQ(qm::buildFileFilter(text),
              QStringLiteral("All Files (*.*)|*.*|Plain Text (*.txt)|*.txt|Quillmar Script File (*.qsc)|*.qsc|"
                             "Quillmar Script File (*.scr)|*.scr|"));
    const FilterPair cut[] = {{"CSV File", "csv"}, {"", "x"}, {"Binary File", "bin"}};
    EXPECT_EQ(qm::buildFileFilter(cut), QStringLiteral("CSV File (*.csv)|*.csv|"));
}

TEST(FileFilters, DialogListOffersBothLetterCasesAndEveryFileForStarDotStar) {
    EXPECT_EQ(qm::dialogFilters(QStringLiteral("Log files (*.log)|*.log|All files (*.*)|*.*|")),
              (QStringList{QStringLiteral("Log files (*.log *.LOG)"), QStringLiteral("All files (*)")}));
    // The raw coding-data save passes a description without patterns and no closing "|".
    EXPECT_EQ(qm::dialogFilters(QStringLiteral("Text Files|*.txt")), QStringList{QStringLiteral("Text Files (*.txt *.TXT)")});
    EXPECT_EQ(qm::dialogFilters(QStringLiteral("Pictures|*.png;*.jpg|")),
              QStringList{QStringLiteral("Pictures (*.png *.PNG *.jpg *.JPG)")});
    // A pair without a description keeps its place, so filter indexes stay right.
    EXPECT_EQ(qm::dialogFilters(QStringLiteral(" (*.log)|*.log|All (*.*)|*.*|")),
              (QStringList{QStringLiteral("*.log (*.log *.LOG)"), QStringLiteral("All (*)")}));
    EXPECT_TRUE(qm::dialogFilters(QString()).isEmpty());
}

TEST(FileFilters, PreselectedFilterByTheLastThreeCharacters) {
    const QString log = QStringLiteral("CSV File (*.csv)|*.csv|Binary File (*.bin)|*.bin|");
    EXPECT_EQ(qm::filterIndexForName(log, QStringLiteral("/d/out.bin")), 2);
    EXPECT_EQ(qm::filterIndexForName(log, QStringLiteral("/d/out.csv")), 1);
    EXPECT_EQ(qm::filterIndexForName(log, QStringLiteral("/d/day.log")), 0);
    EXPECT_EQ(qm::filterIndexForName(log, QString()), 0);
}

}  // namespace
