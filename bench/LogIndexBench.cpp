// Indexing a large bus log, measured against a plain sequential read of the same file (large reads, as `cat` does)
// in the same run, opening one page of it at the start, the middle and the end, a Find and a filter through all of
// it, and a page of the filter's records. The log (about 110 MB) goes to a temporary folder; the index must hold
// exactly the records written, and the filter exactly the light module's frames.
#include "BenchSupport.h"

#include "viewer/LogIndex.h"
#include "viewer/LogPaging.h"
#include "viewer/LogScan.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 kLogBytes = 110'000'000;
constexpr qint32 kPageSize = 30;

QString g_logPath;
qint64 g_logBytes = 0;
qint64 g_records = 0;  // lines written, each one record
qint64 g_lcmFrames = 0;  // raw lines of the light module's frames
qm::LogFileIndex g_index;

struct Frame {
    const char* hex;
    const char* decoded;
};

constexpr const char* kLcmHex = "D0 07 BF 5B 00 00 00 00 33";

// Raw lines and the decoded lines the log writer puts after them.
const Frame kFrames[] = {
    {"50 04 68 32 11 1F", "! MFL  --> RAD : Volume, Up 1 step"},
    {"68 05 18 38 00 00 4D", "! RAD  --> CDC : CD control, Request status"},
    {"18 0A 68 39 00 02 00 3F 00 07 01 78", "! CDC  --> RAD : CD status, Playing, CD 7 Track 1"},
    {"80 0A BF 13 00 00 00 00 00 00 00 26", "! IKE  --> GLO : IKE sensor status"},
    {"3B 05 3F A0 01 02 99", "! GT   --> DIA : Diagnostic command acknowledged, Data=\"01 02\""},
    {kLcmHex, "! LCM  --> GLO : Light status, Lights off"},
    {"44 05 BF 74 04 00 8E", "! EWS  --> GLO : Immobiliser status, Key in ignition"},
    {"C8 04 80 38 74", "! TEL  --> IKE : Cmd_0x38"},
    {"3F 03 D0 0B E7", "! DIA  --> LCM : Read IO status"},
    {"00 04 BF 72 22 E1", "! GM   --> GLO : Remote control, Lock"},
};

