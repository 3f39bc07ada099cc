// Find, Go To and the filters over the whole of a log: a log's grid holds a few pages of its records, so what lies
// beyond them is looked at through the log's index, and the record found is loaded.
#include "viewer/FileViewer.h"

#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"
#include "viewer/FileProgress.h"
#include "viewer/FlexGrid.h"

#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace qm {

namespace {

constexpr int kTextSearchingFor = 3077;
constexpr int kTextApplyingFilter = 3079;
// The values `gridGoTo` accepts as its index.
constexpr int kGotoFirst = 0;
constexpr int kGotoPrev = 1;
constexpr int kGotoNext = 2;
constexpr int kGotoLast = 3;

// The look through a large log in the common progress window.
class ScanProgressWindow final : public LogScanProgress {
public:
    // Starts the progress at once with the number of bytes to look through, so `advance` has its
    // total from the first call on.
    ScanProgressWindow(const QString& caption, const QString& firstLabel, qint64 size)
        : progress_(caption, firstLabel, u"%;  ") {
        progress_.start(size);
    }
    void advance(qint64 bytesDone, qint64 records) override { progress_.advance(bytesDone, records); }
    bool cancelled() override { return progress_.cancelled(); }

private:
    FileReadProgress progress_;
};

}  // namespace

// An empty result means that nothing is filtered: AutoFilter is off, or no button carries a value.
// Fixed columns are passed over, and the loop also stops at the last button, since there may be
// fewer buttons than columns. Each value is stored with its grid column.
LogColumnFilter FileViewer::columnFilter() const {
    LogColumnFilter filter;
    if (!AutoFilterOn) return filter;
    for (int c = MSFlexGrid1->FixedCols(); c < MSFlexGrid1->Cols() && c < cmd_AutoFilter.size(); ++c) {
        const QString value = controlTag(cmd_AutoFilter.at(c));
        if (!value.isEmpty()) filter.values.emplace_back(c, value);
    }
    return filter;
}

QString FileViewer::autoFilterListHeader() const {
    if (viewerMode != qmLogFile || !FileIsIndexed) return QStringLiteral("AutoFilter");
    // `loadedRecords_` holds positions among the paged records, not record numbers, so it is
    // measured against the paged count. With pages narrowed to 40 records, positions 1 to 40
    // loaded count as the whole file.
    const bool wholeFile = loadedRecords_.first <= 1 && loadedRecords_.last >= pagedRecords_.count();
    return wholeFile ? QStringLiteral("Whole file") : QStringLiteral("Loaded rows only");
}

// Runs one look through the log's records, from `from` towards `to`, handing their cells to
// `visit`. Find and the filters both go through here, so the guard against a second look and the
// progress window are kept in one place.
LogScanResult FileViewer::scanLog(qint32 from, qint32 to, const LogRecordVisit& visit, const QString& task,
                                  qint64 progressFromBytes) {
    return chain(u"scanLog", [&] {
        // The progress window lets events run, so a second look could be asked for during the
        // first. It is answered as cancelled, which callers already treat as "not known".
        if (scanning_) return LogScanResult{LogScanResult::Cancelled};
        // The window may be closed while the look lets events run; it then closes once the look has ended.
        QPointer<FileViewer> self(this);
        scanning_ = true;
        const auto ended = qScopeGuard([self] {
            if (self) self->scanning_ = false;
        });
        // This copy of the pointer keeps the index alive until the scan ends, even if `logIndex_`
        // is replaced meanwhile.
        const std::shared_ptr<const LogFileIndex> index = logIndex_;
        QFile file(CurrentFileName);
        if (!file.open(QIODevice::ReadOnly)) raiseFileError(file);
        std::optional<ScanProgressWindow> progress;
        // A backward look has `to` before `from`, so the difference can be negative: offsets 9000
        // and 1000 give 8000 bytes to read.
        const qint64 size = std::abs(index->offsetOf(to) - index->offsetOf(from));
        // Without large-file mode, or with fewer bytes than the caller's threshold, no window is
        // made and the scan gets a null progress.
        if (index->largeFileMode && size >= progressFromBytes) {
            progress.emplace(task + QStringLiteral(" - ") + fileNamePart(CurrentFileName), task + QChar(0x2026),
                             size);
        }
        return scanLogRecords(file, *index, from, to, visit, progress ? &*progress : nullptr);
    });
}

