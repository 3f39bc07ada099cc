// Replaying capture files through the link's receive path: chunking by the setting, simulation mode, frames cut
// across chunks, a real capture in any chunk size, the buffer resolved at the end, hex text files, failures and
// Cancel.
#include "ViewerTestSupport.h"
#include "support/RecordingShell.h"

#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "link/LinkEngine.h"
#include "support/ErrorMatchers.h"
#include "support/EventWait.h"
#include "support/FileBytes.h"
#include "support/Frames.h"
#include "support/TestData.h"
#include "viewer/CaptureReplay.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using namespace qm;
using qmtest::RecordingShell;
using qmtest::ViewerTest;

namespace {

// Collects what the link gives its live view slot: whole frames in one list, discarded bytes in
// another, each in order of arrival. Tests read the lists after the replay, or clear them between
// cases, since nothing here empties them.
class RecordingLiveView : public FrameListener {
public:
    // The discarded flag is tested as a bit of the kind, so other bits may be set beside it. The
    // mode is noted for discarded items too, so `simulation` is as long as the two other lists
    // together.
    void takeFrame(const ReceivedFrame& f) override {
        (f.kind & qmItemDiscarded ? discarded : frames).append(f.received);
        simulation.append(app::SimulationMode);
    }
    QList<QByteArray> frames;
    QList<QByteArray> discarded;
    QList<bool> simulation;  // the mode as each frame arrived
};

// Gives each test a link on the I/K bus with simulation off, verbose tracing on and `live`
// registered as its listener. The registration belongs to one engine: a test that replaces `link`
// must register `live` again if it wants to see frames.
class CaptureReplayTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        app::BusProtocol = app::ProtocolIK;
        app::SimulationMode = false;
        app::VerboseDebugMode = true;  // the chunk trace lines show what is handed over
        link = std::make_unique<LinkEngine>(shell);
        liveRegistration = link->frameListeners().add(FrameSlot::LiveView, {}, live);
    }
    // The link goes first, then a progress window that is still loaded is cancelled, so that none
    // is carried into the next test. After a replay that closed its window there is nothing to
    // cancel.
    void TearDown() override {
        link.reset();
        if (ProgressBarWindow* w = ProgressBarWindow::loaded()) w->Cmd_Cancel_Click();
    }

    // Returns the full path in the test's temporary folder, ready to be given to readBinFile.
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        return qmtest::writeFileBytes(dir.filePath(name), bytes);
    }

    // The chunk sizes read, from the trace lines, and how many chunks reached the receive path.
    QList<int> chunksRead(const QString& extension = QStringLiteral("BIN")) const {
        // The extension becomes part of the pattern, and the anchors demand the whole line: "!
        // Read 44 bytes from BIN file" gives 44 for "BIN" and nothing for "HEX". Tests that switch
        // the verbose mode off do not use these helpers.
        const QRegularExpression re(QStringLiteral("^! Read (\\d+) bytes from %1 file$").arg(extension));
        QList<int> sizes;
        for (const QString& line : log.lines)
            if (const auto m = re.match(line); m.hasMatch()) sizes.append(m.captured(1).toInt());
        return sizes;
    }
    // Counts lines equal to this text. Compared with the number of sizes from chunksRead, it shows
    // whether a chunk was read but not handed over.
    qsizetype chunksHandedOver() const { return log.lines.count(QStringLiteral("! dataBufferUpdater running...")); }

    QTemporaryDir dir;
    RecordingShell shell;
    RecordingLiveView live;
    std::unique_ptr<LinkEngine> link;
    FrameRegistration liveRegistration;
};

