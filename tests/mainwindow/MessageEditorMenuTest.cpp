// Tools > Message Editor (F2) and the standard toolbar's editor button open the one message editor, a top-level
// window of the main window; F11 in the editor clears the active viewer through Edit > Clear All.
#include "MainFormFixture.h"

#include "frame/core/ByteText.h"
#include "frame/core/Settings.h"
#include "link/LinkState.h"
#include "mainwindow/Services.h"
#include "mainwindow/ViewerBridge.h"
#include "scripting/MsgEditorWindow.h"
#include "viewer/FileViewer.h"
#include "viewer/FlexGrid.h"
#include "support/EventWait.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QThread>

namespace {

using qmtest::MainFormTest;

class MessageEditorMenu : public MainFormTest {
protected:
    // The services are installed in the constructor, so they are in place before a test body loads
    // the form.
    MessageEditorMenu() { qm::installViewerServices(); }
    // Removes an editor that a test left open, so the next test starts without one. Deleting a
    // null pointer does nothing, so a test that opened none is fine too.
    ~MessageEditorMenu() override { delete qm::MsgEditorWindow::loaded(); }
};

TEST_F(MessageEditorMenu, F2AndTheEditorButtonOpenTheOneEditor) {
    loadForm();
    dialogs.messages.clear();  // the load's own "no COM port" box
    QAction* menu = item(QStringLiteral("mnuMsgEditor"));
    EXPECT_EQ(menu->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_TRUE(menu->isEnabled());
    form->runCommand(QStringLiteral("mnuMsgEditor"));
    qm::MsgEditorWindow* editor = qm::MsgEditorWindow::loaded();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // In Qt a widget with a parent is normally embedded in it; the editor must have the main
    // window as its parent and still be a window of its own.
    EXPECT_TRUE(editor->isWindow());
    EXPECT_EQ(editor->parentWidget(), form.get());
    EXPECT_FALSE(editor->isModal());
    EXPECT_EQ(editor->windowTitle(), qm::RemoveMenuControlChars(menu->text()));
    // QIcon has no comparison operator, so equal cache keys show that both windows use the same
    // icon.
    EXPECT_EQ(editor->windowIcon().cacheKey(), form->windowIcon().cacheKey());
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // The second way to open the editor must lead to the same object; a second window would give a
    // different pointer.
    form->toolbarButton(0, QStringLiteral("editor"))->trigger();
    EXPECT_EQ(qm::MsgEditorWindow::loaded(), editor) << "the open editor comes to the front";
}

TEST_F(MessageEditorMenu, F11InTheEditorClearsTheActiveViewer) {
    loadForm();
    dialogs.messages.clear();  // the load's own "no COM port" box
    qm::FileViewer* live = qm::liveDataViewer();
    ASSERT_NE(live, nullptr);
    // The tabs separate the columns of the row. The row makes sure that there is something to
    // clear, and the count is taken after it.
    live->MSFlexGrid1->AddItem(QStringLiteral("1\t2012-09-15 08:04:31.045\t3B 05 68 A0 01 C1\tGT\tRAD\tStatus\t01"));
    const int filled = live->MSFlexGrid1->Rows();

    form->runCommand(QStringLiteral("mnuMsgEditor"));
    qm::MsgEditorWindow* editor = qm::MsgEditorWindow::loaded();
    ASSERT_NE(editor, nullptr);
    QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
    // sendEvent delivers the key at once and leaves the event with the caller, so it can live on
    // the stack and the grid can be checked right away. It goes to the text field, as a key typed
    // there would.
    QApplication::sendEvent(editor->Txt_IbusMsg, &f11);
    EXPECT_LT(live->MSFlexGrid1->Rows(), filled);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(MessageEditorMenu, InSimulationModeTransmittedFramesComeBackIntoTheLiveViewer) {
    // The mode is taken from the store at the load, so the key has to be saved before loadForm.
    qm::SaveSetting(QStringLiteral("AppTestMode"), 1);
    loadForm();
    ASSERT_TRUE(qm::app::SimulationMode);
    qm::FileViewer* live = qm::liveDataViewer();
    ASSERT_NE(live, nullptr);
    // Collects the cells that begin with the bytes of the test frames, row by row from row 1. It
    // reads the grid anew at each call, so the wait below sees rows that arrive later.
    const auto frames = [live] {
        QStringList hex;
        for (int row = 1; row < live->MSFlexGrid1->Rows(); ++row)
            for (int col = 0; col < 4; ++col)
                if (live->MSFlexGrid1->TextMatrix(row, col).startsWith(QStringLiteral("80 04 BF 11")))
                    hex.append(live->MSFlexGrid1->TextMatrix(row, col));
        return hex;
    };

    form->runCommand(QStringLiteral("mnuMsgEditor"));
    qm::MsgEditorWindow* editor = qm::MsgEditorWindow::loaded();
    ASSERT_NE(editor, nullptr);
    // LL and CK are filled in on sending. LL becomes 04, the number of bytes after it, and CK the
    // exclusive or of all bytes before it: 80, 04, BF, 11 and 01 give 2B, and with 00 at the end
    // 2A. W1000 produces no frame.
    editor->Txt_IbusMsg->setText(QStringLiteral("80 LL BF 11 01 CK, W1000, 80 LL BF 11 00 CK"));
    editor->Cmd_TransmitMsg_Click();
    // The frames reach the viewer some time after the click, so the test waits for two of them
    // before it compares their content and order.
    qmtest::waitUntil([&] { return frames().size() >= 2; });
    EXPECT_EQ(frames(), (QStringList{"80 04 BF 11 01 2B", "80 04 BF 11 00 2A"}));
}

}  // namespace
