#include "viewer/LogScan.h"

#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/FileHelpers.h"
#include "frame/core/QmError.h"

#include <QFileDevice>
#include <QIODevice>

#include <algorithm>

namespace qm {

namespace {

// Records read in one pass from the first one's position; a backward scan keeps one such block of lines.
constexpr qint32 kBlockRecords = 4096;
// Records between two looks at the progress and at Cancel.
constexpr qint32 kRecordsPerStep = 512;
// Records this close are read in one pass over the bytes between them rather than each from its own position:
// reading past that many bytes costs about what a read of its own does.
constexpr qint64 kReadAcrossBytes = 32 * 1024;
// Read after the last record of such a run: its line, unless it is a long one.
constexpr qint64 kRunTailBytes = 1024;

[[noreturn]] void raiseNotIndexedLines(const QIODevice& file) {
    const auto* named = qobject_cast<const QFileDevice*>(&file);
    raiseError(err::PathFileAccess,
               QStringLiteral("%1 no longer holds the lines it was indexed with.")
                   .arg(named ? named->fileName() : QStringLiteral("The log")));
}

// Hands the lines of the records `first` to `last` (ascending) to `take(record, line)`, read in one pass from the
// first one's position. Lines the index left out are passed over.
template <class Take>
void readRecordLines(QIODevice& file, const LogFileIndex& index, qint32 first, qint32 last, Take&& take) {
    qint64 expected = index.offsetOf(first);
    if (!file.seek(expected)) {
        if (const auto* named = qobject_cast<const QFileDevice*>(&file)) raiseFileError(*named);
        raiseNotIndexedLines(file);
    }
    LogLineReader reader(file);
    LogLineReader::Line line;
    qint32 n = first;
    while (n <= last && reader.next(line)) {
        if (line.offset < expected) continue;
        if (line.offset > expected) raiseNotIndexedLines(file);
        take(n, line.head);
        if (++n <= last) expected = index.offsetOf(n);
    }
    if (n <= last) raiseNotIndexedLines(file);
}

}  // namespace

void readLogRecordLines(QIODevice& file, const LogFileIndex& index, const std::vector<qint32>& records,
                        const std::function<void(qint32 record, QByteArrayView line)>& take) {
    const auto isLineEnd = [](char c) { return c == '\n' || c == '\r'; };
    // Where the line from `at` ends within `bytes`, looking no further than `limit`.
    const auto lineEndFrom = [](const QByteArray& bytes, qsizetype at, qsizetype limit) {
        return qsizetype(findLineEnd(bytes.constData() + at, bytes.constData() + limit) - bytes.constData());
    };
    QByteArray bytes, longLine;
    for (size_t first = 0; first < records.size();) {
        // A run of records each near the one before: its bytes in one read, and a line's worth after the last.
        size_t last = first;
        while (last + 1 < records.size() &&
               index.offsetOf(records[last + 1]) - index.offsetOf(records[last]) <= kReadAcrossBytes)
            ++last;
        // One byte before the first record shows that a line ends there.
        const qint64 start = std::max<qint64>(index.offsetOf(records[first]) - 1, 0);
        const qint64 span = index.offsetOf(records[last]) - start + kRunTailBytes;
        if (!file.seek(start)) raiseNotIndexedLines(file);
        bytes.resize(qsizetype(span));
        const qint64 count = file.read(bytes.data(), span);
        if (count < 0) {
            if (const auto* named = qobject_cast<const QFileDevice*>(&file)) raiseFileError(*named);
            raiseNotIndexedLines(file);
        }
        bytes.truncate(qsizetype(count));
        const bool toFileEnd = count < span;
        for (size_t i = first; i <= last; ++i) {
            const qint64 offset = index.offsetOf(records[i]);
            const qsizetype at = qsizetype(offset - start);
            if (at >= bytes.size() || (offset > 0 && !isLineEnd(bytes[at - 1]))) raiseNotIndexedLines(file);
            const qsizetype limit = std::min(bytes.size(), at + kMaxLogLineBytes);
            const qsizetype end = lineEndFrom(bytes, at, limit);
            if (end == bytes.size() && !toFileEnd && end - at < kMaxLogLineBytes) {
                // A line longer than the bytes read after the run: read on its own.
                if (!file.seek(offset)) raiseNotIndexedLines(file);
                longLine = file.read(kMaxLogLineBytes);
                take(records[i], QByteArrayView(longLine).first(lineEndFrom(longLine, 0, longLine.size())));
                continue;
            }
            take(records[i], QByteArrayView(bytes).sliced(at, end - at));
        }
        first = last + 1;
    }
}

LogCellReader::LogCellReader(const MessageNaming& naming) : naming_(naming) {}

namespace {
// A cell's text as logFileLineCells gives it: a TAB would split the row.
QString cellText(QByteArrayView bytes) { return fromCp1252(bytes).replace(QLatin1Char('\t'), QLatin1Char(' ')); }
}  // namespace

const LogRecordCells& LogCellReader::cellsOf(QByteArrayView line, quint8 recordType) {
    const LogLineByteParts parts = splitLogLine(line);
    // A text row: the time and the text (a line without a time stamp: all of it, trimmed), the rest empty. The
    // same cells logFileLineCells makes, without turning the whole line into text first.
    const auto textRow = [this](QByteArrayView time, QByteArrayView text) {
        cells_[0] = cellText(time);
        for (size_t c = 1; c < 5; ++c) cells_[c].clear();
        cells_[5] = cellText(text);
    };
    if (parts.time.data() == nullptr) {
        textRow({}, trimBlanks(line));
        return cells_;
    }
    if (recordType != MessageRecord) {
        textRow(parts.time, parts.text);
        return cells_;
    }
    // A frame: the time is the line's own; the rest follows from the frame's text alone.
    // The key's room is kept from record to record: looking up a frame seen before allocates nothing.
    key_.resize(parts.text.size());
    std::copy(parts.text.begin(), parts.text.end(), key_.begin());
    auto found = frames_.constFind(key_);
    if (found == frames_.constEnd()) {
        if (frames_.size() >= kMaxKeptFrames) frames_.clear();
        const LogRecordCells cells =
            logFileLineCells(QStringLiteral(":  ") + fromCp1252(parts.text), recordType, naming_);
        std::array<QString, 5> kept;
        std::copy(cells.begin() + 1, cells.end(), kept.begin());  // after the empty time
        found = frames_.insert(key_, kept);
    }
    std::copy(found->begin(), found->end(), cells_.begin() + 1);
    cells_[0] = cellText(parts.time);
    return cells_;
}

bool LogColumnFilter::shows(const LogRecordCells& cells) const {
    for (const auto& [column, value] : values)
        if (column < 1 || column > 6 || cells[size_t(column - 1)] != value) return false;
    return true;
}

int columnHolding(const LogRecordCells& cells, const QStringMatcher& text, bool backwards) {
    if (text.pattern().isEmpty()) return 0;
    for (int i = 0; i < 6; ++i) {
        const int column = backwards ? 6 - i : i + 1;
        if (text.indexIn(cells[size_t(column - 1)]) >= 0) return column;
    }
    return 0;
}

LogScanResult scanLogRecords(QIODevice& file, const LogFileIndex& index, qint32 from, qint32 to,
                             const LogRecordVisit& visit, LogScanProgress* progress) {
    LogScanResult result;
    const int step = from <= to ? 1 : -1;
    const qint64 startOffset = index.offsetOf(from);
    index.offsetOf(to);  // both ends lie in the index
    const auto bytesFrom = [&](qint32 record) { return std::abs(index.offsetOf(record) - startOffset); };
    const qint64 span = bytesFrom(to);
    LogCellReader cells;
    qint64 visited = 0;
    // Between records: the progress, and Cancel. False stops the scan.
    const auto goOn = [&](qint32 record) {
        if (!progress || ++visited % kRecordsPerStep != 0) return true;
        progress->advance(bytesFrom(record), visited);
        if (!progress->cancelled()) return true;
        result.end = LogScanResult::Cancelled;
        return false;
    };
    const auto look = [&](qint32 record, QByteArrayView line) {
        if (const int column = visit(record, cells.cellsOf(line, index.typeOf(record)))) {
            result = {LogScanResult::Found, record, column};
            return false;
        }
        return goOn(record);
    };

    if (progress) progress->advance(0, 0);
    if (step > 0) {
        for (qint32 first = from; first <= to && result.end == LogScanResult::NotFound;) {
            const qint32 last = qint32(std::min<qint64>(qint64(first) + kBlockRecords - 1, to));
            bool going = true;
            // The block is read to its end even when a record in it ends the scan: nothing more is looked at.
            readRecordLines(file, index, first, last, [&](qint32 record, QByteArrayView line) {
                if (going) going = look(record, line);
            });
            first = last + 1;
        }
    } else {
        std::vector<QByteArray> lines;
        for (qint32 last = from; last >= to && result.end == LogScanResult::NotFound;) {
            const qint32 first = qint32(std::max<qint64>(qint64(last) - kBlockRecords + 1, to));
            lines.clear();
            readRecordLines(file, index, first, last,
                            [&](qint32, QByteArrayView line) { lines.push_back(line.toByteArray()); });
            for (qint32 record = last; record >= first; --record)
                if (!look(record, lines[size_t(record - first)])) break;
            last = first - 1;
        }
    }
    if (progress && result.end == LogScanResult::NotFound) progress->advance(span, visited);
    return result;
}

}  // namespace qm
