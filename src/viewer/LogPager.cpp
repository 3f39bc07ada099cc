#include "viewer/LogPager.h"

#include "frame/core/QmError.h"

#include <algorithm>

namespace qm {

int firstShownRowFrom(const LogPagerRows& rows, int row) {
    const int count = rows.rows();
    for (int r = row; r < count; ++r)
        if (rows.rowShown(r)) return r;
    for (int r = std::min(row, count - 1); r >= 1; --r)
        if (rows.rowShown(r)) return r;
    return std::max(1, std::min(row, count - 1));
}

int lastShownRowUpTo(const LogPagerRows& rows, int row) {
    for (int r = std::min(row, rows.rows() - 1); r >= 1; --r)
        if (rows.rowShown(r)) return r;
    return 0;
}

int firstShownRowAfter(const LogPagerRows& rows, int row) {
    for (int r = std::max(row + 1, 1); r < rows.rows(); ++r)
        if (rows.rowShown(r)) return r;
    return 0;
}

void LogPager::setIndex(std::shared_ptr<const LogFileIndex> index) {
    index_ = std::move(index);
    loaded_ = {};
    paged_ = LogPagedRecords::everyRecord(index_->totalRecords());
}

int LogPager::load(const LogGridWindow& window, LogPagerRows& rows) {
    // A read that fails part way leaves the window asked for.
    loaded_ = window;
    const int recordRow = rows.load(window);
    loaded_.last = window.first + rows.rows() - 2;
    return recordRow;
}

qint32 LogPager::recordOfRow(int row) const {
    return row >= 1 && row <= loaded_.rowCount() ? paged_.recordAt(loaded_.recordAt(row)) : 0;
}

qint32 LogPager::recordFrom(qint32 record, qint64 places) const {
    return paged_.recordAt(qint64(paged_.placeNear(record)) + places);
}

std::optional<LogGrowth> LogPager::indexAddedLines(const QString& path) {
    // Shared with a look through the file that may be running: the grown index is a new one.
    auto grown = std::make_shared<LogFileIndex>(*index_);
    LogGrowth growth;
    try {
        growth.firstRead = extendFileIndex(*grown, path);
    } catch (const QmError&) {
        return std::nullopt;
    }
    // A log whose every line is still being written may for a while hold no record (a frame's first bytes after
    // its time stamp): the records stay as they were until it holds one.
    if (grown->totalRecords() == 0) return LogGrowth{index_->totalRecords() + 1, 0};
    growth.firstChanged = firstChangedRecord(*index_, *grown, growth.firstRead);
    index_ = std::move(grown);
    return growth;
}

bool LogPager::pageAddedRecords(const LogGrowth& growth, LogRecordMatches& matches, qint64& hiddenInFile) {
    const qint32 total = index_->totalRecords();
    // Records before the first one that changed keep their places.
    const bool loadedChanged =
        growth.firstChanged > 0 && loaded_.rowCount() > 0 && paged_.recordAt(loaded_.last) >= growth.firstChanged;
    std::vector<qint32> shown;
    if (!paged_.holdsEveryRecord() && growth.firstRead <= total) {
        // The few lines added while a log is written are looked at without the progress window.
        std::optional<std::vector<qint32>> added = matches.shownBetween(growth.firstRead, total, kLargeLogFileBytes);
        if (!added) {
            // Not looked at: the loaded rows stay filtered, and the count covers them.
            paged_ = LogPagedRecords::everyRecord(total);
            hiddenInFile = -1;
            return false;
        }
        shown = *std::move(added);
    }
    const qint64 hiddenBefore = paged_.totalRecords() - qint64(paged_.count());
    paged_.grow(total, growth.firstRead, shown);
    if (hiddenInFile >= 0 && !paged_.holdsEveryRecord())
        hiddenInFile += qint64(total - paged_.count()) - hiddenBefore;
    return loadedChanged;
}

LogPagerView LogPager::reload(LogPagerRows& rows) {
    const int topRow = rows.topRow(), currentRow = rows.currentRow(), currentCol = rows.currentCol();
    LogGridWindow window = loaded_;
    window.last = std::min(window.last, paged_.count());
    load(window, rows);
    LogPagerView view;
    view.window = window;
    if (const int lastRow = rows.rows() - 1; lastRow >= 1) {
        view.topRow = std::clamp(topRow, 1, lastRow);
        view.currentRow = std::clamp(currentRow, 1, lastRow);
        view.currentCol = std::max(currentCol, 1);
    }
    settle(view, rows);
    return view;
}

LogPagerView LogPager::refill(qint32 startRecord, qint32 pageSize, LogPagerRows& rows, LogRecordMatches& matches) {
    const qint32 places = paged_.count();
    LogGridWindow window = logGridWindow(paged_.placeNear(startRecord), pageSize, places);
    int recordRow = load(window, rows);
    if (lastShownRowUpTo(rows, rows.rows() - 1) == 0 && matches.filtering()) {
        const qint32 total = index_->totalRecords();
        qint32 shown = matches.firstShownBetween(paged_.recordAt(window.last) + 1, total);
        if (shown == 0) shown = matches.firstShownBetween(paged_.recordAt(window.first) - 1, 1);
        if (shown > 0) {
            window = logGridWindow(paged_.placeNear(shown), pageSize, places);
            recordRow = load(window, rows);
        }
    }
    LogPagerView view;
    view.window = window;
    view.topRow = firstShownRowFrom(rows, std::min(recordRow, rows.rows() - 1));
    settle(view, rows);
    return view;
}

std::optional<LogPagerMove> LogPager::planMove(int direction, qint32 pageSize, const LogPagerRows& rows,
                                               LogRecordMatches& matches) const {
    if (direction == 0) return std::nullopt;
    // Places of the paged records from here on: record numbers unless the pages hold only the records the
    // filters show.
    const LogGridWindow before = loaded_;
    const qint32 total = paged_.count();
    LogPagerMove move;
    move.direction = direction;
    move.window = movedLogGridWindow(before, direction, pageSize, total);
    // At the end of the file the window moves only over lines added to it since.
    if (move.window.first == before.first && (direction < 0 || move.window.last <= before.last)) return std::nullopt;
    // The next paged record beyond the loaded ones that the filters let through: the rows move on to it.
    // Without one there is nothing further to show, and the rows stay as they are.
    move.next = !paged_.holdsEveryRecord() ? (direction > 0 ? before.last + 1 : before.first - 1)
                : direction > 0            ? matches.firstShownBetween(before.last + 1, total)
                                           : matches.firstShownBetween(before.first - 1, 1);
    if (move.next <= 0 || move.next > total) return std::nullopt;
    if (move.window.rowOf(move.next) < 1 || move.next > move.window.last)
        move.window = logGridWindow(move.next, pageSize, total);
    move.topPlace = before.recordAt(rows.topRow());
    move.currentPlace = before.recordAt(rows.currentRow());
    move.currentCol = rows.currentCol();
    return move;
}

LogPagerView LogPager::move(const LogPagerMove& move, LogPagerRows& rows) {
    load(move.window, rows);
    const auto shownRowOf = [&](qint32 place) {
        const int row = move.window.rowOf(place);
        return row >= 1 && row < rows.rows() && rows.rowShown(row) ? row : 0;
    };
    const int newRow = shownRowOf(move.next);
    LogPagerView view;
    view.window = move.window;
    // The current cell stays on its record; where that left the rows, it goes to the first record brought in.
    const int current = shownRowOf(move.currentPlace) > 0 ? shownRowOf(move.currentPlace) : newRow;
    if (current > 0) {
        view.currentRow = current;
        view.currentCol = std::max(move.currentCol, 1);
    }
    const int topRow = shownRowOf(move.topPlace);
    if (topRow > 0) {
        view.topRow = topRow;
    } else if (move.direction > 0 || newRow <= 0) {
        view.topRow = firstShownRowFrom(rows, std::max(newRow, 1));
    } else {
        view.topRow = newRow;
        view.topRowAtBottom = true;
    }
    settle(view, rows);
    return view;
}

LogPagerView LogPager::atHome(qint32 record, const LogPagerRows& rows) const {
    const int row = firstShownRowFrom(
        rows, std::clamp(loaded_.rowOf(paged_.placeNear(record)), 1, std::max(rows.rows() - 1, 1)));
    return atEdge(row, row, 1, false, rows);
}

LogPagerView LogPager::atEnd(qint32 pageSize, const LogPagerRows& rows) const {
    const int lastRow = rows.rows() - 1;
    return atEdge(std::clamp(lastRow - pageSize + 1, 1, lastRow), std::max(lastShownRowUpTo(rows, lastRow), 1),
                  rows.cols() - 1, true, rows);
}

LogPagerView LogPager::atEdge(int topRow, int currentRow, int currentCol, bool toBottom,
                              const LogPagerRows& rows) const {
    LogPagerView view;
    view.window = loaded_;
    view.topRow = topRow;
    view.currentRow = currentRow;
    view.currentCol = currentCol;
    view.currentAfterTop = true;
    view.toBottom = toBottom;
    describe(view, rows);
    return view;
}

int LogPager::rowOfRecord(qint32 record, const LogPagerRows& rows) const {
    const int row = loaded_.rowOf(paged_.placeNear(record));
    return row >= 1 && row < rows.rows() ? row : 0;
}

void LogPager::settle(LogPagerView& view, const LogPagerRows& rows) const {
    // A current cell on a row that a filter hides moves to the nearest shown row.
    const int current = view.currentRow > 0 ? view.currentRow : rows.currentRow();
    if (rows.rows() >= 2 && !rows.rowShown(current)) {
        const int row = firstShownRowFrom(rows, current);
        if (rows.rowShown(row)) view.shownRow = row;
    }
    describe(view, rows);
}

void LogPager::describe(LogPagerView& view, const LogPagerRows& rows) const {
    view.askedRecord = paged_.recordAt(view.window.record);
    view.firstShown = recordOfRow(view.topRow > 0 ? view.topRow : rows.topRow());
    const int current = view.shownRow > 0 ? view.shownRow : view.currentRow > 0 ? view.currentRow : rows.currentRow();
    view.current = recordOfRow(current);
    view.scrollRange = std::max(paged_.count(), 1);
}

}  // namespace qm
