// The multi-information display: its announcement as the front or rear unit, the status poll, the keys with their
// long press, the volume buttons, the buttons without effect, and a change of role while it is open.
#include "EmulatorFixture.h"

#include "emulators/EmuButton.h"
#include "emulators/MidWindow.h"

#include <QLineEdit>
#include <QPushButton>

using namespace qm;
using namespace qmtest;

namespace {

// Drives one MidWindow through its buttons and timers and compares the frames it hands to the
// link. A test opens the window by role tag, calls takeSent() to drop what opening sent, acts, and
// takes the frames again, so an expectation covers only the step before it. The role shows in the
// first byte of the expected frames, C0 for F and A0 for R. The window is a single instance that
// outlives the test body, so the destructor deletes it while the base fixture still exists.
class Mid : public EmulatorTest {
protected:
    ~Mid() override { delete MidWindow::loaded(); }
    MidWindow& open(const QString& tag) { return *MidWindow::instance(tag); }
};

TEST_F(Mid, OpeningAnnouncesTheUnitOfItsRole) {
    struct Case {
        const char* tag;
        QStringList frames;
        bool m;
    };
    const Case cases[] = {
        {"R", {ikFrame("A0 BF 02 01"), ikFrame("A0 68 01")}, false},
        {"F", {ikFrame("C0 BF 02 01"), ikFrame("C0 68 01")}, true},
        {"", {ikFrame("C0 BF 02 01"), ikFrame("C0 68 01")}, true},
    };
    // An empty tag must behave exactly as F does: C0 frames and a visible Cmd_m.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        MidWindow& w = open(QString::fromLatin1(c.tag));
        EXPECT_EQ(takeSent(), c.frames);
        EXPECT_EQ(!w.Cmd_m->isHidden(), c.m);
        EXPECT_EQ(w.Txt_Display->text(), QStringLiteral("Under Construction!"));
        EXPECT_TRUE(w.Tmr[0]->enabled());
        EXPECT_EQ(w.Tmr[0]->interval(), 10000);
        // Calling the handler directly stands in for the 10 s wait.
        w.Tmr_Timer(0);
        EXPECT_EQ(takeSent(), QStringList{c.frames.at(1)}) << "the poll asks the radio again";
        // Without this, the next instance() would return the window already open, which announces
        // nothing.
        delete MidWindow::loaded();
    }
}

TEST_F(Mid, KeysSendPressLongPressAndReleaseAndTheVolumeButtonsOneFrame) {
    MidWindow& w = open(QStringLiteral("F"));
    takeSent();
    click(w.Cmd_Key[3]);
    // The last byte is the key index, plus hex 40 on release: key 3 gives 03, then 43.
    EXPECT_EQ(takeSent(), (QStringList{ikFrame("C0 80 31 01 20 03"), ikFrame("C0 80 31 01 20 43")}));
    mouseDown(w.Cmd_Key[3]);
    // Timer 1 fired by hand takes the place of holding the key. The long press adds hex 20 to the
    // index, 3 giving 23, and the release still follows.
    w.Tmr_Timer(1);
    mouseUp(w.Cmd_Key[3]);
    EXPECT_EQ(takeSent(), (QStringList{ikFrame("C0 80 31 01 20 03"), ikFrame("C0 68 31 01 20 23"),
                                       ikFrame("C0 80 31 01 20 43")}));
    mouseDown(w.Cmd_Key[11], Qt::MiddleButton);
    mouseUp(w.Cmd_Key[11], Qt::MiddleButton);
    EXPECT_EQ(takeSent(), (QStringList{ikFrame("C0 80 31 01 20 0B"), ikFrame("C0 80 31 01 20 4B")}));
    // The space key yields the release frame alone, without a press before it.
    spaceKey(w.Cmd_Key[0]);
    EXPECT_EQ(takeSent(), QStringList{ikFrame("C0 80 31 01 20 40")});

    click(w.Cmd_Vol[0]);
    click(w.Cmd_Vol[1]);
    EXPECT_EQ(takeSent(), (QStringList{ikFrame("C0 68 32 10"), ikFrame("C0 68 32 11")}));

    std::vector<QPushButton*> silent = {w.Cmd_ON, w.Cmd_m, w.Cmd_Seek_Dn, w.Cmd_Seek_Up};
    for (QPushButton* b : w.Cmd_Audio) silent.push_back(b);
    for (QPushButton* b : silent) click(b);
    EXPECT_TRUE(takeSent().isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Mid, AHeldKeySendsItsLongPressAfterASecond) {
    MidWindow& w = open(QStringLiteral("R"));
    takeSent();
    mouseDown(w.Cmd_Key[5]);
    // Here the real timer runs: the second frame must arrive while the button is still down, and
    // 2500 ms leaves slack for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return link.sent.size() == 2; }, 2500));
    mouseUp(w.Cmd_Key[5]);
    EXPECT_EQ(sent(), (QStringList{ikFrame("A0 80 31 01 20 05"), ikFrame("A0 68 31 01 20 25"),
                                   ikFrame("A0 80 31 01 20 45")}));
}

TEST_F(Mid, ANewRoleTakesEffectAtOnceWithoutLoadFrames) {
    MidWindow& w = open(QStringLiteral("F"));
    takeSent();
    EXPECT_EQ(&open(QStringLiteral("R")), &w) << "the open window is kept";
    w.setRole(QStringLiteral("R"));
    EXPECT_TRUE(takeSent().isEmpty());
    // A window opened as R would hide this button, so its visibility is settled at opening and not
    // by the role change.
    EXPECT_FALSE(w.Cmd_m->isHidden()) << "m keeps its visibility";
    click(w.Cmd_Vol[1]);
    w.Tmr_Timer(0);
    EXPECT_EQ(takeSent(), (QStringList{ikFrame("A0 68 32 11"), ikFrame("A0 68 01")}));
}

}  // namespace
