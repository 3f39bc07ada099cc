// The emulator windows' cost on the receive path: a real capture repeated to 20,000 frames is replayed through the
// link's dispatch with one emulator window open and shown (and once with none, as the base), counting the frames
// the window was handed and how often it was painted. A second run feeds the capture at the bus's own pace (about
// 870 bytes a second) for a few seconds with the on-board monitor and the live view open and reports the share of
// one core the program used. A third writes 300,000 frames at once to the port, a pseudo-terminal, with one
// emulator open (and once with none): the time until every frame is logged, and the memory still held after.
#include "BenchWindows.h"

#include "emulators/CheckControlWindow.h"
#include "emulators/K1200Window.h"
#include "emulators/MflWindow.h"
#include "emulators/MidWindow.h"
#include "emulators/obm/BmbtWindow.h"
#include "frame/core/LogSink.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/widgets/OneInstanceWindow.h"
#include "link/LinkEngine.h"
#include "support/PtyLink.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingShell.h"
#include "viewer/CaptureReplay.h"
#include "viewer/FileViewer.h"

#include <QApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <ctime>
#include <functional>
#include <optional>

#include <malloc.h>
#include <unistd.h>

namespace {

const qsizetype kFrames = qEnvironmentVariableIsSet("QUILLMAR_BENCH_FRAMES")
                              ? qsizetype(qEnvironmentVariableIntValue("QUILLMAR_BENCH_FRAMES"))
                              : 20'000;
const QString kCapture = QStringLiteral("ibus/BMW_IBUS_3.bin");
constexpr double kBusBytesPerSecond = 870.0;
constexpr int kBusRateSeconds = 4;

const qsizetype kBacklogFrames = qEnvironmentVariableIsSet("QUILLMAR_BENCH_FRAMES")
                                     ? qsizetype(qEnvironmentVariableIntValue("QUILLMAR_BENCH_FRAMES"))
                                     : 300'000;

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}


// The link and a main window for the emulators to belong to.
struct Bench {
    qmtest::RecordingShell shell;
    qm::LinkEngine link{shell};
    QWidget main;
    Bench() {
        qm::setMainWindow(&main);
        qm::setWindowRequester(&link);
        main.resize(1024, 768);
        main.show();
    }
    ~Bench() {
        qm::setWindowRequester(nullptr);
        qm::setMainWindow(nullptr);
    }
};

template <class W, class... Args>
QWidget* openWindow(Args... args) {
    W* w = W::instance(args...);
    w->show();
    QApplication::processEvents();
    return w;
}

struct Emulator {
    const char* name;
    std::function<QWidget*()> open;
    std::function<void()> close;
};

template <class W>
Emulator emulator(const char* name) {
    return {name, &openWindow<W>, [] { delete W::loaded(); }};
}

const Emulator kEmulators[] = {
    {"none", [] { return static_cast<QWidget*>(nullptr); }, [] {}},
    emulator<qm::BmbtWindow>("on-board monitor"),
    emulator<qm::K1200Window>("K1200"),
    {"MID", [] { return openWindow<qm::MidWindow>(QStringLiteral("F")); }, [] { delete qm::MidWindow::loaded(); }},
    emulator<qm::CheckControlWindow>("check control"),
    emulator<qm::MflWindow>("steering wheel"),
};

