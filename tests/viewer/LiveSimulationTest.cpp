// End to end in simulation mode: a request's echo and its canned reply come through the bus link into the
// live-data viewer as records 1 and 2, raw and decoded; the bus log written meanwhile opens in a log viewer.
#include "link/LinkState.h"
#include "ViewerTestSupport.h"
#include "support/RecordingLoggingView.h"
#include "support/RecordingShell.h"

#include "bus/Decoder.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/LogSink.h"
#include "link/LinkEngine.h"
#include "support/Frames.h"
#include "viewer/BusLog.h"
#include "support/EventWait.h"
#include "support/TestData.h"

#include <QApplication>

#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <optional>

using namespace qm;
using qmtest::RecordingShell;
using qmtest::ViewerTest;

namespace {

TEST_F(ViewerTest, SimulatedRequestShowsItsEchoAndCannedReplyAsLiveRecords) {
    app::SimulationMode = true;
    app::BusProtocol = app::ProtocolIK;
    RecordingShell shell;
    LinkEngine link(shell);
    host.frames = &link;
    FileViewer* v = shownLiveViewer();
    ASSERT_TRUE(link.frameListeners().isActive(FrameSlot::LiveView));
    link.BusIdleTime = 1000;
    link.startBusTimers();

    // 0x24 is no device of the simulated car: the request's canned reply answers.
    const QByteArray request = buildSerialPacket(0x3F, 0x24, QByteArray(1, '\0'), qm::app::BusProtocol);
    const QByteArray canned = qmtest::frameOf("24 0A 3F A0 88 88 12 34 56 78 90");
    const QByteArray reply =
        link.request({.receiver = 0x24, .data = QByteArray(1, '\0'), .replyTo = 0x3F, .replyCommand = 0xA0,
                .simulatedReply = BytesToHex(canned)});
    ASSERT_EQ(reply, canned);
    ASSERT_TRUE(qmtest::waitUntil([&] { return v->counters().totalRecords >= 2; }));

    FlexGrid* g = v->MSFlexGrid1;
    ASSERT_EQ(g->Rows() - 1, 2);
    const struct {
        int row;
        QByteArray frame;
        const char* from;
        const char* to;
    } records[] = {{1, request, "DIA", "HKM"}, {2, canned, "HKM", "DIA"}};
    QString text;
    for (const auto& r : records) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(g->TextMatrix(r.row, 0), QString::number(r.row));
        EXPECT_EQ(g->TextMatrix(r.row, 2), BytesToHex(r.frame));
        EXPECT_EQ(g->TextMatrix(r.row, 3), QString::fromLatin1(r.from));
        EXPECT_EQ(g->TextMatrix(r.row, 4), QString::fromLatin1(r.to));
        const QString stamp = g->TextMatrix(r.row, 1);
        text += stamp + QStringLiteral(":  ") + BytesToHex(r.frame) + QLatin1Char('\n') + stamp +
                QStringLiteral(":  ") + describeMessage(r.frame, qm::currentBusOptions()) + QLatin1Char('\n');
    }
    EXPECT_EQ(g->TextMatrix(2, 5), QStringLiteral("Diagnostic command acknowledged"));
    EXPECT_EQ(v->Text1->toPlainText(), text);

    // Closed, the viewer takes no more records.
    v->close();
    EXPECT_FALSE(link.frameListeners().isActive(FrameSlot::LiveView));
}

// A shown live viewer taking its frames from a link of its own, made on the protocol given.
class LiveViewOnTheLink : public ViewerTest {
protected:
    FileViewer* shownOn(int protocol) {
        app::BusProtocol = protocol;
        link.emplace(shell);
        host.frames = &*link;
        return shownLiveViewer();
    }
    RecordingShell shell;
    std::optional<LinkEngine> link;
};

