// Replaying a capture into the open live view: BMW_IBUS_3.bin repeated to 100,000 frames goes through
// readBinFile (default chunk size) into a shown live viewer, grid and text view, with the progress window.
// The grid must end on the last frame's record number. A second run, of ten times the frames, is cancelled once a
// tenth of them are cut and reports how late the Cancel was answered; both runs count how often the views were
// painted.
#include "BenchWindows.h"

#include "frame/core/ProgramState.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"
#include "support/RecordingShell.h"
#include "viewer/CaptureReplay.h"
#include "viewer/FileViewer.h"
#include "viewer/FlexGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

namespace {

const qsizetype kFrames = qEnvironmentVariableIsSet("QUILLMAR_BENCH_FRAMES")
                              ? qsizetype(qEnvironmentVariableIntValue("QUILLMAR_BENCH_FRAMES"))
                              : 100'000;
const QString kCapture = QStringLiteral("ibus/BMW_IBUS_3.bin");
// Cancel is pressed a tenth of the way through these.
const qsizetype kCancelFrames = 10 * kFrames;


// The capture repeated to `frames` frames, in a file.
std::optional<qmbench::CaptureFile> writeCapture(benchmark::State& state, qsizetype frames = kFrames) {
    return qmbench::repeatedCaptureFile(state, kCapture, frames);
}

struct LiveView {
    qmtest::RecordingShell shell;
    qm::LinkEngine link{shell};
    qmbench::LiveHost host;
    qm::FileViewer* viewer = nullptr;
    qmbench::PaintCounter painted;

    LiveView() {
        host.frames = &link;
        viewer = new qm::FileViewer(&host);
        viewer->viewerMode = qm::qmLiveData;
        viewer->Form_Load();
        viewer->show();
        QApplication::processEvents();
        painted.watch(viewer->MSFlexGrid1->viewport());
        painted.watch(viewer->Text1->viewport());
    }
    ~LiveView() { delete viewer; }
    qint64 lastRecord() const {
        qm::FlexGrid* g = viewer->MSFlexGrid1;
        return g->TextMatrix(g->Rows() - 1, 0).toLongLong();
    }
};

void BM_ReplayIntoLiveView(benchmark::State& state) {
    const std::optional<qmbench::CaptureFile> capture = writeCapture(state);
    if (!capture) return;
    qint64 paints = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LiveView live;
        QElapsedTimer clock;
        clock.start();
        state.ResumeTiming();
        qm::readBinFile(live.link, capture->path);
        state.PauseTiming();
        seconds += double(clock.nsecsElapsed()) / 1e9;
        paints += live.painted.paints;
        const bool ok = qmbench::expectCount(state, "frames cut", live.link.framesCut(), capture->frames) &&
                        qmbench::expectCount(state, "records shown", live.viewer->counters().totalRecords,
                                             capture->frames) &&
                        qmbench::expectCount(state, "last record number", live.lastRecord(), capture->frames);
        if (!ok) break;  // a failed benchmark's timing must not be resumed
        state.ResumeTiming();
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()) * double(capture->frames), benchmark::Counter::kIsRate);
    state.counters["paints_per_s"] = seconds > 0 ? double(paints) / seconds : 0.0;
}
BENCHMARK(BM_ReplayIntoLiveView)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Cancel pressed once a tenth of the frames have been cut, a point the replay reaches in any build however fast it
// runs: the time from the press until the replay has returned.
void BM_ReplayCancel(benchmark::State& state) {
    const std::optional<qmbench::CaptureFile> capture = writeCapture(state, kCancelFrames);
    if (!capture) return;
    double lateMs = 0;
    for (auto _ : state) {
        LiveView live;
        QElapsedTimer sincePress;
        qsizetype taken = 0;
        const qm::FrameRegistration pressAtATenth = live.link.addFrameListener(
            qm::FrameSlot::ScriptEngine, qm::FrameRoute{}, [&](const qm::ReceivedFrame&) {
                if (++taken != capture->frames / 10) return;
                sincePress.start();
                if (qm::ProgressBarWindow* w = qm::ProgressBarWindow::loaded()) w->Cmd_Cancel->click();
            });
        qm::readBinFile(live.link, capture->path);
        if (!sincePress.isValid()) {
            qmbench::fail(state, "the replay never reached the frame at which Cancel is pressed");
            break;
        }
        lateMs = std::max(lateMs, double(sincePress.nsecsElapsed()) / 1e6);
        if (live.link.framesCut() >= capture->frames) {
            qmbench::fail(state, "the replay went on to its end after Cancel");
            break;
        }
    }
    state.counters["cancel_answered_after_ms"] = lateMs;
}
BENCHMARK(BM_ReplayCancel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return qmbench::runInScratch<QApplication>(argc, argv); }
