// The Edit menu, Go To, Find and Find Next, the shortcut keys and the Edit and Go To state, on the real main window
// with its live-data viewer and a script listing.
#include "MainFormFixture.h"

#include "frame/core/ByteText.h"
#include "frame/core/QmError.h"
#include "support/FocusWait.h"
#include "support/TestData.h"
#include "mainwindow/ViewerBridge.h"
#include "viewer/FileViewer.h"
#include "viewer/FindDialog.h"
#include "viewer/FlexGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolButton>

namespace {

using qmtest::MainFormTest;
using qm::FileViewer;
using qm::FlexGrid;

// Gives the tests a loaded main window with the live viewer active. A test first calls liveViewer,
// textView or gridView, since these load the form and set `live`; the other helpers rely on that.
// textView and gridView also pick the view and give it the focus, because the Edit commands act on
// the focused control. Messages are collected in `dialogs`, so a test clears them before it counts
// new ones.
class EditCommandsTest : public MainFormTest {
protected:
    EditCommandsTest() { qm::installViewerServices(); }
    // The Find dialog is reached through static functions and not through the form, so one left
    // open would be found loaded by the next test.
    ~EditCommandsTest() override { qm::FindDialog::unload(); }

    // The loaded window with the live viewer active.
    FileViewer* liveViewer() {
        // Written before the form loads. Message 3078 is the text for a failed search, with %%
        // standing for the quoted search text: a search for zzz gives Cannot find "zzz".
        writeTexts(qmtest::mainWindowTexts() << QStringLiteral("3078;Cannot find %%."));
        loadForm();
        dialogs.messages.clear();  // the load's warning about the missing COM port
        live = qm::liveDataViewer();
        EXPECT_NE(live, nullptr);
        form->mdiArea()->setActiveSubWindow(live->subWindow());
        return live;
    }

    // Gives `control` the program's focus.
    static void focus(QWidget* control) { ASSERT_TRUE(qmtest::giveFocus(control)); }

    // The live view shown as its text box, holding `text`, focused, the caret at `caret`.
    QPlainTextEdit* textView(const QString& text, int caret = 0) {
        liveViewer();
        // Style 1 shows the text box and style 0 the grid, as gridView uses it.
        form->setViewerStyle(1);
        QPlainTextEdit* box = live->Text1;
        box->setPlainText(text);
        focus(box);
        select(box, caret, 0);
        return box;
    }

    // The live view shown as its grid, one row per entry (cells from column 0), focused.
    FlexGrid* gridView(const QList<QStringList>& rows) {
        liveViewer();
        form->setViewerStyle(0);
        FlexGrid* g = live->MSFlexGrid1;
        // Leaves the heading row alone, so the first entry becomes row 1 and the rows in a test's
        // list count from 1.
        g->setRows(1);
        for (const QStringList& cells : rows) g->AddItem(cells);
        focus(g);
        return g;
    }

    // Selects from `start` forwards, with the caret at `start + length`. A length of 0 just places
    // the caret.
    static void select(QPlainTextEdit* box, int start, int length) {
        QTextCursor c = box->textCursor();
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        box->setTextCursor(c);
    }
    // Gives start and length, the same pair that select takes, whichever end the caret is on.
    static std::pair<int, int> selection(const QPlainTextEdit* box) {
        const QTextCursor c = box->textCursor();
        return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
    }
    static std::pair<int, int> cell(const FlexGrid* g) { return {g->Row(), g->Col()}; }

    void findNext(const QString& text, bool matchCase = false, bool up = false) { form->FindNext(text, matchCase, up); }
    QStringList boxTexts() const {
        QStringList out;
        for (const auto& m : dialogs.messages) out << m.text;
        return out;
    }
    // Reads the state as it stands. Where a test has changed the selection itself, it calls an
    // Enable method first to have the state worked out again.
    bool enabled(const char* name) const { return item(QString::fromLatin1(name))->isEnabled(); }
    bool buttonEnabled(const char* key) const { return form->toolbarButton(0, QString::fromLatin1(key))->isEnabled(); }

