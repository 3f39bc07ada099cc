// The viewer window's life cycle: load by kind, activation, its keys, the save prompt, layout and unload.
#include "ViewerTestSupport.h"

#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "support/FileBytes.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>

using namespace qm;
using qmtest::ViewerTest;

namespace {

// All the records added in this file share this one time stamp; the tests look at row counts and
// texts, so the records need not differ in time.
const QString kLifeTs = QStringLiteral("2024-05-01 10:00:00.123");

// Adds files on disk to ViewerTest, whose host, dialogs and log record what a viewer does. The
// host keeps each call as one text, the name followed by its arguments, so a test clears
// host.calls just before the step it is about and compares whole strings afterwards.
class LifeCycleTest : public ViewerTest {
protected:
    // Returns the path the tests then open. Writing the same name again starts the next case from
    // fresh bytes.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        return qmtest::writeFileBytes(dir.filePath(name), bytes);
    }
    static QByteArray readFile(const QString& path) { return qmtest::readFileBytes(path); }
    // A text editor on the file whose text the user has changed.
    FileViewer* editedTextEditor(const QString& path) {
        // The text goes in through the box's cursor, which marks the document modified;
        // setPlainText would reset that mark and closing would then ask nothing. At the end of
        // "text" the result is "text!", and after a closing line end the "!" stands on a line of
        // its own.
        FileViewer* v = makeViewer(qmTextEditor, path);
        v->Text1->setReadOnly(false);
        v->Text1->moveCursor(QTextCursor::End);
        v->Text1->insertPlainText(QStringLiteral("!"));
        return v;
    }

    // GoogleTest builds a new fixture for each test, so each test starts with an empty folder,
    // which is removed again with the fixture.
    QTemporaryDir dir;
};

TEST_F(LifeCycleTest, LiveKindTakesItsCapStyleAndTag) {
    // The setting and the host's style have to be in place before makeViewer, since the viewer
    // takes both while it loads.
    SaveSetting(QStringLiteral("ComMaxLiveDataRecords"), QStringLiteral("250"));
    host.viewerStyle = 1;
    FileViewer* v = makeViewer(qmLiveData);
    EXPECT_EQ(v->MaxLiveDataRecords, 250);
    EXPECT_EQ(v->Tag(), FileViewer::kLiveDataTag);
    EXPECT_FALSE(v->AutoFilterOn);
    EXPECT_FALSE(v->IsUnloading);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("setViewerStyle 1")));
    // The window takes the program's view style itself, also while another window is the active one.
    EXPECT_EQ(v->DataViewStyle, 1);
    // The lookup finds the live viewer that was just loaded.
    EXPECT_EQ(liveDataViewer(), v);

    // With creation properties the style is left as it is.
    host.calls.clear();
    // Built by hand, because Properties must be set before Form_Load runs and makeViewer hands
    // back a viewer already loaded. host.viewerStyle is still 1 here, so a DataViewStyle of 0
    // shows that the program's style was not taken. The unique_ptr frees the viewer at the end of
    // the test.
    auto* withProperties = new FileViewer(&host);
    std::unique_ptr<FileViewer> owner(withProperties);
    withProperties->Properties = QStringLiteral("a;b");
    withProperties->Form_Load();
    EXPECT_TRUE(host.callsStartingWith(QStringLiteral("setViewerStyle")).isEmpty());
    EXPECT_EQ(withProperties->DataViewStyle, 0);
}

TEST_F(LifeCycleTest, TextEditorLoadsItsFileUnchangedAndSavesItBackWithItsLineEnds) {
    // Stored before the viewer loads, which reads it then. The second field, 11, is the one
    // checked below, as the point size of the box's font.
    SaveSetting(QStringLiteral("AppFontTextEditor"), QStringLiteral("DejaVu Sans Mono,11,0,0,0,0"));
    // Byte E4 is the letter U+00E4 in code page 1252, so the file shows both conversions: the box
    // holds that letter and plain LF line ends, while editorText with toCp1252 must give back the
    // very bytes written here.
    const QString path = writeFile(QStringLiteral("notes.txt"), QByteArray("first line\r\nsecond \xE4 line\r\n"));
    FileViewer* v = makeViewer(qmTextEditor, path);
    EXPECT_EQ(v->Text1->toPlainText(), QStringLiteral("first line\nsecond \u00E4 line\n"));
    EXPECT_FALSE(v->Text1->document()->isModified());
    EXPECT_TRUE(v->Text1->isReadOnly());
    EXPECT_EQ(v->Text1->font().pointSizeF(), 11);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("notes.txt (read-only)"));
    EXPECT_EQ(v->Tag(), QString());
    EXPECT_EQ(toCp1252(v->editorText()), QByteArray("first line\r\nsecond \xE4 line\r\n"));
}

