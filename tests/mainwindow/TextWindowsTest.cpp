// Text windows in the main window, driven as a user drives them: a window opened from a menu or File > Open comes to
// the front with the keyboard in its text while the earlier windows (the live view among them) keep showing their
// own; the text editor writes back every byte the user did not change, by Save, Save As and at a stop; a text opened
// with File > Open is read, and its keys say how to edit it; the copies kept at a stop open the ways their notice
// names.
#include "MainFormFixture.h"

#include "support/EventWait.h"
#include "support/FileBytes.h"
#include "support/FocusWait.h"
#include "viewer/FileViewer.h"
#include "viewer/FlexGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

using qmtest::MainFormTest;
using qmtest::waitUntil;

// Bytes the code page leaves undefined and a no-break space, on a line of their own.
const QByteArray kOddBytes("\xFC\x81\x8D\x90\x9D\xA0\r\n");

class TextWindows : public MainFormTest {
protected:
    TextWindows() {
        writeTexts(qmtest::mainWindowTexts() +
                   QStringList{"114;Save &As", "1101;Log files,log!Text files,txt!Script files,qsc!All files,*",
                               "1102;Read Log File;Script files,qsc!Text files,txt!All files,*",
                               "1131;Changes to %% that were not saved when the program was stopped have been kept "
                               "beside it:",
                               "1132;Open a kept copy with File > Open (file type \"Kept copies\") to read it, or with "
                               "Tools > Scripting > Edit Script File to edit it.",
                               "1133;%% (read-only)",
                               "1134;Read-only. To edit, use Tools > Scripting > Edit Script File (Ctrl+F11)."});
    }

    // The window loaded and in front, with the live view open in it, as the program starts.
    void load() {
        loadForm();
        dialogs.messages.clear();  // the load's missing COM port
        ASSERT_NE(qm::openLiveDataViewer(form->mdiArea(), &form->viewerHost(), form->windowIcon()), nullptr);
        ASSERT_TRUE(qmtest::activate(form.get()));
    }
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        return qmtest::writeFileBytes(files.filePath(name), bytes);
    }
    // Chooses `path` in the Open dialog of the menu item. The dialog is a window of its own: the main window is not
    // the active one while the choice is taken, and gets the activation back from the window system after.
    qm::FileViewer* openWith(const QString& command, const QString& path) {
        QWidget dialog(form.get(), Qt::Dialog);
        dialog.show();
        EXPECT_TRUE(qmtest::activate(&dialog));
        dialogs.openAnswers.enqueue(path);
        form->runCommand(command);
        dialog.hide();
        EXPECT_TRUE(qmtest::activate(form.get()));
        const QList<QMdiSubWindow*> windows = form->mdiArea()->subWindowList(QMdiArea::CreationOrder);
        return windows.isEmpty() ? nullptr : qobject_cast<qm::FileViewer*>(windows.last()->widget());
    }
    // Types on the keyboard: the keys go to the main window, and from there to whatever has the keyboard.
    void type(const QString& keys) const {
        for (const QChar key : keys) QTest::keyClick(form->windowHandle(), key.toLatin1());
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyClick(form->windowHandle(), key, modifiers);
    }

    QTemporaryDir files;
};

// The control that shows what a viewer holds: its text, its listing, or in the grid style its grid.
QWidget* shownView(const qm::FileViewer* v) {
    if (v->viewerMode == qm::qmTextEditor) return v->Text1;
    if (v->viewerMode == qm::qmLoadedScript) return v->RichTextBox1;
    return v->DataViewStyle == 0 ? static_cast<QWidget*>(v->MSFlexGrid1) : v->Text1;
}

// The viewer shows that control, and nothing of the window lies over it: the window's pixels there are the control's
// own.
void expectShowsItsView(qm::FileViewer* v) {
    QWidget* view = shownView(v);
    ASSERT_TRUE(view->isVisible()) << view->objectName().toStdString();
    const QImage window = v->grab().toImage();
    const QImage own = view->grab().toImage();
    ASSERT_EQ(window.devicePixelRatio(), own.devicePixelRatio());
    EXPECT_TRUE(window.copy(view->geometry()) == own) << view->objectName().toStdString();
}

