/*
 * Checks an error report from its text to the mail link that carries it. The layout tests call
 * errorReportBody with a fixed environment, the link tests send a report or a link through a
 * recording opener, and the last two start at ShowErrorMsg with a queued Yes answer and follow the
 * report to the link and the next message box. Program title, modes, settings and the installed
 * opener are shared state, so each test sets what it needs before composing a report.
 */
#include "frame/widgets/ErrorReport.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/OsVersion.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"

#include "support/ProgramStateGuard.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingShellHooks.h"

#include <gtest/gtest.h>

#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>

using namespace qm;

namespace {
// Takes the place of the installed opener for its own lifetime and keeps every link instead of
// starting a program. Because each instance puts back the one it replaced, nested instances must
// end in reverse order of creation.
class RecordingUrlOpener : public UrlOpener {
public:
    RecordingUrlOpener() { previous_ = setUrlOpener(this); }
    ~RecordingUrlOpener() override { setUrlOpener(previous_); }
    bool openUrl(QWidget*, const QString& link) override {
        links.append(link);
        return mailProgram;
    }
    QStringList links;
    bool mailProgram = true;  // false: no program takes mail links

private:
    UrlOpener* previous_ = nullptr;
};

class ErrorReport : public ::testing::Test {
protected:
    // The old title and version are copied in the initializer list, before the body overwrites
    // them, so the destructor can restore them.
    ErrorReport() : title_(app::AppTitle), version_(app::AppVersionText) {
        app::AppTitle = "Quillmar";
        app::AppVersionText = "2.9.183.Beta";
        app::CurrentLanguage = "EN";
        app::ExpertMode = app::DebugMode = app::VerboseDebugMode = app::E31Mode = false;
    }
    ~ErrorReport() override {
        app::AppTitle = title_;
        app::AppVersionText = version_;
    }

    // Fixed values keep the expected text independent of the machine running the test; only the
    // date's format still follows the system locale.
    static ReportEnvironment environment() {
        return {"Debian GNU/Linux 12 (bookworm)", "de-DE", "DejaVu Sans", 9, QDateTime(QDate(2012, 9, 15), QTime(8, 4))};
    }
    // The arguments carry what the report has to tidy: outer blanks around title and source, and a
    // tab in the description, after which the text is dropped, so "No reply\tFF 00" is listed as
    // "No reply".
    static QStringList bodyLines(const QList<QByteArray>& stack = {}) {
        return errorReportBody(" Nav - Error ", "No reply\tFF 00", " Cmd_ReadNav.CheckResponse ", stack, environment())
            .split("\r\n");
    }

    // Declared as a member, so it exists before the constructor body sets the language and the
    // modes, which the destructor above does not put back itself.
    qmtest::ProgramStateGuard state_;
    QString title_, version_;
};
}  // namespace

TEST_F(ErrorReport, SubjectAndBodyLayout) {
    EXPECT_EQ(errorReportSubject(), "Quillmar v2.9.183.Beta Error Report");
    const QStringList lines = bodyLines();
    const QStringList expected{
        "----Error Report----",
        "App:        Quillmar v2.9.183.Beta [EN]",
        "Options:    ",
        "Date:       " + QLocale::system().toString(environment().now, QLocale::ShortFormat),
        "",
        "----System----",
        "Debian GNU/Linux 12 (bookworm)  [de-DE]  [DejaVu Sans 9pt]",
        "",
        "----Error----",
        "Title:     Nav - Error",
        "Source:    Cmd_ReadNav.CheckResponse",
        "Desc:      No reply",
        "",
        "----ReceiveMsgStack----",
        "No messages in stack",
        "",
        "",
        "",  // after the final CR LF
    };
    // Splitting at CR LF yields one more, empty element after the final line end, so the expected
    // list has three empty strings at its end for two blank lines.
    EXPECT_EQ(lines, expected);
}

