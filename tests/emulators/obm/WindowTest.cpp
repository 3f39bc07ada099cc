// The on-board monitor window on a recording link: its load, the keys worked with real mouse and key events,
// the screens they lead to, the knob, the menu items, the settings screen and the frames to the monitor.
#include "ObmFixture.h"

#include "emulators/obm/BmbtFrames.h"
#include "emulators/obm/EmulatorLanguage.h"
#include "frame/core/ClassicTimer.h"
#include "frame/core/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>

using namespace qm;
using namespace qm::obm;
using namespace qmtest;

namespace {

// Delivers one event straight to the widget, without focus or a real pointer. An x below 0 stands
// for the widget's centre, so a point outside the key must lie to the right, above or below it,
// not to the left.
void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at = {-1, -1}) {
    if (at.x() < 0) at = w->rect().center();
    // The event names just its own button as held, and a release names none. With two buttons down
    // at once, as in a test below, the events therefore do not mention the other one.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    // sendEvent runs the handlers before it returns and does not take ownership, so the event can
    // live on the stack and a test can check the result on its next line.
    QApplication::sendEvent(w, &e);
}
void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonPress, button);
    mouse(w, QEvent::MouseButtonRelease, button);
}
// Space down and up with no mouse event at all, so whatever a key does on mouse down is left out.
void keyboardClick(QWidget* w) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(w, &down);
    QApplication::sendEvent(w, &up);
}

// The expected text is built with keyFrame and buildFrame, so a comparison with it checks phase
// and order rather than the byte values. Frames written out as literals pin the bytes: key 0x11 is
// released with F0 04 3B 48 91, which is its code plus 0x80.
QString key(quint8 code, KeyPhase phase) {
    return ikText(buildFrame(keyFrame(code, phase), app::ProtocolIK));
}
// Sent in the GT's name (3B), not the monitor's (F0). These texts leave out the checksum although
// the length byte counts it: 04 covers F0, 4F, 10 and the checksum, here 90, the XOR of the five
// bytes shown.
const QString kMonitorOn = QStringLiteral("3B 04 F0 4F 10");
const QString kMonitorOff = QStringLiteral("3B 04 F0 4F 00");

class ObmWindow : public ObmTest {};

TEST_F(ObmWindow, LoadListensAndShowsTheMainMenu) {
    BmbtWindow& w = window();
    EXPECT_TRUE(w.Chk_ListenOnly->isChecked());
    EXPECT_TRUE(w.BMBTListenOnly);
    EXPECT_EQ(sentIk(), QStringList{}) << "a listening monitor does not announce itself";
    EXPECT_TRUE(w.BMBTFormOpen());
    // The poll timer runs even while the window listens. Its tick is what stays silent then, as
    // the next test shows, so unticking the box needs no timer to be started.
    EXPECT_EQ(w.Tmr[0]->interval(), 10000);
    EXPECT_TRUE(w.Tmr[0]->enabled());
    EXPECT_TRUE(w.Tmr[2]->enabled()) << "the PC clock";
    EXPECT_EQ(w.DisplayMode, ModeMainMenu);
    EXPECT_TRUE(w.LcdOn);
    EXPECT_EQ(w.LCD_Bkgnd->fillColor(), QColor(40, 32, 96));
    // LcdOn and MonitorOn are separate states: at load the LCD is lit and shows the menu while the
    // monitor counts as off and its LED is grey.
    EXPECT_FALSE(w.MonitorOn);
    EXPECT_EQ(w.OnLED->fillColor(), QColor(224, 224, 224));
    EXPECT_EQ(w.StatusField[5]->boxText(), QStringLiteral("Top"));
    // The clock shows the time of the run, so the test can check its form but not its value.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(w.StatusField[2]->boxText()).hasMatch());
    EXPECT_FALSE(w.StatusField[3]->boxText().isEmpty());
    EXPECT_EQ(w.MenuLabel[1]->boxText(), QStringLiteral("Where"));
    EXPECT_EQ(w.MenuLabel[11]->boxText(), QStringLiteral("Screen off"));
    EXPECT_TRUE(shown(w.MenuBar[16])) << "the cursor on item 0";
    EXPECT_EQ(w.Cbo_Type->count(), 5);

    w.close();
    // The static loaded() returns the open window or null and creates none, so it can prove that
    // closing has unregistered the window.
    EXPECT_EQ(BmbtWindow::loaded(), nullptr);
    EXPECT_FALSE(GetSetting(QStringLiteral("AppWindowBoundsBMBT"), {}).isEmpty()) << "bounds saved";
}