// Gives the first record the filters show on the way from `from` to `to`, 0 when there is none, or
// -1 when the look was cancelled. `from` may be the larger of the two.
qint32 FileViewer::shownRecordBetween(qint32 from, qint32 to) {
    const qint32 total = counters_.totalRecords;
    if (from < 1 || from > total || to < 1 || to > total) return 0;
    const LogColumnFilter filter = columnFilter();
    if (filter.isEmpty()) return from;
    // The filters' records of the whole file are known: no need to look again.
    if (!pagedRecords_.holdsEveryRecord()) return pagedRecords_.firstBetween(from, to);
    const LogScanResult found = scanLog(
        from, to, [&filter](qint32, const LogRecordCells& cells) { return filter.shows(cells) ? 1 : 0; },
        LoadResString(kTextApplyingFilter));
    switch (found.end) {
    case LogScanResult::Found: return found.record;
    case LogScanResult::Cancelled: return -1;
    default: return 0;
    }
}

// Collects the shown records in the order they are visited. The visit returns 0 even for a match,
// so the scan runs on to `to`; if it ends in another way, nullopt is returned instead of a list
// with a gap.
std::optional<std::vector<qint32>> FileViewer::shownRecordsBetween(qint32 from, qint32 to, qint64 progressFromBytes) {
    const LogColumnFilter filter = columnFilter();
    std::vector<qint32> shown;
    const LogScanResult looked = scanLog(
        from, to,
        [&](qint32 record, const LogRecordCells& cells) {
            if (filter.shows(cells)) shown.push_back(record);
            return 0;
        },
        LoadResString(kTextApplyingFilter), progressFromBytes);
    if (looked.end != LogScanResult::NotFound) return std::nullopt;
    return shown;
}

void FileViewer::filterWholeLog() {
    hiddenInFile_ = -1;
    if (viewerMode != qmLogFile || !FileIsIndexed) return;
    const qint32 total = counters_.totalRecords;
    // Read before the next line resets the pages; the test at the end needs the state from before.
    const bool pagedEvery = pagedRecords_.holdsEveryRecord();
    pagedRecords_ = LogPagedRecords::everyRecord(total);
    if (columnFilter().isEmpty()) {
        // No filter hides nothing, so the count is known without a scan. In the other branch, a
        // cancelled look and one that finds no record both leave every record paged and the count
        // at -1.
        hiddenInFile_ = 0;
    } else if (std::optional<std::vector<qint32>> shown = shownRecordsBetween(1, total); shown && !shown->empty()) {
        hiddenInFile_ = total - qint64(shown->size());
        pagedRecords_ = LogPagedRecords::only(*std::move(shown), total);
    }
    // The rows in the grid are those of the records paged before; the top record stays on top, or the nearest
    // one paged now.
    if (pagedEvery && pagedRecords_.holdsEveryRecord()) return;
    FillGrid(counters_.currentStart, counters_.pageSize);
}

// Hidden rows have height 0. Row 0 is never returned as a shown row, so 0 stands for "none". A row
// past the end is pulled back: with 10 rows, 12 starts at row 9.
int FileViewer::lastShownRowUpTo(int row) const {
    const FlexGrid* grid = MSFlexGrid1;
    for (int r = std::min(row, grid->Rows() - 1); r >= 1; --r)
        if (grid->RowHeight(r) > 0) return r;
    return 0;
}

