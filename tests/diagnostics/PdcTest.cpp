// The park distance control test: the readout of a reply, the units, the poll sequence, Run and Stop, and the
// replies reaching the window through the link's receive path.
#include "DeviceToolsFixture.h"

#include "bus/BusJob.h"
#include "diagnostics/PdcDisplay.h"
#include "diagnostics/PdcWindow.h"
#include "frame/core/ClassicTimer.h"
#include "frame/core/Language.h"
#include "frame/core/Settings.h"
#include "link/LinkState.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace qm;
using namespace qm::pdc;
using qmtest::hexBytes;

namespace {
const char* kIdentity = "60 10 3F A0 86 91 64 07 01 00 01 01 30 01 11 15 90";

// A reply from the unit with the eight distances in data positions 2 to 9.
QByteArray reply(std::array<quint8, 8> data, quint8 status = 0xA0, quint8 first = 0) {
    // The last byte fills the checksum's place, which leaves nine data bytes: first and the eight
    // distances. That is the smallest count readDistances accepts.
    QByteArray f = hexBytes("60 0D 3F");
    f.append(char(status));
    f.append(char(first));
    for (quint8 b : data) f.append(char(b));
    f.append('\0');
    return f;
}
}  // namespace

TEST(PdcDisplay, ColoursTextsAndSensorOrder) {
    struct Case {
        quint8 v;
        SensorColour colour;
        const char* cm;
        const char* in;
    };
    // The values sit on both sides of each colour change: red up to 30, yellow from 31 to 90,
    // green from 91 to 254. 255 stands for no distance and gives dashes. Inches are cm / 2.54 with
    // one decimal, so 45 gives 17.7.
    for (const Case& c : {Case{0, SensorColour::Red, "0cm", "0.0in"}, Case{30, SensorColour::Red, "30cm", "11.8in"},
                          Case{31, SensorColour::Yellow, "31cm", "12.2in"}, Case{45, SensorColour::Yellow, "45cm", "17.7in"},
                          Case{90, SensorColour::Yellow, "90cm", "35.4in"}, Case{91, SensorColour::Green, "91cm", "35.8in"},
                          Case{254, SensorColour::Green, "254cm", "100.0in"}, Case{255, SensorColour::ButtonFace, "--", "--"}}) {
        EXPECT_EQ(colourFor(c.v), c.colour) << int(c.v);
        EXPECT_EQ(distanceText(c.v, true), QString::fromLatin1(c.cm));
        EXPECT_EQ(distanceText(c.v, false), QString::fromLatin1(c.in));
    }
    // A rear group 10, 20, 30, 40 reads left to right 10, 30, 40, 20.
    const auto d = readDistances(reply({10, 20, 30, 40, 50, 60, 70, 80}));
    ASSERT_TRUE(d.has_value());
    // Both groups of four are reordered alike: the second value sent goes to the right end and the
    // third and fourth move one place left, so 50, 60, 70, 80 becomes 50, 70, 80, 60.
    EXPECT_EQ(*d, (std::array<quint8, 8>{10, 30, 40, 20, 50, 70, 80, 60}));
    // Ignored: a refusal, another first byte, fewer than nine data bytes.
    EXPECT_FALSE(readDistances(reply({1, 2, 3, 4, 5, 6, 7, 8}, 0xFF)).has_value());
    EXPECT_FALSE(readDistances(reply({1, 2, 3, 4, 5, 6, 7, 8}, 0xA0, 1)).has_value());
    // This frame has the first byte and seven distances, eight data bytes in all, so it is one
    // short.
    EXPECT_FALSE(readDistances(hexBytes("60 0C 3F A0 00 01 02 03 04 05 06 07 00")).has_value());
    // One data byte more than needed is accepted, and eight times FF is a valid reading without
    // distances, not a refusal.
    EXPECT_TRUE(readDistances(hexBytes("60 0D 3F A0 00 FF FF FF FF FF FF FF FF 54 A6")).has_value());
}

