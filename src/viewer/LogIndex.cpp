#include "viewer/LogIndex.h"

#include "link/LinkState.h"
#include "bus/Decoder.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "platform/MappedRead.h"

#include "bus/DeviceNames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qm {

namespace {

constexpr int kTextProgressCaption = 3060;
constexpr int kTextProgressLabel = 3061;
constexpr qint64 kReadChunkBytes = 1 << 18;
constexpr qint64 kSmallReadChunkBytes = 4096;
// A stamp keeps this many bytes from each end of the part indexed.
constexpr qint64 kStampSampleBytes = 4096;

QString noRecordsText() { return QStringLiteral("The file holds no log records."); }

constexpr char16_t code(QChar c) { return c.unicode(); }
constexpr char16_t code(char c) { return uchar(c); }

qsizetype findSeparator(QStringView line) { return line.indexOf(QLatin1StringView(":  ")); }

// Bit i set for positions 0 to 29 where ":  " starts among the 32 bytes from p, which must be readable.
Q_ALWAYS_INLINE quint32 separatorsIn32(const char* p) {
#if defined(__SSE2__)
    const __m128i colon = _mm_set1_epi8(':');
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const quint32 colons = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(a, colon))) |
                           quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(b, colon))) << 16;
    const quint32 blanks = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(a, blank))) |
                           quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(b, blank))) << 16;
    return colons & (blanks >> 1) & (blanks >> 2) & 0x3FFF'FFFFu;
#else
    quint32 hits = 0;
    for (int i = 0; i < 30; ++i) hits |= quint32(p[i] == ':' && p[i + 1] == ' ' && p[i + 2] == ' ') << i;
    return hits;
#endif
}

// The separator normally ends a time stamp of 23 characters, so the first 32 bytes are looked at together.
Q_ALWAYS_INLINE qsizetype findSeparator(QByteArrayView line) {
    const char* const p = line.data();
    qsizetype from = 0;
    if (line.size() >= 32) {
        const quint32 hits = separatorsIn32(p);
        if (hits != 0) return std::countr_zero(hits);
        from = 30;
    }
    for (qsizetype i = from, last = line.size() - 3; i <= last; ++i)
        if (p[i] == ':' && p[i + 1] == ' ' && p[i + 2] == ' ') return i;
    return -1;
}

// The scans of the indexer's hot loop: line ends and separators.
struct BaseScan : LineEndScan {
    static quint32 separatorsIn32(const char* p) { return qm::separatorsIn32(p); }
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__AVX2__)
#define QM_AVX2_AT_RUN_TIME 1
// The same scans 32 bytes at a time, for processors that have AVX2 (looked at when indexing starts).
struct Avx2Scan {
    [[gnu::target("avx2")]] static LineEndScan::Ends in64(const char* p) {
        const __m256i lf = _mm256_set1_epi8('\n');
        const __m256i cr = _mm256_set1_epi8('\r');
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const quint32 crsLow = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, cr)));
        const quint32 crsHigh = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, cr)));
        const quint32 lfsLow = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, lf)));
        const quint32 lfsHigh = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, lf)));
        return {quint64(crsHigh) << 32 | crsLow, quint64(lfsHigh) << 32 | lfsLow};
    }
    [[gnu::target("avx2")]] static quint32 separatorsIn32(const char* p) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const quint32 colons = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(':'))));
        const quint32 blanks = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' '))));
        return colons & (blanks >> 1) & (blanks >> 2) & 0x3FFF'FFFFu;
    }
};
#endif

