#pragma once
// Looking through the records of a bus log beyond the rows a viewer has loaded: each record's grid cells, read
// through the log's index in either direction, for Find, the filters and the count of the records they hide.
#include "viewer/LogIndex.h"

#include <QHash>
#include <QString>
#include <QStringMatcher>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QIODevice;

namespace qm {

// Turns log lines into the cells logFileLineCells gives them. A log repeats the same frames over and over: the
// decoded cells of a frame's text are worked out once and kept (up to a bound) for the records that follow.
class LogCellReader {
public:
    explicit LogCellReader(const MessageNaming& naming = busMessageNaming());
    // The cells of one line (without its line end) of the given record type; valid until the next call.
    const LogRecordCells& cellsOf(QByteArrayView line, quint8 recordType);

private:
    static constexpr qsizetype kMaxKeptFrames = 1 << 16;

    const MessageNaming& naming_;
    QHash<QByteArray, std::array<QString, 5>> frames_;  // a frame line's text: its cells 2 to 6
    QByteArray key_;
    LogRecordCells cells_;
};

// The filter values of a viewer's columns: a record is shown when the cell of each column with a value is
// exactly that value.
struct LogColumnFilter {
    std::vector<std::pair<int, QString>> values;  // column (1 to 6) and value

    bool isEmpty() const { return values.empty(); }
    bool shows(const LogRecordCells& cells) const;
};

// The first column (1 to 6) whose cell holds the matcher's text, the last when searching backwards; 0 for none (and
// for an empty text).
int columnHolding(const LogRecordCells& cells, const QStringMatcher& text, bool backwards);

// How a long look through the records is shown and stopped.
class LogScanProgress {
public:
    virtual ~LogScanProgress() = default;
    // The bytes of the records looked at so far, of all the scan will look at, and the records looked at.
    virtual void advance(qint64 bytesDone, qint64 records) = 0;
    // Asked now and then between records: true stops the scan.
    virtual bool cancelled() = 0;
};

struct LogScanResult {
    enum End { Found, NotFound, Cancelled };
    End end = NotFound;
    qint32 record = 0;  // the record found
    int column = 0;     // the column `visit` named for it
};

// What a scan asks of each record: a column (1 to 6) to stop at it, 0 to go on.
using LogRecordVisit = std::function<int(qint32 record, const LogRecordCells& cells)>;

// Visits the records `from` to `to` in that order (backwards when `from` is above `to`), reading their lines
// through `index` from `file`, until `visit` names a column. Both records must lie in the index. A file that no
// longer holds the lines the index names raises 75; a read failure too.
LogScanResult scanLogRecords(QIODevice& file, const LogFileIndex& index, qint32 from, qint32 to,
                             const LogRecordVisit& visit, LogScanProgress* progress = nullptr);

// Hands the line of each of `records` (ascending record numbers of `index`) to `take(record, line)`, in that
// order, read from `file`: records near one another in one pass over the bytes between them (a page of the records
// a filter shows costs about what a page of all records does), others each from its own position. A file that no
// longer holds the lines the index names raises 75; a read failure too.
void readLogRecordLines(QIODevice& file, const LogFileIndex& index, const std::vector<qint32>& records,
                        const std::function<void(qint32 record, QByteArrayView line)>& take);

}  // namespace qm
