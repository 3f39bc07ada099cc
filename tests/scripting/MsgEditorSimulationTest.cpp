// The message editor on the real link in simulation mode: a transmitted frame comes back as its echo and is
// logged, shown and dispatched like bus traffic; a decoded one is logged and shown only. The help text follows a
// protocol change at once.
#include "link/LinkFixture.h"

#include "scripting/MsgEditorWindow.h"

#include "frame/widgets/OneInstanceWindow.h"
#include "support/FakeWindowHost.h"
#include "frame/TempLanguageFile.h"

#include <QDateTime>
#include <QLineEdit>

using namespace qm;
using namespace qmtest;

namespace {

const QString kList = QStringLiteral("80 LL BF 11 01 CK, W1000, 80 LL BF 11 00 CK");

class MsgEditorSimulation : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        simulate();
        consumers.scripting = true;  // the script engine's slot takes every dispatched frame
    }
    void TearDown() override {
        delete MsgEditorWindow::loaded();
        LinkTest::TearDown();
    }
    static qint64 msecsOf(const QString& timestamp) {
        return QDateTime::fromString(timestamp, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toMSecsSinceEpoch();
    }

    FakeWindowHost host;
};

TEST_F(MsgEditorSimulation, TransmittedFramesComeBackAsEchoesAboutASecondApart) {
    MsgEditorWindow* editor = MsgEditorWindow::instance();
    editor->Txt_IbusMsg->setText(kList);
    const qint64 beforeFirstSend = QDateTime::currentMSecsSinceEpoch();
    editor->Cmd_TransmitMsg_Click();
    ASSERT_TRUE(waitUntil([&] { return live.items.size() == 2; }));

    EXPECT_EQ(live.items[0].hex, QStringLiteral("80 04 BF 11 01 2B"));
    EXPECT_EQ(live.items[1].hex, QStringLiteral("80 04 BF 11 00 2A"));
    // An echo is stamped when it is read, which a busy machine may delay: the second frame's echo is measured from
    // before the first frame left, since the wait entry holds the second frame back a full second from that send.
    EXPECT_GE(msecsOf(live.items[0].timestamp), beforeFirstSend);
    EXPECT_GE(msecsOf(live.items[1].timestamp) - beforeFirstSend, 1000);
    EXPECT_EQ(rawLines(), (QStringList{"80 04 BF 11 01 2B", "80 04 BF 11 00 2A"}));
    EXPECT_EQ(consumers.calls, (QStringList{"executeOnEvent 80 04 BF 11 01 2B", "executeOnEvent 80 04 BF 11 00 2A"}))
        << "echoes are dispatched like received frames";
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(MsgEditorSimulation, DecodedFramesAreLoggedAndShownButNeverSentOrDispatched) {
    MsgEditorWindow* editor = MsgEditorWindow::instance();
    editor->Txt_IbusMsg->setText(kList);
    QElapsedTimer clock;
    clock.start();
    editor->Cmd_DecodeMsg_Click();
    EXPECT_GE(clock.elapsed(), 950) << "the wait entry waits on Decode too";
    pumpFor(150);  // an echo would be back by now

    ASSERT_EQ(live.items.size(), 2u);
    EXPECT_EQ(live.items[0].hex, QStringLiteral("80 04 BF 11 01 2B"));
    EXPECT_EQ(live.items[1].hex, QStringLiteral("80 04 BF 11 00 2A"));
    EXPECT_EQ(rawLines(), (QStringList{"80 04 BF 11 01 2B", "80 04 BF 11 00 2A"}));
    EXPECT_TRUE(consumers.calls.isEmpty());
    EXPECT_TRUE(engine().TestRxBuffer.empty()) << "nothing was sent";
}

TEST_F(MsgEditorSimulation, AProtocolChangeRewritesTheHelpTextAndWidensTheWindowAtOnce) {
    // A help line long enough to set the window's width, with the example list in it.
    const TempLanguageFile language({"187;Message E&ditor", "1902;%%", "1903;", "1904;",
                                     "1905;" + QString(40, QLatin1Char('x')) + " %% %% %%"});
    engine().setBusProtocol(app::ProtocolDBus);
    MsgEditorWindow* editor = MsgEditorWindow::instance();
    EXPECT_TRUE(editor->helpText().startsWith(QStringLiteral("80 04 00 84\r\n")));
    const int dbusWidth = editor->minimumWidth();

    engine().setBusProtocol(app::ProtocolIK);
    EXPECT_TRUE(editor->helpText().startsWith(QStringLiteral("80 04 BF 11 01 2B\r\n")));
    EXPECT_TRUE(editor->helpText().endsWith(QStringLiteral("80 04 BF 11 01 2B,   3B LL BF 02 40 CK")));
    EXPECT_GT(editor->minimumWidth(), dbusWidth);
    EXPECT_GE(editor->width(), editor->minimumWidth());
}

}  // namespace