TEST(PdcDisplay, UnitChangeOfShownTexts) {
    struct Case {
        const char* from;
        bool toCm;
        const char* to;
    };
    // The conversion works from the shown text, not from the reply: 17.7 * 2.54 = 44.96 gives
    // 45cm. It drops a zero decimal, so 5cm becomes 2in and 0cm becomes 0in, where distanceText
    // would write 0.0in. Dashes, an empty text and a text already in the wanted unit stay as they
    // are.
    for (const Case& c : {Case{"17.7in", true, "45cm"}, Case{"5cm", false, "2in"}, Case{"45cm", false, "17.7in"},
                          Case{"0cm", false, "0in"}, Case{"0.0in", true, "0cm"}, Case{"--", true, "--"},
                          Case{"", false, ""}, Case{"45cm", true, "45cm"}})
        EXPECT_EQ(convertedDistanceText(QString::fromLatin1(c.from), c.toCm), QString::fromLatin1(c.to)) << c.from;
}

TEST(PdcDisplay, PollAlternatesInPairsUntilAReplyThenRepeats) {
    PollSequence poll;
    poll.start();
    QStringList sent;
    for (int i = 0; i < 6; ++i) sent.append(BytesToHex(poll.nextRequest()));
    EXPECT_EQ(sent, (QStringList{"1B", "1B", "53 00", "53 00", "1B", "1B"}));
    // The sixth request ended a pair of 1B, so 53 00 would be next. The shown reply holds the
    // sequence at the request sent last, and 1B goes on.
    poll.replyShown();
    EXPECT_EQ(poll.nextRequest(), hexBytes("1B"));
    EXPECT_EQ(poll.nextRequest(), hexBytes("1B"));
    EXPECT_EQ(poll.nextRequest(), hexBytes("1B"));
}

namespace {
// Fixture around the one PDC window. window() goes through instance(), so the first call after
// closeAndDelete opens a new window that reads the settings again; the period test relies on this.
class PdcWindowTest : public qmtest::DeviceToolsTest {
protected:
    PdcWindowTest() { dialogs.questionsAnswerNo = true; }
    ~PdcWindowTest() override { closeAndDelete(PdcWindow::loaded()); }
    PdcWindow& window() { return *PdcWindow::instance(); }
    // The texts come in label order, which is the left to right order readDistances gives, not the
    // order of the bytes in the reply.
    QStringList texts() {
        QStringList t;
        for (QLabel* l : window().Lbl_PDC_Dist) t.append(l->text());
        return t;
    }
};
}  // namespace

