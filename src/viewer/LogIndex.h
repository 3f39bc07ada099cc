#pragma once
// Reading bus log files: the kind of record each line is, the index of record positions built in one pass over
// the file, and the grid cells of one record.
//
// A bus log line is "yyyy-mm-dd hh:mm:ss.zzz:  text" in 8-bit text. The index keeps only a position and a type
// byte per record, so a log of any size opens without holding its text; lines are read again one by one, through
// their positions, for the rows on screen.
#include "frame/core/JobProgress.h"
#include "frame/core/QmError.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <bit>
#include <functional>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class QIODevice;

namespace qm {

// Type of a log line, kept per record.
enum LogRecordType : quint8 {
    NotARecord = 0,  // time-stamped text that is neither a comment nor a raw frame line; left out of the index
    MessageRecord = 1,  // the raw hex line of a frame
    CommentRecord = 2,  // comments, decoded lines, lines without a time stamp
    WarningRecord = 3,  // comment lines whose text begins with "WARNING"
};

// Files of this many bytes or more are paged while scrolling and show the progress window while being indexed.
constexpr qint64 kLargeLogFileBytes = 20'000'000;

// Files of this many bytes or more are indexed straight from their pages, mapped into memory: copying the bytes
// of a large file would take about as long as looking at them. Below it, copying costs little.
constexpr qint64 kMappedLogFileBytes = 4 << 20;

// Only this much of a line is kept; the rest of a longer line is skipped, so a file without line ends cannot
// make one huge line.
constexpr qsizetype kMaxLogLineBytes = 64 * 1024;

// The first CR or LF from `p`, or `end`.
const char* findLineEnd(const char* p, const char* end);

// The type of one line (without its line end).
quint8 LogFileRecordType(QStringView fileLine);
quint8 LogFileRecordType(QByteArrayView fileLine);

// The positions of records in file order, in four bytes each: the low 32 bits of every position, and for each
// further 4 GiB of the file the first record that lies beyond it.
class RecordOffsets {
public:
    // Positions come in ascending order.
    void push_back(qint64 offset) {
        while (qint64(highStarts_.size()) < (offset >> 32)) highStarts_.push_back(low_.size());
        low_.push_back(quint32(offset));
    }
    // The positions `offsetOf(*it)` of a range, in ascending order after the last one held.
    template <class It, class OffsetOf>
    void append(It first, It last, OffsetOf offsetOf) {
        if (first == last) return;
        size_t at = low_.size();
        low_.resize(at + size_t(last - first));
        quint32* const out = low_.data();
        // A range below the next 4 GiB border needs no look at each position's high part.
        if (qint64(highStarts_.size()) == (offsetOf(*(last - 1)) >> 32)) {
            for (; first != last; ++first, ++at) out[at] = quint32(offsetOf(*first));
            return;
        }
        for (; first != last; ++first, ++at) {
            const qint64 offset = offsetOf(*first);
            while (qint64(highStarts_.size()) < (offset >> 32)) highStarts_.push_back(at);
            out[at] = quint32(offset);
        }
    }
    qint64 operator[](size_t i) const {
        qint64 high = 0;
        while (size_t(high) < highStarts_.size() && highStarts_[size_t(high)] <= i) ++high;
        return (high << 32) | low_[i];
    }
    qint64 back() const { return (*this)[low_.size() - 1]; }
    // Keeps the first n positions.
    void truncate(size_t n) {
        if (n >= low_.size()) return;
        low_.resize(n);
        while (!highStarts_.empty() && highStarts_.back() >= n) highStarts_.pop_back();
    }
    size_t size() const { return low_.size(); }
    bool empty() const { return low_.empty(); }
    void reserve(size_t n) { low_.reserve(n); }
    size_t capacity() const { return low_.capacity(); }
    void shrink_to_fit() { low_.shrink_to_fit(); }
    // The bytes held, spare capacity included.
    size_t bytesHeld() const { return low_.capacity() * sizeof(quint32) + highStarts_.capacity() * sizeof(size_t); }
    std::vector<qint64> all() const {
        std::vector<qint64> out;
        out.reserve(size());
        for (size_t i = 0; i < size(); ++i) out.push_back((*this)[i]);
        return out;
    }

private:
    std::vector<quint32> low_;
    std::vector<size_t> highStarts_;
};

// What a log file was like when it was indexed: the bytes read, the modification time, and the first and last
// few of those bytes, so that a file that has only grown since (the log being written) is told from one that was
// changed.
struct LogFileStamp {
    qint64 size = -1;
    QDateTime modified;
    QByteArray head, tail;
};

// How a file stands to the stamp it was indexed with.
enum class LogFileState {
    Unchanged,
    Grown,  // lines added after the bytes indexed, which are still as they were: every record is where it was
    Changed,  // cut short, replaced, rewritten, gone or unreadable: the index no longer fits the file
};

// The file at `path` against its stamp: the same size and time need no read; a file that has grown is read at
// the places the stamp keeps.
LogFileState logFileState(const QString& path, const LogFileStamp& stamp);

// The index of a log file: record n (1 to totalRecords) starts at recordOffsets[n - 1], a position from the start
// of the file for QIODevice::seek, and has the type recordTypes[n - 1] (1, 2 or 3).
struct LogFileIndex {
    RecordOffsets recordOffsets;
    std::vector<quint8> recordTypes;
    bool largeFileMode = false;
    double loadSeconds = 0;
    LogFileStamp stamp;  // of the file indexed from its path
    // The last record is the file's last line, taken without its line end: a file read whole may be one that is
    // no longer written. Its line may still grow. Cut where it may be, it is a warning record, its text shown as
    // discarded data is, never decoded.
    bool lastRecordUnended = false;

