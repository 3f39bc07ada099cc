/*
 * Tests the reading of program texts from Quillmar language files, the choice of a language, and
 * the passing of a new language to the open windows. The file tests write small .lng files into a
 * temporary program folder first and then compare what the lookup functions return. A text is
 * addressed by language code, id and part. A text that is not found yields a placeholder naming id
 * and part, while a folder or file that exists in the wrong form, or a missing lng folder, makes
 * the lookup raise an error. The window tests register their windows by hand and count on an empty
 * registry.
 */
#include "frame/core/Cp1252.h"
#include "frame/core/Language.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/core/ProgramState.h"
#include "frame/widgets/WindowRegistry.h"

#include "support/ErrorMatchers.h"
#include "support/ProgramStateGuard.h"
#include "support/QtPrinters.h"
#include "support/TempProgramDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QWidget>

using namespace qm;
using qmtest::TempProgramDir;

namespace {
class Language : public ::testing::Test {
protected:
    // Runs before each test, so a test that switches the language, as TextsByIdAndPart does with
    // DE, leaves no trace in the next one. Lookups without a code, such as LoadResString(30),
    // depend on this value.
    void SetUp() override { app::CurrentLanguage = QStringLiteral("EN"); }

    // Writes QuillmarXX.lng with the given lines.
    QString write(const QString& code, const QStringList& lines,
                  TempProgramDir::Encoding encoding = TempProgramDir::Encoding::Cp1252) {
        return program.writeLngFile(QStringLiteral("Quillmar%1.lng").arg(code), lines, encoding);
    }

    // Declared before program, so it is built first and destroyed last: whatever happens while the
    // temporary folder exists lies within the guard's lifetime. Keep this order.
    qmtest::ProgramStateGuard state;
    TempProgramDir program;
};

// One line per reading rule: three comment marks, blanks around a line, a repeated id (12), blanks
// inside a text (13), tokens (14 to 18), characters beyond ASCII (19), an empty text (20) and a
// blank after the id (21). Ids 800 to 807 are the captions that the button tokens in text 18 pull
// in.
const QStringList kSample{
    QStringLiteral("! comment"),
    QStringLiteral("; another comment"),
    QStringLiteral("' and a third"),
    QStringLiteral("0;Quillmar"),
    QStringLiteral("1;Deutsch;German"),
    QStringLiteral("   12;Hello;World   "),
    QStringLiteral("12;Second"),
    QStringLiteral("13; spaced ;part"),
    QStringLiteral("14;Line%%vbCrLf%%vbCrEnd"),
    QStringLiteral("15;%%appName says %%VBTAB"),
    QStringLiteral("16;%%vbTab"),
    QStringLiteral("17;Tab%%vbTabNew%%vbNewLineLf%%vbLf"),
    QStringLiteral("18;Press %%vbYes, %%vbNo, %%vbOK, %%vbCancel or %%vbClose"),
    QStringLiteral("19;Ünïcödé €"),
    QStringLiteral("20;"),
    QStringLiteral("21 ;id with a blank"),
    QStringLiteral("800;O&K"),
    QStringLiteral("801;Abbrechen"),
    QStringLiteral("805;Ja"),
    QStringLiteral("806;Nein"),
    QStringLiteral("807;Schließen"),
};
}  // namespace