// A window that lets events run after every frame (the emulators do) must not have the live view painted once per
// frame: frames from the bus are shown together, a few times a second, and none is lost or reordered.
TEST_F(LiveViewOnTheLink, BusFramesReachTheLiveViewInBatchesNotOnePaintPerFrame) {
    FileViewer* v = shownOn(app::ProtocolIK);
    const QList<QByteArray> frames =
        qmtest::captureFrames(qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_1.bin"))).mid(0, 60);
    ASSERT_EQ(frames.size(), 60);

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } painted;
    v->MSFlexGrid1->viewport()->installEventFilter(&painted);
    v->Text1->viewport()->installEventFilter(&painted);
    QApplication::processEvents();
    painted.paints = 0;

    // One frame at a time, with events running after each, as an open emulator has it.
    for (const QByteArray& f : frames) {
        link->dataBufferUpdaterFromFile(f);
        QApplication::processEvents();
    }
    ASSERT_TRUE(qmtest::waitUntil([&] { return v->counters().totalRecords == 60; }));
    QApplication::processEvents();
    EXPECT_LE(painted.paints, 8);
    FlexGrid* g = v->MSFlexGrid1;
    ASSERT_EQ(g->Rows() - 1, 60);
    for (int row = 1; row <= 60; ++row) EXPECT_EQ(g->TextMatrix(row, 2), BytesToHex(frames[row - 1])) << row;
}

TEST_F(LiveViewOnTheLink, TheLiveViewsLastPanelNamesTheBusTheLinkIsSetTo) {
    FileViewer* v = shownOn(app::ProtocolDBus);
    EXPECT_EQ(v->statusPanelText(6), "d-bus");
    for (const auto& [protocol, text] : {std::pair{app::ProtocolIK, "i/k bus"}, std::pair{app::ProtocolAuto, "auto"},
                                         std::pair{app::ProtocolDBus, "d-bus"}}) {
        link->setBusProtocol(protocol);
        EXPECT_EQ(v->statusPanelText(6), text);
    }
}

TEST_F(ViewerTest, LogOfASimulatedSessionOpensWithEachFrameFollowedByItsDecodedLine) {
    QTemporaryDir data;
    const QByteArray previousData = qgetenv("QUILLMAR_DATA_DIR");
    qputenv("QUILLMAR_DATA_DIR", data.path().toLocal8Bit());
    app::SimulationMode = true;
    app::BusProtocol = app::ProtocolIK;

    qmtest::RecordingLoggingView loggingView;
    loggingView.multiProtocol = false;
    QString logPath;
    {
        BusLog busLog(loggingView);
        LogSink* previousSink = setLogSink(&busLog);
        busLog.setLogging(true, true);
        RecordingShell shell;
        LinkEngine link(shell);
        link.BusIdleTime = 1000;
        link.startBusTimers();
        const QByteArray canned = qmtest::frameOf("24 0A 3F A0 88 88 12 34 56 78 90");
        link.request({.receiver = 0x24, .data = QByteArray(1, '\0'), .replyTo = 0x3F, .replyCommand = 0xA0,
                .simulatedReply = BytesToHex(canned)});
        logPath = busLog.LogFile();
        busLog.closeLogFile();
        setLogSink(previousSink);
    }
    qputenv("QUILLMAR_DATA_DIR", previousData);

    FileViewer* v = makeViewer(qmLogFile, logPath);
    v->resize(900, 400);
    v->show();
    QApplication::processEvents();
    ASSERT_TRUE(v->FileIsIndexed);
    const FlexGrid* g = v->MSFlexGrid1;
    const QStringList frames = {BytesToHex(buildSerialPacket(0x3F, 0x24, QByteArray(1, '\0'), qm::app::BusProtocol)),
                                BytesToHex(qmtest::frameOf("24 0A 3F A0 88 88 12 34 56 78 90"))};
    int found = 0;
    for (int row = 1; row < g->Rows() - 1 && found < frames.size(); ++row) {
        if (g->TextMatrix(row, 2) != frames[found]) continue;
        SCOPED_TRACE(row);
        // The frame row is decoded into its columns; the decoded line follows as a comment row.
        EXPECT_FALSE(g->TextMatrix(row, 3).isEmpty());
        EXPECT_FALSE(g->TextMatrix(row, 5).isEmpty());
        EXPECT_TRUE(g->TextMatrix(row + 1, 2).isEmpty());
        EXPECT_EQ(g->TextMatrix(row + 1, 6), describeMessage(HexToBytes(frames[found]), qm::currentBusOptions()));
        ++found;
    }
    EXPECT_EQ(found, frames.size());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

}  // namespace
