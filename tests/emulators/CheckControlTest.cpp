// The check-control display: which frames it shows and how, its clear timer and its setting, and the frames of
// its CHECK and BC buttons.
#include "EmulatorFixture.h"

#include "emulators/CheckControlText.h"
#include "emulators/CheckControlWindow.h"
#include "emulators/EmuButton.h"
#include "frame/core/Settings.h"

#include <QLineEdit>

using namespace qm;
using namespace qmtest;

namespace {

// Tests store this setting before they first call window(), so that the window they get already
// works with the value.
const QString kClearKey = QStringLiteral("appCCemuClearScreenAfterTime_ms");
const QString kBlank22(22, QLatin1Char(' '));
// Both blank lines are 22 characters wide: one edge character, 20 for text, one edge character.
const QString kFramed = QLatin1Char('<') + QString(20, QLatin1Char(' ')) + QLatin1Char('>');

// Puts the command, 0x35, the flags and the text into an I/K frame from 0x30. The chain starts
// with a QByteArray, so each char is appended as a byte rather than added as an integer.
QByteArray ccFrame(quint8 receiver, quint8 command, quint8 flags, const QByteArray& text) {
    return buildSerialPacket(0x30, receiver, QByteArray(1, char(command)) + '\x35' + char(flags) + text, app::ProtocolIK);
}

class CheckControl : public EmulatorTest {
protected:
    // Runs before the base fixture is torn down, so no window outlives the fixture or reaches the
    // next test. Deleting null is harmless when a test opened none.
    ~CheckControl() override { delete CheckControlWindow::loaded(); }
    CheckControlWindow& window() { return *CheckControlWindow::instance(); }
};

TEST_F(CheckControl, TextFramesBecomeTheTwentyTwoCharacterLine) {
    struct Case {
        const char* name;
        QByteArray frame;
        // nullopt means the frame must be refused, which differs from an accepted frame without
        // text: that one gives a blank line.
        std::optional<QString> line;
    };
    const QString checkLights = QStringLiteral("CHECK LIGHTS");
    // Bit 0 of the flags alone picks the edges: 0x01 and 0x03 give < and >, 0x00 and 0xFE give
    // blanks. An empty text still makes a 7-byte frame (sender, length, receiver, command, 0x35,
    // flags, checksum), the shortest one shown here; 6 bytes are refused.
    const Case cases[] = {
        {"framed", ccFrame(0x80, 0x1A, 0x01, "CHECK LIGHTS"), QStringLiteral("<CHECK LIGHTS        >")},
        {"unframed", ccFrame(0x80, 0x1A, 0x00, "CHECK LIGHTS"), QStringLiteral(" CHECK LIGHTS         ")},
        {"command 23, other flag bits", ccFrame(0x30, 0x23, 0xFE, "A"), QStringLiteral(" A                    ")},
        {"command 52", ccFrame(0x80, 0x52, 0x03, "B"), QStringLiteral("<B                   >")},
        {"first 20 of 25", ccFrame(0x80, 0x1A, 0x01, "ABCDEFGHIJKLMNOPQRSTUVWXY"),
         QStringLiteral("<ABCDEFGHIJKLMNOPQRST>")},
        {"bus characters", ccFrame(0x80, 0x1A, 0x00, "\xA4\xA8"), QStringLiteral(" \u00E4\u00B0                   ")},
        {"control characters dropped before counting",
         ccFrame(0x80, 0x1A, 0x01, QByteArray("\x01\x0F" "ABCDEFGHIJKLMNOPQRST", 22)),
         QStringLiteral("<ABCDEFGHIJKLMNOPQRST>")},
        {"no text: blanks", ccFrame(0x80, 0x1A, 0x01, ""), kFramed},
        {"command 24 ignored", ccFrame(0x80, 0x24, 0x01, "TIME"), std::nullopt},
        {"6 bytes ignored", QByteArray("\x30\x04\x80\x1A\x35\x01", 6), std::nullopt},
        {"4 bytes ignored", QByteArray("\x30\x02\x80\x1A", 4), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CheckControlLine> shown = checkControlLine(c.frame);
        // The assertion leaves the test on a mismatch, so past the next line both optionals hold a
        // value and may be dereferenced.
        ASSERT_EQ(shown.has_value(), c.line.has_value());
        if (!shown) continue;
        EXPECT_EQ(shown->line, *c.line);
        EXPECT_EQ(shown->line.size(), 22);
    }
    // The cleared line keeps the edges of the text it replaces, so it depends on the same flag
    // bit.
    EXPECT_EQ(checkControlLine(ccFrame(0x80, 0x1A, 0x01, "X"))->cleared, kFramed);
    EXPECT_EQ(checkControlLine(ccFrame(0x80, 0x1A, 0x00, "X"))->cleared, kBlank22);
}

TEST_F(CheckControl, TheDisplayClearsToItsFrameAfterTheSetTimeRestartedByEachText) {
    SaveSetting(kClearKey, 300);
    CheckControlWindow& w = window();
    EXPECT_TRUE(w.CCtext->text().isEmpty());
    EXPECT_EQ(w.CCtext->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(w.CCtext->isReadOnly());

    w.showText(ccFrame(0x80, 0x1A, 0x01, "CHECK LIGHTS"));
    EXPECT_EQ(w.CCtext->text(), QStringLiteral("<CHECK LIGHTS        >"));
    // The texts come at about 0 and 200 ms and the check at 400 ms. With 300 ms set, the first
    // text's time would have run out at 300, while the restarted one lasts until 500.
    QTest::qWait(200);
    w.showText(ccFrame(0x80, 0x1A, 0x01, "OIL"));
    QTest::qWait(200);
    EXPECT_EQ(w.CCtext->text(), QStringLiteral("<OIL                 >")) << "the second text restarted the time";
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.CCtext->text() == kFramed; }, 2000));
    // Clearing happens once per text: the timer is off afterwards, and the refused frames below
    // must not start it again.
    EXPECT_FALSE(w.TmrCLS->enabled());