TEST_F(CaptureReplayTest, ChunksFollowTheSetting) {
    // 300 is no multiple of the default 128, so the last chunk is a short one: 128 + 128 + 44. A
    // setting of 100 divides it evenly and must not lead to an empty fourth chunk.
    const QByteArray capture = qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_1.bin")).left(300);
    ASSERT_EQ(capture.size(), 300);
    const QString path = writeFile(QStringLiteral("part.bin"), capture);
    const struct {
        const char* setting;  // nullptr: not set
        QList<int> chunks;
    } cases[] = {{nullptr, {128, 128, 44}},
                 {"0", {128, 128, 44}},
                 {"100", {100, 100, 100}},
                 {"1000", {300}},
                 {"1", QList<int>(300, 1)},
                 // Not a usable size: the default, never an error.
                 {"-5", {128, 128, 44}},
                 {"abc", {128, 128, 44}},
                 {"1e308", {128, 128, 44}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "not set");
        // Deleted before each case, or the "not set" case would depend on a value stored earlier.
        DeleteSetting(QStringLiteral("AppBINfileReadChunkSize"));
        if (c.setting) SaveSetting(QStringLiteral("AppBINfileReadChunkSize"), QString::fromLatin1(c.setting));
        log.lines.clear();
        // `live` is not registered with this new engine, so the checks below rest on the log lines
        // alone.
        link = std::make_unique<LinkEngine>(shell);  // an empty receive buffer for each case

        readBinFile(*link, path);

        EXPECT_EQ(chunksRead(), c.chunks);
        EXPECT_EQ(chunksHandedOver(), c.chunks.size());
        // When the line is missing, indexOf gives -1 and value(-1) an empty string, so the check
        // fails and shows the expected text instead of reading outside the list.
        EXPECT_EQ(log.lines.value(log.lines.indexOf(QStringLiteral("! Binary data read from:  ") + path)),
                  QStringLiteral("! Binary data read from:  ") + path);
        EXPECT_FALSE(ProgressBarWindow::isShown());
    }
}