// One rule for QString lines and the raw bytes the indexer sees; only ASCII characters decide.
template <class View>
Q_ALWAYS_INLINE quint8 classify(View line) {
    const qsizetype separator = findSeparator(line);
    if (separator < 0) return CommentRecord;
    qsizetype begin = separator + 3;
    qsizetype end = line.size();
    while (begin < end && code(line[begin]) == u' ') ++begin;
    while (end > begin && code(line[end - 1]) == u' ') --end;
    if (begin == end) return CommentRecord;  // a time stamp with nothing after it

    const qsizetype length = end - begin;
    const auto at = [&](qsizetype i) { return code(line[begin + i]); };
    const char16_t first = at(0);
    if (first == u'/' || first == u'!' || first == u'\'') {
        qsizetype i = 1;
        while (i < length && at(i) == u' ') ++i;
        static constexpr char16_t kWarning[] = u"WARNING";
        if (length - i < 7) return CommentRecord;
        for (int k = 0; k < 7; ++k) {
            char16_t c = at(i + k);
            if (c >= u'a' && c <= u'z') c = char16_t(c - (u'a' - u'A'));
            if (c != kWarning[k]) return CommentRecord;
        }
        return WarningRecord;
    }

    // Raw hex has blanks at characters 3, 6 and 9; a decoded line without its "!" has " --> " at 5 to 9.
    if (length < 9 || at(2) != u' ' || at(5) != u' ' || at(8) != u' ') return NotARecord;
    static constexpr char16_t kArrow[] = u" --> ";
    for (int k = 0; k < 5; ++k)
        if (at(4 + k) != kArrow[k]) return MessageRecord;
    return NotARecord;
}

constexpr quint8 kUndecided = 0xFF;

// For a lambda that must be inlined into the loop that calls it.
#if defined(__GNUC__) || defined(__clang__)
#define QM_ALWAYS_INLINE_LAMBDA __attribute__((always_inline))
#else
#define QM_ALWAYS_INLINE_LAMBDA
#endif

// The indexer's hot path: nearly every line has its separator among its first 30 bytes and a text that neither
// begins nor ends with a blank, and for those a few bytes at fixed places give the same type as classify().
// Others give kUndecided. `line` must be followed by LogLineReader::kReadableAfterHead readable bytes.
template <class Scan>
Q_ALWAYS_INLINE quint8 quickType(QByteArrayView line) {
    const char* const p = line.data();
    const qsizetype size = line.size();
    const quint32 hits = Scan::separatorsIn32(p);
    const qsizetype begin = hits != 0 ? std::countr_zero(hits) + 3 : size;
    if (begin >= size || p[begin] == ' ' || p[size - 1] == ' ') return kUndecided;
    const char first = p[begin];
    if (first == '/' || first == '!' || first == '\'') {
        qsizetype i = begin + 1;
        i += qsizetype(p[i] == ' ');
        if (p[i] == ' ') return kUndecided;
        // "WARNING" in either case: a letter's case is its bit 0x20.
        static constexpr char kFold[8] = {'\xDF', '\xDF', '\xDF', '\xDF', '\xDF', '\xDF', '\xDF', 0};
        static constexpr char kWarning[8] = {'W', 'A', 'R', 'N', 'I', 'N', 'G', 0};
        quint64 word, fold, warning;
        std::memcpy(&word, p + i, 8);
        std::memcpy(&fold, kFold, 8);
        std::memcpy(&warning, kWarning, 8);
        return i + 7 <= size && (word & fold) == warning ? WarningRecord : CommentRecord;
    }
    if (size - begin < 9) return NotARecord;
    // Blanks at 2, 5 and 8 rule out a decoded line's " --> " at 4 to 8.
    return p[begin + 2] == ' ' && p[begin + 5] == ' ' && p[begin + 8] == ' ' ? MessageRecord : NotARecord;
}

// The warning that follows the hex line of discarded bytes, as the receive path writes it.
template <class View>
bool discardWarning(View line) {
    const qsizetype separator = findSeparator(line);
    if (separator < 0) return false;
    static constexpr char kWarning[] = "! WARNING: Discarded ";
    constexpr qsizetype kLength = sizeof kWarning - 1;
    qsizetype begin = separator + 3;
    while (begin < line.size() && code(line[begin]) == u' ') ++begin;
    if (line.size() - begin < kLength) return false;
    for (qsizetype k = 0; k < kLength; ++k)
        if (code(line[begin + k]) != char16_t(kWarning[k])) return false;
    return true;
}

}  // namespace

