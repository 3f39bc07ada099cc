// The steering-wheel buttons: the frames of every key (press, long press, release), the volume and AUC keys, the
// disabled right spoke, and the Ctrl keys of the keyboard.
#include "EmulatorFixture.h"

#include "emulators/EmuButton.h"
#include "emulators/MflWindow.h"
#include "emulators/ShapeWidget.h"
#include "frame/widgets/WindowQueries.h"

using namespace qm;
using namespace qmtest;

namespace {

// Presses the wheel window's buttons by mouse and by Ctrl keys and compares the recorded frames,
// checksums included, with literal hex text. A press starts the long-press timer Tmr_BtnLong for
// the keys that have a long press, and the release stops it; tests call its handler directly or
// wait for it. Each takeSent() empties the record, so every comparison covers just the steps since
// the last one.
class Mfl : public EmulatorTest {
protected:
    ~Mfl() override { delete MflWindow::loaded(); }
    MflWindow& window() { return *MflWindow::instance(); }
    EmuButton* button(int code) { return window().button(code); }
    // The event goes to a button rather than to the window, as it would with the focus on a
    // control. repeat marks it as keyboard auto-repeat.
    void ctrlKey(int k, QEvent::Type type, Qt::KeyboardModifiers mods = Qt::ControlModifier, bool repeat = false) {
        key(button(2), type, k, mods, repeat);
    }
};

TEST_F(Mfl, EachKeySendsTheFramesOfTheWheel) {
    struct Case {
        int code;
        QStringList click;   // a short click
        QStringList held;    // press, held a second, release
    };
    // Keys with a long press add 0x10 for it and 0x20 for the release: 128 gives 80, 90 and A0,
    // and goes to C8 instead of 68. Codes 16 and 17 send one frame per click, and 129 sends 01
    // then 00, so holding these changes nothing. Codes 20 to 23 are disabled and send nothing.
    const Case cases[] = {
        {1, {"50 04 68 3B 01 06", "50 04 68 3B 21 26"}, {"50 04 68 3B 01 06", "50 04 68 3B 11 16", "50 04 68 3B 21 26"}},
        {8, {"50 04 68 3B 08 0F", "50 04 68 3B 28 2F"}, {"50 04 68 3B 08 0F", "50 04 68 3B 18 1F", "50 04 68 3B 28 2F"}},
        {2, {"50 04 68 3B 02 05", "50 04 68 3B 22 25"}, {"50 04 68 3B 02 05", "50 04 68 3B 12 15", "50 04 68 3B 22 25"}},
        {128, {"50 04 C8 3B 80 27", "50 04 C8 3B A0 07"}, {"50 04 C8 3B 80 27", "50 04 C8 3B 90 37", "50 04 C8 3B A0 07"}},
        {17, {"50 04 68 32 11 1F"}, {"50 04 68 32 11 1F"}},
        {16, {"50 04 68 32 10 1E"}, {"50 04 68 32 10 1E"}},
        {129, {"50 04 5B 3A 01 34", "50 04 5B 3A 00 35"}, {"50 04 5B 3A 01 34", "50 04 5B 3A 00 35"}},
        {20, {}, {}}, {21, {}, {}}, {22, {}, {}}, {23, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_NE(button(c.code), nullptr);
        EXPECT_EQ(button(c.code)->isEnabled(), c.code < 20 || c.code > 23);
        click(button(c.code));
        EXPECT_EQ(takeSent(), c.click);
        mouseDown(button(c.code));
        // The handler is called only where the press started the timer, since a stopped timer
        // would not fire for a held key either.
        if (window().Tmr_BtnLong->enabled()) window().Tmr_BtnLong_Timer();
        mouseUp(button(c.code));
        EXPECT_EQ(takeSent(), c.held);
        EXPECT_FALSE(window().Tmr_BtnLong->enabled());
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Mfl, HeldForTwoSecondsTheLongPressComesOnce) {
    mouseDown(button(1), Qt::RightButton);
    // Long enough for the timer to come round a second time if it were not stopped after the first
    // long press.
    QTest::qWait(2100);
    mouseUp(button(1), Qt::RightButton);
    EXPECT_EQ(sent(), (QStringList{"50 04 68 3B 01 06", "50 04 68 3B 11 16", "50 04 68 3B 21 26"}));
}

TEST_F(Mfl, CtrlKeysWorkTheKeysAndEachPressGetsItsRelease) {
    struct Case {
        int key, code;
    };
    const Case cases[] = {{Qt::Key_Up, 1}, {Qt::Key_Down, 8}, {Qt::Key_R, 2}, {Qt::Key_T, 128}, {Qt::Key_A, 129}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        click(button(c.code));
        // The mouse click supplies the expected frames, so the shortcut must match the button
        // exactly; taking them also clears the record for the keys.
        const QStringList expected = takeSent();
        ctrlKey(c.key, QEvent::KeyPress);
        ctrlKey(c.key, QEvent::KeyRelease);
        EXPECT_EQ(takeSent(), expected);
    }

    // With Shift or Alt as well, or without Ctrl, nothing.
    for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier),
                                             Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier),
                                             Qt::KeyboardModifiers(Qt::NoModifier)}) {
        ctrlKey(Qt::Key_Up, QEvent::KeyPress, mods);
        ctrlKey(Qt::Key_Up, QEvent::KeyRelease, mods);
    }
    EXPECT_TRUE(takeSent().isEmpty());

    // Ctrl let go first: the key's release still sends the release, once.
    ctrlKey(Qt::Key_Down, QEvent::KeyPress);
    // The modifiers are already gone when the key itself comes up, so its release must be matched
    // to the earlier press and not to Ctrl.
    ctrlKey(Qt::Key_Control, QEvent::KeyRelease, Qt::NoModifier);
    ctrlKey(Qt::Key_Down, QEvent::KeyRelease, Qt::NoModifier);
    // A second release has no press left to match and must add no frame.
    ctrlKey(Qt::Key_Down, QEvent::KeyRelease, Qt::NoModifier);
    EXPECT_EQ(takeSent(), (QStringList{"50 04 68 3B 08 0F", "50 04 68 3B 28 2F"}));

    // Auto-repeat neither presses again nor restarts the long press.
    ctrlKey(Qt::Key_T, QEvent::KeyPress);
    window().Tmr_BtnLong_Timer();
    // A held key repeats as release and press pairs with the auto-repeat flag. Were they taken as
    // real, an early release and a new press would show up in the frames.
    ctrlKey(Qt::Key_T, QEvent::KeyRelease, Qt::ControlModifier, true);
    ctrlKey(Qt::Key_T, QEvent::KeyPress, Qt::ControlModifier, true);
    EXPECT_FALSE(window().Tmr_BtnLong->enabled());
    // Without the flag this is the real release, and it sends the third frame.
    ctrlKey(Qt::Key_T, QEvent::KeyRelease);
    EXPECT_EQ(takeSent(), (QStringList{"50 04 C8 3B 80 27", "50 04 C8 3B 90 37", "50 04 C8 3B A0 07"}));
}

TEST_F(Mfl, TheArrowKeysHaveTextCaptionsWithoutTheSymbolFont) {
    // The captions below apply only without the font, so the test is skipped where it is
    // installed.
    if (FontInstalled(QStringLiteral("Wingdings"))) GTEST_SKIP() << "the symbol font is installed";
    EXPECT_EQ(button(1)->text(), QStringLiteral("/\\"));
    EXPECT_EQ(button(8)->text(), QStringLiteral("\\/"));
    EXPECT_EQ(button(128)->text(), QStringLiteral("TALK"));
    // Filled in the window's own background colour, the shape does not stand out behind the text
    // captions.
    EXPECT_EQ(window().Shape1[1]->fillColor(), window().palette().color(QPalette::Window));
}

}  // namespace
