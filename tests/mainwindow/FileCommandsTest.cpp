// The File menu: opening files by type, the Open dialog's filter index, saving and exporting the active viewer's
// file, the shared save dialog and the recent-files list.
#include "MainFormFixture.h"

#include "diagnostics/ScanWindow.h"
#include "frame/core/Cp1252.h"
#include "frame/core/ShellHooks.h"
#include "mainwindow/FileFilters.h"
#include "mainwindow/ViewerBridge.h"
#include "support/FileBytes.h"
#include "viewer/FileViewer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

namespace {

using qmtest::MainFormTest;

// Gives each test a loaded form whose records of calls and message boxes start empty, so a test
// reads only what its own commands caused. Answers to file dialogs are queued before the command
// that asks; a dialog that finds no queued answer counts as cancelled. The requests, messages and
// calls are checked afterwards.
class FileCommands : public MainFormTest {
protected:
    FileCommands() {
        // Rows are "number;text". Row 1101 becomes the Open dialog's filters: "!" parts the
        // filters and "," parts caption from extension, so "Log files,log" turns into "Log files
        // (*.log)|*.log" and "All files", having no extension, into "*.*". Row 114 gives the title
        // "Save As", without its ampersands. "%%" marks the place where a message puts its detail.
        writeTexts(qmtest::mainWindowTexts() +
                   QStringList{"50;Error", "114;Save &As", "1101;Log files,log!Text files,txt!All files",
                               "3063;Not over the log itself: %%", "9900;Send a report?"});
        // With this on, reading and exporting jobs are noted in calls as one line of text, such as
        // "readLogFile" with log, mode and output. A test that needs the real export has to switch
        // it off first.
        services.recordFileJobs = true;
        loadForm();
        // Several tests compare calls as a whole list, so an entry left by the load would make
        // them fail.
        calls.clear();
        dialogs.messages.clear();  // the load's missing COM port
    }

    // A bus log of one frame; any file type may hold it.
    static constexpr const char* kLogLine = "2012-09-15 08:04:31.045:  50 04 68 32 11 1F\r\n";

    // Returns the full path, ready to be opened or queued as a dialog answer. Writing the same
    // name again replaces the content, which is how a test changes a log behind an open viewer.
    QString writeFile(const QString& name, const QByteArray& bytes = kLogLine) const {
        return qmtest::writeFileBytes(files.filePath(name), bytes);
    }
    // Bytes and not text, so that the code page and the line ends that were written can be
    // compared exactly.
    static QByteArray readFile(const QString& path) { return qmtest::readFileBytes(path); }
    // The open file viewers, oldest first. Callers rely on that order: last() is the viewer opened
    // most recently. Subwindows that hold some other widget are passed over by the cast.
    QList<qm::FileViewer*> viewers() const {
        QList<qm::FileViewer*> out;
        for (QMdiSubWindow* sub : form->mdiArea()->subWindowList(QMdiArea::CreationOrder))
            if (auto* v = qobject_cast<qm::FileViewer*>(sub->widget())) out << v;
        return out;
    }
    // Opens through the form and returns the newest viewer. The result is null only if no viewer
    // is open at all: when this file opened none but an earlier one is still there, the earlier
    // one comes back. Where that can happen, compare the number of viewers before using the
    // pointer.
    qm::FileViewer* open(const QString& path) {
        QString name = path;
        form->openFile(name);
        const auto list = viewers();
        return list.isEmpty() ? nullptr : list.last();
    }
    // The recent-files entries from 1 on, as "caption -> path".
    QStringList recentFiles() const {
        QStringList out;
        // Hidden entries must be skipped below, because an emptied list still keeps entry 1 in the
        // menu, only invisible. The upper bound alone therefore doesn't tell how many files are
        // listed.
        for (int i = 1; i <= form->menuArrayUpperBound(QStringLiteral("mnuFMRUOpen")); ++i) {
            const QAction* entry = item(QStringLiteral("mnuFMRUOpen(%1)").arg(i));
            if (entry && entry->isVisible()) out << entry->text() + QStringLiteral(" -> ") + entry->data().toString();
        }
        return out;
    }
    // The expected caption of an entry: its number as the keyboard mnemonic, then the path
    // shortened to a width of 3800, in the unit that myTextWidth gives (twips). Long temporary
    // paths are thus shortened here just as in the menu, whatever folder the test runs in.
    QString caption(int index, const QString& path) const {
        return QStringLiteral("&%1 ").arg(index) + form->makeShortFilename(path, 3800);
    }