// "Listen Only" (ticked at open) keeps the monitor off the bus: no announcement, no poll, no answer, no key. Unticked,
// it announces itself as at open and every path sends its frames; ticked again, it is silent again.
TEST_F(ObmWindow, ListenOnlySendsNothingUntilUnticked) {
    BmbtWindow& w = window();
    struct Case {
        const char* name;
        std::function<void()> act;
        QStringList talking;  // what it sends with "Listen Only" unticked
    };
    // All cases share one window and run in this order in every pass. "monitor off" needs a lit
    // LCD to send anything; the link only records and returns no echo, so the LCD stays lit for
    // the next pass.
    const Case cases[] = {
        {"status poll", [&] { emit w.Tmr[0]->tick(); }, {"F0 03 68 01"}},
        {"status request answered", [&] { w.parseBMBTmessages(frame({0x68, 0x03, 0xF0, 0x01})); },
         {"F0 04 68 02 30"}},
        {"tape status answered", [&] { w.parseBMBTmessages(frame({0x3B, 0x03, 0xF0, 0x4A})); }, {"F0 04 3B 4B 05"}},
        {"key with its long press",
         [&] {
             mouse(w.Cmd_Button[0x11], QEvent::MouseButtonPress, Qt::LeftButton);
             // Emitting the tick stands in for the time the key is held, so the long press comes
             // without waiting.
             emit w.Tmr[1]->tick();
             mouse(w.Cmd_Button[0x11], QEvent::MouseButtonRelease, Qt::LeftButton);
         },
         {key(0x11, KeyPhase::Press), key(0x11, KeyPhase::Long), key(0x11, KeyPhase::Release)}},
        {"knob", [&] { click(w.Cmd_BM[1]); }, {"F0 04 3B 49 81"}},
        {"volume", [&] { click(w.Cmd_Vol[0]); }, {"F0 04 68 32 10"}},
        {"monitor off", [&] { w.Monitor_off(); }, {kMonitorOff}},
    };
    ASSERT_TRUE(w.Chk_ListenOnly->isChecked());
    // The first pass meets the box as the load left it, so nothing is toggled. The second and
    // third each toggle it once, which tests both directions of the switch.
    for (const bool listening : {true, false, true}) {
        if (w.Chk_ListenOnly->isChecked() != listening) {
            // Cleared before the toggle, so that the list compared below holds just what the
            // toggle itself sent.
            link.sent.clear();
            w.Chk_ListenOnly->setChecked(listening);
            // Two frames in this order: the announcement to BF, then the same status frame to 68
            // that the poll timer sends.
            const QStringList announcement{"F0 04 BF 02 01", "F0 03 68 01"};
            EXPECT_EQ(sentIk(), listening ? QStringList() : announcement)
                << "switching to " << (listening ? "listening" : "talking");
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (listening ? " while listening" : " while talking"));
            link.sent.clear();
            c.act();
            EXPECT_EQ(sentIk(), listening ? QStringList() : c.talking);
        }
    }
    // Keeping silent is no failure: a suppressed frame must not bring up a message box.
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ObmWindow, EachKeySendsPressOnMouseDownReleaseOnMouseUpAndOneLongPress) {
    BmbtWindow& w = loaded();
    for (const quint8 code : {quint8(0x11), quint8(0x34), quint8(0x38), quint8(0x0F)}) {
        SCOPED_TRACE(code);
        link.sent.clear();
        mouse(w.Cmd_Button[code], QEvent::MouseButtonPress, Qt::LeftButton);
        EXPECT_EQ(sentIk(), QStringList{key(code, KeyPhase::Press)});
        // The mouse down also starts the timer for the long press, and the release has to stop it.
        // Left running, it would report a long press for a key no longer held.
        EXPECT_TRUE(w.Tmr[1]->enabled());
        // The handler is called directly, so the second call arrives although the timer has
        // already stopped. It must add nothing: the list below has three frames, not four.
        w.Tmr_Timer(1);  // held 1000 ms
        w.Tmr_Timer(1);  // no repeat: the timer stopped itself
        mouse(w.Cmd_Button[code], QEvent::MouseButtonRelease, Qt::LeftButton);
        EXPECT_EQ(sentIk(), (QStringList{key(code, KeyPhase::Press), key(code, KeyPhase::Long),
                                         key(code, KeyPhase::Release)}));
        EXPECT_FALSE(w.Tmr[1]->enabled());
    }
}