// Every character the user did not change goes back to the file as it was read: bytes the code page leaves
// undefined and the no-break space among them, and each line end the user left where it was; a line end the user
// made is the file's first (LF in a file that has none). Each written text is what the next write starts from.
TEST_F(LifeCycleTest, TheTextEditorWritesBackEveryCharacterTheUserDidNotChange) {
    // 254 of the 256 byte values, the zero byte included. CR and LF are left out because they
    // would split the line the case is about.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') everyByte += char(b);
    enum Action { Type, RemoveLine, Write };
    struct Step {
        Action action;
        int line = 0;
        int column = -1;  // -1: the line's end
        QString text;
    };
    // Shift+Enter puts this character into a plain text box instead of starting a new block, so
    // the line stays one block in the document. On writing it has to become a line end like any
    // other.
    const QString shiftEnter(QChar::LineSeparator);
    // How line ends are shared out, traced through the mixed case: "\nnew" typed after "two"
    // leaves "two" its CR, and "new" gets LF, the first line end in the file. In the last case the
    // first line end is CR, so both added lines end in CR while "b" keeps its LF through both
    // writes.
    const struct {
        const char* name;
        QByteArray file;
        QList<Step> steps;
        QByteArray written;
    } cases[] = {
        {"a line added after undefined bytes and a no-break space", "\xFC\x81\x8D\x90\x9D\xA0\r\n",
         {{Type, 1, -1, "BEEP\n"}}, "\xFC\x81\x8D\x90\x9D\xA0\r\nBEEP\r\n"},
        {"every byte but the line ends, a line added", everyByte + "\r\n", {{Type, 1, -1, "x\n"}},
         everyByte + "\r\nx\r\n"},
        {"mixed line ends, a line put between", "one\ntwo\rthree\r\nfour\n", {{Type, 1, -1, "\nnew"}},
         "one\ntwo\rnew\nthree\r\nfour\n"},
        {"a changed line keeps its line end", "a\rb\r\nc\n", {{Type, 1, 1, "X"}}, "a\rbX\r\nc\n"},
        {"a line removed", "a\r\nb\nc\rd\n", {{RemoveLine, 1}}, "a\r\nc\rd\n"},
        {"the last line had no line end", "a\r\nb", {{Type, 1, -1, "\nc"}}, "a\r\nb\r\nc"},
        {"Shift+Enter breaks a line", "ab\r\ncd\n", {{Type, 0, 1, shiftEnter}}, "a\r\nb\r\ncd\n"},
        {"a file without line ends", "ab", {{Type, 0, -1, "\nc"}}, "ab\nc"},
        {"an empty file", "", {{Type, 0, -1, "a\nb"}}, "a\nb"},
        {"the second write keeps what the first wrote", "a\rb\nc",
         {{Type, 0, -1, "\nX"}, {Write}, {Type, 2, -1, "\nY"}}, "a\rX\rb\nY\rc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QStringLiteral("edited.qsc"), c.file);
        FileViewer* v = makeViewer(qmTextEditor, path);
        for (const Step& step : c.steps) {
            // The edits go through a cursor on the document, which works while the box is still
            // read-only, as that blocks only the user's input. The cursor starts at the beginning
            // of the block.
            QTextCursor cursor(v->Text1->document()->findBlockByNumber(step.line));
            switch (step.action) {
            case Type:
                // With a column given, the cursor steps that many characters on from the line's
                // start: column 1 in "b" puts the X behind it, giving "bX".
                if (step.column < 0) cursor.movePosition(QTextCursor::EndOfBlock);
                else cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, step.column);
                cursor.insertText(step.text);
                break;
            case RemoveLine:
                // Moving to the next block with the anchor kept selects the line together with its
                // line end. Removing "b" from "a, b, c, d" therefore takes its LF too, and "a"
                // keeps its own CR LF. This needs a line below, as there is no next block after
                // the last one.
                cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                break;
            case Write:
                // A write in the middle of a case. It clears the modified mark, and its text and
                // line ends are what the following steps and the final write build on.
                v->writeEditorText(path);
                EXPECT_FALSE(v->Text1->document()->isModified());
                break;
            }
        }
        // Runs for each case after its last step, so a case with a Write step of its own is
        // written twice.
        v->writeEditorText(path);
        EXPECT_EQ(readFile(path), c.written);
    }
}