TEST_F(CaptureReplayTest, FailuresReachTheCallerBeforeAnyByteIsHandedOver) {
    // The first line is a complete frame, as 50 ^ 04 ^ 68 ^ 32 ^ 11 = 1F, and the bad digit comes
    // only in the second. An empty `live.frames` therefore shows that the good part of the text
    // was not replayed before the error.
    const QString notHex = writeFile(QStringLiteral("bad.HEX"), "50 04 68 32 11 1F\r\n50 04 6G 32");
    const struct {
        const char* name;
        QString path;
        qint64 chunkSize;
        qint32 number;
        bool logged;  // the "read from" line was written before the failure
    } cases[] = {{"text that is not hex", notHex, 128, err::TypeMismatch, false},
                 {"file that cannot be read", dir.filePath(QStringLiteral("gone.bin")), 128, 75, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveSetting(QStringLiteral("AppBINfileReadChunkSize"), c.chunkSize);
        log.lines.clear();
        const auto raised = qmtest::raisedBy([&] { readBinFile(*link, c.path); });
        ASSERT_TRUE(raised.has_value());
        EXPECT_EQ(raised->number(), c.number);
        EXPECT_TRUE(raised->source().startsWith(QStringLiteral("readBinFile."))) << raised->source();
        EXPECT_EQ(chunksHandedOver(), 0);
        EXPECT_TRUE(live.frames.isEmpty());
        EXPECT_EQ(log.lines.contains(QStringLiteral("! Binary data read from:  ") + c.path), c.logged);
        // The error leaves readBinFile by way of raisedBy, so the mode must be restored on the
        // failing path as well as at a normal end.
        EXPECT_FALSE(app::SimulationMode) << "switched off again";
        EXPECT_FALSE(ProgressBarWindow::isShown());
    }
    // The error names the file that is not hex.
    const auto raised = qmtest::raisedBy([&] { readBinFile(*link, notHex); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_TRUE(raised->description().contains(QStringLiteral("bad.HEX")));
}

TEST_F(CaptureReplayTest, EmptyFileLogsTheFileOnly) {
    // With no bytes there is no chunk to hand over, yet the file counts as read: its name is
    // logged and no error is raised.
    const QString path = writeFile(QStringLiteral("empty.bin"), {});
    readBinFile(*link, path);
    EXPECT_FALSE(app::SimulationMode);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! Binary data read from:  ") + path));
    EXPECT_EQ(chunksHandedOver(), 0);
    EXPECT_FALSE(ProgressBarWindow::isShown());
}

TEST_F(CaptureReplayTest, TheReplayRunsInSimulationAndLeavesTheModeAndItsSettingAsTheyWere) {
    const QString path = writeFile(QStringLiteral("one.bin"), qmtest::frameOf("50 04 68 32 11"));
    for (const bool onBefore : {false, true}) {
        // The cast gives the three items one type; a bare nullptr beside string literals would not
        // form a list the loop can run over. The stored value is varied apart from the mode, so
        // some cases have the two disagreeing, and the replay must not bring them into line.
        for (const char* stored : {static_cast<const char*>(nullptr), "0", "1"}) {
            SCOPED_TRACE(QStringLiteral("simulation %1, stored %2").arg(onBefore).arg(stored ? stored : "nothing")
                             .toStdString());
            app::SimulationMode = onBefore;
            // The shell's check mark is set by hand to agree with the mode, and the change counter
            // is cleared afterwards, so it counts only what the replay does.
            shell.simulationChecked = onBefore;
            DeleteSetting(QStringLiteral("AppTestMode"));
            if (stored) SaveSetting(QStringLiteral("AppTestMode"), QString::fromLatin1(stored));
            shell.simulationCheckChanges = 0;
            live.simulation.clear();

            readBinFile(*link, path);

            EXPECT_EQ(live.simulation, QList<bool>{true}) << "the frame came in simulation mode";
            EXPECT_EQ(app::SimulationMode, onBefore);
            EXPECT_EQ(shell.simulationChecked, onBefore);
            EXPECT_EQ(shell.simulationCheckChanges, onBefore ? 0 : 2);  // on for the replay, off at its end
            // The default "-" tells a setting that is absent from one stored as "0": a replay that
            // wrote the setting where none was would fail here.
            EXPECT_EQ(GetSetting(QStringLiteral("AppTestMode"), QStringLiteral("-")),
                      stored ? QString::fromLatin1(stored) : QStringLiteral("-"));
        }
    }
}

TEST_F(CaptureReplayTest, AFrameSplitAcrossChunksIsCutOnce) {
    const QByteArray first = qmtest::frameOf("50 04 68 32 11");
    const QByteArray second = qmtest::frameOf("68 05 18 38 00 00");
    SaveSetting(QStringLiteral("AppBINfileReadChunkSize"), 4);
    readBinFile(*link, writeFile(QStringLiteral("split.bin"), first + second));

    // 6 + 7 = 13 bytes in chunks of 4. The first frame ends in the middle of the second chunk, the
    // second frame starts in that same chunk, and its checksum comes alone in the last one.
    EXPECT_EQ(chunksRead(), QList<int>({4, 4, 4, 1}));
    EXPECT_EQ(live.frames, QList<QByteArray>({first, second}));
    EXPECT_EQ(link->framesCut(), 2);
}

TEST_F(CaptureReplayTest, ARealCaptureComesOutFrameByFrame) {
    app::VerboseDebugMode = false;
    const QString path = qmtest::testDataPath(QStringLiteral("ibus/BMW_IBUS_1.bin"));
    const QList<QByteArray> expected =
        qmtest::captureFrames(qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_1.bin")));
    // Pins the test data itself, so that a changed or badly parsed capture fails here and not as a
    // puzzling difference below.
    ASSERT_EQ(expected.size(), 229);

    readBinFile(*link, path);

    EXPECT_EQ(live.frames, expected);
    // The same frame may occur more than once in the capture, so its hex line must be logged as
    // often as it occurs, neither once nor twice for each.
    EXPECT_TRUE(link->DataBuffer().isEmpty());
    // Each frame is logged as its raw line and its decoded line.
    EXPECT_EQ(log.lines.count(BytesToHex(expected.first())), expected.count(expected.first()));
}

// A window that lets events run while a frame is dispatched to it may start a replay then: the replay waits for
// the dispatch to end and hands over every frame.
TEST_F(CaptureReplayTest, AReplayStartedInsideADispatchHandsOverEveryFrame) {
    app::VerboseDebugMode = false;
    const QString path = qmtest::testDataPath(QStringLiteral("ibus/BMW_IBUS_1.bin"));
    const QList<QByteArray> capture =
        qmtest::captureFrames(qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_1.bin")));
    // This local hides the fixture's `live`, which is why the recorder is reached through
    // `this->live` below.
    const QByteArray live = qmtest::frameOf("50 04 68 32 11");
    bool started = false;
    const FrameRegistration opener =
        link->frameListeners().add(FrameSlot::ScriptEngine, {}, [&](const ReceivedFrame&) {
            // The replayed frames come to this listener too. Only the first call starts a replay;
            // without this guard each replayed frame would start another.
            if (std::exchange(started, true)) return;
            readBinFile(*link, path);
            QCoreApplication::processEvents();
        });

    link->dataBufferUpdaterFromFile(live);

    ASSERT_TRUE(started);
    // The replay may still be handing over frames when the outer call returns, so the test lets
    // events run until all have come: the one that set it off and the 229 of the capture.
    ASSERT_TRUE(qmtest::waitUntil([&] { return this->live.frames.size() == 1 + capture.size(); }))
        << this->live.frames.size();
    // The frame whose dispatch started the replay comes first, and the capture follows in its own
    // order, with nothing mixed in.
    EXPECT_EQ(this->live.frames.mid(1), capture);
}

TEST_F(CaptureReplayTest, AnyChunkSizeGivesTheSameFramesAndTheEndResolvesTheBuffer) {
    app::VerboseDebugMode = false;
    // Real frames with text inserted among them, then two stray bytes that read as a length in front of a last
    // complete frame: only the end of the replay lets that frame out.
    const QByteArray last = qmtest::frameOf("3F 03 68 00");
    // 55 0C reads as the start of a frame of 0C + 2 = 14 bytes, but only 7 are there with the 5 of
    // `last`, so the link keeps waiting for more.
    const QString path = writeFile(QStringLiteral("messy.bin"),
                                   qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_MESSY.bin")) +
                                       qmtest::hexBytes("55 0C") + last);
    // The frames hidden in the messy capture are those of the third capture, so that file serves
    // as the expected result.
    QList<QByteArray> expected = qmtest::captureFrames(qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin")));
    expected.append(last);

    for (const int chunk : {1, 7, 128, 4096}) {
        SCOPED_TRACE(chunk);
        SaveSetting(QStringLiteral("AppBINfileReadChunkSize"), chunk);
        link = std::make_unique<LinkEngine>(shell);
        // The new engine has no listeners, so `live` is registered again; without this the lists
        // would stay empty.
        liveRegistration = link->frameListeners().add(FrameSlot::LiveView, {}, live);
        live.frames.clear();
        live.discarded.clear();

        readBinFile(*link, path);

        EXPECT_EQ(live.frames, expected);
        // Only the sum is compared, as the inserted text may be discarded in different pieces for
        // different chunk sizes.
        qsizetype discarded = 0;
        for (const QByteArray& bytes : live.discarded) discarded += bytes.size();
        EXPECT_EQ(discarded, 5523 + 2);
        // The two stray bytes must come as an item of their own, apart from the frame behind them.
        // With nothing discarded, value(-1) gives an empty array and the check fails without
        // reading outside the list.
        EXPECT_EQ(live.discarded.value(live.discarded.size() - 1), qmtest::hexBytes("55 0C"));
        EXPECT_TRUE(link->DataBuffer().isEmpty());
    }
}

TEST_F(CaptureReplayTest, AFrameTheFileEndsInTheMiddleOfIsDiscardedAtTheEnd) {
    const QByteArray frame = qmtest::frameOf("50 04 68 32 11");
    // The rest is 50 04 68: its length byte asks for 04 + 2 = 6 bytes and only 3 exist. The end of
    // the file settles that no more will come, and the three are discarded as one piece.
    readBinFile(*link, writeFile(QStringLiteral("cut.bin"), frame + frame.left(3)));
    EXPECT_EQ(live.frames, QList<QByteArray>({frame}));
    EXPECT_EQ(live.discarded, QList<QByteArray>({frame.left(3)}));
    EXPECT_TRUE(link->DataBuffer().isEmpty());
}

TEST_F(CaptureReplayTest, HexTextIsReplayedAsItsBytes) {
    const QByteArray first = qmtest::frameOf("50 04 68 32 11");
    const QByteArray second = qmtest::frameOf("68 05 18 38 00 00");
    // Mixes the forms a text may have: lower case with spaces, a line break and a tab between
    // frames, then upper case digits run together, and a line end at the close.
    const QString text = BytesToHex(first).toLower() + QStringLiteral("\r\n\t") + BytesToHex(second).remove(' ') +
                         QStringLiteral("\n");
    const QString path = writeFile(QStringLiteral("frames.hex"), text.toLatin1());

    readBinFile(*link, path);

    EXPECT_EQ(live.frames, QList<QByteArray>({first, second}));
    // Chunks are measured in decoded bytes, 6 + 7 = 13, not in characters of the text.
    EXPECT_EQ(chunksRead(QStringLiteral("HEX")), QList<int>({13}));
}

TEST_F(CaptureReplayTest, CancelEndsTheReplayAfterTheChunkInHand) {
    SaveSetting(QStringLiteral("AppBINfileReadChunkSize"), 1);
    const QString path = writeFile(QStringLiteral("long.bin"), QByteArray(50, '\x50'));
    // The timer can fire only when events are next handled, which happens inside readBinFile. By
    // then the progress window exists and one chunk has been handed over, so 1 of the 50 is
    // counted.
    QTimer::singleShot(0, [] {
        if (ProgressBarWindow* w = ProgressBarWindow::loaded()) w->Cmd_Cancel->click();
    });
    readBinFile(*link, path);
    EXPECT_EQ(chunksHandedOver(), 1);
    EXPECT_FALSE(ProgressBarWindow::isShown());
}

// A stopped replay's log would pass for the whole capture: its last line says how far it came. A replay that
// reaches the end says nothing of the kind.
TEST_F(CaptureReplayTest, AStoppedReplaysLogEndsWithWhereItStopped) {
    app::VerboseDebugMode = false;
    const QByteArray frame = qmtest::frameOf("50 04 68 32 11");
    QByteArray capture;
    for (int i = 0; i < 100; ++i) capture += frame;
    const QString path = writeFile(QStringLiteral("frames.bin"), capture);
    // Two whole frames, 12 bytes, in each chunk: stopping after the first leaves no part of a
    // frame behind, and both numbers in the stop line are exact.
    SaveSetting(QStringLiteral("AppBINfileReadChunkSize"), 2 * frame.size());
    const QString stopLine = QStringLiteral("! Replay stopped by the user: %1 of 600 bytes read, frames cut: %2");
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "to the end");
        log.lines.clear();
        live.frames.clear();
        if (cancel) {
            QTimer::singleShot(0, [] {
                if (ProgressBarWindow* w = ProgressBarWindow::loaded()) w->Cmd_Cancel->click();
            });
        }
        readBinFile(*link, path);
        // Must hold before last() is called below, which is not allowed on an empty list.
        ASSERT_FALSE(log.lines.isEmpty());
        if (cancel) {
            // Cancel was clicked in the first turn of events, after the first chunk.
            EXPECT_EQ(live.frames.size(), 2);
            // One chunk of 12 bytes out of 100 * 6 = 600, and the 2 frames cut from it.
            EXPECT_EQ(log.lines.last(), stopLine.arg(QStringLiteral("12")).arg(2));
        } else {
            EXPECT_EQ(live.frames.size(), 100);
            EXPECT_FALSE(log.lines.last().startsWith(QStringLiteral("! Replay stopped")))
                << log.lines.last().toStdString();
        }
    }
}

}  // namespace