TEST_F(ObmWindow, KnobAndVolumeSendTheirFramesAndAKeyboardKeyOnlyItsRelease) {
    // The lists below are exact without clearing the link first, so they rely on loaded() handing
    // over a window that already talks and has no frames on record.
    BmbtWindow& w = loaded();
    // The index picks the direction, and the last byte carries it: 10 and 11 for the volume, 01
    // and 81 for the knob further down.
    click(w.Cmd_Vol[0]);
    click(w.Cmd_Vol[1]);
    EXPECT_EQ(sentIk(), (QStringList{"F0 04 68 32 10", "F0 04 68 32 11"}));
    EXPECT_EQ(w.DisplayMode, ModeMainMenu) << "volume changes nothing on the screen";
    link.sent.clear();
    click(w.Cmd_BM[0]);
    click(w.Cmd_BM[1]);
    EXPECT_EQ(sentIk(), (QStringList{"F0 04 3B 49 01", "F0 04 3B 49 81"}));
    link.sent.clear();
    // The press frame belongs to the mouse down, which a keyboard click does not have. The release
    // frame belongs to the click, so it goes out alone, as 91 for key 0x11.
    keyboardClick(w.Cmd_Button[0x11]);
    EXPECT_EQ(sentIk(), QStringList{"F0 04 3B 48 91"});
}

