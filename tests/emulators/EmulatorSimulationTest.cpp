// The emulator windows on the real link in simulation mode: frames sent to them come back as echoes and reach
// the open windows through the frame listeners, odd frames never stop the dispatch, and what the windows send is
// logged and shown as echoes.
#include "link/LinkFixture.h"

#include "emulators/CheckControlWindow.h"
#include "emulators/EmuButton.h"
#include "emulators/K1200Window.h"
#include "emulators/MflWindow.h"
#include "emulators/MidWindow.h"
#include "bus/Frame.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace qm;
using namespace qmtest;

namespace {

QByteArray frame(quint8 sender, quint8 receiver, const QByteArray& data) {
    return buildSerialPacket(sender, receiver, data, app::ProtocolIK);
}

class EmulatorSimulation : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        simulate();
        consumers.scripting = true;  // the last taker of every dispatched frame
    }
    void TearDown() override {
        delete K1200Window::loaded();
        delete CheckControlWindow::loaded();
        delete MflWindow::loaded();
        delete MidWindow::loaded();
        LinkTest::TearDown();
    }
    // The frame goes out and its echo comes back to the dispatch.
    void transmit(const QByteArray& f) {
        const size_t before = live.items.size();
        engine().comSendTxMsg(f);
        ASSERT_TRUE(waitUntil([&] { return live.items.size() > before; }));
    }
    bool scriptGot(const QByteArray& f) const {
        return consumers.calls.contains(QStringLiteral("executeOnEvent ") + BytesToHex(f));
    }
    QStringList liveHex() const {
        QStringList l;
        for (const auto& item : live.items) l.append(item.hex);
        return l;
    }
};

TEST_F(EmulatorSimulation, TheK1200ShowsTheRadiosTextAndAnswersItsReset) {
    K1200Window* w = K1200Window::instance();
    const QByteArray text = frame(0x68, 0x80, QByteArray("\x23\x40\x20", 3) + "ABCDEFGH12 TP   ");
    transmit(text);
    ASSERT_TRUE(waitUntil([&] { return w->Display->text() == QStringLiteral("ABCDEFG.H"); }));
    EXPECT_EQ(w->DisplayMem->text(), QStringLiteral("1"));
    EXPECT_EQ(w->DisplayTP->text(), QStringLiteral("TP\n"));
    // Switched on first: its four frames come back as echoes.
    ASSERT_TRUE(waitUntil([&] { return live.items.size() >= 5; }));
    EXPECT_EQ(liveHex().mid(1, 4), (QStringList{"80 04 BF 02 01 38", "80 03 68 01 EA", "80 05 BF 18 00 00 22",
                                                "80 04 BF 11 03 29"}));
    EXPECT_TRUE(scriptGot(text)) << "the later takers still get the frame";

    // A frame too short for its text is shown as far as it goes and passed on.
    const QByteArray shortText = frame(0x68, 0x80, QByteArray("\x23\x40\x20", 3) + "AB");
    transmit(shortText);
    ASSERT_TRUE(waitUntil([&] { return scriptGot(shortText); }));
    EXPECT_EQ(w->Display->text(), QStringLiteral("AB      "));

    transmit(frame(0x68, 0xBF, QByteArray("\x02\x01", 2)));
    ASSERT_TRUE(waitUntil([&] { return liveHex().endsWith(QStringLiteral("80 04 BF 02 01 38")); }));

    // While it is open the K1200 buttons have their names in the decoded lines.
    QTest::mouseClick(w->Cmd_Button[9], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return liveHex().endsWith(QStringLiteral("80 06 68 31 00 00 49 96")); }));
    EXPECT_TRUE(live.items.back().decoded.contains(QStringLiteral("FM"))) << live.items.back().decoded.toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty());

    w->close();
    EXPECT_EQ(K1200Window::loaded(), nullptr);
    const qsizetype before = live.items.size();
    transmit(frame(0x68, 0xBF, QByteArray("\x02\x01", 2)));
    pumpFor(150);
    EXPECT_EQ(live.items.size(), before + 1) << "a closed window answers nothing";
}

// The K1200 window's routes in the link's registry are what the decoder asks: open, close and open again.
TEST_F(EmulatorSimulation, TheDecoderNamesTheK1200ButtonsExactlyWhileItsWindowIsOpen) {
    const QByteArray fmPressed = frame(0x80, 0x68, QByteArray("\x31\x00\x00\x09", 4));
    const auto decoded = [&] {
        transmit(fmPressed);
        return live.items.back().decoded;
    };
    const QString plain = QStringLiteral("! IKE  --> RAD : Button, Button_9_pressed");
    const QString named = QStringLiteral("! IKE  --> RAD : Button, FM_pressed");

    EXPECT_EQ(decoded(), plain);
    EXPECT_FALSE(currentBusOptions().k1200Open);
    K1200Window::instance();
    EXPECT_EQ(decoded(), named);
    EXPECT_TRUE(currentBusOptions().k1200Open) << "the viewer decodes with the link's options";
    K1200Window::loaded()->close();
    EXPECT_EQ(decoded(), plain);
    K1200Window::instance();
    EXPECT_EQ(decoded(), named);
}

TEST_F(EmulatorSimulation, TheCheckControlDisplayShowsItsTextThenClears) {
    SaveSetting(QStringLiteral("appCCemuClearScreenAfterTime_ms"), 400);
    CheckControlWindow* w = CheckControlWindow::instance();
    const QByteArray text = frame(0x30, 0x80, QByteArray("\x1A\x35\x01", 3) + "CHECK LIGHTS");
    transmit(text);
    ASSERT_TRUE(waitUntil([&] { return w->CCtext->text() == QStringLiteral("<CHECK LIGHTS        >"); }));
    ASSERT_TRUE(waitUntil([&] { return w->CCtext->text() == QStringLiteral("<                    >"); }));
    EXPECT_TRUE(scriptGot(text));

    // Too short to read: passed over, and on to the later takers.
    const QByteArray shortFrame = frame(0x30, 0x80, QByteArray("\x1A\x35", 2));
    transmit(shortFrame);
    ASSERT_TRUE(waitUntil([&] { return scriptGot(shortFrame); }));
    EXPECT_EQ(w->CCtext->text(), QStringLiteral("<                    >"));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    QTest::mouseClick(w->Btn[CheckControlWindow::kCheck], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return liveHex().endsWith(QStringLiteral("80 04 FF 57 41 6D")); }));
}

TEST_F(EmulatorSimulation, WheelAndMidFramesComeBackAsEchoes) {
    MflWindow* wheel = MflWindow::instance();
    QTest::mouseClick(wheel->button(17), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return liveHex().contains(QStringLiteral("50 04 68 32 11 1F")); }));

    MidWindow::instance(QStringLiteral("R"));
    ASSERT_TRUE(waitUntil([&] { return liveHex().contains(QStringLiteral("A0 03 68 01 CA")); }));
    EXPECT_TRUE(liveHex().contains(QStringLiteral("A0 04 BF 02 01 18")));
    EXPECT_TRUE(rawLines().contains(QStringLiteral("50 04 68 32 11 1F"))) << "logged like bus traffic";
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

}  // namespace
