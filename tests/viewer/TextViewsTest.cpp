// The text views: their events keep the main window's commands in step; the script listing, a new file name,
// a text opened to be read and the title-bar buttons.
#include "ViewerTestSupport.h"

#include "support/FileBytes.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace qm;
using qmtest::ViewerTest;

namespace {

enum class TextEvent { Change, GotFocus, KeyDown, KeyUp, MouseUp };

void raise(QPlainTextEdit* box, TextEvent event) {
    switch (event) {
    case TextEvent::Change:
        box->setPlainText(box->toPlainText() + QStringLiteral("x"));
        break;
    case TextEvent::GotFocus: {
        QFocusEvent e(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(box, &e);
        break;
    }
    case TextEvent::KeyDown: {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(box, &e);
        break;
    }
    case TextEvent::KeyUp: {
        QKeyEvent e(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(box, &e);
        break;
    }
    case TextEvent::MouseUp: {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(3, 3), box->viewport()->mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &e);
        break;
    }
    }
}

TEST_F(ViewerTest, EveryTextEventSetsTheEditThenTheGoToCommands) {
    FileViewer* v = makeViewer(qmLoadedScript);
    const struct {
        const char* handler;
        bool rich;
        TextEvent event;
    } cases[] = {
        {"Text1_Change", false, TextEvent::Change},          {"Text1_GotFocus", false, TextEvent::GotFocus},
        {"Text1_KeyDown", false, TextEvent::KeyDown},        {"Text1_KeyUp", false, TextEvent::KeyUp},
        {"Text1_MouseUp", false, TextEvent::MouseUp},        {"RichTextBox1_Change", true, TextEvent::Change},
        {"RichTextBox1_GotFocus", true, TextEvent::GotFocus}, {"RichTextBox1_KeyDown", true, TextEvent::KeyDown},
        {"RichTextBox1_KeyUp", true, TextEvent::KeyUp},      {"RichTextBox1_MouseUp", true, TextEvent::MouseUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        QPlainTextEdit* box = c.rich ? v->RichTextBox1 : v->Text1;
        host.calls.clear();
        raise(box, c.event);
        EXPECT_EQ(host.calls,
                  (QStringList{QStringLiteral("EnableEditingControls"),
                               QStringLiteral("EnableCtrlNavigationControls %1 0").arg(box->objectName())}));

        // A failure ends in the common error box named after the handler; the window stays.
        host.failOn = QStringLiteral("EnableEditingControls");
        dialogs.messages.clear();
        log.lines.clear();
        raise(box, c.event);
        host.failOn.clear();
        // The first box is the error; answering it may bring up the error report's own.
        ASSERT_FALSE(dialogs.messages.isEmpty());
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Host failure")));
        EXPECT_TRUE(log.lines.contains(QStringLiteral("! ERROR: Quillmar.") + QString::fromLatin1(c.handler)))
            << log.lines.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ViewerTest, NewFileNameGivesTheCaptionTheFilePart) {
    const struct {
        const char* path;
        const char* caption;
    } cases[] = {{"/home/user/logs/trace.txt", "trace.txt"},
                 {"C:\\Quillmar\\trace.txt", "trace.txt"},
                 {"trace.txt", "trace.txt"},
                 {"/home/user/", ""}};
    FileViewer* v = makeViewer(qmTextEditor);
    v->Text1->setReadOnly(false);
    for (const auto& c : cases) {
        v->changeFilename(QString::fromLatin1(c.path));
        EXPECT_EQ(v->CurrentFileName, QString::fromLatin1(c.path));
        EXPECT_EQ(v->windowTitle(), QString::fromLatin1(c.caption)) << c.path;
    }
    // A read-only text keeps saying so under its new name.
    v->Text1->setReadOnly(true);
    v->changeFilename(QStringLiteral("/home/user/logs/trace.txt"));
    EXPECT_EQ(v->windowTitle(), QStringLiteral("trace.txt (read-only)"));
}

// A text opened to be read (a file's text editor, read-only until Edit Script File makes it writable): its caption
// says so; the keys that move through a text move its caret; a key that would change it changes nothing, goes no
// further, and the status bar says how to edit it; other keys still reach the main window. Writable, it is an editor.
TEST_F(ViewerTest, ReadOnlyTextSaysSoMovesWithTheKeysAndTellsHowToEditIt) {
    QTemporaryDir dir;
    QByteArray bytes;
    for (int i = 0; i < 60; ++i) bytes += QByteArrayLiteral("line ") + QByteArray::number(i) + "\r\n";
    const QString path = qmtest::writeFileBytes(dir.filePath(QStringLiteral("door.qsc")), bytes);
    FileViewer* v = makeViewer(qmTextEditor, path);
    v->resize(500, 200);
    v->show();
    QApplication::processEvents();
    QPlainTextEdit* text = v->Text1;
    const QString loaded = text->toPlainText();
    EXPECT_TRUE(v->isReadOnlyText());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("door.qsc (read-only)"));

    const auto block = [&] { return text->textCursor().blockNumber(); };
    const auto column = [&] { return text->textCursor().positionInBlock(); };
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int block;   // -1: further down than the next line
        int column;
    } moves[] = {
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 60, 0},
        {"Up", Qt::Key_Up, Qt::NoModifier, 59, 0},
        {"End", Qt::Key_End, Qt::NoModifier, 59, 7},
        {"Left", Qt::Key_Left, Qt::NoModifier, 59, 6},
        {"Home", Qt::Key_Home, Qt::NoModifier, 59, 0},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 0, 0},
        {"Right", Qt::Key_Right, Qt::NoModifier, 0, 1},
        {"Down", Qt::Key_Down, Qt::NoModifier, 1, 1},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, -1, 1},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, 1, 1},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        QTest::keyClick(text, m.key, m.modifiers);
        if (m.block < 0) EXPECT_GT(block(), 2);
        else EXPECT_EQ(block(), m.block);
        EXPECT_EQ(column(), m.column);
    }
    EXPECT_TRUE(host.callsStartingWith(QStringLiteral("showStatusNote")).isEmpty());

    const QString note =
        QStringLiteral("showStatusNote Read-only. To edit, use Tools > Scripting > Edit Script File (Ctrl+F11).");
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } edits[] = {
        {"a letter", Qt::Key_X, Qt::NoModifier},          {"a capital", Qt::Key_X, Qt::ShiftModifier},
        {"a blank", Qt::Key_Space, Qt::NoModifier},       {"a tab", Qt::Key_Tab, Qt::NoModifier},
        {"Return", Qt::Key_Return, Qt::NoModifier},       {"Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier}, {"Delete", Qt::Key_Delete, Qt::NoModifier},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},       {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},       {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
    };
    QTest::keyClick(text, Qt::Key_Right, Qt::ShiftModifier);  // a selection the deleting keys would take
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        host.calls.clear();
        QTest::keyClick(text, e.key, e.modifiers);
        EXPECT_EQ(text->toPlainText(), loaded);
        EXPECT_FALSE(text->document()->isModified());
        EXPECT_EQ(host.callsStartingWith(QStringLiteral("showStatusNote")), QStringList{note});
        // (QTest presses a modifier as a key of its own first, which does go on.)
        EXPECT_TRUE(host.callsStartingWith(QStringLiteral("KeyDown %1 ").arg(keys::keyCodeOf(e.key))).isEmpty())
            << "the key went no further";
    }
    EXPECT_EQ(text->textCursor().selectedText(), QStringLiteral("i")) << "the caret stayed where it was";

    // A key that neither moves nor edits is the main window's, as in every viewer.
    host.calls.clear();
    QTest::keyClick(text, Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("KeyDown 115 1"))) << host.calls;
    EXPECT_TRUE(host.callsStartingWith(QStringLiteral("showStatusNote")).isEmpty());

    // Made writable (Edit Script File), it is the editor: no longer read-only in its caption, and the keys type.
    text->setReadOnly(false);
    EXPECT_FALSE(v->isReadOnlyText());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("door.qsc"));
    host.calls.clear();
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_X);
    EXPECT_EQ(text->toPlainText(), QLatin1Char('x') + loaded);
    EXPECT_TRUE(text->document()->isModified());
    EXPECT_TRUE(host.callsStartingWith(QStringLiteral("showStatusNote")).isEmpty());
    text->document()->setModified(false);
}