TEST_F(LifeCycleTest, UnreadableFileIsReportedWithItsNameAndTheWindowCloses) {
    // A folder stands under the file's name, so the path exists but cannot be read as a file.
    const QString path = dir.filePath(QStringLiteral("a folder.txt"));
    ASSERT_TRUE(QDir().mkpath(path));
    QMdiArea area;
    // A load that fails gives the caller a null pointer and no window to use.
    EXPECT_EQ(openViewerWindow(&area, &host, qmTextEditor, path, QIcon()), nullptr);
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("\r\n\r\n") + path))
        << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("Form_Load.")));
    // Objects given to deleteLater wait for a DeferredDelete event, which processEvents does not
    // deliver. Sending these events here makes the deletion happen now; until then the area could
    // still list the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(LifeCycleTest, ActivationSetsTheStyleCommandsOfTheLiveKindOnly) {
    // Loading and showing make host calls too, so the list is cleared and Form_Activate is called
    // directly. The comparison covers the whole list and its order. The viewer is in the grid
    // style, so mnuVStyle(0) is checked and the grid button pressed, while mnuVStyle(1) and the
    // text button are enabled but off.
    FileViewer* live = shownLiveViewer();
    host.calls.clear();
    live->Form_Activate();
    EXPECT_EQ(host.calls, (QStringList{
                              QStringLiteral("setMenuEnabled mnuVStyle(1) 1"),
                              QStringLiteral("setMenuEnabled mnuVStyle(0) 1"),
                              QStringLiteral("setButtonEnabled text 1"),
                              QStringLiteral("setButtonEnabled grid 1"),
                              QStringLiteral("setMenuChecked mnuVStyle(1) 0"),
                              QStringLiteral("setMenuChecked mnuVStyle(0) 1"),
                              QStringLiteral("setButtonPressed text 0"),
                              QStringLiteral("setButtonPressed grid 1"),
                              QStringLiteral("showAutoFilterState 0"),
                              QStringLiteral("EnableParentNavigationControls 1 1"),
                          }));

    // A text viewer has no style to choose, so its activation leaves the style commands alone and
    // sends just the last two calls of the live list.
    FileViewer* text = makeViewer(qmTextEditor);
    host.calls.clear();
    text->Form_Activate();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("showAutoFilterState 0"),
                                       QStringLiteral("EnableParentNavigationControls 1 1")}));

    host.calls.clear();
    // Deactivation does not look at the kind: even a text editor, which never enabled the style
    // commands, switches them off together with the editing commands.
    text->Form_Deactivate();
    EXPECT_EQ(host.calls, (QStringList{
                              QStringLiteral("setMenuEnabled mnuVStyle(0) 0"),
                              QStringLiteral("setMenuEnabled mnuVStyle(1) 0"),
                              QStringLiteral("setButtonEnabled grid 0"),
                              QStringLiteral("setButtonEnabled text 0"),
                              QStringLiteral("setButtonPressed grid 0"),
                              QStringLiteral("setButtonPressed text 0"),
                              QStringLiteral("setMenuEnabled mnuECut 0"),
                              QStringLiteral("setMenuEnabled mnuECopy 0"),
                              QStringLiteral("setMenuEnabled mnuEPaste 0"),
                              QStringLiteral("setMenuEnabled mnuEDelete 0"),
                              QStringLiteral("setMenuEnabled mnuEClear 0"),
                              QStringLiteral("setMenuEnabled mnuEGoto 0"),
                              QStringLiteral("setButtonEnabled cut 0"),
                              QStringLiteral("setButtonEnabled copy 0"),
                              QStringLiteral("setButtonEnabled paste 0"),
                              QStringLiteral("setButtonPressed cut 0"),
                              QStringLiteral("setButtonPressed copy 0"),
                              QStringLiteral("setButtonPressed paste 0"),
                          }));
}

TEST_F(LifeCycleTest, HandlerFailuresCarryTheStepUnderWay) {
    FileViewer* v = makeViewer(qmTextEditor);
    // Set after loading so that only the activation meets the failure. failOn names the one host
    // call that fails.
    host.failOn = QStringLiteral("showAutoFilterState");
    v->Form_Activate();
    host.failOn.clear();
    ASSERT_FALSE(dialogs.messages.isEmpty());
    // The box gives the error first and then the step that was under way, so the text names the
    // host call that failed and the log names the handler.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        QStringLiteral("Host failure\r\nstatus: calling QuillmarMainForm.showAutoFilterState")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ERROR: Quillmar.Form_Activate")));

    // A minimised window tells the main window so; a failure there names that step.
    QMdiArea area;
    // Minimising is a state of the sub-window, so this part needs a real area that is shown.
    area.resize(800, 500);
    area.show();
    FileViewer* live = openLiveDataViewer(&area, &host, QIcon());
    ASSERT_NE(live, nullptr);
    host.calls.clear();
    dialogs.messages.clear();
    // Opening a live viewer makes this same call, so the failure is switched on only once the
    // window is open. It stays on until processEvents has delivered the events of the change.
    host.failOn = QStringLiteral("EnableParentNavigationControls");
    live->subWindow()->showMinimized();
    QApplication::processEvents();
    host.failOn.clear();
    ASSERT_FALSE(dialogs.messages.empty());
    // This handler words its step differently from Form_Activate: "; status= calling" on the same
    // line.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        QStringLiteral("Host failure; status= calling EnableParentNavigationControls")))
        << dialogs.messages[0].text.toStdString();
    // The call is on record although it failed. Its first argument is 0 for the minimised window,
    // where an activated one sends 1.
    EXPECT_TRUE(host.calls.contains(QStringLiteral("EnableParentNavigationControls 0 1")));
}