// The counterpart going down, also with 0 for "none". The search starts at row 1 at the earliest,
// whatever `row` is.
int FileViewer::firstShownRowAfter(int row) const {
    const FlexGrid* grid = MSFlexGrid1;
    for (int r = std::max(row + 1, 1); r < grid->Rows(); ++r)
        if (grid->RowHeight(r) > 0) return r;
    return 0;
}

void FileViewer::keepCurrentRowShown() {
    FlexGrid* grid = MSFlexGrid1;
    if (grid->Rows() < 2 || grid->RowHeight(grid->Row()) > 0) return;
    // `firstShownRowFrom` may give back a row that is itself hidden, so its height is checked
    // before the current row is moved.
    const int row = firstShownRowFrom(grid->Row());
    if (grid->RowHeight(row) > 0) grid->setRow(row);
}

void FileViewer::showGridCell(int row, int col) {
    FlexGrid* grid = MSFlexGrid1;
    grid->setRow(row);
    grid->setCol(col);
    // The cell-change handler brings a row out of view to the top; a refill's own moves pass it by.
    if (!grid->RowIsVisible(row)) grid->setTopRow(row);
    if (grid->isVisible()) grid->setFocus();
}

// The record number is first turned into a position among the paged records and then into a grid
// row. `SetToHere` comes first because the row depends on which records are loaded. A row outside
// the grid leaves the current cell alone.
void FileViewer::goToRecord(qint32 record, int col) {
    SetToHere(record);
    const int row = loadedRecords_.rowOf(pagedRecords_.placeNear(record));
    if (row >= 1 && row < MSFlexGrid1->Rows()) showGridCell(row, col);
}

FileViewer::FindResult FileViewer::findInGrid(const QString& text, bool matchCase, bool reverse) {
    return chain(u"findInGrid", [&] {
        if (text.isEmpty()) return FindResult::NotFound;
        FlexGrid* grid = MSFlexGrid1;
        const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const int lastCol = grid->Cols() - 1;
        // The loaded rows first, from the cell after (before) the current one.
        int row = grid->Row(), col = grid->Col();
        // Each pass steps before it looks, so the current cell is not matched again and repeated
        // searches move on. With a last column of 5, forward goes from row 3, column 5 to row 4,
        // column 1; backward goes from row 3, column 1 to row 2, column 5. Column 0 is not
        // searched.
        for (;;) {
            if (!reverse && ++col > lastCol) {
                col = 1;
                ++row;
            } else if (reverse && --col < 1) {
                col = lastCol;
                --row;
            }
            if (row < 1 || row >= grid->Rows()) break;
            if (grid->RowHeight(row) == 0) {
                col = reverse ? 1 : lastCol;  // the next step leaves the hidden row
                continue;
            }
            if (grid->TextMatrix(row, col).contains(text, sensitivity)) {
                showGridCell(row, col);
                return FindResult::Found;
            }
        }
        if (viewerMode != qmLogFile || !FileIsIndexed) return FindResult::NotFound;

        // Then the records of the file beyond the loaded ones, read through an index that fits the file.
        if (!checkLogFile()) return FindResult::NotFound;
        // Loaded positions become record numbers before stepping past them. If only records 5, 9
        // and 14 are paged and position 2 is the last loaded, the forward look starts at record
        // 10.
        const qint32 from = reverse ? pagedRecords_.recordAt(loadedRecords_.first) - 1
                                    : pagedRecords_.recordAt(loadedRecords_.last) + 1;
        const qint32 to = reverse ? 1 : counters_.totalRecords;
        // The loaded rows already reach the end of the log in this direction.
        if (from < 1 || from > counters_.totalRecords) return FindResult::NotFound;
        const LogColumnFilter filter = columnFilter();
        const QStringMatcher matcher(text, sensitivity);
        QPointer<FileViewer> self(this);
        const LogScanResult found = scanLog(
            from, to,
            [&](qint32, const LogRecordCells& cells) {
                // The range also covers records that are not paged, so the filters are asked again
                // for each one. A result of 0 lets the scan go on; a column number ends it, and
                // that is the column made current.
                return filter.shows(cells) ? columnHolding(cells, matcher, reverse) : 0;
            },
            LoadResString(kTextSearchingFor).replace(QLatin1String("%%"), QLatin1Char('"') + text + QLatin1Char('"')));
        // The viewer may be gone after the scan, so this must come before any use of its members.
        if (!self) return FindResult::Cancelled;
        switch (found.end) {
        case LogScanResult::Found:
            goToRecord(found.record, found.column);
            return FindResult::Found;
        case LogScanResult::Cancelled: return FindResult::Cancelled;
        default: return FindResult::NotFound;
        }
    });
}

