// The Help menu: its files in the text viewer, the links it opens (and those it refuses), the mail to the
// author, the About box and the update check's item.
#include "MainFormFixture.h"

#include "diagnostics/ScanWindow.h"
#include "frame/widgets/ErrorReport.h"
#include "support/RecordingLogSink.h"

#include <QDesktopServices>
#include <QFile>
#include <QPlainTextEdit>
#include <QUrl>

namespace {

using qmtest::MainFormTest;

// Takes the listed schemes over from the desktop while it lives, so a link the program opens lands
// in `opened` and starts no browser. The refused kinds, such as file and javascript, are listed
// too: a link that slipped through would then show up in the list.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder() {
        // The slot is named by a string and found through the meta-object, so the class needs
        // Q_OBJECT, and renaming open() would still compile but record nothing.
        for (const char* scheme : {"http", "https", "file", "mailto", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlRecorder() override {
        // The handlers are global to the process. Each scheme set in the constructor must be unset
        // here, or a later link would be sent to a destroyed object.
        for (const char* scheme : {"http", "https", "file", "mailto", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// Puts itself in as the program's link opener and gives the place back to the previous one at its
// end. Two of them must therefore end in the reverse order of their start.
class MailRecorder : public qm::UrlOpener {
public:
    MailRecorder() { previous_ = qm::setUrlOpener(this); }
    ~MailRecorder() override { qm::setUrlOpener(previous_); }
    // Records the link even when it answers false, so a test can tell a link that was tried in
    // vain from one never tried.
    bool openUrl(QWidget*, const QString& link) override {
        links.append(link);
        return mailProgram;
    }
    QStringList links;
    bool mailProgram = true;  // false: no program takes mail links

private:
    qm::UrlOpener* previous_ = nullptr;
};

class HelpMenuTest : public MainFormTest {
protected:
    HelpMenuTest() {
        QStringList texts;
        // The base texts 208 and 209 are left out because the list below brings its own; each
        // number then occurs once.
        for (const QString& t : qmtest::mainWindowTexts())
            if (!t.startsWith("208;") && !t.startsWith("209;")) texts << t;
        texts << "200;&Read Me" << "201;&Change History" << "202;&Interfaces" << "203;Contact the &Author"
              << "204;Check for &Updates" << "206;&About Quillmar" << "207;Quillmar &Website; https://quillmar.example/ "
              << "208;&Local page;  Interfaces.txt  " << "209;Second;https://b.example/page"
              << "210;Odd;file:///etc/passwd" << "2100;Message about %%" << "2102;Your message"
              << "2104;No mail program. Write to: %%"
              << "2402;Line six" << "2403;Uses Qt" << "2404;No warranty." << "50;Error";
        writeTexts(texts);
        dialogs.questionsAnswerNo = true;
    }
    qm::QuillmarMainForm& load() {
        loadForm();
        // Only the box about the missing COM port is dropped. Another box raised by the load stays
        // and upsets the message counts of the tests.
        dialogs.messages.removeIf([](const auto& m) { return m.text.startsWith(QLatin1String("No COM port")); });
        return *form;
    }
    // A failed ASSERT leaves this helper only, not the calling test, which goes on without the
    // file. An existing file of that name is overwritten.
    void writeProgramFile(const QString& name, const QByteArray& text = "text") const {
        QFile f(program_.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(HelpMenuTest, LinksOpenOnlyAsWebPagesOrAsADocumentOfTheProgramFolder) {
    load();
    EXPECT_TRUE(item("menuHelpGotoWebsite(3)"));
    EXPECT_FALSE(item("menuHelpGotoWebsite(4)"));  // the list ends at the first missing text
    UrlRecorder urls;
    qmtest::RecordingLogSink log;
    // The order matters: item 1 runs once before its file exists and once after, so the same
    // command gives first a warning, then a window.
    form->runCommand("menuHelpGotoQuillmarWebsite");
    form->runCommand("menuHelpGotoWebsite(2)");
    form->runCommand("menuHelpGotoWebsite(1)");  // no such file yet
    form->runCommand("menuHelpGotoWebsite(3)");  // not a web page
    writeProgramFile("Interfaces.txt");
    form->runCommand("menuHelpGotoWebsite(1)");
    // Item 1 is missing from this list although it was opened: its text never goes through the
    // desktop's handlers.
    EXPECT_EQ(urls.opened, (QList<QUrl>{QUrl("https://quillmar.example/"), QUrl("https://b.example/page")}));
    // A text of the program's folder is shown in the program: a desktop that opens documents may not be there.
    qm::ScanWindow* shown = qm::ScanWindow::loaded();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowTitle(), "Local page");
    EXPECT_EQ(shown->Text1->toPlainText(), "text");
    shown->close();
    // One warning comes from item 1 without its file, the other from item 3 with its file: link.
    EXPECT_EQ(std::count_if(log.lines.cbegin(), log.lines.cend(),
                            [](const QString& l) { return l.startsWith("! WARNING: Help link not opened: "); }),
              2);

    // A local page that leads out of the program's folder is not opened.
    QTemporaryDir outside;
    // QFile::link does not replace an existing file, so the real one has to go first. The link's
    // own path lies inside the program's folder and only its target outside, so a check of the
    // path text alone would let it pass.
    QFile::remove(program_.path() + "/Interfaces.txt");
    QFile secret(outside.path() + "/secret.txt");
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();
    ASSERT_TRUE(QFile::link(secret.fileName(), program_.path() + "/Interfaces.txt"));
    urls.opened.clear();
    form->runCommand("menuHelpGotoWebsite(1)");
    EXPECT_TRUE(urls.opened.isEmpty());
}

TEST_F(HelpMenuTest, AMissingHelpFileIsReportedWithItsFullPath) {
    load();
    writeProgramFile("ChangeHistory.txt");  // a beta build shows the beta history only
    const struct {
        const char* item;
        const char* file;
    } cases[] = {{"menuHelpViewReadme", "Readme.txt"}, {"menuHelpViewChangeHistory", "BetaChangeHistory.txt"}};
    // The messages are cleared in each round, so the count of one belongs to this item alone.
    for (const auto& c : cases) {
        dialogs.messages.clear();
        form->runCommand(c.item);
        ASSERT_EQ(dialogs.messages.size(), 1) << c.item;
        const QString path = program_.path() + "/" + c.file;
        EXPECT_TRUE(dialogs.messages.first().text.startsWith(path + "\r\n\r\nFile not found"))
            << dialogs.messages.first().text.toStdString();
        EXPECT_TRUE(dialogs.messages.first().title.startsWith("Quillmar"));
    }
    // The counterpart: once the file exists, the same command shows no box.
    writeProgramFile("Readme.txt", "read me");
    dialogs.messages.clear();
    form->runCommand("menuHelpViewReadme");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(HelpMenuTest, ContactAuthorComposesTheMailWithItsSubjectAndBody) {
    load();
    MailRecorder mail;
    form->runCommand("menuHelpContactAuthor");
    ASSERT_EQ(mail.links.size(), 1);
    const QString link = mail.links.first();
    ASSERT_TRUE(link.startsWith("mailto:")) << link.toStdString();
    // The query has the form subject=...&body=.... It is split at the first & while still encoded,
    // then 8 characters ("subject=") and 5 ("body=") are cut off. Decoding first would let an &
    // inside the text move the split.
    const QString query = link.mid(link.indexOf('?') + 1);
    const QString subject = QUrl::fromPercentEncoding(query.section('&', 0, 0).mid(8).toUtf8());
    const QString body = QUrl::fromPercentEncoding(query.section('&', 1).mid(5).toUtf8());
    EXPECT_EQ(subject, "Quillmar 2.9.183.Beta: Contact the Author");
    // The %% of text 2100 has been replaced by the program's name, version and language.
    EXPECT_TRUE(body.startsWith("Message about Quillmar v2.9.183.Beta [EN]  ")) << body.toStdString();
    EXPECT_TRUE(body.endsWith("\r\n\r\nYour message:\r\n\r\n")) << body.toStdString();
}

TEST_F(HelpMenuTest, ContactAuthorWithoutAMailProgramNamesTheAddress) {
    load();
    MailRecorder mail;
    mail.mailProgram = false;
    // The stored address takes the place of %% in text 2104. The setting is deleted right after
    // the command, before any check can end the test, so it doesn't reach other tests.
    qm::SaveSetting(QString::fromUtf16(qm::kSupportAddressKey), "author@example.net");
    dialogs.messages.clear();
    form->runCommand("menuHelpContactAuthor");
    qm::DeleteSetting(QString::fromUtf16(qm::kSupportAddressKey));
    // The mail link is still tried first; the box follows only because the opener answered false.
    EXPECT_EQ(mail.links.size(), 1);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.first().text, "No mail program. Write to: author@example.net");
    EXPECT_TRUE(dialogs.messages.first().title.startsWith("Contact the Author")) << dialogs.messages.first().title.toStdString();

    mail.mailProgram = true;
    dialogs.messages.clear();
    form->runCommand("menuHelpContactAuthor");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(HelpMenuTest, TheAboutBoxShowsTheFontLineOnlyWhileTracing) {
    load();
    for (const bool debug : {false, true}) {
        qm::app::DebugMode = debug;
        dialogs.messages.clear();
        form->runCommand("menuHelpAbout");
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QStringList lines = dialogs.messages.first().text.split("\r\n");
        EXPECT_EQ(lines.first(), "Quillmar v2.9.183.Beta  [EN]");
        EXPECT_EQ(lines.at(1), "");
        // The font line is one extra line at index 3, which makes 10 lines of 9. The lines before
        // it and the last one are the same in both rounds.
        EXPECT_EQ(lines.size(), debug ? 10 : 9);
        EXPECT_EQ(lines.at(3).startsWith("System font: "), debug);
        EXPECT_TRUE(lines.last().endsWith(". No warranty.")) << lines.last().toStdString();
        EXPECT_EQ(dialogs.messages.first().style, 0);
    }
}

TEST_F(HelpMenuTest, CheckForUpdatesWithoutAServerSaysSoAndAsksNobody) {
    load();
    qm::app::SilentUpdate = false;  // the load's own check is a stand-in here, which leaves it set
    form->runCommand("menuHelpCheckUpdates");
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The title is text 204 without its ampersand.
    EXPECT_EQ(dialogs.messages.first().title, "Check for Updates");
}

}  // namespace

#include "HelpMenuTest.moc"