TEST_F(LifeCycleTest, KeysTheWindowHandlesAndKeysItPassesOn) {
    FileViewer* v = shownLiveViewer();
    // Six records, so that the grid has rows to select and the check after the loop can show that
    // no key took any away.
    for (int i = 0; i < 6; ++i) v->AddItem(kLifeTs, QStringLiteral("c"), qmItemComment);
    FlexGrid* g = v->MSFlexGrid1;
    const int ctrl = keys::CtrlMask, shift = keys::ShiftMask, alt = keys::AltMask;
    // An empty list means the key stopped at the window, whether or not it did something there. A
    // key passed on arrives as its code and mask: Shift+F4 is "KeyDown 115 1" and Ctrl+Insert
    // "KeyDown 45 2". gridFocus matters for the pop-up keys, so F10 alone and the context key with
    // Ctrl are tried with the grid in focus, where a wrong mask must still open nothing.
    const struct {
        const char* name;
        int key, mask;
        bool gridFocus;
        QStringList calls;
    } cases[] = {
        {"Alt alone", keys::PageUp, alt, false, {}},
        {"Alt with a key the main window knows", keys::F4, alt, false, {}},
        {"Shift+F4 goes on", keys::F4, shift, false, {QStringLiteral("KeyDown 115 1")}},
        {"Ctrl+Insert goes on", keys::Insert, ctrl, false, {QStringLiteral("KeyDown 45 2")}},
        {"a letter goes on", 'A', 0, false, {QStringLiteral("KeyDown 65 0")}},
        {"Alt+Shift+Page Up", keys::PageUp, alt | shift, false, {}},
        {"Page Up in the live view", keys::PageUp, 0, false, {}},
        {"Ctrl+End in the live view", keys::End, ctrl, false, {}},
        {"Home without Ctrl", keys::Home, 0, false, {}},
        {"F10 alone", keys::F10, 0, true, {}},
        {"Shift+F10 without the grid", keys::F10, shift, false, {}},
        {"context key with Ctrl", keys::Apps, ctrl, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The focus is set anew for each case, since the case before may have left it elsewhere.
        if (c.gridFocus) g->setFocus();
        else v->setFocus();
        host.calls.clear();
        v->Form_KeyDown(c.key, c.mask);
        EXPECT_EQ(host.calls, c.calls);
    }
    EXPECT_EQ(g->Rows() - 1, 6);

    // The pop-up opens from the keyboard while the grid has the focus.
    for (const auto& [key, mask] : {std::pair{keys::F10, shift}, {keys::Apps, 0}, {keys::Apps, shift}}) {
        // A widget has the keyboard focus only while its window is the active one, so the window
        // is activated before the grid is given the focus, in each round.
        v->activateWindow();
        g->setFocus();
        host.calls.clear();
        v->Form_KeyDown(key, mask);
        EXPECT_EQ(host.callsStartingWith(QStringLiteral("showPopupMenu mnuPopup")).size(), 1) << key << "/" << mask;
    }

    // Space with Shift, Ctrl or both selects whole rows, whole columns or everything.
    g->setRow(4);
    g->setCol(2);
    // The selection now runs from row 4 up to row 2. Grid rows count the heading as row 0 and
    // selectedRanges does not, so rows 2 to 4 come out as 1 to 3. Shift+Space widens this to all
    // six columns and leaves the rows as they are.
    g->setRowSel(2);
    v->Form_KeyDown(keys::Space, shift);
    EXPECT_EQ(g->selectedRanges().first().topRow(), 1);
    EXPECT_EQ(g->selectedRanges().first().bottomRow(), 3);
    EXPECT_EQ(g->selectedRanges().first().columnCount(), 6);
    v->Form_KeyDown(keys::Space, ctrl | shift);
    EXPECT_EQ(g->selectedRanges().first().rowCount(), 6);
    // Space without Shift or Ctrl changes nothing, so the six rows selected just before stay
    // selected.
    v->Form_KeyDown(keys::Space, 0);
    EXPECT_EQ(g->selectedRanges().first().rowCount(), 6);

    // Keys reach the handler by their key codes.
    host.calls.clear();
    // Sent as a real Qt event, unlike the direct calls above, to cover the step that turns Qt's
    // key value into the key code: F5 with Shift has to arrive as 116 with mask 1.
    QKeyEvent shiftF5(QEvent::KeyPress, Qt::Key_F5, Qt::ShiftModifier);
    QApplication::sendEvent(v, &shiftF5);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("KeyDown 116 1")});

    // Ctrl+W closes.
    v->Form_KeyDown(keys::W, ctrl);
    // The viewer can still be asked after it has closed, as closing hides it and does not delete
    // it on the spot.
    EXPECT_FALSE(v->isVisible());
    EXPECT_TRUE(v->IsUnloading);
}