// One pass over the bytes, 16 at a time where the processor allows.
const char* findLineEnd(const char* p, const char* const end) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        if (hits != 0) return p + std::countr_zero(unsigned(hits));
    }
#endif
    while (p < end && *p != '\n' && *p != '\r') ++p;
    return p;
}

namespace {

[[noreturn]] void raiseReadError(const QIODevice& device) {
    if (const auto* file = qobject_cast<const QFileDevice*>(&device)) raiseFileError(*file);
    raiseError(err::PathFileAccess, QStringLiteral("Path/File access error: %1").arg(device.errorString()));
}

// Reports to the window layer while a large file is indexed: only when the whole percentage grows, and finishes
// the report however the pass ends.
class ProgressReport {
public:
    ProgressReport(JobProgress* sink, const QString& fileName, qint64 fileSize) : sink_(sink), fileSize_(fileSize) {
        if (!sink_) return;
        sink_->start(indexProgressCaption(fileName), indexProgressStartLabel(fileName));
        QCoreApplication::processEvents();  // the progress shows before the long read
        clock_.start();
        nextCheck_ = threshold();
    }
    ~ProgressReport() {
        if (sink_) sink_->close();
    }
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    // The position from which recordKept() has anything to do.
    qint64 nextCheck() const { return sink_ ? nextCheck_ : std::numeric_limits<qint64>::max(); }

    void recordKept(qint64 position, qint64 records) {
        if (!sink_ || position < nextCheck_) return;
        const int percent = int(std::nearbyint(double(position) * 100.0 / double(fileSize_)));
        if (percent > shown_) {
            shown_ = percent;
            sink_->advance(percent, indexProgressLabel(percent, records, double(clock_.nsecsElapsed()) / 1e9));
        }
        nextCheck_ = std::max(threshold(), position + 1);
    }

private:
    // The first position whose percentage could round above the one shown.
    qint64 threshold() const { return qint64((shown_ + 0.5) * double(fileSize_) / 100.0); }

    JobProgress* sink_;
    qint64 fileSize_;
    int shown_ = 0;
    qint64 nextCheck_ = 0;
    QElapsedTimer clock_;
};

// What the pass makes of a last line without its line end: a record of a file read whole, which may be one that
// is no longer written; nothing yet in a file that grows, whose writer is still at that line.
enum class UnendedLastLine { Taken, Waits };

class Indexer {
public:
    Indexer(LogFileIndex& index, ProgressReport& progress, qint64 fileSize)
        : index_(index), progress_(progress), fileSize_(fileSize) {}

    void run(QIODevice& device, UnendedLastLine unended);
#if defined(QM_AVX2_AT_RUN_TIME)
    void indexWithAvx2(LogLineReader& reader);
#endif

private:
    // The pass over the reader's lines. The state carried from line to line lives in locals, kept in registers;
    // a record costs a classification and a store into the batch.
    template <class Scan>
    Q_ALWAYS_INLINE void index(LogLineReader& reader) {
        size_t batched = 0;  // records in offsets_ and types_
        bool previousWasMessage = false;
        qint64 nextCheck = progress_.nextCheck();  // the position from which progress_ wants to hear of a record
        reader.forEachLine<Scan>([&](const LogLineReader::Line& line) QM_ALWAYS_INLINE_LAMBDA {
            quint8 type = quickType<Scan>(line.head);
            if (type == kUndecided) [[unlikely]]
                type = classifyLine(line.head);
            // Discarded bytes are logged as a hex line followed by their warning: that hex line is no frame.
            if ((type == WarningRecord) & previousWasMessage) [[unlikely]]
                if (isDiscardWarning(line.head)) lastKeptIsWarning(batched);
            previousWasMessage = type == MessageRecord;
            if (batched == kBatchSize) [[unlikely]]
                batched = flush(batched);
            // Stored whatever the type; only a record moves on.
            offsets_[batched] = line.offset;
            types_[batched] = type;
            batched += size_t(type != NotARecord);
            const qint64 position = line.offset + line.length + 1;
            if (position >= nextCheck) [[unlikely]]
                if (type != NotARecord) nextCheck = reportProgress(position, batched);
        });
        flush(batched);
    }

