#pragma once
// The pager of a log's grid: the log's index, the records the pages are made of and the records loaded into the
// grid. Each move of the view (a refill, the loaded records moved on past an edge, the start or end of the log)
// comes out as a LogPagerView, a plain description that the window applies to its grid; the pager itself touches
// no widget, so its decisions can be checked without a window.
#include "viewer/LogIndex.h"
#include "viewer/LogPaging.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace qm {

// What the pager asks of the grid the records are loaded into.
class LogPagerRows {
public:
    virtual ~LogPagerRows() = default;
    // Loads the records of `window` into the grid's data rows (rows 1 on, the rows before taken away) and returns
    // the row of the record asked for (1 when it was not loaded).
    virtual int load(const LogGridWindow& window) = 0;
    // The grid's row count, heading row included.
    virtual int rows() const = 0;
    // False for a row a filter hides.
    virtual bool rowShown(int row) const = 0;
    virtual int cols() const = 0;
    // The current cell's row and column.
    virtual int currentRow() const = 0;
    virtual int currentCol() const = 0;
    // The first row in view.
    virtual int topRow() const = 0;
};

// Which records the column filters show.
class LogRecordMatches {
public:
    virtual ~LogRecordMatches() = default;
    virtual bool filtering() const = 0;
    // The first record from `from` to `to` in that order that the filters show: `from` itself without filters, 0
    // when none is shown or the range is empty, -1 when the user cancelled the look.
    virtual qint32 firstShownBetween(qint32 from, qint32 to) = 0;
    // The records from `from` to `to` (ascending) that the filters show; nullopt when the user cancelled the look.
    virtual std::optional<std::vector<qint32>> shownBetween(qint32 from, qint32 to, qint64 progressFromBytes) = 0;
};

// The first data row from `row` on that the grid shows; else the last one before it.
int firstShownRowFrom(const LogPagerRows& rows, int row);
// The last data row that the grid shows, from `row` back; 0 for none.
int lastShownRowUpTo(const LogPagerRows& rows, int row);
// The first data row after `row` that the grid shows; 0 for none.
int firstShownRowAfter(const LogPagerRows& rows, int row);

// A move of the view, for the window to apply in this order: the current cell (after the top row where
// currentAfterTop says so), the top row, the current row taken off a hidden row, and the scroll to the bottom.
struct LogPagerView {
    LogGridWindow window;       // the places loaded
    int currentRow = 0;         // the current cell's row, with currentCol (0: left as it is)
    int currentCol = 0;
    bool currentAfterTop = false;
    int topRow = 0;             // the first row in view (0: left as it is)
    bool topRowAtBottom = false;  // topRow is brought into view at the bottom instead
    bool toBottom = false;      // the view scrolls on to the last row
    int shownRow = 0;           // after the top row: the current row, moved off a row the filters hide (0: left)
    // The same in records: the record asked for (the grid's tag), the record in the top row and the current one
    // (0 for none), and the record bar's range.
    qint32 askedRecord = 0;
    qint32 firstShown = 0;
    qint32 current = 0;
    qint32 scrollRange = 1;
};

// The loaded records moved on past an edge, worked out before they are loaded.
struct LogPagerMove {
    int direction = 0;
    LogGridWindow window;     // the places to load
    qint32 next = 0;          // the first place brought in that the filters show
    qint32 topPlace = 0;      // the places of the top row and of the current cell before the move
    qint32 currentPlace = 0;
    int currentCol = 0;
};

// What a look at a log that grew found: the first record whose line was read again (see extendFileIndex) and the
// first one that changed (see firstChangedRecord; 0 for none).
struct LogGrowth {
    qint32 firstRead = 0;
    qint32 firstChanged = 0;
};

class LogPager {
public:
    // Shared with a look through the file that lets events run: a new index made meanwhile leaves it intact.
    const LogFileIndex& index() const { return *index_; }
    std::shared_ptr<const LogFileIndex> sharedIndex() const { return index_; }
    const LogPagedRecords& paged() const { return paged_; }
    const LogGridWindow& loaded() const { return loaded_; }

    // A new index of the whole log: every record paged, none loaded.
    void setIndex(std::shared_ptr<const LogFileIndex> index);
    void setPaged(LogPagedRecords paged) { paged_ = std::move(paged); }
    // The record in a data row of the grid; 0 for the heading row and past the loaded rows.
    qint32 recordOfRow(int row) const;
    // The record `places` paged records away from `record` (or from the nearest paged record), kept within them.
    qint32 recordFrom(qint32 record, qint64 places) const;

    // Lines added to the log at `path` since it was indexed join the index; none when the added part could not be
    // read. While the grown log holds no record, the index stays as it was and nothing is added.
    std::optional<LogGrowth> indexAddedLines(const QString& path);
    // Then their records join the pages, each looked at by `matches` while the pages hold only the records it
    // shows. `hiddenInFile` (the records the filters hide, -1 while not known) follows. True when a loaded row
    // holds a record that changed (a line completed, a frame found to be discarded data, a line that waits for
    // its end): the rows are to be loaded again (reload).
    bool pageAddedRecords(const LogGrowth& growth, LogRecordMatches& matches, qint64& hiddenInFile);
    // The loaded places loaded again, as far as the pages still reach; the top row and the current cell stay on
    // their rows.
    LogPagerView reload(LogPagerRows& rows);

    // A refill around `startRecord`: the records loaded, and where the view settles. Rows the filters all hide show
    // nothing: the nearest records they let through are loaded instead.
    LogPagerView refill(qint32 startRecord, qint32 pageSize, LogPagerRows& rows, LogRecordMatches& matches);
    // The loaded records moved on past the first (direction < 0) or last (direction > 0) loaded row; with filters
    // on, on until a row they let through comes in. Nullopt when there is nothing further to show.
    std::optional<LogPagerMove> planMove(int direction, qint32 pageSize, const LogPagerRows& rows,
                                         LogRecordMatches& matches) const;
    // Loads the records of a planned move; the view keeps the top row and the current cell on their records where
    // they stay loaded.
    LogPagerView move(const LogPagerMove& move, LogPagerRows& rows);
    // After the refill at the log's first (last) shown record: the view at that record, at the start (end) of the
    // rows.
    LogPagerView atHome(qint32 record, const LogPagerRows& rows) const;
    LogPagerView atEnd(qint32 pageSize, const LogPagerRows& rows) const;
    // After the refill for Go To a record: the row of that record, 0 when it was not loaded.
    int rowOfRecord(qint32 record, const LogPagerRows& rows) const;

private:
    // Loads `window` into the rows; loaded() then ends at the last row read.
    int load(const LogGridWindow& window, LogPagerRows& rows);
    // The view at the start or the end of the loaded rows: the top row first, then the current cell.
    LogPagerView atEdge(int topRow, int currentRow, int currentCol, bool toBottom, const LogPagerRows& rows) const;
    // The current row kept off hidden rows, the records in view and the bar's range.
    void settle(LogPagerView& view, const LogPagerRows& rows) const;
    void describe(LogPagerView& view, const LogPagerRows& rows) const;

    std::shared_ptr<const LogFileIndex> index_ = std::make_shared<const LogFileIndex>();
    LogPagedRecords paged_;
    LogGridWindow loaded_;
};

}  // namespace qm