TEST_F(ErrorReport, OptionsLineListsTheModesInOrder) {
    struct Case { bool expert, debug, verbose, simulation, e31; const char* line; };
    const Case cases[] = {
        {true, true, false, false, false, "Options:    [Expert Mode] [Debug Mode]"},
        {false, true, false, false, false, "Options:     [Debug Mode]"},
        {true, true, true, true, true,
         "Options:    [Expert Mode] [Debug Mode] [Verbose Debug Mode] [Simulation Mode] [E31 Mode]"},
    };
    // Simulation mode is not an app flag like the other four; the report learns it through the
    // shell hooks.
    qmtest::RecordingShellHooks shell;
    for (const Case& c : cases) {
        app::ExpertMode = c.expert;
        app::DebugMode = c.debug;
        app::VerboseDebugMode = c.verbose;
        shell.simulation = c.simulation;
        app::E31Mode = c.e31;
        // Element 2 is the options line. The blank before [Debug Mode] belongs to that mode's own
        // text, so without Expert Mode five blanks follow the colon instead of four.
        EXPECT_EQ(bodyLines()[2], c.line);
    }
}

TEST_F(ErrorReport, StackListsTheNewestTwentyFramesOldestFirst) {
    QList<QByteArray> stack{QByteArray()};  // the stack's unused element 0
    // Each frame ends in its own number, which shows which ones were kept: of 25 the last 20 are
    // frames 6 to 25, so Msg 1 ends in 06 and Msg 20 in 19, hexadecimal for 25.
    for (int i = 1; i <= 25; ++i) stack.append(QByteArray::fromHex("6805") + QByteArray(1, char(i)));
    const QStringList lines = bodyLines(stack);
    const qsizetype at = lines.indexOf("----ReceiveMsgStack----");
    // A missing heading would give -1 and make the offsets below point at unrelated lines, so the
    // test stops here.
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines[at + 1], "Showing last 20 messages, Msg 20 is the newest message");
    EXPECT_EQ(lines[at + 2], "Msg 1: 68 05 06");
    EXPECT_EQ(lines[at + 21], "Msg 20: 68 05 19");
    EXPECT_EQ(lines.mid(at + 22), QStringList({"", "", ""}));

    // With fewer than 20 frames the heading gives the real number, and the empty element 0 is not
    // counted.
    const QStringList few = bodyLines({QByteArray(), QByteArray::fromHex("3F0368")});
    EXPECT_TRUE(few.contains("Showing last 1 messages, Msg 1 is the newest message"));
    EXPECT_TRUE(few.contains("Msg 1: 3F 03 68"));

    // Frames from or to the telephone units (passkeys) are left out.
    const QStringList secret = bodyLines({QByteArray::fromHex("3F05C81B8631"), QByteArray::fromHex("C86C673692CC2D1EE349"),
                                          QByteArray::fromHex("CA083FA0313233345A"), QByteArray::fromHex("3F0368")});
    // Numbering starts after the filtering: the fourth element is the only one listed and becomes
    // Msg 1.
    EXPECT_TRUE(secret.contains("Showing last 1 messages, Msg 1 is the newest message"));
    EXPECT_TRUE(secret.contains("Msg 1: 3F 03 68"));
}