TEST_F(PdcWindowTest, RunReadsTheIdentityPollsShowsRepliesAndStops) {
    // Stored before window() is first called, because the period is read when the window opens.
    // -40 is unusable and gives 200.
    SaveSetting(QStringLiteral("PDCtestPollInterval"), -40);
    PdcWindow& w = window();
    EXPECT_EQ(w.Tmr_PDC_Test->interval(), 200);
    // Plain text keeps the label from treating anything in the identity as markup.
    EXPECT_EQ(w.Label2->textFormat(), Qt::PlainText);

    link.replies = {hexBytes(kIdentity)};
    w.Cmd_Run_Click();
    // Run first asks the unit for its identity with the single byte 00, and the timer starts once
    // the answer is there.
    ASSERT_EQ(link.requests.size(), 1u);
    EXPECT_EQ(link.requests[0].receiver, 0x60);
    EXPECT_EQ(link.requests[0].data, hexBytes("00"));
    EXPECT_TRUE(w.running());
    EXPECT_TRUE(w.Tmr_PDC_Test->enabled());
    EXPECT_EQ(w.Cmd_Run->text(), LoadResString(19));
    EXPECT_EQ(w.Label3->text(), LoadResString(1725).replace(QStringLiteral("%%"), QStringLiteral("200")));
    EXPECT_FALSE(w.Label2->text().isEmpty());

    // The ticks are called by hand, so the test does not depend on real time. Each sends one
    // complete frame: sender 3F, length, receiver 60, data, XOR checksum. For the first, 3F ^ 03 ^
    // 60 ^ 1B = 47.
    for (int i = 0; i < 4; ++i) w.Tmr_PDC_Test_Timer();
    EXPECT_EQ(link.sent, (QList<QByteArray>{hexBytes("3F 03 60 1B 47"), hexBytes("3F 03 60 1B 47"),
                                            hexBytes("3F 04 60 53 00 08"), hexBytes("3F 04 60 53 00 08")}));

    w.UpdatePDCdisplay(hexBytes("60 0D 3F A0 00 FF FF FF FF FF FF FF FF 54 A6"));
    EXPECT_EQ(texts(), QStringList(8, QStringLiteral("--")));
    for (SensorShape* s : w.Shp_PDC_Sensor) EXPECT_EQ(s->fillColor(), w.palette().color(QPalette::Button));
    // In display order this is 30, 90, 91, 31 and 254, 45, 5, 255, so the first three sensors show
    // red, yellow and green.
    w.UpdatePDCdisplay(reply({30, 31, 90, 91, 254, 255, 45, 5}));
    EXPECT_EQ(texts(), (QStringList{"30cm", "90cm", "91cm", "31cm", "254cm", "45cm", "5cm", "--"}));
    EXPECT_EQ(w.Shp_PDC_Sensor[0]->fillColor(), QColor(255, 0, 0));
    EXPECT_EQ(w.Shp_PDC_Sensor[1]->fillColor(), QColor(255, 255, 0));
    EXPECT_EQ(w.Shp_PDC_Sensor[2]->fillColor(), QColor(0, 255, 0));
    // After a reply the request of that moment repeats.
    link.sent.clear();
    for (int i = 0; i < 3; ++i) w.Tmr_PDC_Test_Timer();
    // The fourth tick had sent the second 53 00, so that is the request which now repeats, beyond
    // its usual pair.
    EXPECT_EQ(link.sent, QList<QByteArray>(3, hexBytes("3F 04 60 53 00 08")));

    // Running: a unit change keeps the texts until the next reply; a short frame changes nothing.
    w.OptUnits_Click(1);
    // Index 5 is the sixth label and holds the 45 sent as seventh distance.
    EXPECT_EQ(texts().value(5), QStringLiteral("45cm"));
    w.UpdatePDCdisplay(hexBytes("60 0C 3F A0 00 01 02 03 04 05 06 07 00"));
    EXPECT_EQ(texts().value(5), QStringLiteral("45cm"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    w.UpdatePDCdisplay(reply({30, 31, 90, 91, 254, 255, 45, 5}));
    EXPECT_EQ(texts().value(5), QStringLiteral("17.7in"));

    // Stop; stopped, a unit change converts the texts.
    w.Cmd_Run_Click();
    EXPECT_FALSE(w.running());
    EXPECT_FALSE(w.Tmr_PDC_Test->enabled());
    EXPECT_EQ(w.Label3->text(), LoadResString(1726));
    EXPECT_EQ(w.Cmd_Run->text(), LoadResString(18));
    EXPECT_FALSE(w.Lbl_PDC_Dist[0]->isEnabled());
    // While stopped no reply will redraw the labels, so the shown texts are converted: 17.7in to
    // 45cm and 2.0in to 5cm. Going back gives 2in, without the decimal the reply had shown.
    w.OptUnits_Click(0);
    EXPECT_EQ(texts().value(5), QStringLiteral("45cm"));
    EXPECT_EQ(texts().value(6), QStringLiteral("5cm"));
    w.OptUnits_Click(1);
    EXPECT_EQ(texts().value(6), QStringLiteral("2in"));

    closeAndDelete(&w);
    EXPECT_EQ(GetSetting(QStringLiteral("PDCdisplayUnitsCm"), {}), QStringLiteral("False"));
    // The close stores the period in use, so the 200 replaces the unusable -40.
    EXPECT_EQ(GetSetting(QStringLiteral("PDCtestPollInterval"), {}), QStringLiteral("200"));
}

// The unit's replies reach the window while the test runs, and nothing else does; read through the recording frame
// source.
TEST_F(PdcWindowTest, TheWindowTakesTheUnitsFramesToTheTesterWhileTheTestRuns) {
    struct Case {
        QByteArray frame;
        bool takenWhileRunning;
    };
    const Case cases[] = {
        {reply({30, 31, 90, 91, 254, 255, 45, 5}), true},
        {hexBytes("60 03 3F A1 FF"), true},           // a refusal is the unit's too
        {hexBytes("60 04 80 02 00 E6"), false},       // to another receiver
        {hexBytes("68 0D 3F A0 00 01 02 03 04 05 06 07 08 00"), false},  // from another sender
    };
    PdcWindow& w = window();
    // A non-empty result of deliver() means that a receiver took the frame.
    const auto takenNow = [&](const QByteArray& frame) { return !link.frames.deliver(frame).isEmpty(); };
    for (const Case& c : cases) EXPECT_FALSE(takenNow(c.frame)) << "open, not running";
    link.replies = {hexBytes(kIdentity)};
    w.Cmd_Run_Click();
    ASSERT_TRUE(w.running());
    for (const Case& c : cases) EXPECT_EQ(takenNow(c.frame), c.takenWhileRunning) << c.frame.toHex(' ').toStdString();
    // The refusal was delivered after the reply and taken as well, yet the distances stay on
    // display.
    EXPECT_EQ(texts().value(0), QStringLiteral("30cm")) << "the taken reply reached the display";
    w.Cmd_Run_Click();
    for (const Case& c : cases) EXPECT_FALSE(takenNow(c.frame)) << "stopped";
}

TEST_F(PdcWindowTest, AFailedRunLeavesTheToggleSoOneClickStopsAndTheNextStarts) {
    PdcWindow& w = window();
    link.answerWithSimulatedReply = false;
    w.Cmd_Run_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(10001)));
    // The failed start has already turned the button's toggle, so running() and the toggle
    // disagree. The next click therefore takes the stop path and sends no request; the one after
    // it asks for the identity again.
    EXPECT_FALSE(w.running());
    EXPECT_FALSE(w.Tmr_PDC_Test->enabled());

    w.Cmd_Run_Click();  // stops
    EXPECT_EQ(link.requests.size(), 1u);
    EXPECT_EQ(w.Label3->text(), LoadResString(1726));
    link.replies = {hexBytes(kIdentity)};
    w.Cmd_Run_Click();  // starts
    EXPECT_EQ(link.requests.size(), 2u);
    EXPECT_TRUE(w.running());
}