    // Frames that are not shown leave the line and its timer alone.
    w.showText(ccFrame(0x80, 0x24, 0x00, "TIME"));
    w.showText(QByteArray("\x30\x04\x80\x1A\x35", 5));
    EXPECT_EQ(w.CCtext->text(), kFramed);
    EXPECT_FALSE(w.TmrCLS->enabled());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(CheckControl, TheClearTimeSettingIsKeptWithinWhatTheTimerTakes) {
    struct Case {
        const char* stored;
        int interval;
    };
    // Values from 0 to 65535 are taken as they are. A missing, negative or larger value gives
    // 10000, while text that is no number counts as 0.
    const Case cases[] = {{nullptr, 10000}, {"2500", 2500}, {"0", 0},       {"-5", 10000},
                          {"65535", 65535}, {"65536", 10000}, {"abc", 0}, {"99999999999", 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        if (c.stored) SaveSetting(kClearKey, QString::fromLatin1(c.stored));
        else DeleteSetting(kClearKey);
        EXPECT_EQ(window().TmrCLS->interval(), c.interval);
        // The next case needs a new window, because the interval is checked right after window()
        // without any other call to reload the setting.
        delete CheckControlWindow::loaded();
    }
    SaveSetting(kClearKey, 0);
    window().showText(ccFrame(0x80, 0x1A, 0x01, "STAYS"));
    QTest::qWait(50);
    EXPECT_FALSE(window().TmrCLS->isTicking()) << "0 never clears";
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(CheckControl, CheckSendsPressAndReleaseAndBcOnlyItsPress) {
    CheckControlWindow& w = window();
    click(w.Btn[CheckControlWindow::kCheck]);
    // The release is the press with 0x40 added to its last data byte: 01 becomes 41. The final
    // byte is the XOR of those before it, so 2D becomes 6D. takeSent() also empties the record, so
    // each check sees only the latest clicks.
    EXPECT_EQ(takeSent(), (QStringList{"80 04 FF 57 01 2D", "80 04 FF 57 41 6D"}));
    click(w.Btn[CheckControlWindow::kBc]);
    EXPECT_EQ(takeSent(), QStringList{"80 04 FF 57 02 2E"});
    // The right mouse button too sends CHECK's release when it comes up.
    mouseDown(w.Btn[CheckControlWindow::kCheck], Qt::RightButton);
    mouseUp(w.Btn[CheckControlWindow::kCheck], Qt::RightButton);
    EXPECT_EQ(takeSent(), (QStringList{"80 04 FF 57 01 2D", "80 04 FF 57 41 6D"}));
    EXPECT_EQ(w.Btn[CheckControlWindow::kCheck]->text(), QStringLiteral("CHECK"));
    EXPECT_EQ(w.Btn[CheckControlWindow::kBc]->text(), QStringLiteral("BC"));
    EXPECT_TRUE(w.Btn[0]->isHidden());
    EXPECT_LT(w.Btn[CheckControlWindow::kBc]->x(), w.Btn[CheckControlWindow::kCheck]->x());
}

}  // namespace