TEST_F(ErrorReport, LinkEscapesValuesSoNothingCanAddAHeader) {
    RecordingUrlOpener opener;
    // Without a stored address the report falls back to the built-in one, which the expected link
    // start relies on.
    DeleteSetting(QString::fromUtf16(kSupportAddressKey));
    // Holds the characters that have a meaning of their own in a link, a blank, and a letter that
    // takes two bytes in UTF-8 and so becomes two escapes, %C3%A4.
    const QString evil = QString::fromUtf8("a&cc=x@y.org?b#c%d+e ä");
    SendErrorReport("Title", evil, "Src.", {});
    ASSERT_EQ(opener.links.size(), 1);
    const QString link = opener.links.first();
    EXPECT_TRUE(link.startsWith("mailto:support%40quillmar%2eexample?subject=Quillmar%20v2%2e9%2e183%2eBeta%20Error%20"
                                "Report&body=%2d%2d%2d%2dError%20Report%2d%2d%2d%2d%0D%0AApp:"))
        << link.toStdString();
    EXPECT_TRUE(link.contains("Desc:%20%20%20%20%20%20a%26cc%3Dx%40y%2eorg%3Fb%23c%25d%2Be%20%C3%A4%0D%0A"))
        << link.toStdString();
    // The one '?' and one '&' left are the link's own, before subject and body; those in the
    // description are escaped.
    EXPECT_EQ(link.count('?'), 1);
    EXPECT_EQ(link.count('&'), 1);
    EXPECT_FALSE(link.contains('#'));
    EXPECT_FALSE(link.contains(' '));

    // The mail program gets back exactly what was composed.
    const QUrl url = openableMailLink(link);
    ASSERT_TRUE(url.isValid());
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), errorReportSubject());
    const QString body = query.queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith("----Error Report----\r\nApp:        Quillmar v2.9.183.Beta [EN]\r\n"));
    EXPECT_TRUE(body.contains("\r\nDesc:      " + evil + "\r\n"));
    // Two items, subject and body, prove that the "cc=x" in the description stayed text.
    EXPECT_EQ(QUrlQuery(url).queryItems().size(), 2);
}

TEST_F(ErrorReport, SupportAddressComesFromTheSettings) {
    RecordingUrlOpener opener;
    // The stored value is escaped as a whole, so its '?' and '=' stay part of the address and
    // cannot start a second query.
    SaveSetting(QString::fromUtf16(kSupportAddressKey), "help@example.net?cc=x");
    SendErrorReport("T", "D", "S", {});
    // Removed before the checks, since a failing ASSERT leaves the test at once and would keep the
    // setting for later tests.
    DeleteSetting(QString::fromUtf16(kSupportAddressKey));
    ASSERT_EQ(opener.links.size(), 1);
    EXPECT_TRUE(opener.links.first().startsWith("mailto:help%40example%2enet%3Fcc%3Dx?subject=")) << opener.links.first().toStdString();
}

TEST_F(ErrorReport, OpenUrlEscapedEscapesTheListedCharacters) {
    RecordingUrlOpener opener;
    // The link comes ready-made, so its ':', '?' and '=' must survive while '@', '.', '-', blanks
    // and line ends are escaped everywhere. A lone CR or LF is escaped by itself and not completed
    // to a pair.
    OpenUrlEscaped(nullptr, "mailto:a@b.c?subject=x y-z.\r\nw\rv\n");
    EXPECT_EQ(opener.links, QStringList("mailto:a%40b%2ec?subject=x%20y%2dz%2e%0D%0Aw%0Dv%0A"));
}

TEST_F(ErrorReport, OnlyMailLinksAreOpened) {
    // The scheme counts in either letter case; whatever else is passed, even an empty string,
    // yields an invalid URL.
    EXPECT_TRUE(openableMailLink("mailto:a%40b%2ec?subject=x").isValid());
    EXPECT_TRUE(openableMailLink("MAILTO:a%40b").isValid());
    for (const char* link : {"http://example.org/", "file:///etc/passwd", "sh -c reboot", "", "javascript:x"})
        EXPECT_FALSE(openableMailLink(link).isValid()) << link;
}

TEST_F(ErrorReport, SystemLineComesFromTheSystemTheLocaleAndTheProgramFont) {
    const FontInfo savedFont = app::AppFont;
    app::AppFont = {true, false, "Report Sans", 11};
    EXPECT_TRUE(GetOSVersionText().startsWith(QSysInfo::prettyProductName()));
    EXPECT_TRUE(GetOSVersionText().contains(QSysInfo::currentCpuArchitecture()));
    // Must be read while the test font is in force; the program font is put back right after, and
    // the checks use the captured values.
    const ReportEnvironment env = currentReportEnvironment();
    app::AppFont = savedFont;
    EXPECT_EQ(env.osText, GetOSVersionText());
    EXPECT_EQ(env.languageCode, GetUserLanguageCode());
    EXPECT_EQ(env.fontName, "Report Sans");
    EXPECT_EQ(env.fontPoints, 11);
}