    FileViewer* live = nullptr;
};

// The last match ends at 31, which is also the length of the text; the searches from the end
// depend on that.
const QString kThreeLines = QStringLiteral("one alpha\ntwo alpha\nthree alpha");  // alphas at 4, 14 and 26

// ---- Keys ----

TEST_F(EditCommandsTest, KeyDownMapsExactlyFourKeys) {
    textView(QStringLiteral("abc"));
    int opens = 0;
    form->setCommand(QStringLiteral("mnuFOpen"), [&] { ++opens; });
    // The text is "abc", so this search fails and shows a box. The box is cleared in the next
    // line, and the one that Shift+F4 brings can then be counted alone.
    form->FindNext(QStringLiteral("zzz"), false, false);  // a last search to repeat
    dialogs.messages.clear();
    select(live->Text1, 0, 2);
    // Emptied so that the "ab" found later must have been put there by Ctrl+Insert.
    QGuiApplication::clipboard()->clear();

    // Shift+F4 repeats the search, Ctrl+F12 opens, Ctrl+Insert copies, Shift+F5 opens the Find dialog.
    form->KeyDown(qm::keys::F4, qm::keys::ShiftMask);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Cannot find \"zzz\".")});
    form->KeyDown(qm::keys::F12, qm::keys::CtrlMask);
    EXPECT_EQ(opens, 1);
    form->KeyDown(qm::keys::Insert, qm::keys::CtrlMask);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ab"));
    EXPECT_EQ(qm::FindDialog::loaded(), nullptr);
    form->KeyDown(qm::keys::F5, qm::keys::ShiftMask);
    ASSERT_NE(qm::FindDialog::loaded(), nullptr);
    qm::FindDialog::unload();

    // The shift state must be exactly the one mapped.
    dialogs.messages.clear();
    QGuiApplication::clipboard()->clear();
    const int shiftCtrl = qm::keys::ShiftMask | qm::keys::CtrlMask;
    // Tries the four mapped keys with Shift and Ctrl together and with neither. None of these
    // eight presses may show a box, run the open command, fill the clipboard or open the dialog.
    for (const int key : {qm::keys::F4, qm::keys::F5, qm::keys::F12, qm::keys::Insert}) {
        form->KeyDown(key, shiftCtrl);
        form->KeyDown(key, 0);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_EQ(qm::FindDialog::loaded(), nullptr);
}

TEST_F(EditCommandsTest, AnErrorInKeyDownNamesTheKey) {
    liveViewer();
    // Replaces the command with one that fails, so the error arises below KeyDown and has to be
    // caught there. KeyDown adds its arguments to the box: F12 is 123 and the Ctrl mask is 2.
    form->setCommand(QStringLiteral("mnuFOpen"), [] { qm::raiseError(qm::err::InvalidCall); });
    form->KeyDown(qm::keys::F12, qm::keys::CtrlMask);
    ASSERT_FALSE(dialogs.messages.isEmpty());
    const auto& box = dialogs.messages[0];
    EXPECT_TRUE(box.title.startsWith(QStringLiteral("Error trapped in KeyDown"))) << box.title.toStdString();
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Error = [5] Invalid procedure call or argument\r\n\r\n"
                                                   "KeyCode=123 Shift=2\r\n")))
        << box.text.toStdString();
}

TEST_F(EditCommandsTest, TheViewersUnhandledKeysReachKeyDown) {
    textView(QStringLiteral("abc"));
    // Goes in through the host interface that the viewers are given, which has to lead to the same
    // key handling as the form's own KeyDown.
    form->viewerHost().KeyDown(qm::keys::F5, qm::keys::ShiftMask);
    EXPECT_NE(qm::FindDialog::loaded(), nullptr);
}

// ---- Clipboard ----