// A stored 0 is replaced at once; the other unusable values give 200 for this run, and the close stores it.
TEST_F(PdcWindowTest, AnUnusablePeriodBecomes200AndIsStored) {
    struct Case {
        const char* stored;  // nullptr: none stored
        int period;
        const char* storedAtOpen;  // nullptr: none
    };
    for (const Case& c : {Case{nullptr, 200, nullptr}, Case{"0", 200, "200"}, Case{"-40", 200, "-40"},
                          Case{"70000", 200, "70000"}, Case{"350", 350, "350"}}) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        if (c.stored) SaveSetting(QStringLiteral("PDCtestPollInterval"), QString::fromLatin1(c.stored));
        else DeleteSetting(QStringLiteral("PDCtestPollInterval"));
        EXPECT_EQ(window().Tmr_PDC_Test->interval(), c.period);
        // The default "none" tells a missing setting from a stored one. Only the 0 is rewritten on
        // opening; -40 and 70000 are still stored while the timer already runs with 200.
        EXPECT_EQ(GetSetting(QStringLiteral("PDCtestPollInterval"), QStringLiteral("none")),
                  QString::fromLatin1(c.storedAtOpen ? c.storedAtOpen : "none"));
        // Closing ends the round, so the next call of window() reads the next stored value.
        closeAndDelete(&window());
        EXPECT_EQ(GetSetting(QStringLiteral("PDCtestPollInterval"), {}), QString::number(c.period));
    }
}

TEST_F(PdcWindowTest, UnusableRepliesKeepThePollAlternatingOnDBusAndABusJobSkipsTicks) {
    app::BusProtocol = app::ProtocolDBus;
    PdcWindow& w = window();
    link.replies = {hexBytes(kIdentity)};
    w.Cmd_Run_Click();
    ASSERT_TRUE(w.running());
    w.Tmr_PDC_Test_Timer();
    // A refusal and a reply with another first data byte are passed over: the requests still alternate.
    w.UpdatePDCdisplay(reply({1, 2, 3, 4, 5, 6, 7, 8}, 0xFF));
    w.UpdatePDCdisplay(reply({1, 2, 3, 4, 5, 6, 7, 8}, 0xA0, 1));
    w.Tmr_PDC_Test_Timer();
    {
        // The job holds the bus until the end of this block, so the tick after it can send again.
        const BusJob scan = link.beginBusJob();
        w.Tmr_PDC_Test_Timer();  // skipped while another job holds the bus
    }
    w.Tmr_PDC_Test_Timer();
    // Four ticks leave three frames. On this bus a frame has no sender and its length counts the
    // whole frame: 60 ^ 04 ^ 1B = 7F. Had either unusable reply counted as shown, the third frame
    // would be 1B again.
    EXPECT_EQ(link.sent, (QList<QByteArray>{hexBytes("60 04 1B 7F"), hexBytes("60 04 1B 7F"), hexBytes("60 05 53 00 36")}));
    EXPECT_EQ(texts(), QStringList(8, QString()));
}