// A press made with another mouse button, or released away from the key, still ends with its release on the bus;
// only a left click over the key runs the key's reaction.
TEST_F(ObmWindow, EveryPressEndsWithItsReleaseButOnlyARealClickReacts) {
    BmbtWindow& w = loaded();
    // This key suits the test because its reaction is easy to see: the notice with the title TONE
    // replaces the main menu.
    EmuButton* tone = w.Cmd_Button[0x04];
    click(tone, Qt::RightButton);
    EXPECT_EQ(sentIk(), (QStringList{key(0x04, KeyPhase::Press), key(0x04, KeyPhase::Release)}));
    EXPECT_EQ(w.DisplayMode, ModeMainMenu) << "no reaction to a right click";

    link.sent.clear();
    mouse(tone, QEvent::MouseButtonPress, Qt::LeftButton);
    // 40 pixels beyond the right edge. The x is positive, so mouse() uses the point as given
    // instead of the centre.
    mouse(tone, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(tone->width() + 40, 2));
    EXPECT_EQ(sentIk(), (QStringList{key(0x04, KeyPhase::Press), key(0x04, KeyPhase::Release)}));
    EXPECT_EQ(w.DisplayMode, ModeMainMenu) << "released away from the key";

    // Left held, right pressed and released meanwhile: each button's press gets its one release.
    link.sent.clear();
    // Both buttons work the same key, so the bus must see two releases. The right button's release
    // must neither use up the left one's nor trigger the reaction, which waits for the left button
    // to come up over the key.
    mouse(tone, QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(tone, QEvent::MouseButtonPress, Qt::RightButton);
    mouse(tone, QEvent::MouseButtonRelease, Qt::RightButton);
    mouse(tone, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(sentIk().count(key(0x04, KeyPhase::Release)), 2);
    EXPECT_EQ(w.DisplayMode, ModeNotImplemented) << "the left click reacts";
    EXPECT_EQ(w.StatusField[5]->boxText(), QStringLiteral("TONE"));
    EXPECT_EQ(w.StatusField[7]->boxText(), QStringLiteral("\"TONE\"\r\nis not implemented in the emulator."));
}

TEST_F(ObmWindow, TheOnKeySwitchesTheMonitorAtItsPress) {
    BmbtWindow& w = loaded();
    mouse(w.Cmd_Button[key::On], QEvent::MouseButtonPress, Qt::LeftButton);
    // Switching on asks 68 for its status before the key's own frame goes out, so the press comes
    // second in the list.
    EXPECT_EQ(sentIk(), (QStringList{"F0 03 68 01", key(key::On, KeyPhase::Press)}));
    EXPECT_TRUE(w.MonitorOn);
    EXPECT_EQ(w.OnLED->fillColor(), QColor(255, 128, 0));
    EXPECT_EQ(w.DisplayMode, ModeRadio);
    // The release must not switch again: the RADIO-BM steps below work only while the monitor is
    // on.
    mouse(w.Cmd_Button[key::On], QEvent::MouseButtonRelease, Qt::LeftButton);

    // RADIO-BM toggles the main menu and the radio display while the monitor is on.
    click(w.Cmd_Button[key::RadioBm]);
    EXPECT_EQ(w.DisplayMode, ModeMainMenu);
    click(w.Cmd_Button[0x11]);
    EXPECT_EQ(w.DisplayMode, ModeRadio) << "a radio key shows the radio display";

    // A whole click this time. The press switches off, and the release must leave it so, or
    // MonitorOn would be true again.
    click(w.Cmd_Button[key::On]);
    EXPECT_FALSE(w.MonitorOn);
    EXPECT_EQ(w.DisplayMode, ModeMainMenu);
    EXPECT_EQ(w.OnLED->fillColor(), QColor(224, 224, 224));
    click(w.Cmd_Button[key::RadioBm]);
    EXPECT_EQ(w.DisplayMode, ModeMainMenu) << "RADIO-BM does nothing while the monitor is off";
}

TEST_F(ObmWindow, FramesToTheMonitorAreAnsweredAndSwitchTheLcd) {
    BmbtWindow& w = loaded();
    struct Case {
        QByteArray frame;
        QStringList sent;
    };
    // An answer goes back to the sender, the first byte of the request: 01 from 68 brings F0 04 68
    // 02 30, from 3B it brings F0 04 3B 02 30. A 4B frame is itself an answer and gets none, which
    // keeps two devices from answering each other for ever. The cut-off frames of one, three and
    // four bytes must be ignored without reading past their end.
    const Case cases[] = {
        {frame({0x68, 0x03, 0xF0, 0x01}), {"F0 04 68 02 30"}},
        {frame({0x3B, 0x03, 0xF0, 0x01}), {"F0 04 3B 02 30"}},
        {frame({0x68, 0x03, 0xF0, 0x4A}), {"F0 04 68 4B 05"}},
        {frame({0x68, 0x04, 0xF0, 0x4B, 0x05}), {}},
        {QByteArray::fromHex("68"), {}},
        {QByteArray::fromHex("6803F0"), {}},
        {QByteArray::fromHex("6803F04F"), {}},  // a monitor command without its data byte
    };
    for (const Case& c : cases) {
        link.sent.clear();
        w.parseBMBTmessages(c.frame);
        EXPECT_EQ(sentIk(), c.sent) << c.frame.toHex(' ').toStdString();
    }
    // None of the frames above may touch the screen, not even the 4F command that lacks its data
    // byte. With that byte, 00 darkens the LCD and 10 lights it.
    EXPECT_EQ(w.DisplayMode, ModeMainMenu);
    w.parseBMBTmessages(frame({0x3B, 0x04, 0xF0, 0x4F, 0x00}));
    EXPECT_FALSE(w.LcdOn);
    EXPECT_EQ(w.DisplayMode, ModeOff);
    EXPECT_EQ(w.LCD_Bkgnd->fillColor(), QColor(64, 64, 64));
    EXPECT_FALSE(shown(w.StatusField[0]));
    w.parseBMBTmessages(frame({0x3B, 0x04, 0xF0, 0x4F, 0x10}));
    EXPECT_TRUE(w.LcdOn);
    EXPECT_EQ(w.LCD_Bkgnd->fillColor(), QColor(40, 32, 96));
    EXPECT_FALSE(shown(w.StatusField[0])) << "lit, but nothing drawn until the next screen";
}

TEST_F(ObmWindow, AKeyOnADarkLcdAsksTheGtToSwitchItOn) {
    BmbtWindow& w = loaded();
    // Darkens the LCD in the window alone and sends nothing, so the list below starts with the
    // key's press.
    w.SwitchOffLCD();
    click(w.Cmd_Button[0x11]);
    EXPECT_EQ(sentIk(), (QStringList{key(0x11, KeyPhase::Press), kMonitorOn, key(0x11, KeyPhase::Release)}));
    EXPECT_FALSE(w.LcdOn) << "only the command's echo lights the LCD";

    // These two keys send no on command from a dark LCD. CLOCK has to come last, because it puts
    // the clock on the screen and the checks after the loop look at that.
    for (const quint8 code : {key::Up, key::Clock}) {
        link.sent.clear();
        click(w.Cmd_Button[code]);
        EXPECT_EQ(sentIk(), (QStringList{key(code, KeyPhase::Press), key(code, KeyPhase::Release)})) << code;
    }
    EXPECT_EQ(w.DisplayMode, ModeClock) << "CLOCK on a dark LCD shows the clock";
    EXPECT_TRUE(shown(w.StatusField[2]));
    EXPECT_TRUE(shown(w.StatusField[0]));

    click(w.Cmd_Button[key::Menu]);
    EXPECT_EQ(w.DisplayMode, ModeMainMenu) << "MENU always gives the main menu";
    EXPECT_TRUE(w.LcdOn);
    link.sent.clear();
    click(w.Cmd_Button[key::Clock]);
    EXPECT_EQ(sentIk(), (QStringList{key(key::Clock, KeyPhase::Press), key(key::Clock, KeyPhase::Release)}));
    EXPECT_EQ(w.DisplayMode, ModeMainMenu) << "CLOCK on a lit LCD only sends";
}

TEST_F(ObmWindow, TheKnobWalksTheMainMenuAndRestsOnTheNotice) {
    BmbtWindow& w = loaded();
    // The walk does not follow the item numbers: one step with index 1 from item 0 leads to item
    // 6, not to item 11, although item 11 has a caption.
    w.SelectedMenuItem = 0;
    w.Cmd_BM_Click(1);
    EXPECT_EQ(w.SelectedMenuItem, 6);
    EXPECT_EQ(w.MenuBar[18]->geometry(), w.MenuBar[6]->geometry()) << "the cursor's right edge covers item 6's bar";
    w.SelectedMenuItem = 3;
    w.Cmd_BM_Click(0);
    EXPECT_EQ(w.SelectedMenuItem, 5) << "item 4 has no caption";

    w.ShowNotImplementedMessage(QStringLiteral("x"));
    link.sent.clear();
    // On the notice the knob's click handler sends nothing and leaves the cursor alone, so item 5
    // is still selected on return to the menu.
    w.Cmd_BM_Click(1);
    EXPECT_TRUE(link.sent.isEmpty());
    EXPECT_EQ(w.SelectedMenuItem, 5);
    click(w.Cmd_Button[key::Bm]);
    EXPECT_EQ(w.DisplayMode, ModeMainMenu) << "BM on the notice returns to the main menu";
}

TEST_F(ObmWindow, MainMenuItemsOpenTheirScreens) {
    BmbtWindow& w = loaded();
    // The index is not the place on the screen: entry 3 is shown above entry 0. Entries left empty
    // still take up their line, hence the blank lines in the expected text.
    w.NavPositionLines[3] = QStringLiteral("Town");
    w.NavPositionLines[0] = QStringLiteral(" 48\u00B0 8'30\" N");
    w.MenuLabel_Click(1);
    EXPECT_EQ(w.DisplayMode, ModeNavPosition);
    EXPECT_EQ(w.StatusField[5]->boxText(), QStringLiteral("WHERE"));
    EXPECT_EQ(w.StatusField[7]->boxText(),
              QStringLiteral("Position now\r\n\r\nTown\r\n\r\n\r\n 48\u00B0 8'30\" N\r\n\r\n\r\n"));

    // What a click on an item does depends on the screen shown, so the main menu must be back
    // before the next item is tried.
    w.UpdateScreen(key::Menu);
    w.MenuLabel_Click(0);
    EXPECT_EQ(w.DisplayMode, ModeNotImplemented);
    EXPECT_EQ(w.StatusField[5]->boxText(), QStringLiteral("RADIO"));
    w.MenuLabel_Click(7);
    EXPECT_EQ(w.DisplayMode, ModeMainMenu) << "any item on the notice goes back";

    w.MenuLabel_Click(4);
    EXPECT_EQ(w.DisplayMode, ModeMainMenu) << "an empty item is nothing";
    link.sent.clear();
    w.MenuLabel_Click(11);
    EXPECT_EQ(sentIk(), QStringList{kMonitorOff});
    // Item 11 only sends the off command, and the LCD waits for its echo. The recording link
    // returns none, so the test darkens the LCD itself before it tries Monitor_off again.
    w.SwitchOffLCD();
    link.sent.clear();
    w.Monitor_off();
    EXPECT_TRUE(link.sent.isEmpty()) << "no off command while the LCD is off";
}

// The LCD's texts at the sizes of each model: titles 12, fields 10 and the radio text 18 points on the 16:9
// monitors, three quarters of that on the 4:3 ones.
TEST_F(ObmWindow, EveryModelShowsTheLcdTextsAtItsOwnSizes) {
    BmbtWindow& w = loaded();
    const auto size = [](const QWidget* text) { return std::pair{text->font().pointSize(), text->font().bold()}; };
    using Size = std::pair<int, bool>;
    // One row per model in the order of the list, the 16:9 monitors first. Three quarters are
    // rounded to whole points: 12 gives 9, 10 gives 7.5 and so 8, 18 gives 13.5 and so 14.
    const struct {
        int line, field, radio;
    } sizes[BmbtWindow::kModelCount] = {{12, 10, 18}, {12, 10, 18}, {12, 10, 18}, {9, 8, 14}, {9, 8, 14}};
    for (int model = 0; model < BmbtWindow::kModelCount; ++model) {
        SCOPED_TRACE(w.Cbo_Type->itemText(model).toStdString());
        w.Cbo_Type->setCurrentIndex(model);
        // setCurrentIndex signals nothing if the index is already the current one. Calling the
        // handler directly applies the model in every round, the first included.
        w.Cbo_Type_Click();
        w.UpdateScreen(key::Menu);
        ASSERT_EQ(w.DisplayMode, ModeMainMenu);
        EXPECT_EQ(size(w.StatusField[5]), Size(sizes[model].line, true)) << "title";
        EXPECT_EQ(size(w.StatusField[2]), Size(sizes[model].line, true)) << "time";
        EXPECT_EQ(size(w.StatusField[3]), Size(sizes[model].line, true)) << "date";
        for (const LcdText* label : w.MenuLabel) EXPECT_EQ(size(label), Size(sizes[model].line, true)) << "menu item";
        w.UpdateScreen(key::RadioBm);
        ASSERT_EQ(w.DisplayMode, ModeRadio);
        // The radio text is the one text here that is not bold.
        EXPECT_EQ(size(w.Field[0]), Size(sizes[model].radio, false)) << "radio text";
        for (int i = 1; i <= 8; ++i) EXPECT_EQ(size(w.Field[i]), Size(sizes[model].field, true)) << "field " << i;
    }
}

TEST_F(ObmWindow, SettingsScreenShowsVersionWordsAndTheLanguagesByFile) {
    // This file gives itself the same language name as Lng_English.txt, so the two can be told
    // apart by file name alone.
    writeEmulatorLng(dir, QStringLiteral("b_twin.txt"), {QStringLiteral("000,0000 \"Testish\""),
                                                        QStringLiteral("001,0029 \"Twin setup\""),
                                                        QStringLiteral("001,0347 \"Twin words\"")});
    // A small first letter tests the sorting: by character code "alpha" would come after
    // "Testish", since capitals have the lower codes.
    writeEmulatorLng(dir, QStringLiteral("c.txt"), {QStringLiteral("000,0000 \"alpha\"")});
    SaveSetting(kEmulatorLngSetting, QStringLiteral("\\EmulatorLngs\\b_twin.txt"));
    BmbtWindow& w = loaded();
    // The setting changes under the open window, and a menu is drawn while it names the English
    // file. The settings screen must go by the value at the moment it opens, so the twin's words
    // are expected below.
    SaveSetting(kEmulatorLngSetting, QStringLiteral("\\EmulatorLngs\\Lng_English.txt"));
    w.UpdateScreen(key::Menu);
    SaveSetting(kEmulatorLngSetting, QStringLiteral("\\EmulatorLngs\\b_twin.txt"));

    w.MenuLabel_Click(5);
    EXPECT_EQ(w.DisplayMode, ModeSettings);
    EXPECT_EQ(w.StatusField[6]->boxText(), QStringLiteral("SW  3.1.4.Beta"));
    // The title is the file's "Twin setup" in capitals, while the text below it keeps its case.
    EXPECT_EQ(w.StatusField[5]->boxText(), QStringLiteral("TWIN SETUP"));
    EXPECT_EQ(w.StatusField[7]->boxText(), QStringLiteral("Twin words"));
    ASSERT_EQ(w.Cbo_EmulatorLng->count(), 3);
    EXPECT_EQ(w.Cbo_EmulatorLng->itemText(0), QStringLiteral("alpha")) << "sorted without regard to case";
    EXPECT_EQ(w.Cbo_EmulatorLng->currentData().toString(), QStringLiteral("b_twin.txt"))
        << "the current file's item, not the first of that name";
    // Choosing an item saves its file, so filling the list and selecting the current item must not
    // count as a choice and overwrite the setting.
    EXPECT_EQ(GetSetting(kEmulatorLngSetting, {}), QStringLiteral("\\EmulatorLngs\\b_twin.txt"));
    EXPECT_TRUE(shown(w.Cbo_EmulatorLng));

    // The user picks the other file of that name: saved, and the words follow at once.
    const int english = w.Cbo_EmulatorLng->findData(QStringLiteral("Lng_English.txt"));
    w.Cbo_EmulatorLng->setCurrentIndex(english);
    EXPECT_EQ(GetSetting(kEmulatorLngSetting, {}), QStringLiteral("\\EmulatorLngs\\Lng_English.txt"));
    EXPECT_EQ(w.StatusField[5]->boxText(), QStringLiteral("SETUP"));
}

TEST_F(ObmWindow, AShorterMenuKeepsItsLastTextAndTextsShowAsWritten) {
    BmbtWindow& w = loaded();
    QStringList eleven;
    for (int i = 0; i < 11; ++i) eleven.append(QStringLiteral("Item %1").arg(i));
    // The ampersand must come back from text() as a single character, neither doubled nor taken as
    // a shortcut mark.
    eleven[3] = QStringLiteral("Rock & Roll");
    w.LoadMenu(eleven);
    // LoadMenu fits the number of labels to the list, so the last valid index is 10 here and 11
    // again once the main menu returns.
    ASSERT_EQ(w.MenuLabel.size(), 11);
    EXPECT_EQ(w.MenuLabel[10]->boxText(), QStringLiteral("Item 10"));
    EXPECT_TRUE(shown(w.MenuLabel[10]));
    EXPECT_EQ(w.MenuLabel[3]->text(), QStringLiteral("Rock & Roll"));
    w.UpdateScreen(key::Menu);
    EXPECT_EQ(w.MenuLabel.size(), 12) << "the main menu gets its twelve back";
    EXPECT_EQ(w.MenuLabel[11]->boxText(), QStringLiteral("Screen off"));
}

TEST_F(ObmWindow, AMissingLanguageFileShowsWhatItCanWithoutStoppingTheLoad) {
    // The file has to go before window() loads the form, because the load is what needs its words.
    QDir(dir.path() + QStringLiteral("/EmulatorLngs")).remove(QStringLiteral("Lng_English.txt"));
    BmbtWindow& w = window();
    EXPECT_TRUE(w.BMBTFormOpen());
    // One message for the whole load, however many texts are missing.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].title.startsWith(QStringLiteral("Cannot draw monitor")));
    EXPECT_TRUE(shown(w.StatusField[1])) << "the status lines are drawn";
    w.Chk_ListenOnly->setChecked(false);
    EXPECT_EQ(sentIk(), (QStringList{"F0 04 BF 02 01", "F0 03 68 01"}));
    link.sent.clear();
    click(w.Cmd_Button[0x11]);
    // No on command stands between press and release, so the LCD counts as lit even though its
    // drawing was cut short. Sending does not depend on the language file.
    EXPECT_EQ(sentIk(), (QStringList{key(0x11, KeyPhase::Press), key(0x11, KeyPhase::Release)}));
}

}  // namespace