TEST_F(EditCommandsTest, CopyOfAGridSelectionJoinsCellsByTabAndRowsByCrLf) {
    FlexGrid* g = gridView({{"1", "a1", "b1", "c1", "d1"}, {"2", "a2", "b2", "c2", "d2"}, {"3", "a3"}});
    // The current cell is set before the far corner, because moving it ends a selection. Rows 1 to
    // 2 and columns 2 to 4 give b1 to d1 and b2 to d2.
    g->setRow(1);
    g->setCol(2);
    g->setRowSel(2);
    g->setColSel(4);
    form->runCommand(QStringLiteral("mnuECopy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("b1\tc1\td1\r\nb2\tc2\td2"));

    // A row a filter hides is left out, inside the selection and at either of its ends.
    for (const int hidden : {1, 2}) {
        SCOPED_TRACE(hidden);
        // Shows the row hidden in the previous round again, so that one row is hidden at a time.
        g->showAllRows();
        g->setRowHeight(hidden, 0);
        g->setRow(1);
        g->setCol(1);
        g->setRowSel(3);
        g->setColSel(2);
        form->runCommand(QStringLiteral("mnuECopy"));
        // Row 3 has no cell in column 2. It is copied as an empty one, so its line ends in a tab
        // and the columns still line up.
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  hidden == 1 ? QStringLiteral("a2\tb2\r\na3\t") : QStringLiteral("a1\tb1\r\na3\t"));
    }
}

TEST_F(EditCommandsTest, TextBoxesCutCopyPasteAndDeleteWithCrLfOutside) {
    QPlainTextEdit* box = textView(QStringLiteral("ab\ncd"));
    box->setReadOnly(false);
    // Three characters from 1 are "b", the line break and "c". Within the box the break is a
    // single LF; on the clipboard it becomes CR LF.
    select(box, 1, 3);
    form->runCommand(QStringLiteral("mnuECopy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("b\r\nc"));
    form->runCommand(QStringLiteral("mnuECut"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("ad"));
    // Pasting at the caret left by the cut restores the text, with CR LF turned back into one line
    // break and not two.
    form->runCommand(QStringLiteral("mnuEPaste"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("ab\ncd"));
    select(box, 0, 2);
    form->runCommand(QStringLiteral("mnuEDelete"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("\ncd"));

    // A locked box keeps its text.
    box->setReadOnly(true);
    select(box, 0, 2);
    // The clipboard still holds text and two characters are selected, so each of the three
    // commands would change an unlocked box.
    for (const char* command : {"mnuECut", "mnuEPaste", "mnuEDelete"}) form->runCommand(QString::fromLatin1(command));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("\ncd"));
}

TEST_F(EditCommandsTest, SelectAllOnAGridSelectsEveryDataCellAndDisablesItself) {
    FlexGrid* g = gridView({{"1", "a"}, {"2", "b"}, {"3", "c"}});
    g->setRow(2);
    g->setCol(3);
    form->runCommand(QStringLiteral("mnuESelectAll"));
    // The selection begins at (1, 1), which leaves out the heading row and the number column, and
    // runs to the last row and column.
    EXPECT_EQ(cell(g), std::make_pair(1, 1));
    EXPECT_EQ(g->RowSel(), g->Rows() - 1);
    EXPECT_EQ(g->ColSel(), g->Cols() - 1);
    EXPECT_FALSE(enabled("mnuESelectAll"));
    EXPECT_FALSE(enabled("mnuPSelectAll"));
    // Moving the current cell gives up the full selection, so Select All has something to do again
    // once the state is worked out anew.
    g->setRow(2);
    form->EnableEditingControls();
    EXPECT_TRUE(enabled("mnuESelectAll"));
}

// ---- Find ----

TEST_F(EditCommandsTest, TextBoxSearchesDownWrapOnlyFromTheEnd) {
    QPlainTextEdit* box = textView(kThreeLines);
    // The selection ends at 26 + 5 = 31, the end of the text, and from there the search starts
    // over and finds the match at 4.
    select(box, 26, 5);  // the last match, reaching the end of the text
    findNext(QStringLiteral("alpha"));
    EXPECT_EQ(selection(box), std::make_pair(4, 5));
    findNext(QStringLiteral("ALPHA"));
    EXPECT_EQ(selection(box), std::make_pair(14, 5));
    // With case matched, no "ALPHA" exists. The failed search shows the box and leaves the
    // selection where it was.
    findNext(QStringLiteral("ALPHA"), true);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Cannot find \"ALPHA\".")});
    EXPECT_EQ(selection(box), std::make_pair(14, 5));

    // From inside the text there is no wrap.
    dialogs.messages.clear();
    // The caret stands inside the last "alpha", so "lpha" is all that is left. The match at 4 is
    // not found, because wrapping needs the selection to reach the end.
    select(box, 27, 0);
    findNext(QStringLiteral("alpha"));
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].style, qm::box::Information | qm::box::OkOnly);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Quillmar"));
    EXPECT_EQ(selection(box), std::make_pair(27, 0));
}