    // A new folder for each test, since the fixture is built anew each time; it is deleted with
    // its content when the fixture goes.
    QTemporaryDir files;
};

// The cases share one form, so their viewers pile up and each case looks at the growth in number,
// not at the total. The ".unsaved" ending is longer than four characters and wins over the type
// before it: "cap.bin.UNSAVED" opens as text and is not replayed like "cap.bin".
TEST_F(FileCommands, OpenFileActsByTheLastFourCharactersInAnyCase) {
    struct Case {
        const char* name;
        int viewerMode;  // -1: no viewer
        bool replayed;
    };
    const Case cases[] = {
        {"day.log", qm::qmLogFile, false},  {"DAY2.LOG", qm::qmLogFile, false},
        {"notes.txt", qm::qmTextEditor, false}, {"run.qsc", qm::qmTextEditor, false},
        {"car.Sim", qm::qmTextEditor, false}, {"cap.bin", -1, true}, {"cap.HEX", -1, true},
        // A copy of edits kept at a stop is a text, whatever its file was.
        {"run.qsc.unsaved", qm::qmTextEditor, false}, {"day.log_2.unsaved", qm::qmTextEditor, false},
        {"cap.bin.UNSAVED", qm::qmTextEditor, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QString::fromLatin1(c.name));
        const qsizetype before = viewers().size();
        calls.clear();
        qm::FileViewer* v = open(path);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << (dialogs.messages.isEmpty() ? QString() : dialogs.messages[0].text).toStdString();
        // Comparing the whole list checks both sides: a replayed file causes exactly one
        // readBinFile call, and a file shown in a viewer causes none.
        EXPECT_EQ(calls, c.replayed ? QStringList{QStringLiteral("readBinFile ") + path} : QStringList());
        if (c.viewerMode < 0) {
            EXPECT_EQ(viewers().size(), before);
            continue;
        }
        // Must stay an ASSERT ahead of the uses of v: if no viewer was added, open() gave null or
        // the viewer of an earlier case.
        ASSERT_EQ(viewers().size(), before + 1);
        EXPECT_EQ(v->viewerMode, c.viewerMode);
        EXPECT_EQ(v->CurrentFileName, path);
        EXPECT_EQ(v->Properties, QString());
        EXPECT_TRUE(v->subWindow()->isVisible());
        EXPECT_EQ(item(QStringLiteral("mnuFMRUOpen(1)"))->data().toString(), path);
    }
}

// "a.l" has fewer than the four characters the type is judged by, and "run.qsc.unsaved.bak" shows
// that ".unsaved" counts only at the very end. Each path still becomes entry 1, so listing doesn't
// depend on the type being supported.
TEST_F(FileCommands, UnsupportedTypeIsToldAfterThePathWasListed) {
    for (const char* name : {"old.bak", "noextension", "a.l", "run.qsc.unsaved.bak"}) {
        SCOPED_TRACE(name);
        // Messages add up over the loop; without this the check for exactly one box would fail
        // from the second name on.
        dialogs.messages.clear();
        const QString path = writeFile(QString::fromLatin1(name));
        open(path);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("File type not supported"));
        EXPECT_EQ(dialogs.messages[0].style, qm::box::OkOnly);
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Quillmar"));
        EXPECT_TRUE(viewers().isEmpty());
        EXPECT_EQ(item(QStringLiteral("mnuFMRUOpen(1)"))->data().toString(), path);
    }
}