TEST_F(LifeCycleTest, SavePromptNamesTheWindowAndActsOnTheAnswer) {
    const QByteArray original("first line\r\nsecond line that is longer\r\n");
    // saved is what the file must hold afterwards. Only the answer yes puts the added "!" into it;
    // after no and cancel the file keeps its original bytes, and after cancel the window stays as
    // well.
    const struct {
        const char* name;
        const char* file;
        BoxResult answer;
        bool closes;
        QByteArray saved;
    } cases[] = {
        {"yes saves", "notes.txt", ResultYes, true, QByteArray("first line\r\nsecond line that is longer\r\n!")},
        {"no closes without saving", "notes.txt", ResultNo, true, original},
        {"cancel stays", "notes.txt", ResultCancel, false, original},
        {"a caption with a blank stands in quotes", "my notes.txt", ResultCancel, false, original},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QString::fromLatin1(c.file), original);
        FileViewer* v = editedTextEditor(path);
        // Shown first, because isVisible at the end tells whether the window closed only if it was
        // visible before.
        v->show();
        dialogs.messages.clear();
        dialogs.answers.clear();
        // The answer has to be waiting before close is called, since the question comes up and is
        // answered inside that call. Old answers are cleared so that none is left for the wrong
        // case.
        dialogs.answers.enqueue(c.answer);
        // close returns false when the window refuses to close, which is what cancel leads to.
        EXPECT_EQ(v->close(), c.closes);
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString caption = QString::fromLatin1(c.file);
        // The caption is the bare file name, without "(read-only)", because the box was made
        // writable. notes.txt stands as it is in the question, my notes.txt in double quotes.
        const QString named =
            caption.contains(QLatin1Char(' ')) ? QLatin1Char('"') + caption + QLatin1Char('"') : caption;
        EXPECT_EQ(dialogs.messages[0].text,
                  named + QStringLiteral(" has been changed. Do you want to save the changes?"));
        EXPECT_EQ(dialogs.messages[0].style, 51);
        EXPECT_EQ(dialogs.messages[0].title, app::AppTitle);
        EXPECT_EQ(readFile(path), c.saved);
        EXPECT_EQ(v->isVisible(), !c.closes);
    }

    // Saving what was loaded keeps the file's length exactly: a shorter text leaves a shorter file.
    const QString path = writeFile(QStringLiteral("short.txt"), original);
    FileViewer* v = makeViewer(qmTextEditor, path);
    // Replaces all 40 bytes of text with one character. If the write did not cut the file, the
    // rest of the old bytes would follow the "x".
    QTextCursor all = v->Text1->textCursor();
    all.select(QTextCursor::Document);
    all.insertText(QStringLiteral("x"));
    dialogs.messages.clear();
    dialogs.answers.enqueue(ResultYes);
    EXPECT_TRUE(v->close());
    EXPECT_EQ(readFile(path), QByteArray("x"));

    // Unchanged text closes without a question.
    dialogs.messages.clear();
    // No answer is queued here, and none is needed: a document that is not modified goes straight
    // through.
    EXPECT_TRUE(makeViewer(qmTextEditor, writeFile(QStringLiteral("quiet.txt"), original))->close());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LifeCycleTest, FailedSaveKeepsTheWindowAndTheEdits) {
    const QString path = writeFile(QStringLiteral("gone.txt"), "text");
    FileViewer* v = editedTextEditor(path);
    v->show();
    // The file has to go first, as a folder cannot be made under a name a file still holds.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));  // the name is a folder now: writing fails
    dialogs.answers.enqueue(ResultYes);
    EXPECT_FALSE(v->close());
    // The save question comes first and the report of the failed write after it, hence at least
    // two boxes.
    ASSERT_GE(dialogs.messages.size(), 2);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ERROR: Quillmar.Form_QueryUnload"))) << log.lines;
    EXPECT_TRUE(v->isVisible());
    // The modified mark must survive the failed write; without it the next attempt to close would
    // ask nothing and the edits would be lost. IsUnloading is false again for the same reason: the
    // window goes on being used.
    EXPECT_TRUE(v->Text1->document()->isModified());
    EXPECT_FALSE(v->IsUnloading);
}

