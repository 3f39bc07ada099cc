// The K1200 radio controller: its button frames from either sender, the long press, the power switch with the
// cluster's frames, the display texts (short and odd frames included), the speed box and the open window's routes.
#include "EmulatorFixture.h"

#include "emulators/EmuButton.h"
#include "emulators/K1200Display.h"
#include "emulators/K1200Window.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace qm;
using namespace qmtest;

namespace {

// Works the single K1200 window through mouse, keys and direct calls of its timer handlers, then
// compares the frames recorded by the link with expected hex text. The window and its power state
// last for a whole test, so later steps build on earlier ones, and takeSent() empties the record
// between them. Display decoding and speed conversion are also checked as free functions, without
// a window. The constants here are whole frames with length and checksum written out, while the
// shorter literals in the tests get theirs from ikFrame().
const QString kReadyAfterReset = QStringLiteral("80 04 BF 02 01 38");
const QString kStatusRequest = QStringLiteral("80 03 68 01 EA");
const QString kIgnitionOn = QStringLiteral("80 04 BF 11 03 29");
const QString kIgnitionOff = QStringLiteral("80 04 BF 11 00 2A");

// v must fit a byte to stay two hex digits: 255 gives "80 BF 18 FF 00", which ikFrame() completes
// to 80 05 BF 18 FF 00 DD.
QString speedFrame(int v) { return ikFrame(QStringLiteral("80 BF 18 %1 00").arg(v, 2, 16, QLatin1Char('0')).toUpper()); }

// A display frame: 68 LL receiver 23 40 20, the text bytes, checksum.
QByteArray displayFrame(quint8 receiver, const QByteArray& text) {
    return buildSerialPacket(0x68, receiver, QByteArray("\x23\x40\x20", 3) + text, app::ProtocolIK);
}

class K1200 : public EmulatorTest {
protected:
    // Runs before the base class and its recording link are destroyed, and leaves the next test a
    // fresh window. After a close() loaded() is null and the delete does nothing.
    ~K1200() override { delete K1200Window::loaded(); }
    K1200Window& window() { return *K1200Window::instance(); }
    EmuButton* button(int code) { return window().Cmd_Button[code]; }
};

// The code's byte grows by 0x20 for the long press and by 0x40 for the release: 14 gives 0E, 2E
// and 4E. The option changes the sender of press and release from 80 to C0, but the long press
// stays with 80.
TEST_F(K1200, ButtonsSendPressAndReleaseFromTheChosenSenderAndTheLongPressFromTheCluster) {
    struct Case {
        int option, code;
        const char *press, *release, *longPress;
    };
    const Case cases[] = {
        {0, 9, "80 68 31 00 00 09", "80 68 31 00 00 49", "80 68 31 00 00 29"},
        {1, 9, "C0 68 31 00 00 09", "C0 68 31 00 00 49", "80 68 31 00 00 29"},
        {0, 3, "80 68 31 00 00 03", "80 68 31 00 00 43", "80 68 31 00 00 23"},
        {1, 14, "C0 68 31 00 00 0E", "C0 68 31 00 00 4E", "80 68 31 00 00 2E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        // The same window serves all rows, so each row has to set its own sender.
        window().Opt[c.option]->setChecked(true);
        click(button(c.code));
        // Has to come before takeSent(), which clears these flags together with the frames.
        EXPECT_FALSE(link.sentByScriptFlags.contains(true));
        EXPECT_EQ(takeSent(), (QStringList{ikFrame(c.press), ikFrame(c.release)}));
        EXPECT_FALSE(window().Tmr[1]->enabled()) << "the release stops the long press";

        mouseDown(button(c.code));
        // Calls the long-press handler directly instead of waiting; it must run between press and
        // release to give the middle frame.
        window().Tmr_Timer(1);  // held for a second
        mouseUp(button(c.code));
        EXPECT_EQ(takeSent(), (QStringList{ikFrame(c.press), ikFrame(c.longPress), ikFrame(c.release)}));
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(K1200, TheSenderIsReadAtTheReleaseAgain) {
    mouseDown(button(10));
    // Changed while the button is down: the press has already gone out from 80, the release must
    // follow from C0.
    window().Opt[1]->setChecked(true);
    mouseUp(button(10));
    EXPECT_EQ(sent(), (QStringList{ikFrame("80 68 31 00 00 0A"), ikFrame("C0 68 31 00 00 4A")}));
}

TEST_F(K1200, AHeldButtonSendsItsLongPressOnceAfterASecond) {
    mouseDown(button(12));
    // Here the real timer runs: the press is the first frame, so a count of two means the long
    // press has arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return link.sent.size() == 2; }, 2500));
    QTest::qWait(300);
    mouseUp(button(12));
    EXPECT_EQ(sent(), (QStringList{ikFrame("80 68 31 00 00 0C"), ikFrame("80 68 31 00 00 2C"),
                                   ikFrame("80 68 31 00 00 4C")}));
}

TEST_F(K1200, EveryMousePressIsReleasedOnceAndTheKeyboardSendsOnlyTheRelease) {
    // Another mouse button than the left one: its release comes when that button comes up.
    mouseDown(button(6), Qt::RightButton);
    mouseUp(button(6), Qt::RightButton);
    EXPECT_EQ(takeSent(), (QStringList{ikFrame("80 68 31 00 00 06"), ikFrame("80 68 31 00 00 46")}));
    EXPECT_FALSE(window().Tmr[1]->enabled());

    // Released away from the button: the release still goes.
    mouseDown(button(7));
    // The point lies outside the button, as when the pointer is dragged off before letting go.
    QTest::mouseRelease(button(7), Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    EXPECT_EQ(takeSent(), (QStringList{ikFrame("80 68 31 00 00 07"), ikFrame("80 68 31 00 00 47")}));

    // Space makes a click without a mouse press, so only the release frame goes: 04 plus 0x40 is
    // 44.
    spaceKey(button(4));
    EXPECT_EQ(takeSent(), QStringList{ikFrame("80 68 31 00 00 44")});
}

// Button 2 is the power switch. It acts on the mouse press and toggles: the first press sends four
// frames in a fixed order, the next one only ignition off.
TEST_F(K1200, TheOnButtonSwitchesTheRadioOnAMousePressOnly) {
    K1200Window& w = window();
    EXPECT_TRUE(sent().isEmpty()) << "nothing is sent on open";
    spaceKey(button(2));
    EXPECT_TRUE(takeSent().isEmpty());

    mouseDown(button(2));
    EXPECT_EQ(takeSent(), (QStringList{kReadyAfterReset, kStatusRequest, speedFrame(0), kIgnitionOn}));
    EXPECT_TRUE(w.K1200RadioOn);
    EXPECT_EQ(w.Display->palette().color(QPalette::Base), QColor(255, 128, 0));
    EXPECT_EQ(w.DisplayAS->palette().color(QPalette::Window), QColor(255, 128, 0));
    EXPECT_TRUE(w.Tmr[0]->enabled());
    mouseUp(button(2));
    EXPECT_TRUE(takeSent().isEmpty()) << "its release does nothing";

    // Fills the display so that the empty text after switching off proves it was cleared. The
    // radio is already on, so this adds no frames to the record.
    w.displayMsg(displayFrame(0x80, "ABCDEFGH12 TP   "));
    mouseDown(button(2));
    mouseUp(button(2));
    EXPECT_EQ(takeSent(), QStringList{kIgnitionOff});
    EXPECT_FALSE(w.K1200RadioOn);
    EXPECT_TRUE(w.Display->text().isEmpty());
    EXPECT_NE(w.Display->palette().color(QPalette::Base), QColor(255, 128, 0));
    EXPECT_TRUE(w.Tmr[0]->enabled()) << "the status request and the speed go on";
    // A tick with the radio off still sends both frames.
    w.Tmr_Timer(0);
    EXPECT_EQ(takeSent(), (QStringList{kStatusRequest, speedFrame(0)}));
}

TEST_F(K1200, DisplayFramesFillTheDisplayAndItsFields) {
    struct Case {
        const char* name;
        quint8 receiver;
        QByteArray text;
        const char *display, *as, *mem, *tp;
    };
    const Case cases[] = {
        {"memory 1, mode 2, TP", 0x80, "ABCDEFGH12 TP   ", "ABCDEFG.H", "\n", "1", "TP\n"},
        {"A after the pair, to the cluster: skipped", 0x80, "ABCDEFGH12ATP   ", "ABCDEFG.H", "\n", "1", "TP\n"},
        {"A after the pair, broadcast: AS", 0xFF, "ABCDEFGH12ATP   ", "ABCDEFG.H", "\nAS", "1", "TP\n"},
        {"status U", 0x80, "RADIO 12U2 T D B", "RADIO 1.2", "I\n", "", "T\nD-B"},
        {"status E, mode 1", 0xFF, "ABCDEFGHE1 ADC", "ABCDEFGH", "II\nAS", "", "\nD-C"},
        {"text after control bytes", 0x80, QByteArray("\x01\x02", 2) + "FM 101.5", "FM 101.5", "\n", "", "\n"},
        {"D without B or C", 0x80, "ABCDEFGH11 D    ", "ABCDEFGH", "\n", "1", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const K1200DisplayFields f = k1200DisplayFields(displayFrame(c.receiver, c.text));
        EXPECT_EQ(f.display, QString::fromLatin1(c.display));
        EXPECT_EQ(f.as, QString::fromLatin1(c.as));
        EXPECT_EQ(f.mem, QString::fromLatin1(c.mem));
        EXPECT_EQ(f.tp, QString::fromLatin1(c.tp));
    }
}

TEST_F(K1200, ShortFramesShowWhatTheyHoldBlankPaddedAndNeverTheChecksum) {
    struct Case {
        const char* name;
        QByteArray frame;
        const char *display, *mem, *tp;
    };
    // The explicit size 6 is needed because the second byte is zero and would otherwise end the
    // array there. That zero holds the place of the length.
    const QByteArray head("\x68\x00\x80\x23\x40\x20", 6);
    const auto withChecksum = [&](const QByteArray& body) {
        QByteArray f = body;
        // The length counts the bytes after itself including the checksum still to come: head plus
        // "ABC" is 9 bytes, so 8. It must be set before the checksum is computed over it.
        f[1] = char(f.size() - 1);
        return f + char(calcXorChecksum(f));
    };
    // Missing characters become blanks up to eight, and fields without data stay empty; the frames
    // of four and of no bytes must not be read past their end. The last row skips withChecksum(),
    // so its length byte stays zero and ABC must show regardless.
    const Case cases[] = {
        {"text of 3", withChecksum(head + "ABC"), "ABC     ", "", "\n"},
        {"no pair", withChecksum(head + "ABCDEFGH"), "ABCDEFGH", "", "\n"},
        {"half a pair", withChecksum(head + "ABCDEFGH3"), "ABCDEFGH", "3", "\n"},
        {"pair, flags cut", withChecksum(head + "ABCDEFGH12 T"), "ABCDEFG.H", "1", "T\n"},
        {"header only", withChecksum(head), "        ", "", "\n"},
        {"not even a header", QByteArray("\x68\x03\x80\x23", 4), "        ", "", "\n"},
        {"empty", QByteArray(), "        ", "", "\n"},
        // A printable checksum is no character: 'Z' here would otherwise show.
        {"checksum printable", head + "ABC" + 'Z', "ABC     ", "", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const K1200DisplayFields f = k1200DisplayFields(c.frame);
        EXPECT_EQ(f.display, QString::fromLatin1(c.display));
        EXPECT_EQ(f.mem, QString::fromLatin1(c.mem));
        EXPECT_EQ(f.tp, QString::fromLatin1(c.tp));
    }
    window().displayMsg(withChecksum(head + "AB"));
    EXPECT_EQ(window().Display->text(), QStringLiteral("AB      "));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(K1200, TheFirstTextWhileOffSwitchesTheRadioOnBeforeItIsShown) {
    K1200Window& w = window();
    w.displayMsg(displayFrame(0x80, "ABCDEFGH12 TP   "));
    EXPECT_EQ(takeSent(), (QStringList{kReadyAfterReset, kStatusRequest, speedFrame(0), kIgnitionOn}));
    EXPECT_TRUE(w.K1200RadioOn);
    EXPECT_EQ(w.Display->text(), QStringLiteral("ABCDEFG.H"));
    EXPECT_EQ(w.DisplayMem->text(), QStringLiteral("1"));
    EXPECT_EQ(w.DisplayTP->text(), QStringLiteral("TP\n"));
    EXPECT_EQ(w.DisplayAS->text(), QStringLiteral("\n"));

    // Two characters without a pair or flags, so nothing in this text could fill the memory field
    // again.
    w.displayMsg(displayFrame(0x80, "XY"));
    EXPECT_TRUE(takeSent().isEmpty()) << "already on";
    EXPECT_EQ(w.Display->text(), QStringLiteral("XY      "));
    EXPECT_TRUE(w.DisplayMem->text().isEmpty()) << "the last text's fields are cleared";
}

TEST_F(K1200, TheSpeedByteIsHalfTheSpeedKeptWithinAByte) {
    struct Case {
        const char* text;
        int tick, enter;
        const char* validated;
    };
    // Halves round to the even neighbour: 5 is 2.5 and gives 2, 7 is 3.5 and gives 4. Results stay
    // within 0 to 255, and text that is no number counts as 0. Validation rewrites only values
    // above 510, leaving "-8" and "abc" as typed.
    const Case cases[] = {
        {"0", 0, 0, "0"},        {"100", 50, 50, "100"},   {"5", 2, 2, "5"},       {"7", 4, 4, "7"},
        {"abc", 0, 0, "abc"},    {"511", 255, 255, "510"}, {"510", 255, 255, "510"}, {"600", 255, 255, "510"},
        {"-8", 0, 0, "-8"},      {"5.5", 3, 3, "5.5"},     {"99999", 255, 255, "510"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(k1200TickSpeed(text), c.tick);
        EXPECT_EQ(k1200EnterSpeed(text), c.enter);
        EXPECT_EQ(k1200ValidatedSpeed(text), QString::fromLatin1(c.validated));
    }
}

TEST_F(K1200, EnterInTheSpeedBoxValidatesAndSendsTheSpeed) {
    K1200Window& w = window();
    // 511 is one above the largest speed whose half fits a byte, so the box itself is corrected to
    // 510.
    w.txtSpeed->setText(QStringLiteral("511"));
    QTest::keyClick(w.txtSpeed, Qt::Key_Return);
    EXPECT_EQ(w.txtSpeed->text(), QStringLiteral("510"));
    EXPECT_EQ(takeSent(), QStringList{speedFrame(255)});

    w.txtSpeed->setText(QStringLiteral("120"));
    QTest::keyClick(w.txtSpeed, Qt::Key_Enter);
    // 120 halves to 60, which is 3C in the frame.
    EXPECT_EQ(takeSent(), QStringList{QStringLiteral("80 05 BF 18 3C 00 1E")});

    // An unvalidated text in the tick is kept within a byte too.
    w.txtSpeed->setText(QStringLiteral("600"));
    w.Tmr_Timer(0);
    EXPECT_EQ(takeSent(), (QStringList{kStatusRequest, speedFrame(255)}));
}

TEST_F(K1200, TheRadiosResetIsAnsweredAndItsFramesAreTakenWhileTheWindowIsOpen) {
    EXPECT_FALSE(link.frames.isActive(FrameSlot::K1200Emulator));
    K1200Window& w = window();
    EXPECT_TRUE(link.frames.isActive(FrameSlot::K1200Emulator)) << "the decoder names the K1200 buttons";
    // The answer to the radio's reset is one frame and needs no radio switched on.
    w.IKEDeviceStatusReadyAfterReset();
    EXPECT_EQ(takeSent(), QStringList{kReadyAfterReset});
    EXPECT_FALSE(w.Opt[1]->isChecked());
    EXPECT_TRUE(w.Opt[0]->isChecked());
    EXPECT_EQ(w.Cmd_Button[8]->text(), QStringLiteral("*\nCD"));
    EXPECT_TRUE(w.Cmd_Button[0]->isHidden() && w.Cmd_Button[1]->isHidden());
    EXPECT_FALSE(w.Cmd_Button[2]->isHidden());

    // Closing also makes loaded() null, so w must not be used after this line.
    w.close();
    EXPECT_FALSE(link.frames.isActive(FrameSlot::K1200Emulator));
    EXPECT_EQ(K1200Window::loaded(), nullptr);
    // The record was emptied after the reset answer, so a frame found here would come from
    // closing.
    EXPECT_TRUE(sent().isEmpty()) << "nothing is sent on close";
}

}  // namespace