// A log in the bus-log format: raw and decoded line per frame, a comment now and then, a rare warning.
// Returns the number of lines (records) written.
qint64 writeLog(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    std::string block;
    block.reserve(1 << 22);
    char stamp[32];
    qint64 written = 0;
    qint64 lines = 0;
    for (qint64 n = 0; written < bytes; ++n) {
        const qint64 ms = n * 7;
        std::snprintf(stamp, sizeof stamp, "2012-09-15 %02lld:%02lld:%02lld.%03lld:  ", 8 + ms / 3'600'000 % 16,
                      ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
        const Frame& frame = kFrames[n % std::size(kFrames)];
        g_lcmFrames += std::strcmp(frame.hex, kLcmHex) == 0 ? 1 : 0;
        block.append(stamp).append(frame.hex).append("\r\n");
        block.append(stamp).append(frame.decoded).append("\r\n");
        lines += 2;
        if (n % 50 == 0) {
            block.append(stamp).append("! Comment: engine started, all devices answering\r\n");
            ++lines;
        }
        if (n % 997 == 0) {
            block.append(stamp).append("! WARNING: Discarded 2 bytes: [FF 00]\r\n");
            ++lines;
        }
        if (block.size() >= (1 << 22) - 1024) {
            file.write(block.data(), qint64(block.size()));
            written += qint64(block.size());
            block.clear();
        }
    }
    file.write(block.data(), qint64(block.size()));
    return lines;
}

// Drops the log from the page cache, so the next read comes from the disk.
void dropFromCache() {
    const int fd = ::open(QFile::encodeName(g_logPath).constData(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Argument 1 ("cold"): the file is dropped from the page cache before each run, so it is read from the disk.
bool cold(const benchmark::State& state) { return state.range(0) != 0; }

// The whole file in 128 KiB reads, as `cat` reads it; returns the bytes read.
qint64 readSequentially() {
    static std::vector<char> block(128 * 1024);
    const int fd = ::open(QFile::encodeName(g_logPath).constData(), O_RDONLY);
    if (fd < 0) return -1;
    qint64 total = 0;
    for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;) total += n;
    ::close(fd);
    return total;
}

void SequentialRead(benchmark::State& state) {
    for (auto _ : state) {
        if (cold(state)) {
            state.PauseTiming();
            dropFromCache();
            state.ResumeTiming();
        }
        const qint64 total = readSequentially();
        if (!qmbench::expectCount(state, "bytes read", total, g_logBytes)) break;
    }
    state.SetBytesProcessed(state.iterations() * g_logBytes);
}

// Each turn reads the file sequentially (untimed, on a stopwatch) and then indexes it, so both see the same
// machine; "vs_sequential_read" is the index's speed as a fraction of the plain read's.
void LoadFileIndex(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    qint64 indexBytes = 0;
    qint32 records = 0;
    Clock::duration readTime{}, indexTime{};
    for (auto _ : state) {
        state.PauseTiming();
        if (cold(state)) dropFromCache();
        const Clock::time_point readStart = Clock::now();
        const qint64 read = readSequentially();
        readTime += Clock::now() - readStart;
        if (cold(state)) dropFromCache();
        state.ResumeTiming();
        const Clock::time_point indexStart = Clock::now();
        const qm::LogFileIndex index = qm::loadFileIndex(g_logPath);
        indexTime += Clock::now() - indexStart;
        records = index.totalRecords();
        indexBytes = index.bytesHeld();
        if (!qmbench::expectCount(state, "bytes read", read, g_logBytes) ||
            !qmbench::expectCount(state, "records indexed", records, g_records))
            break;
    }
    state.SetBytesProcessed(state.iterations() * g_logBytes);
    state.counters["records"] = records;
    state.counters["index_MB"] = double(indexBytes) / 1e6;
    state.counters["index_B_per_record"] = records > 0 ? double(indexBytes) / records : 0.0;
    state.counters["vs_sequential_read"] =
        indexTime.count() > 0 ? double(readTime.count()) / double(indexTime.count()) : 0.0;
}

// The filter on the light module as sender: its value as the grid shows it.
qm::LogColumnFilter lcmFilter() {
    const QString line = QStringLiteral("2012-09-15 08:00:00.000:  ") + QLatin1String(kLcmHex);
    return {{{3, qm::logFileLineCells(line, qm::MessageRecord)[2]}}};
}

// The records of the whole log that the filter shows, as the viewer looks for them.
std::vector<qint32> shownRecords(const qm::LogColumnFilter& filter) {
    QFile file(g_logPath);
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    std::vector<qint32> shown;
    qm::scanLogRecords(file, g_index, 1, g_index.totalRecords(), [&](qint32 record, const qm::LogRecordCells& cells) {
        if (filter.shows(cells)) shown.push_back(record);
        return 0;
    });
    return shown;
}

// The records of one refill of the grid (five pages and one record) around a place in percent: of the records
// the filter shows, or of every record.
std::vector<qint32> pageRecords(qint64 percent, bool filtered) {
    static const qm::LogPagedRecords shown =
        qm::LogPagedRecords::only(shownRecords(lcmFilter()), g_index.totalRecords());
    const qm::LogPagedRecords paged = filtered ? shown : qm::LogPagedRecords::everyRecord(g_index.totalRecords());
    const qint32 total = paged.count();
    const qint32 place = std::max<qint32>(1, qint32(qint64(total) * percent / 100));
    const qm::LogGridWindow window = qm::logGridWindow(place, kPageSize, total);
    std::vector<qint32> records;
    for (qint32 p = window.first; p <= window.last; ++p) records.push_back(paged.recordAt(p));
    return records;
}

// One refill of the grid, its lines read through the index and turned into cells as the viewer does.
// Argument 0: the place in percent; argument 1: 1 pages through the records the filter shows, 0 through every
// record.
void OpenPage(benchmark::State& state) {
    const std::vector<qint32> records = pageRecords(state.range(0), state.range(1) != 0);
    for (auto _ : state) {
        QFile file(g_logPath);
        if (!file.open(QIODevice::ReadOnly)) std::abort();
        qint64 filled = 0;
        qm::LogCellReader cellReader;
        qm::readLogRecordLines(file, g_index, records, [&](qint32 n, QByteArrayView line) {
            const qm::LogRecordCells& cells = cellReader.cellsOf(line, g_index.typeOf(n));
            filled += cells[0].isEmpty() ? 0 : 1;
        });
        if (!qmbench::expectCount(state, "rows filled", filled, qint64(records.size()))) break;
    }
}

// Find Next for a text the log does not hold, from its first record to its last: every record read through the
// index and made into the cells the grid would show, each cell searched.
void FindThroughLog(benchmark::State& state) {
    const qint32 total = g_index.totalRecords();
    const QStringMatcher text(QStringLiteral("no such text"), Qt::CaseInsensitive);
    qint64 records = 0;
    for (auto _ : state) {
        QFile file(g_logPath);
        if (!file.open(QIODevice::ReadOnly)) std::abort();
        qint64 visited = 0;
        const qm::LogScanResult result =
            qm::scanLogRecords(file, g_index, 1, total, [&](qint32, const qm::LogRecordCells& cells) {
                ++visited;
                return qm::columnHolding(cells, text, false);
            });
        if (!qmbench::expectCount(state, "records searched", visited, total) ||
            !qmbench::expectCount(state, "hits", result.end == qm::LogScanResult::Found ? 1 : 0, 0))
            break;
        records += visited;
    }
    state.SetBytesProcessed(state.iterations() * g_logBytes);
    state.counters["log_MB_per_s"] = benchmark::Counter(double(state.iterations()) * double(g_logBytes) / 1e6,
                                                        benchmark::Counter::kIsRate);
    state.counters["records_per_s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}

// AutoFilter on the light module as sender: every record read through the index and made into cells, those the
// filter shows kept.
void FilterThroughLog(benchmark::State& state) {
    const qm::LogColumnFilter filter = lcmFilter();
    for (auto _ : state) {
        const std::vector<qint32> shown = shownRecords(filter);
        if (!qmbench::expectCount(state, "records shown", qint64(shown.size()), g_lcmFrames)) break;
    }
    state.SetBytesProcessed(state.iterations() * g_logBytes);
    state.counters["log_MB_per_s"] = benchmark::Counter(double(state.iterations()) * double(g_logBytes) / 1e6,
                                                        benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(SequentialRead)->ArgName("cold")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFileIndex)->ArgName("cold")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OpenPage)
    ->ArgNames({"", "filtered"})
    ->Args({0, 0})
    ->Args({50, 0})
    ->Args({100, 0})
    ->Args({50, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(FindThroughLog)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FilterThroughLog)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    g_logPath = dir.filePath(QStringLiteral("Quillmar_Log_bench.log"));
    g_records = writeLog(g_logPath, kLogBytes);
    g_logBytes = QFile(g_logPath).size();
    g_index = qm::loadFileIndex(g_logPath);
    std::printf("Log: %lld bytes, %lld records written, %d indexed\n", g_logBytes, g_records, g_index.totalRecords());
    return qmbench::runBenchmarks(argc, argv);
}