TEST_F(EditCommandsTest, TextBoxSearchesUpFindThePreviousMatchEachTime) {
    QPlainTextEdit* box = textView(kThreeLines, int(kThreeLines.size()));
    // The search goes on before the start of the selected match; otherwise it would find 26 again.
    // After 4 there is no earlier match, and an upward search does not wrap to the end, so the
    // fourth one shows the box.
    for (const int expected : {26, 14, 4}) {
        findNext(QStringLiteral("alpha"), false, true);
        EXPECT_EQ(selection(box), std::make_pair(expected, 5));
    }
    findNext(QStringLiteral("alpha"), false, true);
    EXPECT_EQ(dialogs.messages.size(), 1);
    // At the very start nothing lies before the caret.
    dialogs.messages.clear();
    // The text begins with an "o", but it lies after the caret and does not count for an upward
    // search.
    select(box, 0, 0);
    findNext(QStringLiteral("o"), false, true);
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(EditCommandsTest, SearchTextIsPlainTextWhateverItHolds) {
    // Holds characters that have a meaning in regular expressions. As plain text, ".*y", a tab and
    // "z" are five characters found at 1, while "x.y" does not occur.
    QPlainTextEdit* box = textView(QStringLiteral("x.*y\tz (a|b) [c]"));
    const struct {
        QString what;
        int at;  // -1: not found
    } cases[] = {
        {QStringLiteral(".*y\tz"), 1},
        {QStringLiteral("(a|b)"), 7},
        {QStringLiteral("[c]"), 13},
        {QStringLiteral("x.y"), -1},
        {QString(64 * 1024, QLatin1Char('x')), -1},
        {QStringLiteral("\x01\r\n"), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what.left(20).toStdString());
        dialogs.messages.clear();
        select(box, 0, 0);
        findNext(c.what);
        if (c.at >= 0) {
            EXPECT_EQ(selection(box), std::make_pair(c.at, int(c.what.size())));
            EXPECT_TRUE(dialogs.messages.isEmpty());
        } else {
            EXPECT_EQ(dialogs.messages.size(), 1);
        }
        // Checked for found and missing texts alike: the search is remembered whatever its result.
        EXPECT_EQ(form->lastSearch().text, c.what);
    }
}

TEST_F(EditCommandsTest, AScriptListingIsAlwaysSearchedDownwards) {
    liveViewer();
    FileViewer* listing = qm::openViewerWindow(form->mdiArea(), &form->viewerHost(), qm::qmLoadedScript, QString(), {});
    ASSERT_NE(listing, nullptr);
    form->mdiArea()->setActiveSubWindow(listing->subWindow());
    QPlainTextEdit* box = listing->RichTextBox1;
    box->setPlainText(QStringLiteral("alpha beta alpha gamma"));
    focus(box);
    // "beta" is selected, with one "alpha" before it at 0 and one after it at 11. Upwards is asked
    // for, so landing on 11 shows that the direction was ignored.
    select(box, 6, 4);
    findNext(QStringLiteral("alpha"), false, true);
    EXPECT_EQ(selection(box), std::make_pair(11, 5));
}

TEST_F(EditCommandsTest, AGridSearchSkipsTheCurrentCellTheNumberColumnAndTheHeadings) {
    FlexGrid* g = gridView({{"1", "x", "needle one"}, {"2", "x", "y", "needle two"}, {"needle", "Raw"}});
    // The current cell (1, 2) holds "needle one" itself. The search moves past it to (2, 3), or
    // Find Next would stay on one cell for good.
    g->setRow(1);
    g->setCol(2);
    findNext(QStringLiteral("needle"));
    EXPECT_EQ(cell(g), std::make_pair(2, 3));
    EXPECT_EQ(QApplication::focusWidget(), g);
    // Row 3 has "needle" in column 0, which is not searched. The match at (1, 2) lies above and is
    // not reached by wrapping, so the box appears and the cell stays.
    findNext(QStringLiteral("NEEDLE"));  // only the number column holds one below
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(cell(g), std::make_pair(2, 3));
    findNext(QStringLiteral("needle"), false, true);
    EXPECT_EQ(cell(g), std::make_pair(1, 2));
    // "Time" is only a heading.
    dialogs.messages.clear();
    findNext(QStringLiteral("Time"));
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(EditCommandsTest, FindNextWithinAnotherControlIsNotSupported) {
    gridView({{"1", "x"}});
    form->runCommand(QStringLiteral("mnuVFAutoFilter"));
    QToolButton* button = live->cmd_AutoFilter.value(2);
    ASSERT_NE(button, nullptr);
    // Lets the button take the focus, since FindNext looks at the focused control and should meet
    // one that is neither text nor grid.
    button->setFocusPolicy(Qt::StrongFocus);
    focus(button);
    findNext(QStringLiteral("x"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("FindNext within control cmd_AutoFilter not supported")});
    EXPECT_EQ(dialogs.messages[0].style, qm::box::OkOnly);
}

TEST_F(EditCommandsTest, FindNextWithoutALastSearchOpensTheDialogAndAFailedSearchIsRemembered) {
    QPlainTextEdit* box = textView(kThreeLines);
    // Index 1 is Find Next and index 0 is Find. With no search to repeat, Find Next opens the
    // dialog, whose own button stays off while the text is empty.
    form->runCommand(QStringLiteral("mnuEFind(1)"));
    qm::FindDialog* dialog = qm::FindDialog::loaded();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->Txt_StringToFind->text().isEmpty());
    EXPECT_FALSE(dialog->Cmd_FindNext->isEnabled());
    qm::FindDialog::unload();

    // Matching case and searching upwards are both set, so the dialog can be seen to take them
    // over further down.
    findNext(QStringLiteral("Omega"), true, true);
    ASSERT_EQ(dialogs.messages.size(), 1);
    // F3 repeats the failed search.
    form->runCommand(QStringLiteral("mnuEFind(1)"));
    // A second box and no dialog: a failed search still counts as one that can be repeated.
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(qm::FindDialog::loaded(), nullptr);
    // The dialog opens with it, all of its text selected.
    form->runCommand(QStringLiteral("mnuEFind(0)"));
    dialog = qm::FindDialog::loaded();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Txt_StringToFind->text(), QStringLiteral("Omega"));
    EXPECT_EQ(dialog->Txt_StringToFind->selectedText(), QStringLiteral("Omega"));
    EXPECT_TRUE(dialog->Chk_MatchCase->isChecked());
    EXPECT_TRUE(dialog->Opt_SearchDirection[0]->isChecked());
    // Its Find Next searches the viewer.
    dialog->Txt_StringToFind->setText(QStringLiteral("two"));
    // Option 0 is upwards and option 1 downwards. Going down from the caret at 0, "two" is found
    // at 10; Match Case is still ticked, and the case agrees.
    dialog->Opt_SearchDirection[1]->setChecked(true);
    dialog->Cmd_FindNext->click();
    EXPECT_EQ(selection(box), std::make_pair(10, 3));
    EXPECT_EQ(form->lastSearch().text, QStringLiteral("two"));
}