TEST_F(FileCommands, MissingFileGivesTheExpectedBoxWithItsPathAndStaysListed) {
    // Only the path is made up here, no file is written to it.
    const QString path = files.filePath(QStringLiteral("gone.log"));
    open(path);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("File not found\r\n\r\n") + path);
    EXPECT_EQ(dialogs.messages[0].style, qm::box::Exclamation | qm::box::OkOnly);
    EXPECT_TRUE(viewers().isEmpty());
    // Its recent-files entry stays, and choosing it fails the same way.
    dialogs.messages.clear();
    // The menu entry takes the same way as opening by path, so it must give the same box. The list
    // afterwards still has one entry: the failed second try neither removes nor doubles it.
    form->runCommand(QStringLiteral("mnuFMRUOpen(1)"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("File not found\r\n\r\n") + path);
    EXPECT_EQ(recentFiles(), QStringList{caption(1, path) + QStringLiteral(" -> ") + path});
}

TEST_F(FileCommands, ALogWithoutRecordsIsAPlainBoxNamingTheFileAndNoWindowStays) {
    const QString path = writeFile(QStringLiteral("empty.log"), QByteArray());
    qm::app::DebugMode = true;  // as in a beta build: no call chain all the same
    open(path);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("The file holds no log records.\r\n\r\n") + path);
    EXPECT_EQ(dialogs.messages[0].style, qm::box::Exclamation | qm::box::OkOnly);
    // Lets pending events be handled before the windows are counted, so that a viewer on its way
    // out is not taken for one that stayed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewers().isEmpty());
}

// The stored setting counts filters from 1, the dialog request from 0. A stored "3" is therefore
// offered as index 2, a picked index 0 is stored as "1", and with no setting the dialog starts at
// index 0.
TEST_F(FileCommands, FileOpenAsksWithTheLanguageFilterAndKeepsTheFilterIndexOnlyOnOk) {
    const QString path = writeFile(QStringLiteral("day.log"));
    // The first time: in the folder the logs go to, with the log filter. Cancel opens nothing and stores nothing.
    form->toolbarButton(0, QStringLiteral("open"))->trigger();
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    const qm::FileDialogRequest& request = dialogs.fileRequests[0];
    EXPECT_EQ(request.title, QStringLiteral("Open"));
    EXPECT_EQ(request.filters, qm::dialogFilters(QStringLiteral("Log files (*.log)|*.log|Text files (*.txt)|*.txt|"
                                                                "All files (*.*)|*.*|")));
    EXPECT_EQ(request.filterIndex, 0);
    EXPECT_EQ(request.folder, qm::dataDir());
    EXPECT_EQ(request.fileName, QString());
    // Checked by existence and not by value, as reading with a default could not tell a missing
    // setting from one stored with that default.
    EXPECT_FALSE(qm::SettingExists(QStringLiteral("AppOpenFileDialogFilterIndex")));
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());

    qm::SaveSetting(QStringLiteral("AppOpenFileDialogFilterIndex"), QStringLiteral("3"));
    dialogs.filterAnswers.enqueue(2);  // cancelled with another filter picked
    form->runCommand(QStringLiteral("mnuFOpen"));
    EXPECT_EQ(dialogs.fileRequests.last().filterIndex, 2);
    EXPECT_EQ(dialogs.fileRequests.last().folder, qm::dataDir());
    EXPECT_EQ(qm::GetSetting(QStringLiteral("AppOpenFileDialogFilterIndex"), QString()), QStringLiteral("3"));

    // OK with the first filter: stored from 1, and the file opens by its type.
    dialogs.openAnswers.enqueue(path);
    dialogs.filterAnswers.enqueue(0);
    form->runCommand(QStringLiteral("mnuFOpen"));
    EXPECT_EQ(qm::GetSetting(QStringLiteral("AppOpenFileDialogFilterIndex"), QString()), QStringLiteral("1"));
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers()[0]->viewerMode, qm::qmLogFile);

    // From then on the dialog starts in the folder of the file chosen last.
    form->runCommand(QStringLiteral("mnuFOpen"));
    // This last dialog is cancelled again, as the one queued path has been used up. The folder
    // comes from the file accepted before it, in place of the data folder offered until then.
    EXPECT_EQ(dialogs.fileRequests.last().folder, QFileInfo(path).absolutePath());
}