    qint32 totalRecords() const { return qint32(recordOffsets.size()); }
    // Memory the index holds, spare capacity included.
    qint64 bytesHeld() const { return qint64(recordOffsets.bytesHeld() + recordTypes.capacity()); }
    // Record numbers outside 1..totalRecords raise 9.
    qint64 offsetOf(qint32 record) const;
    quint8 typeOf(qint32 record) const;
};

// Indexes the log on an open, readable device from its start in one sequential pass. `fileName` names the file in
// the progress, which a large file starts, advances at each whole percentage read and closes. A message line
// followed by a discard warning is discarded data: it is kept as a warning record, and so is a last line without
// its line end (see lastRecordUnended). A file without records (empty) raises 9, a read failure 75, more records
// than a record number can count 6; each with "loadFileIndex." in front of the source. Odd lines never fail the
// pass.
LogFileIndex loadFileIndex(QIODevice& device, const QString& fileName, JobProgress* progress = nullptr);
// The same for the file at `path`, with the file's stamp; a file that cannot be opened raises 75.
LogFileIndex loadFileIndex(const QString& path, JobProgress* progress = nullptr);
// Takes the lines added to the file at `path` since `index` was made from it (the file has grown, see
// logFileState) into the index and its stamp. A file that grows is being written: its records are those a new index
// of its bytes up to their last line end would have, wherever the bytes indexed before ended, and a last line
// without its line end waits for it (the stamp covers its bytes). So the record of a last line that had no line end
// yet is read again, and so is a frame just before the lines read again or last in the file (a discard warning may
// follow it). Returns the first record whose line was read: the one after the records held before, or one of the
// last two of them. A file that cannot be read raises 75.
qint32 extendFileIndex(LogFileIndex& index, const QString& path);
// The first record from `from` on that `grown`, extended from `before`, no longer holds as `before` did: gone, at
// another place or of another type, or a last record whose line had no line end; 0 for none.
qint32 firstChangedRecord(const LogFileIndex& before, const LogFileIndex& grown, qint32 from);
// True for the error of a file without records: a matter of the user's file, not a fault of the program.
bool isLogWithoutRecords(const QmError& error);

// How a line reader finds line ends, 64 bytes at a time: SSE2 where the build has it, else byte by byte.
struct LineEndScan {
    struct Ends {
        quint64 crs, lfs;  // bit i set where p[i] is a CR, an LF
    };
    // 64 bytes from p must be readable.
    static Ends in64(const char* p) {
#if defined(__SSE2__)
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        Ends ends{0, 0};
        for (int at = 0; at < 64; at += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            ends.crs |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))) << at;
            ends.lfs |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) << at;
        }
        return ends;