    [[gnu::noinline]] static quint8 classifyLine(QByteArrayView line) { return classify(line); }

    [[gnu::noinline]] void lastKeptIsWarning(size_t batched) {
        if (batched > 0) types_[batched - 1] = WarningRecord;
        else index_.recordTypes.back() = WarningRecord;
    }

    // Tells progress_ of the record just kept; returns the position from which it wants to hear of the next.
    [[gnu::noinline]] qint64 reportProgress(qint64 position, size_t batched) {
        const OutsideMappedRead windowLayer;
        progress_.recordKept(position, qint64(index_.recordOffsets.size() + batched));
        return progress_.nextCheck();
    }

    // Moves the batch into the index; returns the records left in the batch (none).
    [[gnu::noinline]] size_t flush(size_t batched) {
        if (batched == 0) return 0;
        if (index_.recordOffsets.size() + batched > size_t(std::numeric_limits<qint32>::max()))
            raiseError(err::Overflow, QStringLiteral("The log file holds too many records."));
        const qint64 last = offsets_[batched - 1];
        if (!reserved_ && last >= kSampleBytes) reserveFromSample(index_.recordOffsets.size() + batched, last);
        const qint64* const offsets = offsets_.data();
        index_.recordOffsets.append(offsets, offsets + batched, [](qint64 offset) { return offset; });
        index_.recordTypes.insert(index_.recordTypes.end(), types_.begin(), types_.begin() + qsizetype(batched));
        return 0;
    }

    // Room for the records of the whole file, judged by the records of its first part.
    void reserveFromSample(size_t records, qint64 sampled) {
        reserved_ = true;
        const double perByte = double(records) / double(sampled);
        const auto expected = size_t(perByte * double(fileSize_) * 1.02) + 64;
        index_.recordOffsets.reserve(expected);
        index_.recordTypes.reserve(expected);
    }

    // Spare room beyond an eighth is given back.
    void fitToSize() {
        const size_t n = index_.recordOffsets.size();
        if (index_.recordOffsets.capacity() - n > n / 8) index_.recordOffsets.shrink_to_fit();
        if (index_.recordTypes.capacity() - n > n / 8) index_.recordTypes.shrink_to_fit();
    }

    static constexpr qint64 kSampleBytes = 1 << 20;
    static constexpr size_t kBatchSize = 4096;