// A valid log is queued so that the dialog ends with OK. That nothing opens and no job is recorded
// is then the command's own doing and not the result of a cancel.
TEST_F(FileCommands, ReparseOnlyAsks) {
    dialogs.openAnswers.enqueue(writeFile(QStringLiteral("day.log")));
    form->runCommand(QStringLiteral("menuFileReParse"));
    EXPECT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(FileCommands, ViewLogFileShowsTheChosenLogReadOnly) {
    const QString path = writeFile(QStringLiteral("day.log"));
    dialogs.openAnswers.enqueue(path);
    form->runCommand(QStringLiteral("menuToolsViewLog"));
    EXPECT_TRUE(viewers().isEmpty()) << "not in the text editor";
    // The log appears in the scan window, which is reached by a static call and not through the
    // form's viewers; null means that it isn't loaded.
    qm::ScanWindow* shown = qm::ScanWindow::loaded();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->Text1->isReadOnly());
    EXPECT_TRUE(shown->Text1->toPlainText().contains(QStringLiteral("50 04 68 32 11 1F")));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Unloaded by hand, so that loaded() doesn't hand this window to a later test.
    qm::ScanWindow::unload();
}

TEST_F(FileCommands, ShortFilenameIsTheLongestCandidateThatFits) {
    qm::QuillmarMainForm& f = *form;
    // Limits are the measured widths of the expected results, not fixed numbers, so the test
    // doesn't depend on the font of the machine. Passing no control measures in the font used
    // last.
    const auto width = [&](const QString& text) { return f.myTextWidth(text, nullptr); };
    const QString full = QStringLiteral("/a/b/c/dddd/file.txt");
    EXPECT_EQ(f.makeShortFilename(full, width(full)), full);
    for (const QString& candidate : {QStringLiteral("/…/file.txt"), QStringLiteral("/a/…/file.txt"),
                                     QStringLiteral("/a/b/…/file.txt"), QStringLiteral("/a/b/c/…/file.txt")}) {
        // The limit is inclusive: a candidate exactly as wide as the limit is taken. One unit more
        // still isn't enough for the next one, so with the width of "/a/…/file.txt" plus 1 the
        // result does not grow to "/a/b/…/file.txt".
        EXPECT_EQ(f.makeShortFilename(full, width(candidate)), candidate);
        EXPECT_EQ(f.makeShortFilename(full, width(candidate) + 1), candidate);
    }
    // A relative path keeps its first folder.
    EXPECT_EQ(f.makeShortFilename(QStringLiteral("logs/day1/file.log"), width(QStringLiteral("logs/…/file.log"))),
              QStringLiteral("logs/…/file.log"));
    // Not even the first candidate fits: it is cut, with "…" at the end.
    EXPECT_EQ(f.makeShortFilename(full, width(QStringLiteral("/…/fi…"))), QStringLiteral("/…/fi…"));
    // Nothing fits at all: the first candidate with two or more folders, nothing with one.
    EXPECT_EQ(f.makeShortFilename(full, 0), QStringLiteral("/…/file.txt"));
    EXPECT_EQ(f.makeShortFilename(QStringLiteral("/file.txt"), 0), QString());
    // No folder to leave out.
    EXPECT_EQ(f.makeShortFilename(QStringLiteral("file.txt"), 0), QString());
}

TEST_F(FileCommands, RecentFilesGrowNewestFirstUpToTheirLength) {
    struct Case {
        const char* maxEntries;  // nullptr: the default 4
        int added;
        int listed;
    };
    // The limit is held between 1 and 9: "0" still lists one file and "12" lists nine of the ten
    // added. With the default, five files are added and f5 to f2 remain, f1 having dropped out.
    // The last case adds fewer files than its limit allows.
    for (const Case c : {Case{nullptr, 5, 4}, Case{"0", 3, 1}, Case{"1", 3, 1}, Case{"12", 10, 9}, Case{"3", 2, 2}}) {
        SCOPED_TRACE(c.maxEntries ? c.maxEntries : "default");
        // Goes before loadForm, so that the new form can't start with paths stored by the case
        // before. Nine is the highest number an entry can have.
        for (int i = 1; i <= 9; ++i) qm::DeleteSetting(QStringLiteral("AppMRU%1").arg(i));
        loadForm();
        // Set after the load on purpose: the limit has to be read when a file is added, not once
        // at the start.
        if (c.maxEntries) qm::SaveSetting(QStringLiteral("AppMRUmaxEntries"), QString::fromLatin1(c.maxEntries));
        else qm::DeleteSetting(QStringLiteral("AppMRUmaxEntries"));
        QStringList expected;
        for (int i = 1; i <= c.added; ++i) form->addToMRU(QStringLiteral("/d/f%1.log").arg(i));
        for (int i = 1; i <= c.listed; ++i) {
            // Entry 1 is the file added last. With 5 added, i = 1 gives f5 and i = 4 gives f2. The
            // settings AppMRU1 and on must hold the same order as the menu.
            const QString path = QStringLiteral("/d/f%1.log").arg(c.added - i + 1);
            expected << caption(i, path) + QStringLiteral(" -> ") + path;
            EXPECT_EQ(qm::GetSetting(QStringLiteral("AppMRU%1").arg(i), QString()), path);
        }
        EXPECT_EQ(recentFiles(), expected);
        EXPECT_TRUE(item(QStringLiteral("sepMRU"))->isVisible());
    }
}

