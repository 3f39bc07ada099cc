// Re-reading a bus log in every mode (count, re-parse, delimited text, raw bytes): a log of BMW_IBUS_3.bin's frames
// repeated to 300,000 (about 50 MB, raw and decoded line per frame, a comment now and then) goes through
// readLogFile with its progress window. Each mode must take every frame and write exactly its lines or bytes.
#include "BenchSupport.h"

#include "bus/Decoder.h"
#include "frame/core/ByteText.h"
#include "frame/core/ProgramState.h"
#include "link/LinkState.h"
#include "support/RecordingDialogs.h"
#include "viewer/LogExport.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Read during static initialisation, before main runs, so the variable has to be set when the
// program starts. Text that is not a number gives 0, which writeLog rejects.
const qsizetype kFrames = qEnvironmentVariableIsSet("QUILLMAR_BENCH_FRAMES")
                              ? qsizetype(qEnvironmentVariableIntValue("QUILLMAR_BENCH_FRAMES"))
                              : 300'000;
const QString kCapture = QStringLiteral("ibus/BMW_IBUS_3.bin");


struct Log {
    // Stays empty when writeLog fails; BM_ReadLogFile tests this before it reads anything.
    QString path;
    qint64 bytes = 0;
    qint64 frameBytes = 0;  // of every frame, as mode 3 writes them
};

// The log as the bus log writes it; every 50th frame is followed by a comment line.
Log writeLog(benchmark::State& state) {
    Log log;
    if (kFrames <= 0) {
        qmbench::fail(state, "QUILLMAR_BENCH_FRAMES must be a positive count");
        return log;
    }
    const QList<QByteArray> capture = qmbench::captureFramesOrFail(state, kCapture);
    if (capture.isEmpty()) return log;
    // One entry per captured frame, holding its raw and its decoded line, built once so that the
    // loop below only appends. Entry i belongs to capture[i], which keeps frameBytes in step with
    // the text written.
    QList<QByteArray> lines;
    for (const QByteArray& f : capture)
        lines.append("2012-09-15 08:00:00.123:  " + qm::BytesToHex(f).toLatin1() + "\r\n2012-09-15 08:00:00.123:  " +
                     qm::describeMessage(f, qm::currentBusOptions()).toLatin1() + "\r\n");
    log.path = qmbench::scratchDir()->filePath(QStringLiteral("export.log"));
    QFile file(log.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qmbench::fail(state, "cannot write the log");
        // A fresh Log, because log.path is already set and would pass for a written file.
        return {};
    }
    QByteArray block;
    for (qsizetype n = 0; n < kFrames; ++n) {
        block.append(lines[n % lines.size()]);
        log.frameBytes += capture[n % capture.size()].size();
        // Frame 0 counts too: 300,000 frames bring 6,000 comment lines.
        if (n % 50 == 0) block.append("2012-09-15 08:00:00.123:  ! Comment: engine started\r\n");
        // Flushes once the block passes 4 MiB, so memory stays bounded; the write after the loop
        // takes the remainder.
        if (block.size() > (1 << 22)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    log.bytes = file.size();
    return log;
}

// Counts CRLF endings, so an unterminated last line is left out. A file that cannot be opened
// gives -1, which matches no expected count.
qint64 lineCount(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return f.readAll().count("\r\n");
}

void BM_ReadLogFile(benchmark::State& state) {
    const qint16 mode = qint16(state.range(0));
    const Log log = writeLog(state);
    if (log.path.isEmpty()) return;
    const QString output = qmbench::scratchDir()->filePath(QStringLiteral("out.%1").arg(mode));
    for (auto _ : state) {
        // Made anew in each iteration, so the box count checked below starts from zero.
        qmtest::RecordingDialogs dialogs;
        const qint64 frames = qm::readLogFile(nullptr, log.path, mode, nullptr, output);
        // The checks and the removal of the files stay outside the measured time.
        state.PauseTiming();
        bool ok = qmbench::expectCount(state, "frames taken", frames, kFrames) &&
                  qmbench::expectCount(state, "boxes shown", dialogs.messages.size(),
                                       mode == qm::LogReadDelimited || mode == qm::LogReadBinary ? 1 : 0);
        if (ok && mode == qm::LogReadReparse) {
            const QString reparsed = qm::reparsedLogName(log.path);
            // Two lines per frame and six more: 600,006 for 300,000 frames. The log's comment
            // lines have no place in this count.
            ok = qmbench::expectCount(state, "re-parsed lines", lineCount(reparsed), 2 * kFrames + 6);
            QFile::remove(reparsed);
        } else if (ok && mode == qm::LogReadDelimited) {
            ok = qmbench::expectCount(state, "delimited lines", lineCount(output), kFrames + 1);
        } else if (ok && mode == qm::LogReadBinary) {
            ok = qmbench::expectCount(state, "bytes written", QFile(output).size(), log.frameBytes);
        }
        // The failed check has already marked the benchmark, so the loop must end here.
        if (!ok) break;
        QFile::remove(output);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * log.bytes);
    state.counters["log_MB_per_s"] =
        benchmark::Counter(double(state.iterations()) * double(log.bytes) / 1e6, benchmark::Counter::kIsRate);
}
// Modes 0 to 3, with rates taken from wall-clock time.
BENCHMARK(BM_ReadLogFile)->ArgName("mode")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// runInScratch sets scratchDir(), which writeLog and BM_ReadLogFile dereference.
int main(int argc, char** argv) { return qmbench::runInScratch<QApplication>(argc, argv); }