TEST_F(ViewerTest, ScriptListingIsReadOnlyUnderItsCaption) {
    host.scriptFileName = QStringLiteral("door.qsc");
    host.listing = QStringLiteral("Script door.qsc, 3 lines\nOnMessage 3B ...");
    FileViewer* v = makeViewer(qmLoadedScript);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Loaded Script - door.qsc"));
    EXPECT_EQ(host.callsStartingWith(QStringLiteral("buildScriptListingRich")).size(), 1);
    EXPECT_EQ(v->RichTextBox1->toPlainText(), host.listing);
    EXPECT_TRUE(v->RichTextBox1->isReadOnly());
    EXPECT_FALSE(v->RichTextBox1->document()->isModified());

    // Into a text box the plain listing goes.
    host.listing = QStringLiteral("<b>not markup</b>");
    v->Text1->setReadOnly(false);
    v->loadScriptDetails(v->Text1);
    EXPECT_EQ(v->Text1->toPlainText(), host.listing);
    EXPECT_TRUE(v->Text1->isReadOnly());
    EXPECT_FALSE(v->Text1->document()->isModified());
}

TEST_F(ViewerTest, OnlyTheActiveViewerShowsItsTitleBarButtons) {
    QMdiArea area;
    area.resize(900, 500);
    area.show();
    const Qt::WindowFlags buttons =
        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    FileViewer* first = openViewerWindow(&area, &host, qmLoadedScript, QString(), QIcon());
    FileViewer* second = openViewerWindow(&area, &host, qmLoadedScript, QString(), QIcon());
    ASSERT_TRUE(first && second);
    second->designHasMaxButton = false;
    area.setActiveSubWindow(first->subWindow());
    QApplication::processEvents();
    EXPECT_EQ(first->subWindow()->windowFlags() & buttons, buttons);
    EXPECT_EQ(second->subWindow()->windowFlags() & buttons, Qt::WindowFlags());

    area.setActiveSubWindow(second->subWindow());
    QApplication::processEvents();
    EXPECT_EQ(first->subWindow()->windowFlags() & buttons, Qt::WindowFlags());
    EXPECT_EQ(second->subWindow()->windowFlags() & buttons,
              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(first->subWindow()->isVisible());
    EXPECT_TRUE(second->subWindow()->isVisible());
}

}  // namespace
