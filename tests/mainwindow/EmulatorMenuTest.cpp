// Tools > Emulate end to end in simulation mode: the windows opened from the menu take the frames the message
// editor transmits, and what they send comes back into the live viewer as echoes.
#include "MainFormFixture.h"

#include "emulators/CheckControlWindow.h"
#include "emulators/EmuButton.h"
#include "emulators/K1200Window.h"
#include "emulators/MflWindow.h"
#include "emulators/MidWindow.h"
#include "frame/core/Settings.h"
#include "link/LinkState.h"
#include "mainwindow/Services.h"
#include "mainwindow/ViewerBridge.h"
#include "scripting/MsgEditorWindow.h"
#include "viewer/FileViewer.h"
#include "viewer/FlexGrid.h"
#include "support/EventWait.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QThread>

#include <functional>

namespace {

using qmtest::MainFormTest;

// Upper limit for each wait; it has to stay well above the 500 ms clearing time the test sets.
constexpr int kWaitMs = 4000;  // the check-control line clears after its set time

// The tests look the windows up through their static loaded() and keep no owning pointers, so the
// fixture itself disposes of whatever a test opened.
class EmulatorMenu : public MainFormTest {
protected:
    EmulatorMenu() { qm::installViewerServices(); }
    // Runs before the base fixture's own teardown. Deleting a null pointer does nothing, so a test
    // that stopped early at an ASSERT, with some windows not opened, still ends properly.
    ~EmulatorMenu() override {
        delete qm::MsgEditorWindow::loaded();
        delete qm::K1200Window::loaded();
        delete qm::CheckControlWindow::loaded();
        delete qm::MflWindow::loaded();
        delete qm::MidWindow::loaded();
    }
    // The live viewer's frames (hex column) that start with `prefix`.
    static QStringList liveFrames(const QString& prefix) {
        QStringList hex;
        // Without a live viewer the loop is skipped and the list stays empty, so a waiting caller
        // simply polls again. Row 0 is passed over, and the prefix alone picks the matching cells
        // out of the first four columns.
        qm::FileViewer* live = qm::liveDataViewer();
        for (int row = 1; live && row < live->MSFlexGrid1->Rows(); ++row)
            for (int col = 0; col < 4; ++col)
                if (live->MSFlexGrid1->TextMatrix(row, col).startsWith(prefix))
                    hex.append(live->MSFlexGrid1->TextMatrix(row, col));
        return hex;
    }
};

TEST_F(EmulatorMenu, WindowsOpenedFromTheMenuShowWhatTheMessageEditorTransmits) {
    // Both settings go in before loadForm(); the ASSERT on SimulationMode then confirms the first
    // one took effect.
    qm::SaveSetting(QStringLiteral("AppTestMode"), 1);
    qm::SaveSetting(QStringLiteral("appCCemuClearScreenAfterTime_ms"), 500);
    loadForm();
    dialogs.messages.clear();  // the load's own boxes
    ASSERT_TRUE(qm::app::SimulationMode);
    form->runCommand(QStringLiteral("menuK1200radioController"));
    form->runCommand(QStringLiteral("menuCheckControl"));
    qm::K1200Window* k1200 = qm::K1200Window::loaded();
    qm::CheckControlWindow* cc = qm::CheckControlWindow::loaded();
    ASSERT_NE(k1200, nullptr);
    ASSERT_NE(cc, nullptr);
    EXPECT_TRUE(k1200->isVisible() && cc->isVisible());
    EXPECT_EQ(k1200->windowTitle(), qm::RemoveMenuControlChars(item(QStringLiteral("menuK1200radioController"))->text()));

    form->runCommand(QStringLiteral("mnuMsgEditor"));
    qm::MsgEditorWindow* editor = qm::MsgEditorWindow::loaded();
    ASSERT_NE(editor, nullptr);
    // One transmission carries two frames, one for each window, with LL and CK in the places of
    // length and checksum.
    editor->Txt_IbusMsg->setText(QStringLiteral(
        "68 LL 80 23 40 20 \"ABCDEFGH12 TP   \" CK, 30 LL 80 1A 35 01 \"CHECK LIGHTS\" CK"));
    editor->Cmd_TransmitMsg_Click();
    // Of the 16 characters sent, the first eight land here with a dot before the eighth; the
    // ninth, "1", goes to DisplayMem.
    EXPECT_TRUE(qmtest::waitUntil([&] { return k1200->Display->text() == QStringLiteral("ABCDEFG.H"); }, kWaitMs));
    EXPECT_EQ(k1200->DisplayMem->text(), QStringLiteral("1"));
    EXPECT_EQ(k1200->DisplayTP->text(), QStringLiteral("TP\n"));
    // The 12 characters are padded with 8 blanks to a 20-character line. This wait must precede
    // the one for the blank line, which proves clearing only once the text has been seen.
    EXPECT_TRUE(qmtest::waitUntil([&] { return cc->CCtext->text() == QStringLiteral("<CHECK LIGHTS        >"); }, kWaitMs));
    EXPECT_TRUE(qmtest::waitUntil([&] { return cc->CCtext->text() == QStringLiteral("<                    >"); }, kWaitMs))
        << "cleared after the set time";
    // The second byte counts what follows it: BF, 11, 03 and the checksum make 04.
    EXPECT_TRUE(qmtest::waitUntil([&] { return !liveFrames(QStringLiteral("80 04 BF 11 03")).isEmpty(); }, kWaitMs))
        << "the K1200 switched the radio on";

    // The wheel and the MID send; their frames come back as echoes.
    form->runCommand(QStringLiteral("menuMFL"));
    qm::MflWindow* wheel = qm::MflWindow::loaded();
    ASSERT_NE(wheel, nullptr);
    // 17 is hex 11, the last byte of the 50 04 68 32 11 awaited below.
    wheel->Btn_MouseDown(17);
    // Nothing is pressed in this window: opening it is enough to send the A0 frame.
    form->runCommand(QStringLiteral("menuMIDrear"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return !liveFrames(QStringLiteral("50 04 68 32 11")).isEmpty(); }, kWaitMs));
    EXPECT_TRUE(qmtest::waitUntil([&] { return !liveFrames(QStringLiteral("A0 03 68 01")).isEmpty(); }, kWaitMs));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

}  // namespace