TEST_F(Language, TextsByIdAndPart) {
    write(QStringLiteral("DE"), kSample);
    app::CurrentLanguage = QStringLiteral("DE");  // button tokens take the current language's captions
    struct Case { int id; int part; const char* text; };
    // The first line with an id wins, so 12 gives "Hello" and not "Second", and part 0 means part
    // 1. The longer token has to be matched first: replacing %%vbCr before %%vbCrLf would turn
    // text 14 into "Line", CR, "Lf" and so on. Tokens are case-sensitive, which leaves %%VBTAB as
    // it is. Text 16 is a lone tab, so nothing may be trimmed after the tokens are replaced. An
    // empty text such as 20 counts as not found.
    for (const Case& c : {Case{12, 1, "Hello"}, Case{12, 0, "Hello"}, Case{12, 2, "World"},
                          Case{12, 3, "Lng Text 12.3 not found"}, Case{13, 1, " spaced "}, Case{13, 2, "part"},
                          Case{14, 1, "Line\r\n\rEnd"}, Case{15, 1, "Quillmar says %%VBTAB"}, Case{16, 1, "\t"},
                          Case{17, 1, "Tab\tNew\r\nLf\n"}, Case{18, 1, "Press Ja, Nein, O&K, Abbrechen or Schließen"},
                          Case{19, 1, "Ünïcödé €"}, Case{20, 1, "Lng Text 20.1 not found"},
                          Case{21, 1, "id with a blank"}, Case{99, 2, "Lng Text 99.2 not found"},
                          Case{0, 1, "Quillmar"}, Case{1, 2, "German"}}) {
        // The code is passed in lower case although the file was written as DE, because the lookup
        // upper-cases it to build the file name.
        EXPECT_EQ(LoadResString(QStringLiteral("de"), c.id, c.part), QString::fromUtf8(c.text)) << c.id << "." << c.part;
    }
}

TEST_F(Language, Utf16AndEightBitFilesReadAlike) {
    write(QStringLiteral("DE"), kSample);
    write(QStringLiteral("FR"), kSample, TempProgramDir::Encoding::Utf16LE);
    EXPECT_FALSE(IsUnicodeFile(GetLngFilePath(QStringLiteral("DE"))));
    EXPECT_TRUE(IsUnicodeFile(GetLngFilePath(QStringLiteral("FR"))));
    // Ids with a single part are compared for part 2 as well; there both files have to give the
    // same placeholder.
    for (int id : {0, 1, 12, 13, 14, 16, 18, 19, 21})
        for (int part : {1, 2})
            EXPECT_EQ(LoadResString(QStringLiteral("FR"), id, part), LoadResString(QStringLiteral("DE"), id, part)) << id;
    // The flag says that the file is UTF-16. The line comes back whole, with its id and
    // separators, but without the blanks that surround it in the sample.
    EXPECT_EQ(ReadLngLine(GetLngFilePath(QStringLiteral("FR")), true, 12), QStringLiteral("12;Hello;World"));
}