// Replay through the dispatch with one emulator open.
void BM_DispatchWithEmulator(benchmark::State& state) {
    const Emulator& e = kEmulators[state.range(0)];
    state.SetLabel(e.name);
    const std::optional<qmbench::CaptureFile> capture = qmbench::repeatedCaptureFile(state, kCapture, kFrames);
    if (!capture) return;
    qint64 paints = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Bench bench;
        qmbench::PaintCounter painted;
        QWidget* window = e.open();
        if (window) painted.watchTree(window);
        QElapsedTimer clock;
        clock.start();
        state.ResumeTiming();
        qm::readBinFile(bench.link, capture->path);
        state.PauseTiming();
        seconds += double(clock.nsecsElapsed()) / 1e9;
        paints += painted.paints;
        e.close();
        if (!qmbench::expectCount(state, "frames cut", bench.link.framesCut(), capture->frames)) break;
        state.ResumeTiming();
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()) * double(capture->frames), benchmark::Counter::kIsRate);
    state.counters["paints_per_s"] = seconds > 0 ? double(paints) / seconds : 0.0;
}
BENCHMARK(BM_DispatchWithEmulator)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Frames at the bus's pace into the on-board monitor and the live view: the share of a core used.
void BM_BusRateWithMonitorAndLiveView(benchmark::State& state) {
    const bool withLiveView = state.range(0) & 1;
    const bool withMonitor = state.range(0) & 2;
    const std::optional<qmbench::CaptureFile> capture = qmbench::repeatedCaptureFile(state, kCapture, 2000);
    if (!capture) return;
    QFile file(capture->path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    double coreShare = 0;
    double paintsPerSecond = 0;
    for (auto _ : state) {
        Bench bench;
        qmbench::LiveHost host;
        host.frames = &bench.link;
        qm::FileViewer* viewer = nullptr;
        if (withLiveView) {
            viewer = new qm::FileViewer(&host);
            viewer->viewerMode = qm::qmLiveData;
            viewer->Form_Load();
            viewer->show();
        }
        qmbench::PaintCounter painted;
        if (viewer) painted.watchTree(viewer);
        if (withMonitor) painted.watchTree(openWindow<qm::BmbtWindow>());
        const qint64 framesBefore = bench.link.framesCut();
        // Bytes arrive in the pieces a serial adapter delivers: every 20 ms what the bus carried meanwhile.
        const qsizetype total = qsizetype(kBusBytesPerSecond * kBusRateSeconds);
        qsizetype fed = 0;
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = processCpuSeconds();
        QTimer feed;
        feed.setInterval(20);
        QObject::connect(&feed, &QTimer::timeout, [&] {
            const qsizetype due = std::min(total, qsizetype(double(clock.elapsed()) / 1000.0 * kBusBytesPerSecond));
            if (due > fed) bench.link.dataBufferUpdaterFromFile(bytes.mid(fed, due - fed));
            fed = due;
        });
        feed.start();
        QEventLoop loop;
        QTimer::singleShot(kBusRateSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        feed.stop();
        coreShare = (processCpuSeconds() - cpuStart) / (double(clock.elapsed()) / 1000.0);
        paintsPerSecond = double(painted.paints) / (double(clock.elapsed()) / 1000.0);
        const qint64 got = bench.link.framesCut() - framesBefore;
        delete qm::BmbtWindow::loaded();
        delete viewer;
        if (got < 100) {
            qmbench::fail(state, "too few frames reached the link at bus rate: " + std::to_string(got));
            break;
        }
    }
    state.counters["core_share"] = coreShare;
    state.counters["paints_per_s"] = paintsPerSecond;
}
// 1: the live view alone; 3: the live view and the on-board monitor.
BENCHMARK(BM_BusRateWithMonitorAndLiveView)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Counts the frames written to the bus log.
class FrameCountingLog : public qm::LogSink {
public:
    FrameCountingLog() : previous_(qm::setLogSink(this)) {}
    ~FrameCountingLog() override { qm::setLogSink(previous_); }
    FrameCountingLog(const FrameCountingLog&) = delete;
    FrameCountingLog& operator=(const FrameCountingLog&) = delete;
    void writeLogLine(const QString&) override {}
    void writeFrameLine(const QByteArray&) override { ++frames; }
    qint64 frames = 0;

private:
    qm::LogSink* previous_;
};

// The memory the process holds, once the allocator has given back what it can.
double residentMegabytes() {
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// A backlog written to the port at once, one emulator open: every frame must be logged.
void BM_BacklogThroughPort(benchmark::State& state) {
    const Emulator& e = kEmulators[state.range(0)];
    state.SetLabel(e.name);
    const QList<QByteArray> captured = qmbench::captureFramesOrFail(state, kCapture);
    if (captured.isEmpty()) return;
    QByteArray backlog;
    for (const QByteArray& f : qmbench::repeatedFrames(captured, kBacklogFrames)) backlog.append(f);
    double seconds = 0, cpuSeconds = 0, heldMegabytes = 0;
    for (auto _ : state) {
        QWidget main;
        qm::setMainWindow(&main);
        FrameCountingLog log;
        qmtest::RecordingDialogs dialogs;  // the link's boxes and notices go here, as in the tests; the run shows none
        {
            qmtest::PtyLink link;
            // What the windows send does not come back: every frame logged is one of the backlog.
            link.bus.setEcho(false);
            e.open();
            QElapsedTimer settle;
            settle.start();
            while (!settle.hasExpired(100)) QApplication::processEvents(QEventLoop::AllEvents, 10);
            const double memoryBefore = residentMegabytes();
            log.frames = 0;
            QElapsedTimer clock;
            clock.start();
            const double cpuStart = processCpuSeconds();
            link.bus.sendLater(backlog, 0);
            while (log.frames < kBacklogFrames && !clock.hasExpired(600'000)) {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                usleep(200);
            }
            seconds = double(clock.nsecsElapsed()) / 1e9;
            cpuSeconds = processCpuSeconds() - cpuStart;
            const bool emptied = link.engine().DataBuffer().isEmpty() && link.engine().MSComm1().bytesAvailable() == 0;
            heldMegabytes = residentMegabytes() - memoryBefore;
            e.close();
            if (!qmbench::expectCount(state, "frames logged", log.frames, kBacklogFrames) ||
                !qmbench::expectCount(state, "boxes shown", dialogs.messages.size(), 0))
                break;
            if (!emptied) {
                qmbench::fail(state, "bytes still held after the backlog");
                break;
            }
        }
        qm::setMainWindow(nullptr);
    }
    state.counters["handled_s"] = seconds;
    state.counters["cpu_s"] = cpuSeconds;
    state.counters["frames_per_s"] = seconds > 0 ? double(kBacklogFrames) / seconds : 0.0;
    state.counters["held_MB"] = heldMegabytes;
}
BENCHMARK(BM_BacklogThroughPort)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return qmbench::runInScratch<QApplication>(argc, argv); }