// Adding a listed path again does not bring it to the top: "a.log" stays second after "b.log".
// Paths are compared with case, so "A.log" is a new third entry, which the default limit of 4 has
// room for.
TEST_F(FileCommands, RecentFilesKeepAListedPathInPlaceAndTellLetterCasesApart) {
    EXPECT_FALSE(item(QStringLiteral("sepMRU"))->isVisible());
    form->addToMRU(QStringLiteral("/d/a.log"));
    form->addToMRU(QStringLiteral("/d/b.log"));
    form->addToMRU(QStringLiteral("/d/a.log"));
    EXPECT_EQ(recentFiles(), (QStringList{caption(1, "/d/b.log") + " -> /d/b.log", caption(2, "/d/a.log") + " -> /d/a.log"}));
    form->addToMRU(QStringLiteral("/d/A.log"));
    EXPECT_EQ(recentFiles().first(), caption(1, "/d/A.log") + " -> /d/A.log");
    EXPECT_EQ(recentFiles().size(), 3);
}

TEST_F(FileCommands, RecentFilesOffAddsNothing) {
    // Only a value that comes to 1 turns the list on; another number such as "2" is off, like text
    // without a leading number. The form isn't loaded again between the values, so the setting is
    // read at each addition.
    for (const char* off : {"0", "2", "x"}) {
        qm::SaveSetting(QStringLiteral("AppMRUenabled"), QString::fromLatin1(off));
        form->addToMRU(QStringLiteral("/d/a.log"));
        EXPECT_TRUE(recentFiles().isEmpty()) << off;
        EXPECT_FALSE(qm::SettingExists(QStringLiteral("AppMRU1")));
    }
    // Its leading number, rounded, is what counts.
    qm::SaveSetting(QStringLiteral("AppMRUenabled"), QStringLiteral("1.2 on"));
    form->addToMRU(QStringLiteral("/d/a.log"));
    EXPECT_EQ(recentFiles().size(), 1);
}

