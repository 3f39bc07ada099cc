// The monitor on the real link in simulation mode: listening at open it sends nothing; once it talks, its frames
// come back as echoes, are logged and dispatched, and the echo of its own monitor command lights its LCD; a status
// request typed by hand is answered.
#include "ObmLinkFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>

using namespace qm;
using namespace qmtest;

namespace {

class ObmSimulation : public ObmOnTheLink {
protected:
    bool logged(const QString& hex) const { return rawLines().contains(hex); }
};

TEST_F(ObmSimulation, EchoesAreLoggedTheMonitorCommandLightsTheLcdAndRequestsAreAnswered) {
    BmbtWindow* w = BmbtWindow::instance();
    w->show();
    pumpFor(100);
    EXPECT_EQ(rawLines(), QStringList{}) << "listening at open";
    w->Chk_ListenOnly->setChecked(false);
    ASSERT_TRUE(waitUntil([&] { return logged(QStringLiteral("F0 03 68 01 9A")); }));
    EXPECT_EQ(rawLines().mid(0, 2), (QStringList{"F0 04 BF 02 01 48", "F0 03 68 01 9A"}));

    // The LCD goes dark on the GT's off command, as it comes back through the dispatch.
    engine().comSendTxMsg(QByteArray::fromHex("3B04F04F0080"));
    ASSERT_TRUE(waitUntil([&] { return !w->LcdOn; }));

    // A key pressed on the dark LCD: its press, then the GT's on command, whose echo lights the LCD.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w->Cmd_Button[0x11], &down);
    ASSERT_TRUE(waitUntil([&] { return w->LcdOn; }));
    EXPECT_TRUE(logged(QStringLiteral("F0 04 3B 48 11 96")));
    EXPECT_TRUE(logged(QStringLiteral("3B 04 F0 4F 10 90")));
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(w->Cmd_Button[0x11], &up);

    // A status request transmitted by hand is answered as the monitor answers.
    engine().comSendTxMsg(QByteArray::fromHex("6803F0019A"));
    EXPECT_TRUE(waitUntil([&] { return logged(QStringLiteral("F0 04 68 02 30 AE")); }));

    // Closed, the window takes no more frames.
    w->close();
    const int before = int(rawLines().size());
    engine().comSendTxMsg(QByteArray::fromHex("6803F0019A"));
    pumpFor(200);
    EXPECT_EQ(rawLines().size(), before + 1) << "only the request's echo; no answer";
}

}  // namespace