#else
        Ends ends{0, 0};
        for (int i = 0; i < 64; ++i) {
            ends.crs |= quint64(p[i] == '\r') << i;
            ends.lfs |= quint64(p[i] == '\n') << i;
        }
        return ends;
#endif
    }
};

// Reads a device's lines in order from its current position. CR LF, LF and CR alone each end a line; a line's
// first kMaxLogLineBytes bytes are kept and the rest of a longer line is skipped. A read failure raises 75.
class LogLineReader {
public:
    // Bytes that may be read after the end of a line's head (of no given content), so that fixed-width loads from
    // a line's start need no bounds check.
    static constexpr qsizetype kReadableAfterHead = 64;

    struct Line {
        qint64 offset = 0;  // of the line's first byte, from the device's start
        qint64 length = 0;  // the whole line's length in bytes, without its line end
        QByteArrayView head;  // the kept bytes; valid until the next call of next()
    };

    explicit LogLineReader(QIODevice& device, qsizetype chunkBytes = 64 * 1024);
    ~LogLineReader();
    LogLineReader(const LogLineReader&) = delete;
    LogLineReader& operator=(const LogLineReader&) = delete;

    // Lets the reader take the lines of a file of kMappedLogFileBytes or more, read from its start, straight from
    // its pages mapped into memory instead of copying them in chunks; forEachLine() fetches the bytes ahead of its
    // scan. The part after the last LF near the file's end is read as usual.
    void mapLargeFile() { mayMap_ = true; }

    // A last line without its line end is not given: the lines end at the last line end.
    void leaveUnendedLastLine() { takeUnended_ = false; }
    // Where the device's last line starts when it has no line end, once next() has met it; else -1.
    qint64 unendedLineOffset() const { return unendedFrom_; }

    // The next line; false at the end of the device.
    bool next(Line& line);
    // Hands every line still to come to `take(const Line&)`, as next() would one by one; the lines lying wholly in
    // the chunk read are cut from it 64 bytes at a time, without a call per line. `Scan` is LineEndScan or one
    // like it.
    template <class Scan = LineEndScan, class Take>
    Q_ALWAYS_INLINE void forEachLine(Take&& take);

private:
    bool fill();
    bool mapStart();
    void unmap();
    qsizetype nextLineEnd() const;
    void keepInHead(qsizetype from, qsizetype to);

    QIODevice& device_;
    qsizetype chunkBytes_;
    QByteArray chunk_;  // the bytes read, then kReadableAfterHead NULs: no line end is seen beyond them
    // The chunk's bytes: chunk_, or a mapped start of the file that ends just after an LF and is followed by at
    // least kReadableAfterHead + 1 bytes of the file.
    const char* data_ = nullptr;
    uchar* mapped_ = nullptr;
    bool mayMap_ = false;
    bool takeUnended_ = true;
    qint64 unendedFrom_ = -1;
    qint64 chunkStart_ = 0;  // device position of data_[0]
    qsizetype pos_ = 0, end_ = 0;  // the unread part of the chunk
    bool crAtChunkEnd_ = false;  // a line ended with the chunk's last byte, a CR: an LF after it belongs to it
    QByteArray head_;  // the kept start of a line that runs on over chunks, in its first headSize_ bytes
    qsizetype headSize_ = 0;
};