TEST_F(Language, EveryKindOfLineEndReadsAlike) {
    write(QStringLiteral("DE"), kSample);
    // The codes serve here just as file names for the two line ends; the contents are the same
    // German sample.
    const struct {
        const char* code;
        const char* end;
    } files[] = {{"NL", "\n"}, {"FR", "\r"}};
    for (const auto& f : files) {
        QFile file(program.lngDir() + QStringLiteral("/Quillmar%1.lng").arg(QLatin1String(f.code)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // join puts the line end between the lines, so one more is added to close the last line.
        // With a bare CR, a reader that splits at LF alone would see one long line starting with
        // "!" and take the whole file for a comment.
        file.write(toCp1252(kSample.join(QLatin1String(f.end)) + QLatin1String(f.end)));
        file.close();
        for (int id : {0, 1, 12, 13, 14, 19, 21, 801, 807})
            EXPECT_EQ(LoadResString(QLatin1String(f.code), id, 1), LoadResString(QStringLiteral("DE"), id, 1))
                << f.code << " " << id;
    }
}

// A language is valid when its text 0 equals the product name exactly. Comment lines may come
// before it, but the first other line decides, because a line without a numeric id is read as id 0
// and the first match wins.
TEST_F(Language, TextZeroMustLeadTheFile) {
    write(QStringLiteral("DE"), {QStringLiteral("! header"), QStringLiteral("0;Quillmar"), QStringLiteral("1;Deutsch")});
    write(QStringLiteral("NL"), {QStringLiteral("! header"), QString(), QStringLiteral("0;Quillmar")});
    write(QStringLiteral("IT"), {QStringLiteral("0;quillmar")});
    EXPECT_TRUE(IsValidLanguage(QStringLiteral("de"), QStringLiteral("Quillmar")));
    EXPECT_FALSE(IsValidLanguage(QStringLiteral("NL"), QStringLiteral("Quillmar")));  // the empty line is id 0
    EXPECT_FALSE(IsValidLanguage(QStringLiteral("IT"), QStringLiteral("Quillmar")));  // case-sensitive
    EXPECT_FALSE(IsValidLanguage(QStringLiteral("SV"), QStringLiteral("Quillmar")));  // no file
    // A first line without a numeric id counts as text 0 too.
    write(QStringLiteral("PL"), {QStringLiteral("Quillmar;Quillmar")});
    // The word before the semicolon stands in the id field, so the name returned is the second
    // one.
    EXPECT_EQ(GetLanguageProductName(QStringLiteral("PL")), QStringLiteral("Quillmar"));
}

TEST_F(Language, MissingTextsAndFiles) {
    // A missing file is no error: the placeholder is built from the id and part asked for, here
    // 2001 and 2.
    EXPECT_EQ(LoadResString(QStringLiteral("SV"), 2001, 2), QStringLiteral("Lng Text 2001.2 not found"));
    EXPECT_EQ(ReadLngLine(GetLngFilePath(QStringLiteral("SV")), false, 1), QString());
    EXPECT_FALSE(IsUnicodeFile(GetLngFilePath(QStringLiteral("SV"))));
    program.writeRaw(QStringLiteral("QuillmarXX.lng"), QByteArray());
    EXPECT_FALSE(IsUnicodeFile(GetLngFilePath(QStringLiteral("XX"))));
    // Without a part the lookup takes part 1, as the ".1" in the placeholder shows. An empty file
    // behaves like a missing one.
    EXPECT_EQ(LoadResString(QStringLiteral("XX"), 0), QStringLiteral("Lng Text 0.1 not found"));
    // Garbage bytes are read as text and find nothing.
    program.writeRaw(QStringLiteral("QuillmarYY.lng"), QByteArray("\x00\xFF\x81;;\r\r\n\x00\x01;", 12));
    EXPECT_EQ(LoadResString(QStringLiteral("YY"), 5), QStringLiteral("Lng Text 5.1 not found"));
}

TEST_F(Language, UnopenableFileOrMissingFolderRaises) {
    // Unlike a missing file, a path that exists but can't be opened must raise. A folder with the
    // file's name forces this without depending on access rights.
    QDir(program.lngDir()).mkdir(QStringLiteral("QuillmarDIR.lng"));  // exists, cannot be read as a file
    const auto unreadable = qmtest::raisedBy([] { LoadResString(QStringLiteral("DIR"), 1); });
    ASSERT_TRUE(unreadable);
    // The raising function's name leads the source; what follows the dot is left open here.
    EXPECT_TRUE(unreadable->source().startsWith(QStringLiteral("LoadResString."))) << unreadable->source();

    // With the whole lng folder gone even a plain lookup raises, so a broken installation is not
    // mistaken for a missing text.
    QDir(program.lngDir()).removeRecursively();
    const auto noFolder = qmtest::raisedBy([] { LoadResString(QStringLiteral("EN"), 1); });
    ASSERT_TRUE(noFolder);
    EXPECT_EQ(noFolder->source(), QStringLiteral("LoadResString.Quillmar"));
}

TEST_F(Language, CodesThatCouldLeaveTheLngFolderAreRefused) {
    // A file outside the lng folder that a crafted code would reach.
    QDir(program.lngDir()).mkdir(QStringLiteral("QuillmarX"));
    // The name is in upper case because codes are upper-cased on the way into a path. For the
    // first code below, the joined path would be lng/QuillmarX/../../SECRET.lng, which resolves
    // only if the folder QuillmarX exists; that is why it was created.
    QFile secret(program.path() + QStringLiteral("/SECRET.lng"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("0;Quillmar\r\n5;leaked\r\n");
    secret.close();

    // Refused are codes with path characters, dots or blanks, a first part of one or four letters,
    // a trailing hyphen, and the empty code. Each function has to refuse by itself: the path is
    // empty, the lookup gives the placeholder instead of "leaked", and the language is not valid.
    for (const char* code : {"X/../../secret", "../EN", "EN/", "/etc/passwd", "E", "ENGL", "EN-", "EN.lng",
                             "EN\\x", "", " EN", "EN-DE-"}) {
        EXPECT_FALSE(IsSafeLanguageCode(QString::fromLatin1(code))) << code;
        EXPECT_EQ(GetLngFilePath(QString::fromLatin1(code)), QString()) << code;
        EXPECT_EQ(LoadResString(QString::fromLatin1(code), 5), QStringLiteral("Lng Text 5.1 not found")) << code;
        EXPECT_FALSE(IsValidLanguage(QString::fromLatin1(code), QStringLiteral("Quillmar"))) << code;
    }
    // Accepted are two or three letters in either case, followed by hyphenated groups of letters
    // or digits.
    for (const char* code : {"EN", "de", "deu", "de-AT", "zh-Hant-TW", "en-US-POSIX1"})
        EXPECT_TRUE(IsSafeLanguageCode(QString::fromLatin1(code))) << code;
    // The whole code is upper-cased, region included, and the path is returned even though no such
    // file was written.
    EXPECT_EQ(GetLngFilePath(QStringLiteral("de-at")), program.path() + QStringLiteral("/lng/QuillmarDE-AT.lng"));
}

// The name is part 1 of text 1, trimmed. Part 2 takes over when part 1 is empty (FI), contains
// question marks (HU) or is in Cyrillic (RU). Greek without a part 2 keeps its own name, so the
// second part replaces the first only if there is one.
TEST_F(Language, DisplayNames) {
    write(QStringLiteral("DE"), {QStringLiteral("0;Quillmar"), QStringLiteral("1; Deutsch ;German")});
    write(QStringLiteral("RU"), {QStringLiteral("0;Quillmar"), QStringLiteral("1;Русский;Russian")},
          TempProgramDir::Encoding::Utf16LE);
    write(QStringLiteral("EL"), {QStringLiteral("0;Quillmar"), QStringLiteral("1;Ελληνικά")},
          TempProgramDir::Encoding::Utf16LE);
    write(QStringLiteral("FI"), {QStringLiteral("0;Quillmar"), QStringLiteral("1;;Finnish")});
    write(QStringLiteral("HU"), {QStringLiteral("0;Quillmar"), QStringLiteral("1;?? Magyar;Hungarian")});
    write(QStringLiteral("SK"), {QStringLiteral("0;Quillmar")});
    struct Case { const char* code; const char* name; };
    for (const Case& c : {Case{"DE", "Deutsch"}, Case{"RU", "Russian"}, Case{"EL", "Ελληνικά"}, Case{"FI", "Finnish"},
                          Case{"HU", "Hungarian"}, Case{"SK", "Lng Text 1.1 not found"},
                          Case{"NO", "Lng Text 1.1 not found"}}) {
        EXPECT_EQ(GetLanguageDisplayName(QString::fromLatin1(c.code)), QString::fromUtf8(c.name)) << c.code;
    }
}

// The result is one string with a backslash after each name, the last included. The extension is
// compared without regard to case and is what follows the last dot, so d.lng.txt is a txt file. A
// name without a dot counts as a whole: "lng" matches, "elng" does not. Folders are left out.
TEST_F(Language, ListFilesByExtension) {
    for (const char* name : {"b.LNG", "lng", "a.lng", "c.txt", "d.lng.txt", "elng"})
        program.writeRaw(QString::fromLatin1(name), "x");
    QDir(program.lngDir()).mkdir(QStringLiteral("folder.lng"));
    EXPECT_EQ(ListFilesByExtension(program.lngDir(), QStringLiteral("lng")), QStringLiteral("a.lng\\b.LNG\\lng\\"));
    EXPECT_EQ(ListFilesByExtension(program.lngDir(), QStringLiteral("TXT")), QStringLiteral("c.txt\\d.lng.txt\\"));
    EXPECT_EQ(ListFilesByExtension(program.path() + QStringLiteral("/missing"), QStringLiteral("lng")), QString());
    EXPECT_EQ(ListFilesByExtension(program.lngDir() + QStringLiteral("/lng"), QStringLiteral("lng")), QString());  // a file
}

TEST_F(Language, AvailableLanguagesAreTheValidFiles) {
    program.writeLanguage(QStringLiteral("EN"));
    program.writeLanguage(QStringLiteral("FR"), QStringLiteral("Français"), TempProgramDir::Encoding::Utf16LE);
    // Each of these four files fails one condition: the product name in text 0, the file name
    // prefix, the extension, and a code between prefix and extension.
    write(QStringLiteral("DE"), {QStringLiteral("0;Somebody else")});
    program.writeLngFile(QStringLiteral("Other.lng"), {QStringLiteral("0;Quillmar")});
    program.writeLngFile(QStringLiteral("QuillmarIT.txt"), {QStringLiteral("0;Quillmar")});
    program.writeLngFile(QStringLiteral("Quillmar.lng"), {QStringLiteral("0;Quillmar")});
    EXPECT_EQ(FindAvailableLanguages(), (QStringList{"EN", "FR"}));

    // An unreadable folder lists nothing.
    QDir(program.lngDir()).removeRecursively();
    // A plain file now takes the place of the folder. The listing answers with an empty list where
    // LoadResString would raise.
    QFile asFile(program.lngDir());
    ASSERT_TRUE(asFile.open(QIODevice::WriteOnly));
    asFile.close();
    EXPECT_EQ(FindAvailableLanguages(), QStringList());
}

TEST_F(Language, BestLanguageFit) {
    struct Case { QStringList files; const char* wanted; const char* fit; };
    // An exact match wins, then the first two letters of the wanted code, returned in the caller's
    // spelling: "deu" with DE present gives "de". After that come EN, then the first language
    // available, and finally an empty string. "../FR" gives EN although FR is present.
    for (const Case& c : {Case{{"DE", "EN"}, "de-AT", "de"}, Case{{"EN", "FR"}, "de-AT", "EN"},
                          Case{{"FR"}, "de-AT", "FR"}, Case{{"DE", "EN"}, "DE", "DE"}, Case{{"DE", "EN"}, "deu", "de"},
                          Case{{}, "de-AT", ""}, Case{{"FR", "EN"}, "../FR", "EN"}}) {
        // A new folder per case keeps the files of earlier cases out of the search.
        TempProgramDir folder;
        for (const QString& code : c.files) folder.writeLanguage(code);
        // BestLanguageFit chooses from this list, so it has to be refreshed after the files are
        // written and before the call.
        app::AvailableLanguages = FindAvailableLanguages();
        EXPECT_EQ(BestLanguageFit(QString::fromLatin1(c.wanted)), QString::fromLatin1(c.fit))
            << c.wanted << " with " << c.files;
    }
}

TEST_F(Language, ButtonCaptionsComeFromTheLanguageFile) {
    write(QStringLiteral("EN"), {QStringLiteral("0;Quillmar"), QStringLiteral("800;OK"), QStringLiteral("801;Cancel"),
                                 QStringLiteral("805;Yes"), QStringLiteral("806;No"), QStringLiteral("807;Close")});
    // No system caption is available for this id, so the captions below can come only from the
    // language file.
    EXPECT_EQ(LoadUser32String(800), QString());
    struct Case { int id; const char* caption; };
    for (const Case& c : {Case{800, "OK"}, Case{801, "Cancel"}, Case{805, "Yes"}, Case{806, "No"}, Case{807, "Close"}})
        EXPECT_EQ(GetButtonCaption(c.id), QString::fromLatin1(c.caption)) << c.id;
}

TEST_F(Language, ButtonCaptionNamingItselfDoesNotRecurse) {
    write(QStringLiteral("EN"), {QStringLiteral("0;Quillmar"), QStringLiteral("800;%%vbOK!"),
                                 QStringLiteral("30;Press %%vbOK")});
    // The caption is inserted once and not searched for tokens again. Expanding it repeatedly
    // would add another "!" each time and never end.
    EXPECT_EQ(LoadResString(30), QStringLiteral("Press %%vbOK!"));
}

namespace {
// A window with texts: records what the language switch did to it.
class TextWindow : public QWidget, public LanguageAware {
public:
    TextWindow(QStringList& calls, const QString& name) : calls_(calls), name_(name) {}
    void loadLngResource(const QString& code) override {
        // Recorded before the error is raised, so a failed load still shows up in the list.
        calls_.append(name_ + QStringLiteral(".load ") + code);
        if (failLoad) raiseError(err::InvalidCall, QStringLiteral("load failed"), name_);
    }
    void Form_Resize() override {
        calls_.append(name_ + QStringLiteral(".resize"));
        if (failResize) raiseError(err::InvalidCall);
    }
    bool failLoad = false;
    bool failResize = false;

private:
    // Shared by all windows of a test, which puts their calls in one common order. The list has to
    // outlive the windows.
    QStringList& calls_;
    QString name_;
};
}  // namespace

TEST_F(Language, ReloadLanguageAllFormsWalksTheLoadedWindows) {
    QStringList calls;
    TextWindow main(calls, QStringLiteral("main"));
    TextWindow hidden(calls, QStringLiteral("hidden"));
    TextWindow fixed(calls, QStringLiteral("fixed"));
    TextWindow options(calls, QStringLiteral("options"));
    QWidget noTexts;
    TextWindow failing(calls, QStringLiteral("failing"));
    fixed.setFixedSize(200, 100);
    // Same fixed size as the window above; the two differ in the name they are registered under.
    options.setFixedSize(200, 100);
    main.failResize = true;  // ignored
    for (QWidget* w : {static_cast<QWidget*>(&main), static_cast<QWidget*>(&fixed), static_cast<QWidget*>(&options)})
        w->show();
    RegisterWindow(&main, QStringLiteral("QuillmarMainForm"));
    RegisterWindow(&hidden, QStringLiteral("Scan"));
    RegisterWindow(&noTexts, QStringLiteral("ProgressBar"));
    RegisterWindow(&fixed, QStringLiteral("DeviceSelect"));
    RegisterWindow(&options, QStringLiteral("Options"));

    ReloadLanguageAllForms(QStringLiteral("DE"));
    // Windows are visited in the order of registration, and the one without texts is passed over.
    // Resizing follows for visible windows that can change size, which leaves out hidden and
    // fixed; Options is resized despite its fixed size. The error from main's resize does not stop
    // the walk.
    EXPECT_EQ(calls, (QStringList{"main.load DE", "main.resize", "hidden.load DE", "fixed.load DE", "options.load DE",
                                  "options.resize"}));
    // The reload passes the code on to the windows but leaves the current language to the caller.
    EXPECT_EQ(app::CurrentLanguage, QStringLiteral("EN"));

    // An error stops the walk: windows after the failing one keep their texts.
    calls.clear();
    failing.failLoad = true;
    // Registration appends at the end, so fixed has to be taken out and registered again to come
    // after the failing window.
    UnregisterWindow(&fixed);
    UnregisterWindow(&options);
    RegisterWindow(&failing, QStringLiteral("NAVE"));
    RegisterWindow(&fixed, QStringLiteral("DeviceSelect"));
    const auto e = qmtest::raisedBy([] { ReloadLanguageAllForms(QStringLiteral("FR")); });
    ASSERT_TRUE(e);
    // The walk puts its own name before the source given by the window.
    EXPECT_EQ(e->source(), QStringLiteral("ReloadLanguageAllForms.failing"));
    EXPECT_FALSE(calls.contains(QStringLiteral("fixed.load FR"))) << calls;
    EXPECT_TRUE(calls.contains(QStringLiteral("failing.load FR"))) << calls;
    // The next test compares the complete list of windows and needs an empty registry.
    for (QWidget* w : LoadedWindows()) UnregisterWindow(w);
}

TEST_F(Language, RegistryKeepsLoadOrderAndForgetsDestroyedWindows) {
    // Created on the heap so that it can be destroyed in mid-test without being unregistered
    // first.
    auto* first = new QWidget;
    QWidget second;
    RegisterWindow(first, QStringLiteral("Scan"));
    RegisterWindow(&second, QStringLiteral("NAVE"));
    RegisterWindow(first, QStringLiteral("Scan"));  // again: stays first
    EXPECT_EQ(LoadedWindows(), (QList<QWidget*>{first, &second}));
    // Names are found without regard to case, but LoadedWindowName returns the spelling used at
    // registration.
    EXPECT_EQ(FindLoadedWindow(QStringLiteral("nave")), &second);
    EXPECT_EQ(LoadedWindowName(first), QStringLiteral("Scan"));
    delete first;
    EXPECT_EQ(LoadedWindows(), QList<QWidget*>{&second});
    EXPECT_EQ(FindLoadedWindow(QStringLiteral("Scan")), nullptr);
    UnregisterWindow(&second);
    EXPECT_TRUE(LoadedWindows().isEmpty());
}
