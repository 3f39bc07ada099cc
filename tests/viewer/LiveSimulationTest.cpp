// End to end in simulation mode: a request's echo and its canned reply come through the bus link into the
// live-data viewer as records 1 and 2, raw and decoded.
#include "ViewerTestSupport.h"

#include "bus/Decoder.h"
#include "bus/Frame.h"
#include "frame/ByteText.h"
#include "link/LinkEngine.h"

#include <QDeadlineTimer>

using namespace qm;
using qmtest::SilentShell;
using qmtest::ViewerTest;

namespace {

QByteArray withChecksum(const char* hex) {
    QByteArray frame = HexToBytes(QString::fromLatin1(hex));
    frame.append(char(calcXorChecksum(frame)));
    return frame;
}

bool waitFor(const std::function<bool()>& done, int ms = 3000) {
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

TEST_F(ViewerTest, SimulatedRequestShowsItsEchoAndCannedReplyAsLiveRecords) {
    app::SimulationMode = true;
    app::BusProtocol = app::ProtocolIK;
    SilentShell shell;
    LinkEngine link(shell);
    FileViewer* v = shownLiveViewer();
    ASSERT_EQ(link.liveView(), v);
    link.BusIdleTime = 1000;
    link.startBusTimers();

    const QByteArray request = buildSerialPacket(0x3F, 0x68, QByteArray(1, '\0'));
    const QByteArray canned = withChecksum("68 0A 3F A0 88 88 12 34 56 78 90");
    const QByteArray reply =
        link.comSendTxGetRx(0x3F, 0x68, QByteArray(1, '\0'), true, 0x3F, true, 0xA0, BytesToHex(canned));
    ASSERT_EQ(reply, canned);
    ASSERT_TRUE(waitFor([&] { return v->counters().totalRecords >= 2; }));

    FlexGrid* g = v->MSFlexGrid1;
    ASSERT_EQ(g->Rows() - 1, 2);
    const struct {
        int row;
        QByteArray frame;
        const char* from;
        const char* to;
    } records[] = {{1, request, "DIA", "RAD"}, {2, canned, "RAD", "DIA"}};
    QString text;
    for (const auto& r : records) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(g->TextMatrix(r.row, 0), QString::number(r.row));
        EXPECT_EQ(g->TextMatrix(r.row, 2), BytesToHex(r.frame));
        EXPECT_EQ(g->TextMatrix(r.row, 3), QString::fromLatin1(r.from));
        EXPECT_EQ(g->TextMatrix(r.row, 4), QString::fromLatin1(r.to));
        const QString stamp = g->TextMatrix(r.row, 1);
        text += stamp + QStringLiteral(":  ") + BytesToHex(r.frame) + QLatin1Char('\n') + stamp +
                QStringLiteral(":  ") + describeMessage(r.frame) + QLatin1Char('\n');
    }
    EXPECT_EQ(g->TextMatrix(2, 5), QStringLiteral("Diagnostic command acknowledged"));
    EXPECT_EQ(v->Text1->toPlainText(), text);

    // Closed, the viewer takes no more records.
    v->close();
    EXPECT_EQ(link.liveView(), nullptr);
}

}  // namespace