TEST_F(FileCommands, ShorterListFromTheOptionsDialogTrimsMenuAndSettings) {
    for (const char* path : {"/d/1.log", "/d/2.log", "/d/3.log"}) form->addToMRU(QString::fromLatin1(path));
    const QStringList three = recentFiles();
    qm::SaveSetting(QStringLiteral("AppMRUmaxEntries"), QStringLiteral("5"));
    // The hook is the way the form learns of a new limit; saving the setting alone doesn't trim a
    // list that is already shown. Raising the limit must leave menu and settings as they are.
    qm::shellHooks().updatedMRUsize();
    EXPECT_EQ(recentFiles(), three);
    EXPECT_TRUE(qm::SettingExists(QStringLiteral("AppMRU3")));

    // Trimming to "0" empties the list, whereas adding a file under the same setting lists one.
    // Entry 1 stays in the menu as a hidden item, and the stored paths are removed too, or they
    // would outlive the menu entries.
    qm::SaveSetting(QStringLiteral("AppMRUmaxEntries"), QStringLiteral("0"));
    qm::shellHooks().updatedMRUsize();
    EXPECT_EQ(form->menuArrayUpperBound(QStringLiteral("mnuFMRUOpen")), 1);
    EXPECT_FALSE(item(QStringLiteral("mnuFMRUOpen(1)"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("sepMRU"))->isVisible());
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(qm::SettingExists(QStringLiteral("AppMRU%1").arg(i))) << i;
    // The emptied list takes a file again, even the one it held last.
    form->addToMRU(QStringLiteral("/d/3.log"));
    // Fails if the hidden entry's old path were still taken as listed, since a listed path is left
    // in place and not shown anew.
    EXPECT_EQ(recentFiles(), QStringList{caption(1, "/d/3.log") + " -> /d/3.log"});
}

TEST_F(FileCommands, SaveWritesExactlyTheTextAndClearsTheChangedFlag) {
    // Longer than the text saved later, so that any remainder of the old content would show up in
    // the comparison.
    const QString path = writeFile(QStringLiteral("notes.txt"), "a much longer first line\r\nsecond line\r\n");
    qm::FileViewer* v = open(path);
    ASSERT_NE(v, nullptr);
    v->Text1->setReadOnly(false);  // as Edit Script File opens it
    // Save, Save As and Close work on the active subwindow, so the tests choose it explicitly and
    // don't rely on opening to do so.
    form->mdiArea()->setActiveSubWindow(v->subWindow());
    // The file must get byte E4 for the "ä", a single byte and not UTF-8, and CR LF for the plain
    // line feed.
    v->Text1->setPlainText(QStringLiteral("short \u00E4\n"));
    // setPlainText leaves the document marked as unmodified, so the flag is set by hand to stand
    // for a user's edit.
    v->Text1->document()->setModified(true);
    // The button runs Save, as the menu item does.
    ASSERT_TRUE(form->toolbarButton(0, QStringLiteral("save"))->isEnabled());
    // Triggering a disabled action does nothing, which is why the button is first required to be
    // enabled; otherwise a failure here would look like a fault in writing.
    form->toolbarButton(0, QStringLiteral("save"))->trigger();
    EXPECT_EQ(readFile(path), QByteArray("short \xE4\r\n"));
    EXPECT_FALSE(v->Text1->document()->isModified());
    EXPECT_TRUE(dialogs.fileRequests.isEmpty());
}

TEST_F(FileCommands, SaveAsOfATextTakesTheNewNameAndCancelIsQuiet) {
    const QString path = writeFile(QStringLiteral("notes.txt"), "text\r\n");
    qm::FileViewer* v = open(path);
    ASSERT_NE(v, nullptr);
    v->Text1->setReadOnly(false);
    form->mdiArea()->setActiveSubWindow(v->subWindow());
    v->Text1->document()->setModified(true);

    form->runCommand(QStringLiteral("mnuFSave(1)"));  // cancelled
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    const qm::FileDialogRequest request = dialogs.fileRequests[0];
    EXPECT_EQ(request.title, QStringLiteral("Save As"));
    EXPECT_EQ(request.fileName, path);
    EXPECT_EQ(request.filters, qm::dialogFilters(QStringLiteral(
                                   "All Files (*.*)|*.*|Plain Text (*.txt)|*.txt|Quillmar Script File (*.qsc)|*.qsc|"
                                   "Quillmar Script File (*.scr)|*.scr|")));
    EXPECT_EQ(request.filterIndex, 1);  // Plain Text, by the name's end
    // A cancel must leave the viewer as it was: the old name, the edit still marked as unsaved,
    // and no box.
    EXPECT_EQ(v->CurrentFileName, path);
    EXPECT_TRUE(v->Text1->document()->isModified());
    EXPECT_TRUE(dialogs.messages.isEmpty());

    const QString newPath = files.filePath(QStringLiteral("run.qsc"));
    dialogs.saveAnswers.enqueue(newPath);
    form->runCommand(QStringLiteral("mnuFSave(1)"));
    EXPECT_EQ(readFile(newPath), QByteArray("text\r\n"));
    EXPECT_EQ(v->CurrentFileName, newPath);
    // The title takes the file name only, while CurrentFileName takes the full path, which the
    // next Save will write to.
    EXPECT_EQ(v->windowTitle(), QStringLiteral("run.qsc"));
    EXPECT_FALSE(v->Text1->document()->isModified());
}

TEST_F(FileCommands, SaveAsOfALogExportsInTheModeOfTheChosenFilter) {
    const QString log = writeFile(QStringLiteral("day.log"));
    qm::FileViewer* v = open(log);
    ASSERT_NE(v, nullptr) << (dialogs.messages.isEmpty() ? QString() : dialogs.messages[0].text).toStdString();
    form->mdiArea()->setActiveSubWindow(v->subWindow());
    EXPECT_FALSE(form->toolbarButton(0, QStringLiteral("save"))->isEnabled());

    struct Case {
        int filterPicked;  // from 0
        int expectedMode;
        int offeredFilter;  // the filter selected when the dialog opens: the last one used
    };
    // The mode is the filter's index plus 2: CSV, index 0, gives 2 and binary, index 1, gives 3.
    // The order of the cases matters, because the second expects to be offered index 1, the filter
    // picked in the first.
    for (const Case c : {Case{1, 3, 0}, Case{0, 2, 1}}) {
        calls.clear();
        // The name has no extension, so the mode can come only from the chosen filter.
        const QString out = files.filePath(QStringLiteral("out%1").arg(c.expectedMode));
        dialogs.saveAnswers.enqueue(out);
        dialogs.filterAnswers.enqueue(c.filterPicked);
        form->runCommand(QStringLiteral("mnuFSave(1)"));
        const qm::FileDialogRequest& request = dialogs.fileRequests.last();
        EXPECT_EQ(request.fileName, log);
        EXPECT_EQ(request.filters, (QStringList{QStringLiteral("CSV File (*.csv *.CSV)"),
                                                QStringLiteral("Binary File (*.bin *.BIN)")}));
        EXPECT_EQ(request.filterIndex, c.offeredFilter);
        EXPECT_EQ(calls, QStringList{QStringLiteral("readLogFile %1 %2 %3").arg(log).arg(c.expectedMode).arg(out)});
    }
    // Save of a log and a cancelled Save As do nothing.
    calls.clear();
    form->runCommand(QStringLiteral("mnuFSave(0)"));
    form->runCommand(QStringLiteral("mnuFSave(1)"));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Save As exports what the viewer shows: a log changed since it was opened is shown anew first, and one that can
// no longer be shown closes its viewer and is not exported.
TEST_F(FileCommands, SaveAsOfALogChangedSinceItOpenedShowsItAnewFirst) {
    // Gives the full set of texts again with the two needed here added. The form is already
    // loaded, so the boxes must find texts that were written after the load.
    writeTexts(qmtest::mainWindowTexts() +
               QStringList{"114;Save &As", "1101;Log files,log!Text files,txt!All files", "3066;Changed: %%",
                           "3067;Gone: %%"});
    // Three records at first and one after the rewrite, so the viewer's record count tells whether
    // it was read again.
    const QString log = writeFile(QStringLiteral("day.log"), QByteArray(kLogLine) + kLogLine + kLogLine);
    qm::FileViewer* v = open(log);
    ASSERT_NE(v, nullptr);
    form->mdiArea()->setActiveSubWindow(v->subWindow());
    const QString out = files.filePath(QStringLiteral("day.csv"));

    writeFile(QStringLiteral("day.log"), kLogLine);
    dialogs.saveAnswers.enqueue(out);
    form->runCommand(QStringLiteral("mnuFSave(1)"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Changed: ") + log);
    EXPECT_EQ(v->counters().totalRecords, 1);
    // The notice doesn't stop the command: once the log has been shown anew, the export still
    // runs.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("readLogFile ") + log)) << calls[0].toStdString();

    calls.clear();
    dialogs.messages.clear();
    ASSERT_TRUE(QFile::remove(log));
    // An answer is queued all the same, so that the missing export can't be put down to a
    // cancelled dialog.
    dialogs.saveAnswers.enqueue(out);
    form->runCommand(QStringLiteral("mnuFSave(1)"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Gone: ") + log)) << dialogs.messages[0].text;
    EXPECT_TRUE(calls.isEmpty());
    // Objects given to deleteLater go only when this event is delivered, and no event loop runs in
    // the test, so it is sent by hand. After this v points to a deleted viewer and must not be
    // used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewers().isEmpty());
}

TEST_F(FileCommands, ExportOntoTheLogItselfIsRefused) {
    const QByteArray content(kLogLine);
    const QString log = writeFile(QStringLiteral("day.log"), content);
    qm::FileViewer* v = open(log);
    ASSERT_NE(v, nullptr);
    form->mdiArea()->setActiveSubWindow(v->subWindow());
    // The folder must really exist for "sub/../day.log" to lead to the log. That second spelling
    // differs as text but names the same file, so comparing the two strings alone would let the
    // export through.
    ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("sub")));
    services.recordFileJobs = false;  // the real export decides
    for (const QString& same : {log, files.path() + QStringLiteral("/sub/../day.log")}) {
        dialogs.messages.clear();
        dialogs.saveAnswers.enqueue(same);
        form->runCommand(QStringLiteral("mnuFSave(1)"));
        ASSERT_EQ(dialogs.messages.size(), 1) << same;
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Not over the log itself: ")));
        EXPECT_EQ(qm::box::iconOf(dialogs.messages[0].style), qm::box::Exclamation);
    }
    // The refusal has to come before the output is opened for writing, or the log would already be
    // cut short.
    EXPECT_EQ(readFile(log), content);
}

// Works without an open viewer: the first dialog asks for the log, the second for the output, and
// the answers are queued to match. The proposed name is the log's with ".bin" in place of ".log",
// and mode 3 is the binary export, as in Save As.
TEST_F(FileCommands, HiddenExportAsksForALogAndItsOutput) {
    const QString log = writeFile(QStringLiteral("day.log"));
    const QString out = files.filePath(QStringLiteral("frames.bin"));
    dialogs.openAnswers.enqueue(log);
    dialogs.saveAnswers.enqueue(out);
    form->runCommand(QStringLiteral("menuFileExportLog"));
    ASSERT_EQ(dialogs.fileRequests.size(), 2);
    EXPECT_EQ(dialogs.fileRequests[1].fileName, files.filePath(QStringLiteral("day.bin")));
    EXPECT_EQ(calls, QStringList{QStringLiteral("readLogFile %1 3 %2").arg(log, out)});
}

TEST_F(FileCommands, SaveFileDialogGivesThePathOrNothing) {
    const QString seed = files.filePath(QStringLiteral("coding.txt"));
    // The filter number passed in counts from 1 and the request from 0, so 2 arrives as 1. It is
    // handed on as given, although the string names a single filter. With no answer queued the
    // result is an empty string, which callers must take as a cancel.
    EXPECT_EQ(form->SaveFileDialog(seed, QStringLiteral("Text Files|*.txt"), 2, QStringLiteral("Save data")), QString());
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests[0].title, QStringLiteral("Save data"));
    EXPECT_EQ(dialogs.fileRequests[0].fileName, seed);
    EXPECT_EQ(dialogs.fileRequests[0].filters, QStringList{QStringLiteral("Text Files (*.txt *.TXT)")});
    EXPECT_EQ(dialogs.fileRequests[0].filterIndex, 1);
    dialogs.saveAnswers.enqueue(seed);
    EXPECT_EQ(form->SaveFileDialog(seed, QStringLiteral("Text Files|*.txt"), 2, QStringLiteral("Save data")), seed);
}

// The two commands have similar names: mnuFClose closes the active viewer, menuFileClose ends the
// program. With the last viewer gone, mnuFClose is disabled, as there is nothing left to close.
TEST_F(FileCommands, CloseUnloadsTheActiveViewerAndExitEndsTheProgram) {
    qm::FileViewer* v = open(writeFile(QStringLiteral("notes.txt")));
    ASSERT_NE(v, nullptr);
    form->mdiArea()->setActiveSubWindow(v->subWindow());
    form->runCommand(QStringLiteral("mnuFClose"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_FALSE(item(QStringLiteral("mnuFClose"))->isEnabled());
    form->runCommand(QStringLiteral("menuFileClose"));
    // The fixture counts the request to end, so the test process itself goes on running.
    EXPECT_EQ(programEnds, 1);
}

}  // namespace
