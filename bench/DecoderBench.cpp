// Decoding speed on the real captures, in frames per second: the whole capture from its bytes (cut into frames,
// every frame decoded once, as a replay or a file view decodes it), and describeMessage alone on frames decoded
// again and again (the decoder's own cost with everything in the cache).
#include "BenchSupport.h"

#include "bus/Decoder.h"
#include "link/FrameCutter.h"

#include <QList>
#include <QLocale>

namespace {

const QString kCaptures[] = {QStringLiteral("ibus/BMW_IBUS_1.bin"), QStringLiteral("ibus/BMW_IBUS_3.bin")};
constexpr int kProtocolIK = 1;

// Argument: the capture (index into kCaptures). The clean captures cut into exactly the frames they hold.
void BM_DecodeCapture(benchmark::State& state) {
    const QString name = kCaptures[state.range(0)];
    const QList<QByteArray> expected = qmbench::captureFramesOrFail(state, name);
    if (expected.isEmpty()) return;
    const QByteArray bytes = qmtest::readTestData(name);
    const qm::BusOptions options;
    qint64 frames = 0;
    for (auto _ : state) {
        qm::FrameCutter cutter;
        cutter.append(bytes);
        qint64 cut = 0;
        qint64 chars = 0;
        for (;;) {
            const qm::FrameCutter::Cut next = cutter.next(kProtocolIK, false);
            if (next.frame.isEmpty()) break;
            ++cut;
            chars += qm::describeMessage(next.frame, options).size();
        }
        benchmark::DoNotOptimize(chars);
        if (!qmbench::expectCount(state, "frames cut", cut, expected.size()) ||
            !qmbench::expectCount(state, "bytes left", cutter.size(), 0))
            break;
        frames += cut;
    }
    state.SetLabel(name.toStdString());
    state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeCapture)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DescribeCaptureFrames(benchmark::State& state) {
    const QList<QByteArray> frames = qmbench::captureFramesOrFail(state, QStringLiteral("ibus/BMW_IBUS_3.bin"));
    if (frames.isEmpty()) return;
    const qm::BusOptions options;  // the program's defaults: I/K names, plain diagnostic data
    for (auto _ : state)
        for (const QByteArray& frame : frames) benchmark::DoNotOptimize(qm::describeMessage(frame, options));
    const auto decoded = double(state.iterations()) * double(frames.size());
    state.counters["frames_per_s"] = benchmark::Counter(decoded, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DescribeCaptureFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return qmbench::runBenchmarks(argc, argv);
}