TEST_F(EditCommandsTest, FindAndCopyInTheLogOfARealCapture) {
    const QList<QByteArray> frames =
        qmtest::captureFrames(qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin"))).mid(0, 40);
    ASSERT_EQ(frames.size(), 40);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("capture.log"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QStringList hex;
    for (int i = 0; i < frames.size(); ++i) {
        hex << qm::BytesToHex(frames[i]);
        // The log has one record per line: a time stamp, two spaces and the frame in hex. The
        // index serves as the seconds, padded to two digits, 00 to 39.
        file.write(QStringLiteral("2026-03-01 10:20:%1.125:  ").arg(i, 2, 10, QLatin1Char('0')).toLatin1() +
                   hex.last().toLatin1() + "\r\n");
    }
    file.close();
    liveViewer();
    form->openFile(path);
    FileViewer* log = form->activeViewer();
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->viewerMode, qm::qmLogFile);
    FlexGrid* g = log->MSFlexGrid1;
    focus(g);
    g->setRow(1);
    g->setCol(1);

    const QString wanted = hex[25];
    // The same frame may occur earlier in the capture, and a search from the top stops at its
    // first occurrence. Records are numbered from 1, so list index `first` is record `first + 1`.
    const qsizetype first = hex.indexOf(wanted);
    findNext(wanted);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->TextMatrix(g->Row(), 0), QString::number(first + 1));
    form->KeyDown(qm::keys::Insert, qm::keys::CtrlMask);
    // A single cell is copied as it is, without a tab or line end added.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), wanted);
}

