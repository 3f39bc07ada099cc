// The receive path with the bus log on: a real capture repeated to 500,000 frames arrives in 4 KiB receive events
// at the link's serial event and goes through frame cutting, decoding and both log lines into a real bus log file.
// Decoding the same frames alone, in the same run, is the yardstick.
#include "BenchSupport.h"
#include "support/RecordingLoggingView.h"

#include "bus/Decoder.h"
#include "frame/core/LogSink.h"
#include "frame/core/ProgramState.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"
#include "link/Seams.h"
#include "link/SerialPortIo.h"
#include "viewer/BusLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <deque>

namespace {

// QUILLMAR_BENCH_FRAMES sets another count (a shorter run under callgrind, for instruction counts).
const qsizetype kFrames = qEnvironmentVariableIsSet("QUILLMAR_BENCH_FRAMES")
                              ? qsizetype(qEnvironmentVariableIntValue("QUILLMAR_BENCH_FRAMES"))
                              : 500'000;
// The cuts ignore frame boundaries, so a frame can begin in one event and end in the next, and the
// engine has to carry the started part over.
constexpr qsizetype kEventBytes = 4096;
const QString kCapture = QStringLiteral("ibus/BMW_IBUS_3.bin");

// The main window's controls, doing nothing.
class QuietShell : public qm::MainShell {
public:
    QWidget* shellWidget() override { return nullptr; }
    bool IsLoading() const override { return false; }
    QString panelText(int) const override { return {}; }
    void setPanelText(int, const QString&) override {}
    bool panelEnabled(int) const override { return true; }
    void setPanelEnabled(int, bool) override {}
    void showStatusPanel4Text(const QString&, bool) override {}
    int comCount() const override { return 0; }
    QString comCaption(int) const override { return {}; }
    int comItemValue(int) const override { return 0; }
    void comInsert(int, const QString&, int) override {}
    void comRemove(int) override {}
    void comClear() override {}
    int comSelectedIndex() const override { return -1; }
    void setComSelectedIndex(int) override {}
    QString comSettingsText() const override { return {}; }
    void setComSettingsText(const QString&) override {}
    void setComPortText(const QString&, const QString&) override {}
    int busProtocolIndex() const override { return 1; }
    QString busProtocolEntry(int) const override { return {}; }
    void setWaitCursor(bool) override {}
    void setDBusMenusHidden(bool) override {}
    void setSimulationMenuChecked(bool) override {}
    void updateMainCaption() override {}
    void MDIForm_Resize() override {}
    void showBatteryVoltage(const QString&, int) override {}
};

// An open port whose every read returns the next queued piece.
class PiecePort : public qm::SerialPortIo {
public:
    // Filled by the benchmark just before it raises each receive event, and emptied from the front
    // by readAll().
    std::deque<QByteArray> pieces;