// Rows of the ways a window opens, the live view open: the window comes to the front with the keyboard in its view;
// then Edit Script File opens a second text window, which comes to the front with the keyboard in its text (the keys
// typed land there), while the first window and the live view keep showing their own.
TEST_F(TextWindows, AWindowOpenedComesToTheFrontWithTheKeyboardAndTheEarlierOnesKeepShowingTheirOwn) {
    const struct {
        const char* name;
        const char* command;
        const char* file;
        QByteArray bytes;
        qint16 kind;
    } rows[] = {
        {"Edit Script File", "mnuTSLoadScript(3)", "twice.qsc", "ONLOADEVENT()\r\nBEEP\r\n", qm::qmTextEditor},
        {"File > Open of a script", "mnuFOpen", "door.qsc", "ONLOADEVENT()\r\n", qm::qmTextEditor},
        {"File > Open of a text", "mnuFOpen", "notes.txt", "first line\r\nsecond line\r\n", qm::qmTextEditor},
        {"File > Open of a log", "mnuFOpen", "day.log", "2012-09-15 08:04:31.045:  50 04 68 32 11 1F\r\n",
         qm::qmLogFile},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        load();
        qm::FileViewer* live = qm::liveDataViewer();
        ASSERT_NE(live, nullptr);
        const QString path = writeFile(QString::fromLatin1(row.file), row.bytes);
        qm::FileViewer* first = openWith(QString::fromLatin1(row.command), path);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(first, live);
        EXPECT_EQ(first->viewerMode, row.kind);
        EXPECT_EQ(form->mdiArea()->activeSubWindow(), first->subWindow());
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == shownView(first); }))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");

        // The second window of the way: Edit Script File once more, of the same script where it was one.
        const QString secondPath = row.kind == qm::qmTextEditor && QByteArray(row.file).endsWith(".qsc")
                                       ? path
                                       : writeFile(QStringLiteral("second.qsc"), "WAIT 100\r\n");
        qm::FileViewer* second = openWith(QStringLiteral("mnuTSLoadScript(3)"), secondPath);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(second, first);
        EXPECT_EQ(form->mdiArea()->activeSubWindow(), second->subWindow());
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == second->Text1; }))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        const QString secondText = second->Text1->toPlainText();
        type(QStringLiteral("x"));
        EXPECT_EQ(second->Text1->toPlainText(), QLatin1Char('x') + secondText);

        if (row.kind == qm::qmTextEditor)
            EXPECT_EQ(first->Text1->toPlainText(),
                      QString::fromLatin1(row.bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        else
            EXPECT_EQ(first->MSFlexGrid1->TextMatrix(1, 2), QStringLiteral("50 04 68 32 11 1F"));
        for (qm::FileViewer* earlier : {live, first}) {
            SCOPED_TRACE(earlier->windowTitle().toStdString());
            expectShowsItsView(earlier);
        }
        // Going back to the first window shows its text as before, the keyboard in it.
        form->mdiArea()->setActiveSubWindow(first->subWindow());
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == shownView(first); }));
        expectShowsItsView(first);
        second->Text1->document()->setModified(false);
        form.reset();
    }
}

// The editor on a script of bytes the code page leaves undefined and a no-break space, one line typed at its end:
// Save (Ctrl+S), Save As and the copy kept at a stop each write the file as it was plus the line, byte for byte.
TEST_F(TextWindows, TheEditorWritesBackEveryByteTheUserDidNotType) {
    enum Way { Save, SaveAs, KeptAtAStop };
    const struct {
        const char* name;
        Way way;
        const char* written;  // the file that holds the text afterwards
    } ways[] = {
        {"Save (Ctrl+S)", Save, "door.qsc"},
        {"Save As", SaveAs, "door2.qsc"},
        {"kept at a stop", KeptAtAStop, "door.qsc.unsaved"},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        load();
        const QString path = writeFile(QStringLiteral("door.qsc"), kOddBytes);
        qm::FileViewer* editor = openWith(QStringLiteral("mnuTSLoadScript(3)"), path);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == editor->Text1; }));
        press(Qt::Key_End, Qt::ControlModifier);
        type(QStringLiteral("BEEP"));
        press(Qt::Key_Return);
        ASSERT_TRUE(editor->Text1->document()->isModified());

        const QString written = files.filePath(QString::fromLatin1(w.written));
        switch (w.way) {
        case Save:
            press(Qt::Key_S, Qt::ControlModifier);
            break;
        case SaveAs:
            dialogs.saveAnswers.enqueue(written);
            form->runCommand(QStringLiteral("mnuFSave(1)"));
            break;
        case KeptAtAStop:  // the last way: nothing is asked from here on
            dialogs.closeForExit();
            form->close();
            break;
        }
        EXPECT_EQ(qmtest::readFileBytes(written), kOddBytes + "BEEP\r\n");
        if (w.way != Save) {
            EXPECT_EQ(qmtest::readFileBytes(path), kOddBytes) << "the script itself as it was";
        }
        if (w.way != KeptAtAStop) {
            EXPECT_FALSE(editor->Text1->document()->isModified());
        }
        form.reset();
        for (const QString& name : QDir(files.path()).entryList(QDir::Files)) QFile::remove(files.filePath(name));
    }
}