// The program closes for a stop signal: nobody answers the save question, so it is not asked. The edits go to a copy
// beside the file, under the next name that no file has, so a copy kept at an earlier stop stays as it was; a copy
// the full disk cut short is removed again; the log says where they went or why they could not be kept; the window
// closes; the user's file is never written.
TEST_F(LifeCycleTest, ClosingForAStopSignalKeepsTheEditsBesideTheFile) {
    const QByteArray original("first line\r\nsecond line\r\n");
    // editedTextEditor adds the "!", so a kept copy holds these 26 bytes, line ends included.
    const QByteArray edited = original + '!';
    // Differs from both the original and the edits, so that an earlier copy written over would
    // show.
    const QByteArray earlier("kept at an earlier stop\r\n");
    // Names are tried in order: notes.txt.unsaved, then _2, then _3. The first free one is taken,
    // not the one after the highest: with only notes.txt_2.unsaved present, the edits go to
    // notes.txt.unsaved. With diskRoom at 4, only 4 of the 26 bytes fit, and the part copy has to
    // be gone afterwards.
    const struct {
        const char* name;
        bool edit;
        QStringList earlierCopies;       // beside the file before the stop
        std::optional<qint64> diskRoom;  // set: the disk takes this many bytes of a new file
        const char* copy;                // the copy the edits go to; none: nothing is written
        bool kept;                       // the copy holds the edits afterwards
    } cases[] = {
        {"edits kept beside the file", true, {}, {}, "notes.txt.unsaved", true},
        {"an earlier copy stays, the edits take the next name", true, {"notes.txt.unsaved"}, {},
         "notes.txt_2.unsaved", true},
        {"the first free name after two", true, {"notes.txt.unsaved", "notes.txt_2.unsaved"}, {},
         "notes.txt_3.unsaved", true},
        {"a name left free by a copy removed", true, {"notes.txt_2.unsaved"}, {}, "notes.txt.unsaved", true},
        {"a full disk leaves the earlier copy and no new one", true, {"notes.txt.unsaved"}, 4, "notes.txt_2.unsaved",
         false},
        {"a full disk at once leaves no copy", true, {}, 0, "notes.txt.unsaved", false},
        {"no edits: nothing written", false, {"notes.txt.unsaved"}, {}, nullptr, false},
    };
    // Holds for all the cases below: from here on the dialogs behave as they do while the program
    // is closing.
    dialogs.closeForExit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, so the listing further down shows only what that case
        // left behind.
        const QString folder = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = qmtest::writeFileBytes(folder + QStringLiteral("/notes.txt"), original);
        for (const QString& name : c.earlierCopies) qmtest::writeFileBytes(folder + u'/' + name, earlier);
        FileViewer* v = c.edit ? editedTextEditor(path) : makeViewer(qmTextEditor, path);
        v->show();
        log.lines.clear();
        {
            // The full disk lasts for this block only. It starts after the test's own files are
            // written and ends before they are read and before the next case writes its files.
            std::optional<qmtest::FullDisk> disk;
            if (c.diskRoom) disk.emplace(*c.diskRoom);
            // The window closes even when the copy could not be written, as nobody is there to
            // decide otherwise.
            EXPECT_TRUE(v->close());
        }
        EXPECT_FALSE(v->isVisible());
        EXPECT_EQ(readFile(path), original);
        for (const QString& name : c.earlierCopies) EXPECT_EQ(readFile(folder + u'/' + name), earlier) << name;
        QStringList files = QStringList{QStringLiteral("notes.txt")} + c.earlierCopies;
        if (c.kept) files.append(QString::fromLatin1(c.copy));
        files.sort();
        // The whole folder is compared, hidden files too, so that a part copy or a leftover under
        // any other name makes the case fail.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), files) << "nothing else beside it";
        const QString copy = c.copy ? folder + u'/' + QString::fromLatin1(c.copy) : QString();
        if (c.kept) {
            EXPECT_EQ(readFile(copy), edited);
        }

        const QString edits = QStringLiteral("! Unsaved edits of ") + path;
        const QStringList logged = log.lines.filter(QStringLiteral("! Unsaved edits"));
        if (!c.edit) {
            EXPECT_TRUE(logged.isEmpty()) << logged;
        } else if (c.kept) {
            EXPECT_EQ(logged, QStringList{edits + QStringLiteral(" kept in ") + copy});
        } else {
            ASSERT_EQ(logged.size(), 1) << log.lines;
            const QString& line = logged.first();
            // Only the start and the end of the line are fixed: the path and the error with the
            // copy's name first, and last the resource text with its %% replaced by that same
            // name. What stands between them is left open.
            EXPECT_TRUE(line.startsWith(edits + QStringLiteral(" could not be kept: Path/File access error: ") + copy))
                << line;
            EXPECT_TRUE(line.endsWith(QStringLiteral("; ") + LoadResString(3111).replace(QStringLiteral("%%"), copy)))
                << line;
        }
        EXPECT_TRUE(log.lines.filter(QStringLiteral("Not shown")).isEmpty()) << "the question was not asked";
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

// Two stops in a row, each with other edits of one file: both copies stay, each with its edits, and opening the
// file says in a notice, one for the file, which copies lie beside it; a file without copies opens without one.
TEST_F(LifeCycleTest, TwoStopsKeepBothCopiesAndOpeningTheFileSaysWhereTheyLie) {
    const QByteArray original("ONLOADEVENT()\r\n");
    const QString path = writeFile(QStringLiteral("door.qsc"), original);
    QMdiArea area;
    area.resize(800, 500);
    area.show();
    // Clears the messages before opening, so that afterwards they are those of this opening alone.
    const auto open = [&] {
        dialogs.messages.clear();
        FileViewer* v = openViewerWindow(&area, &host, qmTextEditor, path, QIcon());
        EXPECT_NE(v, nullptr);
        return v;
    };
    const auto stopWithEdit = [&](FileViewer* v, const QString& edit) {
        v->Text1->setReadOnly(false);
        v->Text1->moveCursor(QTextCursor::End);
        v->Text1->insertPlainText(edit);
        // While it lives, this second recorder takes the place of the fixture's dialogs and
        // receives what the closing says. It ends with the lambda, so the next opening is again
        // that of a running program and its notice reaches dialogs.
        qmtest::RecordingDialogs stopping;  // the program closing, as a stop signal closes it
        stopping.closeForExit();
        EXPECT_TRUE(v->subWindow()->close());
    };

    // The messages were cleared on opening and the closing spoke to the other recorder, so the
    // check below is about the opening alone.
    stopWithEdit(open(), QStringLiteral("BEEP\n"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "no copy before the first stop";
    FileViewer* second = open();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString first = path + QStringLiteral(".unsaved");
    const QString notice = QStringLiteral("Changes to %1 that were not saved when the program was stopped have been "
                                          "kept beside it:\r\n\r\n")
                               .arg(path);
    // Where the copies lie, then the ways that open one.
    const QString ways = QStringLiteral("\r\n\r\nOpen a kept copy with File > Open (file type \"Kept copies\") to read "
                                        "it, or with Tools > Scripting > Edit Script File to edit it.");
    EXPECT_EQ(dialogs.messages[0].text, notice + first + ways);
    EXPECT_EQ(dialogs.messages[0].style, box::Information | box::OkOnly);
    EXPECT_FALSE(dialogs.messages[0].notice.isEmpty()) << "a notice: the program goes on beneath it";
    // The log has the notice on one line: each line break becomes one blank, so an empty line in
    // the box shows as two blanks.
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ") + app::AppTitle + QStringLiteral(" - ") +
                                   QString(notice + first + ways).replace(kCrLf, QStringLiteral(" "))))
        << log.lines;

    // This editor was opened on the unchanged file and not on the first copy. The second copy
    // therefore holds WAIT 100 without BEEP, and its typed LF is written as CR LF, the file's
    // first line end.
    stopWithEdit(second, QStringLiteral("WAIT 100\n"));
    const QString next = path + QStringLiteral("_2.unsaved");
    EXPECT_EQ(readFile(first), original + "BEEP\r\n");
    EXPECT_EQ(readFile(next), original + "WAIT 100\r\n");
    EXPECT_EQ(readFile(path), original);
    open();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // Both copies stand in the one notice, each on its own line, the name without a number first.
    EXPECT_EQ(dialogs.messages[0].text, notice + first + kCrLf + next + ways);
    EXPECT_TRUE(dialogs.noticeUp(dialogs.messages[0].notice));

    // Only the copies of this file: another file's, or a name of another form, tell nothing.
    const QString other = writeFile(QStringLiteral("door.qsc.txt"), original);
    // None of these has the form of a kept copy: _x is no number, _1 is not used because numbering
    // starts at 2, and _02 has a leading zero. The copies of door.qsc lie in the same folder and
    // must not be counted for door.qsc.txt either.
    for (const char* name : {"door.qsc.txt_x.unsaved", "door.qsc.txt_1.unsaved", "door.qsc.txt_02.unsaved"})
        writeFile(QString::fromLatin1(name), original);
    dialogs.messages.clear();
    ASSERT_NE(openViewerWindow(&area, &host, qmTextEditor, other, QIcon()), nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.value(0).text.toStdString();
}

TEST_F(LifeCycleTest, OnlyTheLiveKindSavesBoundsAndColumnWidthsOnClosing) {
    // This local name hides the fixture's log for the rest of the test. The log viewer is closed
    // first, since once the live viewer has saved the settings nobody could tell that this one had
    // not.
    FileViewer* log = makeViewer(qmLogFile, dir.filePath(QStringLiteral("bus.log")));
    log->close();
    EXPECT_FALSE(SettingExists(QStringLiteral("AppWindowFileViewerColWidths")));
    EXPECT_FALSE(SettingExists(QStringLiteral("AppWindowBoundsFileViewer")));

    FileViewer* live = shownLiveViewer();
    live->MSFlexGrid1->setColWidth(2, 3000);
    QStringList widths;
    // The expected text is read back from the grid before closing. Only columns 1 to 6 are saved;
    // column 0 is left out.
    for (int c = 1; c <= 6; ++c) widths.append(QString::number(live->MSFlexGrid1->ColWidth(c)));
    host.calls.clear();
    live->close();
    EXPECT_TRUE(live->IsUnloading);
    // Closing starts by telling the main window, before the settings are written or other commands
    // change.
    EXPECT_EQ(host.calls.first(), QStringLiteral("EnableParentNavigationControls 0 1"));
    EXPECT_EQ(GetSetting(QStringLiteral("AppWindowFileViewerColWidths"), {}), widths.join(QLatin1Char(',')));
    EXPECT_TRUE(SettingExists(QStringLiteral("AppWindowBoundsFileViewer")));

    // The next viewer starts with the widths the live viewer left.
    EXPECT_EQ(makeViewer(qmLogFile)->MSFlexGrid1->ColWidth(2), 3000);
}

TEST_F(LifeCycleTest, ResizingTheLiveViewerKeepsItsRecordsAndItsTextStyle) {
    FileViewer* v = shownLiveViewer();
    for (int i = 1; i <= 5; ++i) v->AddItem(kLifeTs, QStringLiteral("r%1").arg(i), qmItemComment);
    // Made larger in both directions, so the layout has to run again with records in the grid.
    v->resize(v->width() + 120, v->height() + 80);
    QApplication::processEvents();
    EXPECT_EQ(v->MSFlexGrid1->Rows() - 1, 5);
    EXPECT_EQ(v->MSFlexGrid1->TextMatrix(5, 6), QStringLiteral("r5"));
    EXPECT_EQ(v->MSFlexGrid1->LeftCol(), 1);
    // How many rows fit depends on the font and the screen, so only the lower bound is checked.
    // The page count is certain: five records make one page.
    EXPECT_GE(v->counters().pageSize, 1);
    EXPECT_EQ(v->counters().pageCount, 1);

    // In the text style the layout leaves the grid and its status bar hidden.
    v->DataViewStyle = 1;
    // Applies the style, with the field set to the same value just before. The resize that follows
    // must not bring the grid or its status bar back.
    v->setDataViewerStyle(1);
    v->resize(v->width() - 60, v->height() - 40);
    QApplication::processEvents();
    EXPECT_TRUE(v->Text1->isVisible());
    EXPECT_FALSE(v->MSFlexGrid1->isVisible());
    EXPECT_FALSE(v->StatusBar1->isVisible());
    EXPECT_EQ(v->Text1->geometry(), v->rect());
}

TEST_F(LifeCycleTest, TextAndScriptKindsFillTheWindowWithTheirBox) {
    for (qint16 mode : {qmTextEditor, qmLoadedScript}) {
        FileViewer* v = makeViewer(mode);
        v->show();
        // The layout follows from the events of showing the window, so these are delivered before
        // the boxes' geometry is compared with the window's.
        QApplication::processEvents();
        QPlainTextEdit* shown = mode == qmTextEditor ? v->Text1 : v->RichTextBox1;
        QPlainTextEdit* hidden = mode == qmTextEditor ? v->RichTextBox1 : v->Text1;
        EXPECT_TRUE(shown->isVisible()) << mode;
        EXPECT_EQ(shown->geometry(), v->rect());
        EXPECT_FALSE(hidden->isVisible());
        EXPECT_FALSE(v->MSFlexGrid1->isVisible());
        EXPECT_FALSE(v->StatusBar1->isVisible());
    }
}

TEST_F(LifeCycleTest, NewLiveDataSessionOpensOneViewerAndReusesIt) {
    QMdiArea area;
    area.resize(900, 500);
    area.show();
    FileViewer* v = openLiveDataViewer(&area, &host, QIcon());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Live Data"));
    EXPECT_EQ(v->subWindow()->windowTitle(), QStringLiteral("Live Data"));
    EXPECT_TRUE(v->isVisible());
    // Only the last two calls of the opening are compared. Activation sends the filter state
    // before the navigation controls; here it comes after them, as the last call of all.
    EXPECT_EQ(host.calls.mid(host.calls.size() - 2), (QStringList{QStringLiteral("EnableParentNavigationControls 1 1"),
                                                                  QStringLiteral("showAutoFilterState 0")}));
    EXPECT_EQ(liveDataViewer(), v);
    for (int i = 0; i < 3; ++i) v->AddItem(kLifeTs, QStringLiteral("c"), qmItemComment);

    // Starting a session again gives back the same window, emptied: the three records are gone
    // from the grid, the counters and the text. Rows() is 2 without any record, the heading and
    // one blank row.
    EXPECT_EQ(openLiveDataViewer(&area, &host, QIcon()), v);
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(v->MSFlexGrid1->Rows(), 2);
    EXPECT_EQ(v->counters().totalRecords, 0);
    EXPECT_EQ(v->Text1->toPlainText(), QString());

    v->subWindow()->close();
    // Closing only marks the window for deletion. Once the deletion has run, the lookup must give
    // null and not a pointer to the viewer that is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(liveDataViewer(), nullptr);
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(LifeCycleTest, TheViewerLosingActivationHearsOfItFirst) {
    QMdiArea area;
    area.resize(900, 500);
    area.show();
    FileViewer* first = openViewerWindow(&area, &host, qmLoadedScript, QString(), QIcon());
    FileViewer* second = openViewerWindow(&area, &host, qmLoadedScript, QString(), QIcon());
    // The viewer opened last may be the active one, so the first is made active before the
    // recording starts; the change below is then a real one.
    area.setActiveSubWindow(first->subWindow());
    QApplication::processEvents();
    host.calls.clear();
    area.setActiveSubWindow(second->subWindow());
    QApplication::processEvents();
    // Each text stands for one handler: deactivation switches off mnuEGoto, activation shows the
    // filter state. Deactivation disables commands whatever the kind, so coming second it would
    // switch off what the newly active viewer had just set.
    const qsizetype deactivated = host.calls.indexOf(QStringLiteral("setMenuEnabled mnuEGoto 0"));
    const qsizetype activated = host.calls.indexOf(QStringLiteral("showAutoFilterState 0"));
    // indexOf gives -1 for a call not made. Without this check a missing deactivation would pass
    // the comparison below, as any position is greater than -1.
    ASSERT_GE(deactivated, 0);
    EXPECT_GT(activated, deactivated);
}

}  // namespace