    int commPort() const override { return 1; }
    void setCommPort(int) override {}
    QString settings() const override { return QStringLiteral("9600,E,8,1"); }
    void setSettings(const QString&) override {}
    bool isOpen() const override { return true; }
    void open() override {}
    void close() override {}
    void setRts(bool) override {}
    // Each call hands over one whole piece and removes it. An empty queue gives an empty array, so
    // a further read within the same event finds nothing.
    QByteArray readAll() override {
        if (pieces.empty()) return {};
        QByteArray piece = std::move(pieces.front());
        pieces.pop_front();
        return piece;
    }
    void write(const QByteArray&) override {}
    qint64 bytesAvailable() const override { return 0; }
};

// A stream with no frames marks a failed set-up, and both benchmarks return on it before their
// timed loop.
struct Stream {
    QList<QByteArray> frames;
    std::vector<QByteArray> events;
    qint64 logBytes = 0;  // both lines of every frame, stamps and line ends included
};

// The capture repeated to kFrames frames, cut into receive events, and the bytes its log lines take.
Stream makeStream(benchmark::State& state) {
    Stream s;
    // A value that is not a number also ends up here, because Qt reads it as 0.
    if (kFrames <= 0) {
        qmbench::fail(state, "QUILLMAR_BENCH_FRAMES must be a positive count");
        return s;
    }
    const QList<QByteArray> capture = qmbench::captureFramesOrFail(state, kCapture);
    if (capture.isEmpty()) return s;
    s.frames = qmbench::repeatedFrames(capture, kFrames);
    QByteArray all;
    for (const QByteArray& f : s.frames) all.append(f);
    // mid() stops at the end of the data, so the last event may be shorter: 10,000 bytes give
    // pieces of 4096, 4096 and 1808.
    for (qsizetype at = 0; at < all.size(); at += kEventBytes) s.events.push_back(all.mid(at, kEventBytes));
    constexpr qint64 kStampAndLineEnd = 26 + 2;
    std::vector<qint64> perFrame;
    const qm::BusOptions options = qm::currentBusOptions();
    // A frame of n bytes takes 3n - 1 characters as hex pairs with a blank between them. Six bytes
    // with a decoded text of 20 characters make 56 + 17 + 20 = 93. Each captured frame is decoded
    // just once here, and the loop below reuses its size for every repeat.
    for (const QByteArray& f : capture)
        perFrame.push_back(2 * kStampAndLineEnd + f.size() * 3 - 1 + qm::describeMessage(f, options).size());
    // The index wraps round the capture: with 3 captured frames and 7 wanted, the sizes added are
    // those of 0, 1, 2, 0, 1, 2, 0.
    for (qsizetype n = 0; n < kFrames; ++n) s.logBytes += perFrame[size_t(n % capture.size())];
    return s;
}

void BM_ReceivePathToBusLog(benchmark::State& state) {
    const Stream stream = makeStream(state);
    if (stream.frames.isEmpty()) return;
    QuietShell shell;
    auto port = std::make_unique<PiecePort>();
    // The engine takes ownership of the port, so this reference is the way to keep feeding it and
    // is good only while the engine holds it.
    PiecePort& pieces = *port;
    qm::LinkEngine engine(shell, std::move(port));
    qmtest::RecordingLoggingView view;
    qm::BusLog log(view);
    // The sink is global and log is a local, so the previous sink must be put back before this
    // function returns, or the pointer would dangle.
    qm::LogSink* previous = qm::setLogSink(&log);

    for (auto _ : state) {
        state.PauseTiming();
        log.setLogging(true, true);
        const QString path = log.LogFile();
        // Taken before the first frame, so that what the file already holds is not counted as
        // frame lines.
        const qint64 headerBytes = QFile(path).size();
        // The engine outlives the iterations and its count runs on, so each pass is judged by the
        // difference.
        const qint64 cutBefore = engine.framesCut();
        state.ResumeTiming();

        for (const QByteArray& event : stream.events) {
            // Qt shares the array's data, so queueing a piece copies no 4 KiB block inside the
            // timed part.
            pieces.pieces.push_back(event);
            engine.MSComm1_OnComm(qm::comev::Receive);
        }
        // Closing is timed too, and it must come before the size is read below, so that the file
        // is complete by then.
        log.closeLogFile();

        state.PauseTiming();
        const qint64 written = QFile(path).size() - headerBytes;
        QFile::remove(path);
        // The byte count is compared only if the frame count was right.
        const bool ok = qmbench::expectCount(state, "frames cut", engine.framesCut() - cutBefore, kFrames) &&
                        qmbench::expectCount(state, "log bytes written", written, stream.logBytes);
        state.ResumeTiming();
        if (!ok) break;
    }
    qm::setLogSink(previous);
    // A rate counter is divided by the measured time: 2 iterations of 500,000 frames in 4 seconds
    // show as 250,000.
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()) * double(kFrames), benchmark::Counter::kIsRate);
    state.counters["log_MB_per_s"] =
        benchmark::Counter(double(state.iterations()) * double(stream.logBytes) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReceivePathToBusLog)->Unit(benchmark::kMillisecond);

// The yardstick: the decoded text of the same frames, nothing else.
void BM_DecodeSameFrames(benchmark::State& state) {
    const Stream stream = makeStream(state);
    if (stream.frames.isEmpty()) return;
    const qm::BusOptions options = qm::currentBusOptions();
    for (auto _ : state) {
        // The sizes are summed and the sum is passed to DoNotOptimize, so the compiler cannot drop
        // the decoding as unused work.
        qint64 chars = 0;
        for (const QByteArray& frame : stream.frames) chars += qm::describeMessage(frame, options).size();
        benchmark::DoNotOptimize(chars);
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()) * double(kFrames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeSameFrames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::runInScratch<QCoreApplication>(argc, argv); }
