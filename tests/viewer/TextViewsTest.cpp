// The text views: their events keep the main window's commands in step; the script listing, a new file name
// and the title-bar buttons.
#include "ViewerTestSupport.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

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
    for (const auto& c : cases) {
        v->changeFilename(QString::fromLatin1(c.path));
        EXPECT_EQ(v->CurrentFileName, QString::fromLatin1(c.path));
        EXPECT_EQ(v->windowTitle(), QString::fromLatin1(c.caption)) << c.path;
    }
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