// Find Next and Go To in a log go on past the few pages its grid holds, to any record of the file; the Go To items
// say where the current cell stands in the file.
TEST_F(EditCommandsTest, FindNextAndGoToInALogReachEveryRecordOfTheFile) {
    const QList<QByteArray> frames =
        qmtest::captureFrames(qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin")));
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("long.log"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    constexpr int kRecords = 3000, kMarker = 2500;
    for (int n = 1; n <= kRecords; ++n) {
        // One record differs from all the bus frames, so the search has exactly one place to land.
        // The frames are used over and over to fill the 3000 records.
        const QString text = n == kMarker ? QStringLiteral("! watchdog reset") : qm::BytesToHex(frames[n % frames.size()]);
        file.write(QStringLiteral("2026-03-01 10:20:%1.125:  ").arg(n % 60, 2, 10, QLatin1Char('0')).toLatin1() +
                   text.toLatin1() + "\r\n");
    }
    file.close();
    liveViewer();
    form->openFile(path);
    FileViewer* log = form->activeViewer();
    ASSERT_NE(log, nullptr);
    FlexGrid* g = log->MSFlexGrid1;
    focus(g);
    // Makes sure that the marker is outside the loaded rows at first; otherwise the search would
    // not have to load any.
    ASSERT_LT(log->loadedRecords().last, kMarker);
    // Column 0 holds the record's number in the file. The row index would not do, as it changes
    // with the part of the file that is loaded.
    const auto record = [g] { return g->TextMatrix(g->Row(), 0).toInt(); };

    findNext(QStringLiteral("WATCHDOG"));
    EXPECT_EQ(record(), kMarker);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    form->runCommand(QStringLiteral("mnuEFind(1)"));
    // The search goes on from the marker to the end of the file, finds no other, and returns to
    // the same record.
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Cannot find \"WATCHDOG\".")});
    EXPECT_EQ(record(), kMarker);

    // Last means the last cell of the file, not of the loaded rows: record 3000 in the last
    // column. Next and Last go off there, First and Previous at the other end.
    form->runCommand(QStringLiteral("mnuEGPos(3)"));
    EXPECT_EQ(record(), kRecords);
    EXPECT_EQ(g->Col(), g->Cols() - 1);
    EXPECT_TRUE(enabled("mnuEGPos(0)"));
    EXPECT_FALSE(enabled("mnuEGPos(3)"));
    form->runCommand(QStringLiteral("mnuEGPos(0)"));
    EXPECT_EQ(record(), 1);
    EXPECT_FALSE(enabled("mnuEGPos(1)"));
    EXPECT_TRUE(enabled("mnuEGPos(2)"));
    // The first cell of the loaded rows is not the file's first cell.
    log->SetToHere(kMarker);
    g->setRow(1);
    g->setCol(1);
    form->EnableCtrlNavigationControls(g, false);
    EXPECT_TRUE(enabled("mnuEGPos(0)"));
    // Going back from column 1 leads to the record before. That one is not among the loaded rows,
    // so the viewer has to fetch it.
    const int before = record() - 1;
    form->runCommand(QStringLiteral("mnuEGPos(1)"));
    EXPECT_EQ(record(), before);
}

// ---- Go To ----