// File > Open of a script: its caption says it is read-only; the keys that move through a text move its caret; a
// key that would change it, and Save, change nothing (no file written) and say in the status bar how to edit it, with
// no box. The way the note names, Edit Script File, opens it to edit: its keys type and Save writes the file.
TEST_F(TextWindows, AScriptOpenedWithFileOpenSaysItIsReadOnlyAndItsKeysTellHowToEditIt) {
    load();
    const QByteArray bytes("ONLOADEVENT()\r\nBEEP\r\nWAIT 100\r\n");
    const QString path = writeFile(QStringLiteral("door.qsc"), bytes);
    qm::FileViewer* viewer = openWith(QStringLiteral("mnuFOpen"), path);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("door.qsc (read-only)"));
    QPlainTextEdit* text = viewer->Text1;
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == text; }));
    const QString shown = text->toPlainText();

    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(text->textCursor().position(), shown.size());
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(text->textCursor().blockNumber(), 1);
    press(Qt::Key_End);
    EXPECT_EQ(text->textCursor().positionInBlock(), 4);
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(text->textCursor().position(), 0);
    press(Qt::Key_PageDown);
    EXPECT_EQ(text->textCursor().position(), shown.size()) << "the last page of a short text is its end";

    const QString note = QStringLiteral("Read-only. To edit, use Tools > Scripting > Edit Script File (Ctrl+F11).");
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"a letter", Qt::Key_X, Qt::NoModifier},           {"a blank", Qt::Key_Space, Qt::NoModifier},
        {"Return", Qt::Key_Return, Qt::NoModifier},        {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
        {"Delete", Qt::Key_Delete, Qt::NoModifier},        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
        {"Ctrl+S (Save)", Qt::Key_S, Qt::ControlModifier},
    };
    // Save writes nothing: with the file gone, nothing makes it again.
    ASSERT_TRUE(QFile::remove(path));
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        form->statusBar()->clearMessage();
        press(k.key, k.modifiers);
        EXPECT_EQ(form->statusBar()->currentMessage(), note);
        EXPECT_EQ(text->toPlainText(), shown);
        EXPECT_FALSE(text->document()->isModified());
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.value(0).text.toStdString();
    writeFile(QStringLiteral("door.qsc"), bytes);

    qm::FileViewer* editor = openWith(QStringLiteral("mnuTSLoadScript(3)"), path);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, viewer);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("door.qsc"));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == editor->Text1; }));
    form->statusBar()->clearMessage();
    type(QStringLiteral("x"));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(qmtest::readFileBytes(path), "x" + bytes);
    EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("door.qsc (read-only)")) << "the first window is still read";
}