    LogFileIndex& index_;
    ProgressReport& progress_;
    qint64 fileSize_;
    // Records kept but not yet in the index; the slot after the last one is written for every line.
    std::array<qint64, kBatchSize> offsets_;
    std::array<quint8, kBatchSize> types_;
    bool reserved_ = false;
};

#if defined(QM_AVX2_AT_RUN_TIME)
// Flattened, so that the scans are inlined into a loop built for AVX2.
[[gnu::target("avx2"), gnu::flatten]] void Indexer::indexWithAvx2(LogLineReader& reader) { index<Avx2Scan>(reader); }
#endif

void Indexer::run(QIODevice& device, UnendedLastLine unended) {
    // Chunks no larger than the bytes to read: a look at the few lines added to a log being written takes no
    // large buffer.
    const qint64 toRead = device.isSequential() ? kReadChunkBytes : device.size() - device.pos();
    LogLineReader reader(device, qsizetype(std::clamp<qint64>(toRead + 1, kSmallReadChunkBytes, kReadChunkBytes)));
    reader.mapLargeFile();
    if (unended == UnendedLastLine::Waits) reader.leaveUnendedLastLine();
    auto pass = [&] {
#if defined(QM_AVX2_AT_RUN_TIME)
        if (__builtin_cpu_supports("avx2"))
            indexWithAvx2(reader);
        else
#endif
            index<BaseScan>(reader);
    };
    // A fault leaves the pass without unwinding: the frames that read the mapping hold only trivially
    // destructible objects.
    if (!readMappedRange(pass)) {
        const auto* file = qobject_cast<const QFileDevice*>(&device);
        raiseError(err::PathFileAccess, QStringLiteral("Path/File access error: %1 (the file was cut short while it was read)")
                           .arg(file ? file->fileName() : QString()));
    }
    fitToSize();
    const qint64 unendedFrom = reader.unendedLineOffset();
    index_.lastRecordUnended = unended == UnendedLastLine::Taken && unendedFrom >= 0 &&
                               !index_.recordOffsets.empty() && index_.recordOffsets.back() == unendedFrom;
    // The line was cut wherever its bytes end: a frame's hex text would decode to a frame the bus never carried.
    // It is kept as discarded data is, its text shown as it stands.
    if (index_.lastRecordUnended) index_.recordTypes.back() = WarningRecord;
}

// Cells come from the file: a TAB inside one would shift every cell after it.
LogRecordCells rowCells(LogRecordCells cells) {
    for (QString& cell : cells) cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return cells;
}

// A text row: the time and the text, the cells between them empty.
LogRecordCells textRowCells(QString time, QString text) {
    LogRecordCells cells;
    cells.front() = std::move(time);
    cells.back() = std::move(text);
    return rowCells(std::move(cells));
}

std::optional<LogRecordCells> messageCells(const LogLineParts& parts, const MessageNaming& naming) {
    try {
        QByteArray frame = HexToBytes(parts.text);
        if (isDBusForm(frame)) frame = convertFrameForm(frame, 1);
        if (frame.size() < 5) return std::nullopt;
        const bool e31 = app::E31Mode;
        const quint8 sender = quint8(frame[0]);
        const quint8 receiver = quint8(frame[2]);
        const quint8 command = quint8(frame[3]);
        const QByteArray data = frame.mid(4, frame.size() - 5);  // the checksum is not decoded
        return rowCells({parts.time, parts.text, naming.deviceName(sender, true, e31),
                         naming.deviceName(receiver, true, e31), naming.messageName(sender, receiver, command, e31),
                         naming.messageData(sender, receiver, command, data, e31)});
    } catch (const QmError&) {
        return std::nullopt;  // not hex, or the decoder gave up: the line is still shown, as text
    }
}

}  // namespace

bool isLogWithoutRecords(const QmError& error) {
    return error.number() == err::SubscriptOutOfRange && error.description() == noRecordsText();
}

quint8 LogFileRecordType(QStringView fileLine) { return classify(fileLine); }
quint8 LogFileRecordType(QByteArrayView fileLine) { return classify(fileLine); }

bool isDiscardWarning(QStringView fileLine) { return discardWarning(fileLine); }
bool isDiscardWarning(QByteArrayView fileLine) { return discardWarning(fileLine); }

LogLineReader::LogLineReader(QIODevice& device, qsizetype chunkBytes)
    : device_(device), chunkBytes_(std::max<qsizetype>(chunkBytes, 1)) {
    chunkStart_ = device.isSequential() ? 0 : device.pos();
    head_.fill('\0', kMaxLogLineBytes + kReadableAfterHead);
}

LogLineReader::~LogLineReader() { unmap(); }

bool LogLineReader::fill() {
    for (;;) {
        chunkStart_ += end_;
        if (mapped_) {
            // The rest of the file, from just after the mapped part's last LF, is read in chunks.
            unmap();
            if (!device_.seek(chunkStart_)) raiseReadError(device_);
        } else if (std::exchange(mayMap_, false) && mapStart()) {
            return true;
        }
        if (chunk_.size() != chunkBytes_ + kReadableAfterHead) chunk_.fill('\0', chunkBytes_ + kReadableAfterHead);
        char* const data = chunk_.data();
        data_ = data;
        const qint64 count = device_.read(data, chunkBytes_);
        if (count < 0) raiseReadError(device_);
        pos_ = 0;
        end_ = qsizetype(count);
        std::memset(data + end_, 0, kReadableAfterHead);
        if (count == 0) return false;
        // The LF of a CR LF that the previous chunk ended in the middle of.
        if (std::exchange(crAtChunkEnd_, false) && data[0] == '\n') pos_ = 1;
        if (pos_ < end_) return true;
    }
}

