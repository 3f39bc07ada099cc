// Decoding speed: every frame of a real I-Bus capture through describeMessage, reported as frames per second.
#include "bus/Decoder.h"
#include "support/TestData.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QLocale>

namespace {

void BM_DescribeCaptureFrames(benchmark::State& state) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QList<QByteArray> frames = qmtest::captureFrames(qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin")));
    if (frames.isEmpty()) {
        state.SkipWithError("capture ibus/BMW_IBUS_3.bin not found");
        return;
    }
    const qm::BusOptions options;  // the program's defaults: I/K names, plain diagnostic data
    for (auto _ : state)
        for (const QByteArray& frame : frames) benchmark::DoNotOptimize(qm::describeMessage(frame, options));
    const auto decoded = double(state.iterations()) * double(frames.size());
    state.counters["frames/s"] = benchmark::Counter(decoded, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DescribeCaptureFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