// True when a backward step has nowhere to go: the first unfixed column, no shown row above and,
// in a paged log, no earlier paged record left to load. A hidden row above does not count.
bool FileViewer::gridAtFirstCell() const {
    const FlexGrid* grid = MSFlexGrid1;
    if (grid->Col() != grid->FixedCols() || lastShownRowUpTo(grid->Row() - 1) > 0) return false;
    return viewerMode != qmLogFile || !FileIsIndexed || loadedRecords_.first <= 1;
}

bool FileViewer::gridAtLastCell() const {
    const FlexGrid* grid = MSFlexGrid1;
    if (grid->Col() != grid->Cols() - 1 || firstShownRowAfter(grid->Row()) > 0) return false;
    return viewerMode != qmLogFile || !FileIsIndexed || loadedRecords_.last >= pagedRecords_.count();
}

// Moves the current cell to the first or last cell, or one cell on or back, wrapping to the
// neighbouring shown row at a row's end. A paged log may load other records on the way, so rows
// are looked up again after that.
void FileViewer::gridGoTo(int index) {
    chain(u"gridGoTo", [&] {
        FlexGrid* grid = MSFlexGrid1;
        const bool paged = viewerMode == qmLogFile && FileIsIndexed;
        const int lastCol = grid->Cols() - 1;
        switch (index) {
        case kGotoFirst:
            if (paged) {
                SetToHome();
            } else if (grid->Rows() > 1 && grid->RowHeight(firstShownRowFrom(1)) > 0) {
                showGridCell(firstShownRowFrom(1), 1);
            }
            break;
        case kGotoLast:
            if (paged) {
                SetToEnd();
            } else if (const int row = lastShownRowUpTo(grid->Rows() - 1); row > 0) {
                showGridCell(row, lastCol);
            }
            break;
        case kGotoPrev:
        case kGotoNext: {
            const bool next = index == kGotoNext;
            if (next ? grid->Col() < lastCol : grid->Col() > 1) {
                showGridCell(grid->Row(), grid->Col() + (next ? 1 : -1));
                break;
            }
            // A lambda, since it has to be worked out anew once other records are loaded and the
            // current row has changed.
            const auto neighbour = [&] {
                return next ? firstShownRowAfter(grid->Row()) : lastShownRowUpTo(grid->Row() - 1);
            };
            int row = neighbour();
            // Past the loaded rows of a log, the next records are loaded; the current cell stays on its record.
            if (row == 0 && paged) {
                moveLoadedRecords(next ? 1 : -1);
                row = neighbour();
            }
            // Still no shown row, even after loading: the current cell stays where it is.
            if (row == 0) break;
            showGridCell(row, next ? 1 : lastCol);
            // The row after the current one comes into view with it.
            if (next && row + 1 < grid->Rows() && !grid->RowIsVisible(row + 1) && grid->RowHeight(row + 1) > 0)
                grid->setTopRow(grid->TopRow() + 1);
            break;
        }
        // An unknown index returns here and so leaves the focus alone as well.
        default: return;
        }
        if (grid->isVisible()) grid->setFocus();
    });
}

}  // namespace qm