bool LogLineReader::mapStart() {
    auto* const file = qobject_cast<QFileDevice*>(&device_);
    const qint64 size = file && !file->isSequential() && chunkStart_ == 0 ? file->size() : 0;
    if (size < kMappedLogFileBytes || size > std::numeric_limits<qsizetype>::max()) return false;
    uchar* const map = file->map(0, size);
    if (!map) return false;
    // The mapped part ends after the last LF that leaves the bytes the scans read beyond it inside the file.
    const auto* const bytes = reinterpret_cast<const char*>(map);
    const void* const lastLf = memrchr(bytes, '\n', size_t(size - kReadableAfterHead - 1));
    if (!lastLf) {
        file->unmap(map);
        return false;
    }
    mapped_ = map;
    data_ = bytes;
    pos_ = 0;
    end_ = qsizetype(static_cast<const char*>(lastLf) - bytes) + 1;
    return true;
}

void LogLineReader::unmap() {
    if (!mapped_) return;
    static_cast<QFileDevice&>(device_).unmap(std::exchange(mapped_, nullptr));
    data_ = nullptr;
}

qsizetype LogLineReader::nextLineEnd() const {
    return qsizetype(findLineEnd(data_ + pos_, data_ + end_) - data_);
}

void LogLineReader::keepInHead(qsizetype from, qsizetype to) {
    const qsizetype taken = std::min(kMaxLogLineBytes - headSize_, to - from);
    if (taken <= 0) return;
    std::memcpy(head_.data() + headSize_, data_ + from, size_t(taken));
    headSize_ += taken;
}

bool LogLineReader::next(Line& line) {
    if (pos_ == end_ && !fill()) return false;
    line.offset = chunkStart_ + pos_;
    headSize_ = 0;  // the kept start of a line that runs on over chunks
    bool spanning = false;  // the line began in an earlier chunk
    for (;;) {
        const qsizetype stop = nextLineEnd();
        if (stop < end_) {
            if (spanning) {
                keepInHead(pos_, stop);
                line.head = QByteArrayView(head_.constData(), headSize_);
            } else {
                line.head = QByteArrayView(data_ + pos_, std::min(stop - pos_, kMaxLogLineBytes));
            }
            line.length = chunkStart_ + stop - line.offset;
            pos_ = stop + 1;
            if (data_[stop] == '\r') {
                if (pos_ == end_) crAtChunkEnd_ = true;
                else if (data_[pos_] == '\n') ++pos_;
            }
            return true;
        }
        keepInHead(pos_, end_);
        spanning = true;
        const qint64 lineEnd = chunkStart_ + end_;
        pos_ = end_;
        if (!fill()) {  // the last line has no line end
            unendedFrom_ = line.offset;
            if (!takeUnended_) return false;
            line.head = QByteArrayView(head_.constData(), headSize_);
            line.length = lineEnd - line.offset;
            return true;
        }
    }
}

qint64 LogFileIndex::offsetOf(qint32 record) const {
    if (record < 1 || record > totalRecords()) raiseError(err::SubscriptOutOfRange);
    return recordOffsets[size_t(record - 1)];
}

quint8 LogFileIndex::typeOf(qint32 record) const {
    if (record < 1 || record > totalRecords()) raiseError(err::SubscriptOutOfRange);
    return recordTypes[size_t(record - 1)];
}

