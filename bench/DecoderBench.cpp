// Decoding speed: every frame of a real I-Bus capture through describeMessage, reported as frames per second.
#include "bus/Decoder.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QList>
#include <QLocale>

namespace {

// The frames of a clean capture, cut by their length bytes.
QList<QByteArray> captureFrames(const QString& relative) {
    QFile file(QStringLiteral(QUILLMAR_BENCH_DATA_DIR "/") + relative);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QList<QByteArray> frames;
    qsizetype pos = 0;
    while (pos + 2 <= bytes.size()) {
        const qsizetype total = quint8(bytes[pos + 1]) + 2;
        if (pos + total > bytes.size()) break;
        frames.append(bytes.mid(pos, total));
        pos += total;
    }
    return frames;
}

void BM_DescribeCaptureFrames(benchmark::State& state) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QList<QByteArray> frames = captureFrames(QStringLiteral("ibus/BMW_IBUS_3.bin"));
    if (frames.isEmpty()) {
        state.SkipWithError("capture ibus/BMW_IBUS_3.bin not found");
        return;
    }
    for (auto _ : state)
        for (const QByteArray& frame : frames) benchmark::DoNotOptimize(qm::describeMessage(frame));
    const auto decoded = double(state.iterations()) * double(frames.size());
    state.counters["frames/s"] = benchmark::Counter(decoded, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DescribeCaptureFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