// Edit > Clear All never empties a text opened to be read (.qsc and .txt alike): its item is greyed, also while
// frames reach the live view; F11 leaves the text as it is, and the message editor's F11, which runs Clear All
// whatever the item's state, says in the status bar how to edit it. The file is left as it was. The live view
// keeps Clear All.
TEST_F(TextWindows, ClearAllNeverEmptiesATextOpenedToBeRead) {
    const QString note = QStringLiteral("Read-only. To edit, use Tools > Scripting > Edit Script File (Ctrl+F11).");
    const QByteArray frame = qm::HexToBytes(QStringLiteral("3F 03 68 00 54"));
    for (const char* name : {"door.qsc", "notes.txt"}) {
        SCOPED_TRACE(name);
        load();
        qm::FileViewer* live = qm::liveDataViewer();
        ASSERT_NE(live, nullptr);
        const QByteArray bytes("ONLOADEVENT()\r\nBEEP\r\n");
        const QString path = writeFile(QString::fromLatin1(name), bytes);
        qm::FileViewer* viewer = openWith(QStringLiteral("mnuFOpen"), path);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(viewer->isReadOnlyText());
        QPlainTextEdit* text = viewer->Text1;
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == text; }));
        const QString shown = text->toPlainText();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_FALSE(item(QStringLiteral("mnuEClear"))->isEnabled());
        form->link().showMsg(frame, true);
        EXPECT_FALSE(item(QStringLiteral("mnuEClear"))->isEnabled()) << "a frame shown on the live view";

        form->statusBar()->clearMessage();
        press(Qt::Key_F11);
        EXPECT_EQ(text->toPlainText(), shown);
        form->mnuEClear_Click();  // the message editor's F11
        EXPECT_EQ(text->toPlainText(), shown);
        EXPECT_FALSE(text->document()->isModified());
        EXPECT_EQ(form->statusBar()->currentMessage(), note);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.value(0).text.toStdString();

        // The live view, in front again, keeps Clear All.
        form->mdiArea()->setActiveSubWindow(live->subWindow());
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == shownView(live); }));
        EXPECT_TRUE(item(QStringLiteral("mnuEClear"))->isEnabled());
        form->link().showMsg(frame, true);
        EXPECT_TRUE(item(QStringLiteral("mnuEClear"))->isEnabled());
        EXPECT_EQ(text->toPlainText(), shown);

        form.reset();  // the program closed: nothing written back
        EXPECT_EQ(qmtest::readFileBytes(path), bytes);
    }
}

// Copies kept at two stops: opening the script, the notice names them and the ways to open one, and both ways open
// a copy under the copy's own name: File > Open to read it, Edit Script File to edit it, whose Save writes the copy
// and never the script nor the other copy.
TEST_F(TextWindows, TheKeptCopiesNoticeNamesTheWaysThatOpenACopy) {
    load();
    const QByteArray original("ONLOADEVENT()\r\n");
    const QString path = writeFile(QStringLiteral("door.qsc"), original);
    const QString kept = writeFile(QStringLiteral("door.qsc.unsaved"), original + "BEEP\r\n");
    const QString keptNext = writeFile(QStringLiteral("door.qsc_2.unsaved"), original + "WAIT 100\r\n");
    ASSERT_NE(openWith(QStringLiteral("mnuFOpen"), path), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("Changes to %1 that were not saved when the program was stopped have been kept beside "
                             "it:\r\n\r\n%2\r\n%3\r\n\r\nOpen a kept copy with File > Open (file type \"Kept copies\") "
                             "to read it, or with Tools > Scripting > Edit Script File to edit it.")
                  .arg(path, kept, keptNext));
    dialogs.messages.clear();

    qm::FileViewer* reader = openWith(QStringLiteral("mnuFOpen"), keptNext);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.value(0).text.toStdString();
    EXPECT_EQ(reader->viewerMode, qm::qmTextEditor);
    EXPECT_EQ(reader->CurrentFileName, keptNext);
    EXPECT_EQ(reader->windowTitle(), QStringLiteral("door.qsc_2.unsaved (read-only)"));
    EXPECT_EQ(reader->Text1->toPlainText(), QStringLiteral("ONLOADEVENT()\nWAIT 100\n"));

    qm::FileViewer* editor = openWith(QStringLiteral("mnuTSLoadScript(3)"), kept);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->CurrentFileName, kept);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("door.qsc.unsaved"));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == editor->Text1; }));
    press(Qt::Key_End, Qt::ControlModifier);
    type(QStringLiteral("BEEP"));
    press(Qt::Key_Return);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(qmtest::readFileBytes(kept), original + "BEEP\r\nBEEP\r\n");
    EXPECT_EQ(qmtest::readFileBytes(path), original);
    EXPECT_EQ(qmtest::readFileBytes(keptNext), original + "WAIT 100\r\n");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.value(0).text.toStdString();
}

}  // namespace