TEST_F(EditCommandsTest, GoToInATextBoxLandsAtLineEnds) {
    // Previous goes to the end of the line before, or to 0 from the first line: 14 gives 11 and 3
    // gives 0. Next goes to the end of the caret's line, 2 to 5, but from a line end to the next
    // one, 5 to 11.
    const QString text = QStringLiteral("l1 aa\nl2 bb\nl3 cc");  // line ends at 5 and 11, the text's at 17
    const struct {
        int caret;
        int index;
        int expected;
    } cases[] = {
        {14, 1, 11}, {6, 1, 5}, {3, 1, 0}, {0, 1, 0}, {14, 2, 17}, {2, 2, 5},
        {5, 2, 11},  {8, 0, 0}, {8, 3, 17},
    };
    QPlainTextEdit* box = textView(text);
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("caret %1, Go To %2").arg(c.caret).arg(c.index).toStdString());
        // Two characters are selected, so the length of 0 expected below shows that Go To also
        // drops the selection.
        select(box, c.caret, 2);
        form->runCommand(QStringLiteral("mnuEGPos(%1)").arg(c.index));
        EXPECT_EQ(selection(box), std::make_pair(c.expected, 0));
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(EditCommandsTest, GoToInAGridWalksTheDataCells) {
    const QStringList row = {"n", "a", "b", "c", "d", "e", "f"};
    FlexGrid* g = gridView({row, row, row});
    const int lastCol = g->Cols() - 1;
    // The walk runs along a row and then on to the next: Next from the last column of row 1 gives
    // (2, 1), and Previous from there leads back. At the first and last data cell it stays put,
    // and the headings and column 0 are not entered.
    const struct {
        std::pair<int, int> from;
        int index;
        std::pair<int, int> expected;
    } cases[] = {
        {{1, lastCol}, 2, {2, 1}}, {{3, lastCol}, 2, {3, lastCol}}, {{1, 3}, 2, {1, 4}},
        {{2, 1}, 1, {1, lastCol}}, {{1, 1}, 1, {1, 1}},             {{2, 4}, 0, {1, 1}},
        {{1, 2}, 3, {3, lastCol}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("Go To %1").arg(c.index).toStdString());
        g->setRow(c.from.first);
        g->setCol(c.from.second);
        form->runCommand(QStringLiteral("mnuEGPos(%1)").arg(c.index));
        EXPECT_EQ(cell(g), c.expected);
    }
}

TEST_F(EditCommandsTest, GoToLeavesThePauseButtonAlone) {
    QPlainTextEdit* box = textView(kThreeLines, 12);
    // The test means something only if the pause is off to begin with. Moving to the end must not
    // switch it on, nor take the mark from the play button.
    ASSERT_FALSE(item(QStringLiteral("mnuVLPause"))->isChecked());
    form->runCommand(QStringLiteral("mnuEGPos(3)"));
    EXPECT_EQ(selection(box), std::make_pair(int(kThreeLines.size()), 0));
    EXPECT_FALSE(form->toolbarButton(0, QStringLiteral("pause"))->isChecked());
    EXPECT_TRUE(form->toolbarButton(0, QStringLiteral("play"))->isChecked());
}

// ---- State ----