LogFileIndex loadFileIndex(QIODevice& device, const QString& fileName, JobProgress* progress) {
    return chain(u"loadFileIndex", [&] {
        if (!device.isReadable()) raiseReadError(device);
        if (!device.isSequential() && device.pos() != 0 && !device.seek(0)) raiseReadError(device);
        LogFileIndex index;
        const qint64 fileSize = device.size();
        index.largeFileMode = fileSize >= kLargeLogFileBytes;
        QElapsedTimer clock;
        clock.start();
        {
            ProgressReport report(index.largeFileMode ? progress : nullptr, fileName, fileSize);
            Indexer(index, report, fileSize).run(device, UnendedLastLine::Taken);
        }
        index.loadSeconds = double(clock.nsecsElapsed()) / 1e9;
        if (index.recordOffsets.empty()) raiseError(err::SubscriptOutOfRange, noRecordsText());
        return index;
    });
}

namespace {

// The first and last bytes of the file's first `size` bytes; false when they cannot all be read.
bool readSamples(QFileDevice& file, qint64 size, QByteArray& head, QByteArray& tail) {
    const qint64 headBytes = std::min(size, kStampSampleBytes);
    const qint64 tailFrom = std::max<qint64>(0, size - kStampSampleBytes);
    if (!file.seek(0)) return false;
    head = file.read(headBytes);
    if (!file.seek(tailFrom)) return false;
    tail = file.read(size - tailFrom);
    return head.size() == headBytes && tail.size() == size - tailFrom;
}

// The stamp of the file's bytes indexed so far: the pass read the file to its end, so its position is their count.
void stampIndexedBytes(QFile& file, LogFileStamp& stamp) {
    stamp.size = file.pos();
    stamp.modified = file.fileTime(QFileDevice::FileModificationTime);
    if (!readSamples(file, stamp.size, stamp.head, stamp.tail)) raiseFileError(file);
}

}  // namespace

LogFileIndex loadFileIndex(const QString& path, JobProgress* progress) {
    return chain(u"loadFileIndex", [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) raiseFileError(file);
        LogFileIndex index = loadFileIndex(file, QFileInfo(path).fileName(), progress);
        stampIndexedBytes(file, index.stamp);
        return index;
    });
}

qint32 extendFileIndex(LogFileIndex& index, const QString& path) {
    return chain(u"extendFileIndex", [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) raiseFileError(file);
        LogFileStamp& stamp = index.stamp;
        // A record's type rests on its own line and, for a frame, on the line after it (a discard warning makes
        // it discarded data). So the records read again are those whose line or next line may still change: the
        // last line, when it had no line end yet (or a CR whose LF may follow), and a frame line before a line
        // that may change; also a frame that a last line taken without its line end made discarded data. The
        // pass then starts at a record whose line before it is no frame, or is a frame followed by a whole line
        // other than a discard warning, as a pass over the whole file would meet it. The pass always starts at a
        // line's start: with no record held, every line before is none (a cut first line whose text has gone from
        // a comment to a frame's first bytes), and they are read again from the file's start.
        qint64 resume = stamp.size;
        const bool unendedRecord = index.lastRecordUnended;
        const auto readAgainFromLast = [&] {
            if (index.recordOffsets.empty()) {
                resume = 0;
                return;
            }
            resume = index.recordOffsets.back();
            index.recordOffsets.truncate(index.recordOffsets.size() - 1);
            index.recordTypes.pop_back();
        };
        // The last line, when cut, is the last record or a line after it that is none (or waits for its end).
        if (!stamp.tail.endsWith('\n')) readAgainFromLast();
        if (!index.recordTypes.empty() &&
            (index.recordTypes.back() == MessageRecord || (unendedRecord && index.recordTypes.back() == WarningRecord)))
            readAgainFromLast();
        const qint32 firstRead = index.totalRecords() + 1;
        if (!file.seek(resume)) raiseFileError(file);
        const qint64 fileSize = file.size();
        {
            ProgressReport report(nullptr, QString(), fileSize);
            Indexer(index, report, fileSize).run(file, UnendedLastLine::Waits);
        }
        stampIndexedBytes(file, stamp);
        index.largeFileMode = stamp.size >= kLargeLogFileBytes;
        return firstRead;
    });
}

