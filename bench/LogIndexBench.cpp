// Indexing a large bus log next to a plain sequential read of the same file, and opening one page of it at the
// start, the middle and the end. Run by hand in a release build; the log (about 110 MB) goes to a temp folder.
#include "viewer/LogIndex.h"
#include "viewer/LogPaging.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 kLogBytes = 110'000'000;
constexpr qint32 kPageSize = 30;

QString g_logPath;
qint64 g_logBytes = 0;
qm::LogFileIndex g_index;

struct Frame {
    const char* hex;
    const char* decoded;
};

// Raw lines and the decoded lines the log writer puts after them.
const Frame kFrames[] = {
    {"50 04 68 32 11 1F", "! MFL  --> RAD : Volume, Up 1 step"},
    {"68 05 18 38 00 00 4D", "! RAD  --> CDC : CD control, Request status"},
    {"18 0A 68 39 00 02 00 3F 00 07 01 78", "! CDC  --> RAD : CD status, Playing, CD 7 Track 1"},
    {"80 0A BF 13 00 00 00 00 00 00 00 26", "! IKE  --> GLO : IKE sensor status"},
    {"3B 05 3F A0 01 02 99", "! GT   --> DIA : Diagnostic command acknowledged, Data=\"01 02\""},
    {"D0 07 BF 5B 00 00 00 00 33", "! LCM  --> GLO : Light status, Lights off"},
    {"44 05 BF 74 04 00 8E", "! EWS  --> GLO : Immobiliser status, Key in ignition"},
    {"C8 04 80 38 74", "! TEL  --> IKE : Cmd_0x38"},
    {"3F 03 D0 0B E7", "! DIA  --> LCM : Read IO status"},
    {"00 04 BF 72 22 E1", "! GM   --> GLO : Remote control, Lock"},
};

// A log in the bus-log format: raw and decoded line per frame, a comment now and then, a rare warning.
void writeLog(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    std::string block;
    block.reserve(1 << 22);
    char stamp[32];
    qint64 written = 0;
    for (qint64 n = 0; written < bytes; ++n) {
        const qint64 ms = n * 7;
        std::snprintf(stamp, sizeof stamp, "2012-09-15 %02lld:%02lld:%02lld.%03lld:  ", 8 + ms / 3'600'000 % 16,
                      ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
        const Frame& frame = kFrames[n % std::size(kFrames)];
        block.append(stamp).append(frame.hex).append("\r\n");
        block.append(stamp).append(frame.decoded).append("\r\n");
        if (n % 50 == 0) block.append(stamp).append("! Comment: engine started, all devices answering\r\n");
        if (n % 997 == 0) block.append(stamp).append("! WARNING: Discarded 2 bytes: [FF 00]\r\n");
        if (block.size() >= (1 << 22) - 1024) {
            file.write(block.data(), qint64(block.size()));
            written += qint64(block.size());
            block.clear();
        }
    }
    file.write(block.data(), qint64(block.size()));
}

// Argument 1: the file is dropped from the page cache before each run, so it is read from the disk.
void dropFromCacheIfCold(benchmark::State& state) {
    if (state.range(0) == 0) return;
    state.PauseTiming();
    const int fd = ::open(QFile::encodeName(g_logPath).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    state.ResumeTiming();
}

void SequentialRead(benchmark::State& state) {
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (auto _ : state) {
        dropFromCacheIfCold(state);
        QFile file(g_logPath);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) std::abort();
        qint64 total = 0;
        for (qint64 n; (n = file.read(chunk.data(), chunk.size())) > 0;) total += n;
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * g_logBytes);
}

void LoadFileIndex(benchmark::State& state) {
    qint64 indexBytes = 0;
    qint32 records = 0;
    for (auto _ : state) {
        dropFromCacheIfCold(state);
        const qm::LogFileIndex index = qm::loadFileIndex(g_logPath);
        records = index.totalRecords();
        indexBytes = qint64(index.recordOffsets.capacity() * sizeof(qint64) + index.recordTypes.capacity());
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(state.iterations() * g_logBytes);
    state.counters["records"] = records;
    state.counters["index_MB"] = double(indexBytes) / 1e6;
    state.counters["index_B_per_record"] = double(indexBytes) / records;
}

// One refill of the grid: five pages and one record, read through the index and turned into cells.
void OpenPage(benchmark::State& state) {
    const qint32 total = g_index.totalRecords();
    const qint32 record = std::max<qint32>(1, qint32(qint64(total) * state.range(0) / 100));
    for (auto _ : state) {
        QFile file(g_logPath);
        if (!file.open(QIODevice::ReadOnly)) std::abort();
        const qm::LogGridWindow window = qm::logGridWindow(record, kPageSize, total);
        for (qint32 n = window.first; n <= window.last; ++n) {
            const QString cells = qm::formatLogFileLine(qm::readLogLine(file, g_index.offsetOf(n)), g_index.typeOf(n));
            benchmark::DoNotOptimize(cells);
        }
    }
}

}  // namespace

BENCHMARK(SequentialRead)->ArgName("cold")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFileIndex)->ArgName("cold")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OpenPage)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    g_logPath = dir.filePath(QStringLiteral("Quillmar_Log_bench.log"));
    writeLog(g_logPath, kLogBytes);
    g_logBytes = QFile(g_logPath).size();
    g_index = qm::loadFileIndex(g_logPath);
    std::printf("Log: %lld bytes, %d records\n", g_logBytes, g_index.totalRecords());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