TEST_F(ErrorReport, ErrorBoxYesMailsTheReportWithTheStackOfTheMoment) {
    qmtest::RecordingShellHooks shell;
    qmtest::RecordingDialogs dialogs;
    RecordingUrlOpener opener;
    InstallErrorReport();
    // A reference, not a copy, so the frame appended by the message callback lands in the very
    // stack the shell hooks hold.
    QList<QByteArray>& stack = shell.stack;
    stack = {QByteArray(), QByteArray::fromHex("3F0368"), QByteArray::fromHex("6803A0")};
    // A frame that arrives while the box is open is not the error's.
    dialogs.onMessage = [&stack](const qmtest::RecordingDialogs::Message&) { stack.append(QByteArray::fromHex("FF")); };
    // Queued before ShowErrorMsg, which needs the answer while it runs.
    dialogs.answers.enqueue(ResultYes);

    bool expected = false;
    ShowErrorMsg(nullptr, err::errResponseTooShort, "Too short\tC8 04", "Read", "Cmd_Read.CheckResponse.", expected);

    ASSERT_EQ(opener.links.size(), 1);
    const QString body = QUrlQuery(openableMailLink(opener.links.first())).queryItemValue("body", QUrl::FullyDecoded);
    const QStringList lines = body.split("\r\n");
    EXPECT_TRUE(lines.contains("Title:     Read - " + LoadResString(50)));
    EXPECT_TRUE(lines.contains("Source:    Cmd_Read.CheckResponse"));
    EXPECT_TRUE(lines.contains("Desc:      Too short"));
    const qsizetype at = lines.indexOf("----ReceiveMsgStack----");
    ASSERT_GE(at, 0);
    // The stack has to be captured before the box opens: the FF frame added meanwhile would
    // otherwise appear as Msg 3 and change the count.
    EXPECT_EQ(lines.mid(at + 1, 4), QStringList({"Showing last 2 messages, Msg 2 is the newest message",
                                                 "Msg 1: 3F 03 68", "Msg 2: 68 03 A0", ""}));
}

TEST_F(ErrorReport, WithoutAMailProgramTheUserIsToldWhereToWrite) {
    // The report once went nowhere without a word, and the thanks said it was open in the mail program.
    qmtest::RecordingShellHooks shell;
    qmtest::RecordingDialogs dialogs;
    RecordingUrlOpener opener;
    // openUrl still records the link but returns false, which is how the sender learns that
    // nothing took it.
    opener.mailProgram = false;
    InstallErrorReport();
    SaveSetting(QString::fromUtf16(kSupportAddressKey), "help@example.net");
    dialogs.answers.enqueue(ResultYes);
    bool expected = false;
    ShowErrorMsg(nullptr, err::errResponseTooShort, "Too short\tC8 04", "Read", "Cmd_Read.CheckResponse.", expected);
    DeleteSetting(QString::fromUtf16(kSupportAddressKey));

    EXPECT_EQ(opener.links.size(), 1);
    ASSERT_EQ(dialogs.messages.size(), 2) << "the error box and the one that says where to write, no thanks";
    const auto& box = dialogs.messages[1];
    // The text's "%%" is replaced by the address from the settings, so the user can write there by
    // hand.
    EXPECT_EQ(box.text, LoadResString(2104).replace("%%", "help@example.net"));
    EXPECT_TRUE(box.text.endsWith(": help@example.net")) << box.text.toStdString();
    EXPECT_EQ(box.style, box::Information | box::OkOnly);
    EXPECT_TRUE(box.title.startsWith(errorReportSubject())) << box.title.toStdString();

    // With a mail program nothing more is shown than the thanks.
    opener.mailProgram = true;
    // Emptied so that the count below covers the second error alone: its error box and the thanks.
    dialogs.messages.clear();
    dialogs.answers.enqueue(ResultYes);
    ShowErrorMsg(nullptr, err::errResponseTooShort, "Too short\tC8 04", "Read", "Cmd_Read.CheckResponse.", expected);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[1].text.startsWith(LoadResString(9901).trimmed())) << dialogs.messages[1].text.toStdString();
}