qint32 firstChangedRecord(const LogFileIndex& before, const LogFileIndex& grown, qint32 from) {
    const qint32 held = before.totalRecords();
    for (qint32 n = std::max(from, 1); n <= held; ++n) {
        if (n > grown.totalRecords() || before.offsetOf(n) != grown.offsetOf(n) || before.typeOf(n) != grown.typeOf(n))
            return n;
    }
    return before.lastRecordUnended && from <= held ? held : 0;
}

LogFileState logFileState(const QString& path, const LogFileStamp& stamp) {
    const QFileInfo info(path);
    if (!info.isFile()) return LogFileState::Changed;
    const qint64 size = info.size();
    if (size == stamp.size && info.lastModified() == stamp.modified) return LogFileState::Unchanged;
    // Written to since: only lines added at the end leave the records where they were.
    if (size <= stamp.size) return LogFileState::Changed;
    QFile file(path);
    QByteArray head, tail;
    if (!file.open(QIODevice::ReadOnly) || !readSamples(file, stamp.size, head, tail)) return LogFileState::Changed;
    return head == stamp.head && tail == stamp.tail ? LogFileState::Grown : LogFileState::Changed;
}

LogLineParts splitLogLine(QStringView line) {
    const qsizetype separator = findSeparator(line);
    if (separator < 0) return {};
    return {line.first(separator).toString(), trimBlanks(line.sliced(separator + 3)).toString()};
}

LogLineByteParts splitLogLine(QByteArrayView line) {
    const qsizetype separator = findSeparator(line);
    if (separator < 0) return {};
    return {line.first(separator), trimBlanks(line.sliced(separator + 3))};
}

QString indexProgressCaption(const QString& fileName) {
    return LoadResString(kTextProgressCaption).trimmed() + QStringLiteral(" - ") + fileName;
}

QString indexProgressStartLabel(const QString& fileName) {
    return LoadResString(kTextProgressLabel).trimmed() + QLatin1Char(' ') + fileName + QChar(0x2026);
}

QString indexProgressLabel(int percent, qint64 records, double seconds, const QLocale& locale) {
    const QString rate = seconds > 0 ? locale.toString(qint64(std::llround(double(records) / seconds)))
                                     : QStringLiteral("--");
    return QStringLiteral("   (%1%;  %2 msgs/s)").arg(percent).arg(rate);
}

QString indexLoadReport(qint32 records, double seconds, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    const QString speed =
        seconds > 0 ? plain.toString(qint64(std::llround(double(records) / seconds))) : QStringLiteral("--");
    return QStringLiteral(" - %1 msgs  Loaded in %2 secs  Load speed %3 lines/sec")
        .arg(locale.toString(records), plain.toString(seconds, 'f', 3), speed);
}

const MessageNaming& busMessageNaming() {
    static const MessageNaming naming{
        [](quint8 address, bool shortName, bool e31) { return getDeviceName(address, shortName, e31); },
        [](quint8 sender, quint8 receiver, quint8 command, bool e31) {
            return getMessageName(sender, receiver, command, e31);
        },
        [](quint8 sender, quint8 receiver, quint8 command, const QByteArray& data, bool e31) {
            BusOptions options = currentBusOptions();
            options.e31 = e31;
            return decodeMessageData(sender, receiver, command, data, options);
        }};
    return naming;
}

LogRecordCells logFileLineCells(QStringView line, quint8 recordType, const MessageNaming& naming) {
    // A text logged with a line break in it, or a line added by hand: no time, the whole line as its text.
    if (findSeparator(line) < 0) return textRowCells({}, trimBlanks(line).toString());
    const LogLineParts parts = splitLogLine(line);
    if (recordType == MessageRecord)
        if (std::optional<LogRecordCells> cells = messageCells(parts, naming)) return *std::move(cells);
    return textRowCells(parts.time, parts.text);
}

std::optional<QColor> logRecordForeColor(quint8 recordType) {
    switch (recordType) {
    case CommentRecord: return QColor(0, 128, 0);
    case WarningRecord: return QColor(128, 0, 0);
    default: return std::nullopt;
    }
}

}  // namespace qm