TEST_F(EditCommandsTest, EditItemsFollowTheFocusedControl) {
    textView(QStringLiteral("abc def"));
    // The cases build on each other and must stay in this order. The second only removes the tag
    // that the first still had, and the fourth only empties the box that the third unlocked.
    const struct {
        const char* name;
        std::function<void()> setUp;
        // Cut, Copy, Paste, Delete, Clear All, Find (and Find Next), Select All
        std::array<bool, 7> on;
    } cases[] = {
        {"locked data text box with a selection",
         [&] { select(live->Text1, 0, 3); },
         {false, true, false, false, true, true, true}},
        {"the same untagged",
         [&] { qm::setControlTag(live->Text1, QString()); },
         {false, true, false, false, false, true, true}},
        {"editable, all selected",
         [&] {
             live->Text1->setReadOnly(false);
             // "abc def" has seven characters, so everything is selected and Select All has
             // nothing left to do. Clear All is on although the tag is gone, because the box can
             // be edited.
             select(live->Text1, 0, 7);
         },
         {true, true, true, true, true, true, false}},
        {"editable and empty",
         [&] { live->Text1->clear(); },
         {false, false, true, false, false, false, false}},
        {"locked script listing without selection",
         [&] {
             live->RichTextBox1->setPlainText(QStringLiteral("x"));
             live->RichTextBox1->setReadOnly(true);
             live->RichTextBox1->show();
             focus(live->RichTextBox1);
         },
         {false, false, false, false, false, true, true}},
        {"data grid",
         [&] {
             form->setViewerStyle(0);
             focus(live->MSFlexGrid1);
         },
         {false, true, false, false, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        form->EnableEditingControls();
        const char* items[] = {"mnuECut", "mnuECopy", "mnuEPaste", "mnuEDelete", "mnuEClear", "mnuEFind(0)",
                               "mnuESelectAll"};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(enabled(items[i]), c.on[i]) << items[i];
        EXPECT_EQ(enabled("mnuEFind(1)"), c.on[5]);
        EXPECT_EQ(enabled("mnuPSelectAll"), c.on[6]);
        const char* buttons[] = {"cut", "copy", "paste", "find"};
        // The toolbar has no buttons for Delete and Clear All, so the first three buttons match
        // entries 0 to 2 while the fourth, Find, takes entry 5.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(buttonEnabled(buttons[i]), c.on[i == 3 ? 5 : i]) << buttons[i];
    }
}

TEST_F(EditCommandsTest, GoToItemsFollowTheCaretOrCurrentCell) {
    QPlainTextEdit* box = textView(kThreeLines);
    // The same caret position appears in the last two cases, so it is the unloading flag alone
    // that turns everything off.
    const struct {
        const char* name;
        QString text;
        int caret;
        bool unloading;
        std::array<bool, 4> on;  // First, Prev, Next, Last
    } cases[] = {
        {"empty", QString(), 0, false, {false, false, false, false}},
        {"at the start", kThreeLines, 0, false, {false, false, true, true}},
        {"at the end", kThreeLines, int(kThreeLines.size()), false, {true, true, false, false}},
        {"inside", kThreeLines, 5, false, {true, true, true, true}},
        {"unloading", kThreeLines, 5, true, {false, false, false, false}},
    };
    const char* buttons[] = {"first", "prev", "next", "last"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box->setPlainText(c.text);
        select(box, c.caret, 0);
        form->EnableCtrlNavigationControls(box, c.unloading);
        // A menu item and its toolbar button have to agree, so both are checked against the same
        // entry.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(enabled(QStringLiteral("mnuEGPos(%1)").arg(i).toLatin1().constData()), c.on[i]) << i;
            EXPECT_EQ(buttonEnabled(buttons[i]), c.on[i]) << buttons[i];
        }
    }
    // A text box cannot be filtered; the grid at its first cell can, and is at its start.
    EXPECT_FALSE(enabled("mnuVFAutoFilter"));
    form->setViewerStyle(0);
    FlexGrid* g = live->MSFlexGrid1;
    // One heading row and two data rows, so from (1, 1) there is somewhere to go forwards but not
    // back.
    g->setRows(3);
    g->setRow(1);
    g->setCol(1);
    form->EnableCtrlNavigationControls(g, false);
    EXPECT_TRUE(enabled("mnuVFAutoFilter"));
    EXPECT_FALSE(enabled("mnuEGPos(0)"));
    EXPECT_TRUE(enabled("mnuEGPos(3)"));
}

TEST_F(EditCommandsTest, WithoutAViewerTheViewerCommandsDoNothing) {
    liveViewer();
    live->Text1->setPlainText(QStringLiteral("abc"));
    // The list is the caller's own copy, so closing windows does not disturb the loop. `live` is
    // not used after this, as its window has been closed.
    for (QMdiSubWindow* sub : form->mdiArea()->subWindowList()) sub->close();
    ASSERT_EQ(form->activeViewer(), nullptr);
    for (const char* command : {"mnuEClear", "mnuESelectAll", "mnuEGPos(0)", "mnuEGPos(3)",
                                "mnuPDetails", "mnuECopy", "mnuECut", "mnuEPaste", "mnuEDelete"})
        form->runCommand(QString::fromLatin1(command));
    // With no viewer to search, this returns without the "Cannot find" box.
    form->FindNext(QStringLiteral("x"), false, false);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // The search is remembered all the same.
    EXPECT_EQ(form->lastSearch().text, QStringLiteral("x"));
}

}  // namespace
