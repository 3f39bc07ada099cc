// The frames the monitor takes from the bus: the decoders read tables of frames without widgets; the window shows
// what they found; frames that cannot be read are passed over without a box and without reaching past them.
#include "ObmLinkFixture.h"

#include "bus/Frame.h"
#include "emulators/obm/BmbtDecode.h"
#include "emulators/obm/BmbtFrames.h"
#include "frame/core/ClassicTimer.h"

#include <QCheckBox>

using namespace qm;
using namespace qm::obm;
using namespace qmtest;

namespace {

// Follows bus frames from their bytes to the monitor's screen. The decoders come first and need
// only the bytes; the window tests then hand frames to the parse methods and look at fields,
// labels, LEDs and timers. The window keeps its state between frames, so the order of calls within
// a test matters. The last tests check which frames are routed to the monitor and send some over
// the simulated link.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }
// A complete I/K frame: the length and checksum added.
QByteArray ik(quint8 sender, quint8 receiver, const QByteArray& data) {
    return buildSerialPacket(sender, receiver, data, app::ProtocolIK);
}
// The first data byte ends up at index 3 of the frame, so in 23 62 01 41 the field byte 41 is at
// index 6 and the text starts at 7.
QByteArray toGt(const char* dataHex, const QByteArray& text = {}, const char* tailHex = "") {
    return ik(0x68, 0x3B, hex(dataHex) + text + hex(tailHex));
}

TEST(ReceivedFrameDecoders, RadioTextsAndMenus) {
    struct Case {
        const char* name;
        QByteArray frame;
        // A variant whose alternative matters as much as its content: monostate means nothing to
        // show and is passed over silently, while Unreadable makes the window log the frame.
        GtResult want;
    };
    // The 0x40 bit is no part of a field number, so 0x41 is field 1. Field 0 is trimmed before it
    // is cut to 11, or the leading blanks would use up places; field 2 is cut to "9 4." before its
    // blank is removed, which gives "94." and not "94.5".
    const Case cases[] = {
        {"field 1 cut to 4", toGt("23 62 01 41", "1234567890ABC"), FieldText{1, "1234"}},
        {"field 2 without blanks", toGt("23 62 01 42", "9 4.5"), FieldText{2, "94."}},
        {"field 0 cut to 11, trimmed", toGt("A5 40 01 40", "  Bayern 3 Radio  "), FieldText{0, "Bayern 3 Ra"}},
        {"field 3 cut to 5", toGt("23 62 01 03", "ABCDEFG"), FieldText{3, "ABCDE"}},
        {"field 6 uncut", toGt("23 62 01 06", "ABCDEFGHIJKL"), FieldText{6, "ABCDEFGHIJKL"}},
        {"kind 0x10: bytes above 0x0F", toGt("23 62 10", " A", "05 42 07 43 20"), FieldText{0, "ABC"}},
        {"kind 0x30", toGt("23 62 30", "X", "07 59 0F"), FieldText{0, "XY"}},
        {"menu items onto labels", toGt("23 60 00 02", "A", "06 42 06 43"), MenuLabelTexts{2, {"A", "B"}}},
        {"menu item chosen", toGt("23 60 01 03"), ChooseItem{3}},
        {"menu part", toGt("21 60 00 40", "One", "06 54 77 6F"), MenuPart{0, {"One", "Two"}, false}},
        {"last menu part", toGt("21 60 00 05", "Six", "06"), MenuPart{5, {"Six", ""}, true}},
        {"menu text chooses", toGt("21 60 01 04"), ChooseItem{4}},
        // Nothing to show: other commands, layouts and kinds; and what cannot be read.
        {"own key echo", ik(0xF0, 0x3B, hex("48 11")), std::monostate{}},
        {"0x46", toGt("46 01"), std::monostate{}},
        {"other layout", toGt("23 61 01 01", "x"), std::monostate{}},
        {"menu text of another layout", toGt("21 62 00 00", "x"), std::monostate{}},
        {"six bytes", hex("68 04 3B 23 62 00"), Unreadable{}},
        {"no field byte", toGt("23 62 01"), Unreadable{}},
        {"field 9", toGt("23 62 01 09", "x"), Unreadable{}},
        {"menu part without its index", toGt("21 60 00"), Unreadable{}},
        {"empty", QByteArray(), Unreadable{}},
    };
    // In a 23 60 frame byte 06 closes an item, so the "C" after the last one is dropped. In a 21
    // 60 frame it separates items: "Two" needs none behind it, and a final 06 leaves an empty
    // item. There the 0x40 bit of the index byte marks a part that is not the last. Where the
    // field or index byte is absent, the checksum stands in its place and must not be taken for
    // it.
    for (const Case& c : cases) EXPECT_EQ(decodeGt(c.frame), c.want) << c.name;
}

TEST(ReceivedFrameDecoders, ClusterFieldsAndLeds) {
    EXPECT_EQ(decodeClusterText(ik(0x80, 0xBF, hex("24 01 00") + "12:34")), (ClusterText{1, "12:34"}));
    EXPECT_EQ(decodeClusterText(ik(0x80, 0xE7, hex("24 20 00") + "x")), (ClusterText{32, "x"}));
    EXPECT_EQ(decodeClusterText(ik(0x80, 0xBF, hex("24 28 00") + "x")), std::nullopt) << "field 40";
    EXPECT_EQ(decodeClusterText(ik(0x80, 0xBF, hex("24 01"))), std::nullopt);
    EXPECT_EQ(decodeLedState(ik(0x80, 0xBF, hex("2B 15"))), quint8(0x15));
    // With no data after 2B, index 4 holds the checksum, which would otherwise pass for an LED
    // state.
    EXPECT_EQ(decodeLedState(ik(0x80, 0xBF, hex("2B"))), std::nullopt) << "no byte 5";
}

TEST(ReceivedFrameDecoders, NavigationPositionAndLocation) {
    // Returns the number of the word asked for, so a result shows the choice made; in the fixture
    // language words 5 to 8 are S, N, E and W.
    const auto word = [](int n) { return QStringLiteral("w%1").arg(n); };
    struct Case {
        const char* data;  // D1..D13
        const char* latitude;
        const char* longitude;
        const char* altitude;
    };
    // Digits are packed two to a byte. In the first row D3 to D5 (48 08 30) are the latitude and
    // the 01 in D6 picks word 6; D7 to D10 (01 05 12 45) are 105 degrees 12'45" and the 00 in D11
    // picks word 8; D12 and D13 (01 05) are 105 m. The 10 in the third row's D6 still picks word
    // 5, so its upper digit does not count.
    const Case cases[] = {
        {"01 00 48 08 30 01 01 05 12 45 00 01 05", " 48\u00B0 8'30\" w6", "105\u00B012'45\" w8", "w63 105m"},
        {"00 00 48 08 30 00 00 09 02 03 11 00 00", " 48\u00B0 8'30\" w5", "  9\u00B0 2' 3\" w7", ""},
        {"01 00 01 59 59 10 00 10 00 00 01 00 07", "  1\u00B059'59\" w5", " 10\u00B0 0' 0\" w7", "w63 7m"},
    };
    for (const Case& c : cases) {
        const std::optional<NavPosition> p = decodeNavPosition(ik(0x7F, 0xC8, hex("A2") + hex(c.data)), word);
        ASSERT_TRUE(p) << c.data;
        EXPECT_EQ(p->latitude, QString::fromUtf8(c.latitude));
        EXPECT_EQ(p->longitude, QString::fromUtf8(c.longitude));
        EXPECT_EQ(p->altitude, QString::fromUtf8(c.altitude));
    }
    // Only twelve bytes follow A2, so the checksum stands where D13 belongs.
    EXPECT_EQ(decodeNavPosition(ik(0x7F, 0xC8, hex("A2 01 00 48 08 30 01 01 05 12 45 00 01")), word), std::nullopt)
        << "no D13";

    struct Place {
        QByteArray data;
        std::optional<NavLocation> want;
    };
    // The byte after A4 00 tells town (01) from street (02). A NUL ends the text, so the 55 behind
    // "Munich" is left out. Without a NUL a town loses its closing 2E, and a street one byte more:
    // "Main Street;" becomes "Main Street". A street of 2E alone has just one byte to lose and
    // comes out empty.
    const Place places[] = {
        {hex("A4 00 01") + "Munich" + hex("00 55 2E"), NavLocation{NavLocation::Town, "Munich"}},
        {hex("A4 00 01") + "Ulm" + hex("2E"), NavLocation{NavLocation::Town, "Ulm"}},
        {hex("A4 00 02") + "Main Street;" + hex("2E"), NavLocation{NavLocation::Street, "Main Street"}},
        {hex("A4 00 02 00 2E"), NavLocation{NavLocation::Street, ""}},
        {hex("A4 00 02 2E"), NavLocation{NavLocation::Street, ""}},
        {hex("A4 00 03") + "x", std::nullopt},
        {hex("A4 00"), std::nullopt},
    };
    for (const Place& p : places) EXPECT_EQ(decodeNavLocation(ik(0x7F, 0xC8, p.data)), p.want) << p.data.toHex(' ').toStdString();
}

class ReceivedFrames : public ObmTest {};

TEST_F(ReceivedFrames, RadioTextsFillTheRadioDisplayAndItsMenu) {
    BmbtWindow& w = loaded();
    w.Cmd_Button_MouseDown(key::On, Qt::LeftButton);  // the monitor on: the radio display
    ASSERT_EQ(w.DisplayMode, ModeRadio);
    w.parseGTmessages(toGt("23 62 01 41", "1234567890ABC"));
    EXPECT_EQ(w.Field[1]->boxText(), QStringLiteral("1234"));
    w.parseGTmessages(toGt("23 62 01 42", "9 4.5"));
    EXPECT_EQ(w.Field[2]->boxText(), QStringLiteral("94."));

    w.parseGTmessages(toGt("23 60 00 02", "A", "06 42 06 43"));
    EXPECT_EQ(w.MenuLabel[2]->boxText(), QStringLiteral("A"));
    EXPECT_EQ(w.MenuLabel[3]->boxText(), QStringLiteral("B"));
    EXPECT_TRUE(shown(w.MenuBar[2]) && shown(w.MenuLabel[2]));
    EXPECT_NE(w.MenuLabel[4]->boxText(), QStringLiteral("C")) << "text after the last separator is not shown";
    w.parseGTmessages(toGt("23 60 00 03", "", "06"));
    EXPECT_FALSE(shown(w.MenuBar[3]));
    EXPECT_FALSE(shown(w.MenuLabel[3])) << "an empty item hides its bar and label";
}

TEST_F(ReceivedFrames, ARadioMenuInTwoPartsIsDrawnOnceAfterTheSecondAndOnlyOnTheRadioDisplay) {
    BmbtWindow& w = loaded();
    w.parseGTmessages(toGt("21 60 00 40", "FM1", "06 46 4D 32 06"));
    // The first part filled indexes 0 to 2, the last with an empty text because of its final 06,
    // so this part goes on at 3.
    w.parseGTmessages(toGt("21 60 00 03", "AM", "06"));
    EXPECT_EQ(w.RadioMenuTexts.mid(0, 4), (QStringList{"FM1", "FM2", "", "AM"}));
    EXPECT_EQ(w.MenuLabel[0]->boxText(), QStringLiteral("Radio")) << "kept only, the main menu stays";

    w.Cmd_Button_MouseDown(key::On, Qt::LeftButton);
    // A selection other than 0 shows when the menu is drawn: the first part must leave it at 5,
    // the second sets it to 0.
    w.SelectedMenuItem = 5;
    w.parseGTmessages(toGt("21 60 00 40", "FM1", "06 46 4D 32 06"));
    EXPECT_EQ(w.MenuLabel[0]->boxText(), QStringLiteral("Radio")) << "not drawn after the first part";
    EXPECT_EQ(w.SelectedMenuItem, 5);
    w.parseGTmessages(toGt("21 60 00 03", "AM", "06"));
    ASSERT_EQ(w.MenuLabel.size(), 11);
    EXPECT_EQ(w.MenuLabel[0]->boxText(), QStringLiteral("FM1"));
    EXPECT_EQ(w.MenuLabel[3]->boxText(), QStringLiteral("AM"));
    EXPECT_EQ(w.SelectedMenuItem, 0);
    EXPECT_TRUE(shown(w.MenuBar[16])) << "the cursor on item 0";
}

TEST_F(ReceivedFrames, ClusterTimeStopsThePcClockUntilTheNextModelChoice) {
    BmbtWindow& w = loaded();
    // A time from the bus stops timer 2, or the PC clock would soon write over the time just
    // received.
    w.parseANZV_0x24_messages(ik(0x80, 0xBF, hex("24 01 00") + "12:34"));
    EXPECT_EQ(w.StatusField[2]->boxText(), QStringLiteral("12:34"));
    EXPECT_FALSE(w.Tmr[2]->enabled());
    w.parseANZV_0x24_messages(ik(0x80, 0xFF, hex("24 02 00") + "01.02.2027"));
    EXPECT_EQ(w.StatusField[3]->boxText(), QStringLiteral("01.02.2027"));
    w.parseANZV_0x24_messages(ik(0x80, 0xE7, hex("24 05 00") + "kept"));
    EXPECT_EQ(w.IkeTextFields[5], QStringLiteral("kept"));
    w.Cbo_Type_Click();
    EXPECT_TRUE(w.Tmr[2]->enabled());
}

TEST_F(ReceivedFrames, IndicatorLedsLightAndFlash) {
    BmbtWindow& w = loaded();
    const QColor off(224, 224, 224), red(255, 0, 0), yellow(255, 255, 0), green(0, 255, 0);
    // 0x15 has bits 0, 2 and 4 set and lights all three LEDs steadily; 0x02 has only bit 1 set,
    // which makes the red one flash and leaves the others dark.
    w.parseANZV_0x2B_messages(ik(0x80, 0xBF, hex("2B 15")));
    EXPECT_EQ(w.Shp_LED[1]->fillColor(), red);
    EXPECT_EQ(w.Shp_LED[2]->fillColor(), yellow);
    EXPECT_EQ(w.Shp_LED[0]->fillColor(), green);

    w.parseANZV_0x2B_messages(ik(0x80, 0xBF, hex("2B 02")));
    EXPECT_EQ(w.Shp_LED[1]->fillColor(), red) << "the first flash step at once";
    EXPECT_EQ(w.Shp_LED[2]->fillColor(), off);
    EXPECT_TRUE(w.Tmr[3]->enabled());
    EXPECT_EQ(w.Tmr[3]->interval(), 500);
    w.Tmr_Timer(3);
    EXPECT_EQ(w.Shp_LED[1]->fillColor(), off);
    w.Tmr_Timer(3);
    EXPECT_EQ(w.Shp_LED[1]->fillColor(), red);

    w.parseANZV_0x2B_messages(ik(0x80, 0xBF, hex("2B 00")));
    // One more flash step after all LEDs are switched off: a flash state left from the 0x02 frame
    // would light the red one again.
    w.Tmr_Timer(3);
    for (ShapeWidget* led : w.Shp_LED) EXPECT_EQ(led->fillColor(), off);
}

TEST_F(ReceivedFrames, PositionAndLocationFillTheNavigationScreenWhileItIsShown) {
    BmbtWindow& w = loaded();
    // The lines are stored whichever screen is up: 0 to 2 for latitude, longitude and altitude, 3
    // and 4 for town and street. Later frames therefore complete a position received before the
    // navigation screen opened.
    w.parseNAVETELmessages(ik(0x7F, 0xC8, hex("A2 01 00 48 08 30 01 01 05 12 45 00 01 05")));
    EXPECT_EQ(w.NavPositionLines[0], QStringLiteral(" 48\u00B0 8'30\" N"));
    EXPECT_EQ(w.NavPositionLines[1], QStringLiteral("105\u00B012'45\" W"));
    EXPECT_EQ(w.NavPositionLines[2], QStringLiteral("Alt 105m"));
    EXPECT_EQ(w.StatusField[7]->boxText(), QString()) << "not shown: the main menu is";

    w.MenuLabel_Click(1);
    ASSERT_EQ(w.DisplayMode, ModeNavPosition);
    w.parseNAVETELmessages(ik(0x7F, 0xC8, hex("A4 00 01") + "Ulm" + hex("00 2E")));
    w.parseNAVETELmessages(ik(0x7F, 0xC8, hex("A4 00 02") + "Main St." + hex("2E")));
    EXPECT_EQ(w.StatusField[7]->boxText(),
              QStringLiteral("Position now\r\n\r\nUlm\r\nMain St\r\n\r\n 48\u00B0 8'30\" N\r\n105\u00B012'45\" W\r\n\r\nAlt 105m"));
    w.parseNAVETELmessages(ik(0x7F, 0xC8, hex("A4 00 01 00 2E")));
    EXPECT_EQ(w.NavPositionLines[3], QString());
    EXPECT_EQ(w.NavPositionLines[4], QString()) << "an empty town empties the street";
}

TEST_F(ReceivedFrames, FramesThatCannotBeReadArePassedOverQuietly) {
    BmbtWindow& w = loaded();
    app::DebugMode = true;
    w.Cmd_Button_MouseDown(key::On, Qt::LeftButton);
    const QStringList fieldsBefore = [&] {
        QStringList l;
        for (const LcdText* f : w.Field) l.append(f->boxText());
        return l;
    }();
    // 0x0E asks for labels from 14 on. decodeGt gets only the frame, so the window has to compare
    // the index with the labels it has.
    const QByteArray bad[] = {
        hex("68 04 3B 23 62 00"),                        // six bytes
        toGt("23 62 01 09", "x"),                        // field 9
        toGt("23 60 00 0E", "A", "06 42 06"),            // labels beyond the created ones
        ik(0x80, 0xBF, hex("24 28 00") + "x"),           // cluster field 40
        ik(0x7F, 0xC8, hex("A2 01 00 48 08 30 01 01")),  // position without D13
        ik(0x80, 0xBF, hex("2B")),                       // LED frame without its byte
        hex("3B"),
    };
    for (const QByteArray& f : bad) {
        log.lines.clear();
        const quint8 command = f.size() > 3 ? quint8(f.at(3)) : 0;
        if (command == 0x24) w.parseANZV_0x24_messages(f);
        else if (command == 0x2B) w.parseANZV_0x2B_messages(f);
        else if (command == 0xA2) w.parseNAVETELmessages(f);
        else w.parseGTmessages(f);
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("! BMBT: frame ignored: [%1]").arg(BytesToHex(f))})
            << f.toHex(' ').toStdString();
    }
    for (int i = 0; i < int(w.Field.size()); ++i) EXPECT_EQ(w.Field[i]->boxText(), fieldsBefore[i]);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Frames with nothing to show are no fault: the monitor's own key echo, a layout it does not draw.
    log.lines.clear();
    w.parseGTmessages(ik(0xF0, 0x3B, hex("48 11")));
    w.parseGTmessages(toGt("23 61 01 01", "x"));
    EXPECT_TRUE(log.lines.isEmpty());

    // A street of only a NUL gives an empty line; missing words leave their places empty.
    QDir(dir.path() + QStringLiteral("/EmulatorLngs")).remove(QStringLiteral("Lng_English.txt"));
    w.parseNAVETELmessages(ik(0x7F, 0xC8, hex("A4 00 02 00 2E")));
    EXPECT_EQ(w.NavPositionLines[4], QString());
    // The window was loaded while the language file still existed, yet the words are now empty:
    // they are looked up when a frame arrives, not kept from the load.
    w.parseNAVETELmessages(ik(0x7F, 0xC8, hex("A2 01 00 48 08 30 01 01 05 12 45 00 01 05")));
    EXPECT_EQ(w.NavPositionLines[0], QStringLiteral(" 48\u00B0 8'30\" "));
    EXPECT_EQ(w.NavPositionLines[2], QStringLiteral(" 105m"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The monitor's routes, read through the recording frame source: which frames one of them takes while the window is
// open, and that none does once it is closed.
TEST_F(ReceivedFrames, TheMonitorTakesTheFramesOfItsRoutesWhileItIsOpen) {
    struct Case {
        QByteArray frame;
        bool taken;
    };
    const Case cases[] = {
        {toGt("23 62 01 41", "x"), true},                   // to the GT, from any sender
        {ik(0xF0, 0x3B, hex("48 11")), true},
        {ik(0x80, 0xBF, hex("24 01 00") + "x"), true},      // a cluster field to every device
        {ik(0x80, 0xE7, hex("24 01 00") + "x"), true},      // to the display group
        {ik(0x80, 0xFF, hex("2B 00")), true},               // the LEDs
        {ik(0x80, 0xBF, hex("2B 00")), true},
        {ik(0x80, 0x80, hex("24 01 00") + "x"), false},     // a field to another receiver
        {ik(0x80, 0xBF, hex("23 01 00") + "x"), false},     // another command to the displays
        {ik(0x7F, 0xC8, hex("A4 00 01") + "Ulm"), true},     // the navigation's place to the telephone
        {ik(0x7F, 0xC8, hex("A2 01 00 48 08 30 01 01 05 12 45 00 01 05")), true},
        {ik(0x7F, 0xC8, hex("A3 00")), false},
        {ik(0x68, 0xF0, hex("4A 00")), true},               // to the monitor itself
        {ik(0x68, 0x68, hex("01")), false},
    };
    BmbtWindow& w = loaded();
    for (const Case& c : cases) {
        // The full list of takers is compared, so a frame that two of the monitor's routes both
        // delivered would fail too.
        const QList<FrameSlot> takers = link.frames.deliver(c.frame);
        EXPECT_EQ(takers, c.taken ? QList{FrameSlot::OnBoardMonitorEmulator} : QList<FrameSlot>{})
            << c.frame.toHex(' ').toStdString();
    }
    w.close();
    // Closing can destroy the window behind w, so only the frame source is used from here on.
    for (const Case& c : cases) EXPECT_TRUE(link.frames.deliver(c.frame).isEmpty()) << "a closed monitor takes nothing";
}

// ---- On the real link ----

class ReceivedFramesOnTheLink : public ObmOnTheLink {
protected:
    void SetUp() override {
        ObmOnTheLink::SetUp();
        consumers.scripting = true;  // the script engine's slot after the monitor's
    }
    // Sends a frame as the message editor does and waits until the script engine's slot has it.
    void transmit(const QByteArray& frame) {
        const QString call = QStringLiteral("executeOnEvent ") + BytesToHex(frame);
        // Counting before the send keeps an equal frame sent earlier from ending the wait. The
        // script engine's slot comes after the monitor's, so once its call is recorded the monitor
        // has dealt with the frame and the widgets can be checked at once.
        const qsizetype before = consumers.calls.count(call);
        engine().comSendTxMsg(frame);
        ASSERT_TRUE(waitUntil([&] { return consumers.calls.count(call) > before; })) << frame.toHex(' ').toStdString();
    }
};

TEST_F(ReceivedFramesOnTheLink, TransmittedFramesReachTheScreenAndTheLaterTakers) {
    BmbtWindow* w = BmbtWindow::instance();
    w->show();
    w->Chk_ListenOnly->setChecked(false);
    ASSERT_TRUE(waitUntil([&] { return rawLines().size() >= 2; }));
    w->Cmd_Button_MouseDown(key::On, Qt::LeftButton);

    transmit(ik(0x68, 0x3B, hex("23 62 01 41") + "1234567890ABC"));
    EXPECT_EQ(w->Field[1]->boxText(), QStringLiteral("1234"));
    transmit(ik(0x68, 0x3B, hex("23 60 00 02 41 06 42 06 43")));
    EXPECT_EQ(w->MenuLabel[2]->boxText(), QStringLiteral("A"));
    EXPECT_EQ(w->MenuLabel[3]->boxText(), QStringLiteral("B"));
    transmit(ik(0x80, 0xBF, hex("2B 02")));
    EXPECT_EQ(w->Shp_LED[1]->fillColor(), QColor(255, 0, 0));
    EXPECT_TRUE(waitUntil([&] { return w->Shp_LED[1]->fillColor() == QColor(224, 224, 224); }, 1500)) << "it flashes";
    transmit(ik(0x80, 0xBF, hex("24 01 00") + "12:34"));
    EXPECT_EQ(w->StatusField[2]->boxText(), QStringLiteral("12:34"));

    // A frame the monitor cannot read still reaches the script engine, and no box opens.
    transmit(hex("68 04 3B 23 62 16"));
    // The length and checksum of those six bytes fit (68 ^ 04 ^ 3B ^ 23 ^ 62 = 16), so the link
    // passes them on and only the monitor finds them too short.
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Closed, it takes nothing more.
    w->close();
    // The script engine still gets this frame, which ends the wait, but the frame must not bring
    // the window back.
    transmit(ik(0x68, 0x3B, hex("23 62 01 41") + "9999"));
    EXPECT_EQ(BmbtWindow::loaded(), nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

}  // namespace