template <class Scan, class Take>
void LogLineReader::forEachLine(Take&& take) {
    Line line;
    while (next(line)) {  // the first line of a chunk, or one that runs on over chunks
        take(std::as_const(line));
        // The lines wholly in the chunk, on local copies of the position.
        const char* const base = data_;
        const qsizetype end = end_;
        const qint64 start = chunkStart_;
        qsizetype pos = pos_;
        qsizetype block = pos;
        // Bits of the bytes that end a line: the LF of a CR LF is left out (the CR ends that line), so the bits
        // do not wait for the bytes of each line. `crLfs` marks the CRs of CR LFs.
        quint64 crBefore = 0;  // a CR at the last byte of the block before
        quint64 crLfs = 0;
        const auto lineEnds = [&](qsizetype at) {
            __builtin_prefetch(base + at + 4096);  // in a mapped file, the next pages are not yet in the cache
            const auto [crs, lfs] = Scan::in64(base + at);
            const quint64 lfsAfterCr = lfs & (crs << 1 | crBefore);
            crBefore = crs >> 63;
            // The NULs after the chunk stop a CR LF at its end.
            crLfs = crs & (lfs >> 1 | quint64(base[at + 64] == '\n') << 63);
            return (crs | lfs) & ~lfsAfterCr;
        };
        quint64 ends = pos < end ? lineEnds(block) : 0;
        while (pos < end) {
            if (ends == 0) {
                block += 64;
                if (block >= end) break;  // the rest of the chunk starts a line that runs on
                ends = lineEnds(block);
                continue;
            }
            const int bit = std::countr_zero(ends);
            const qsizetype stop = block + bit;
            ends &= ends - 1;
            Line found;
            found.offset = start + pos;
            found.length = stop - pos;
            found.head = QByteArrayView(base + pos, std::min(stop - pos, kMaxLogLineBytes));
            pos = stop + 1 + qsizetype((crLfs >> bit) & 1);
            take(std::as_const(found));
        }
        if (pos == end && end > 0 && base[end - 1] == '\r') crAtChunkEnd_ = true;
        pos_ = pos;
    }
}

// True for the warning that the receive path writes after the hex line of bytes it discarded ("! WARNING:
// Discarded n bytes: [..]"): the hex line just before it is discarded data, not a frame.
bool isDiscardWarning(QStringView fileLine);
bool isDiscardWarning(QByteArrayView fileLine);

// A log line cut at its first ":  ": the time stamp before it and the text after it, trimmed of blanks. A line
// without the separator has neither.
struct LogLineParts {
    QString time;
    QString text;
};
LogLineParts splitLogLine(QStringView line);
// The same split on a line's bytes, as views into it.
struct LogLineByteParts {
    QByteArrayView time;
    QByteArrayView text;
};
LogLineByteParts splitLogLine(QByteArrayView line);

// Progress window texts while indexing: the caption and first label at the start, then the label as the
// percentage grows ("   (42%;  12,345 msgs/s)"; the rate "--" while no time has passed).
QString indexProgressCaption(const QString& fileName);
QString indexProgressStartLabel(const QString& fileName);
QString indexProgressLabel(int percent, qint64 records, double seconds, const QLocale& locale = QLocale());

// Developer-mode caption suffix after indexing: " - 1,234 msgs  Loaded in 0.125 secs  Load speed 9872 lines/sec".
QString indexLoadReport(qint32 records, double seconds, const QLocale& locale = QLocale());

// The name and decoder lookups that show a message record.
struct MessageNaming {
    std::function<QString(quint8 address, bool shortName, bool e31)> deviceName;
    std::function<QString(quint8 sender, quint8 receiver, quint8 command, bool e31)> messageName;
    std::function<QString(quint8 sender, quint8 receiver, quint8 command, const QByteArray& data, bool e31)>
        messageData;
};

// The bus core's device and message tables and its decoder.
const MessageNaming& busMessageNaming();

// The cells of columns 1 to 6 of a record, as the grid shows them.
using LogRecordCells = std::array<QString, 6>;

// The grid cells of columns 1 to 6 of one record. A message record gives its time, the hex text as in the file, the
// short names of sender and receiver, the message name and the decoded data (the checksum left out), in the current
// dialect (E31Mode); D-Bus frames are read in their I/K form. Comments and warnings give the time, four empty cells
// and the text; a line without a time stamp gives its whole text in the last cell. A message line that is not a
// frame of at least five hex bytes, or that cannot be decoded, is shown as a text row. TABs inside a cell become
// blanks.
LogRecordCells logFileLineCells(QStringView line, quint8 recordType, const MessageNaming& naming = busMessageNaming());

// Text colour of a record's columns 1 to 6: dark green for comments, dark red for warnings, none otherwise.
std::optional<QColor> logRecordForeColor(quint8 recordType);

}  // namespace qm
