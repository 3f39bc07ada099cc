// The log view: the file is indexed once as the window loads, and the grid holds only a window of pages around
// the record asked for, read again from the file through the index at each refill. The pager decides what each
// refill and move loads and where the view settles; Find and Go To reach the whole file through the finder, and
// the filters through the auto-filter.
#include "viewer/FileViewer.h"

#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/core/QmError.h"
#include "viewer/FlexGrid.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace qm {

namespace {

constexpr int kTextLogChanged = 3066;
constexpr int kTextLogChangedUnreadable = 3067;
// A log that is written to is looked at this long after it changed.
constexpr int kGrownCheckMs = 1000;
constexpr int kGotoFirst = 0;
constexpr int kGotoPrev = 1;
constexpr int kGotoNext = 2;
constexpr int kGotoLast = 3;

}  // namespace

void FileViewer::readLogFile() {
    chain(u"readLogFile", [&] {
        FileIsIndexed = false;
        const std::unique_ptr<JobProgress> progress = newJobProgress(nullptr, windowIcon());
        pager_.setIndex(std::make_shared<const LogFileIndex>(loadFileIndex(CurrentFileName, progress.get())));
        FileIsIndexed = true;
        // The grid holds a few pages of the log: its bar stands for the whole of it.
        MSFlexGrid1->showRecordBar(true);
        counters_.totalRecords = pager_.index().totalRecords();
        watchLogFile();
        counters_.currentStart = counters_.topRecord = counters_.previousTopRecord = 1;
        counters_.pageSize = qMax(1, getRowsPerPage() - MSFlexGrid1->FixedRows());
        counters_.pageCount = logPageCount(counters_.totalRecords, counters_.pageSize);
        if (app::DeveloperMode)
            setWindowTitle(fileNamePart(CurrentFileName) +
                           indexLoadReport(counters_.totalRecords, pager_.index().loadSeconds));
    });
}

// A row read through an index that no longer fits its file would show a part of some other line, typed as the
// line that was there (a frame row holding comment text): the file is looked at before every read.
FileViewer::IndexCheck FileViewer::checkIndexedFile() {
    const LogFileState state = logFileState(CurrentFileName, pager_.index().stamp);
    if (state == LogFileState::Unchanged) return IndexCheck::Current;
    if (state == LogFileState::Grown && takeAddedRecords()) return IndexCheck::Current;
    const qint32 shown = counters_.currentStart;
    try {
        readLogFile();
    } catch (const QmError& e) {
        // Cut to nothing, gone or unreadable: a matter of the file, told plainly.
        clearLogGrid();
        ShowWarningMsg(this,
                       LoadResString(kTextLogChangedUnreadable).replace(QLatin1String("%%"), CurrentFileName) +
                           QStringLiteral("\r\n\r\n") + e.description(),
                       app::AppTitle);
        closeWindow();
        return IndexCheck::Closed;
    }
    counters_.currentStart = std::clamp(shown, 1, counters_.totalRecords);
    autoFilter_.setHiddenInFile(-1);  // counted in the file as it was
    clearLogGrid();  // the rows of the file as it was go before the box
    ShowWarningMsg(this, LoadResString(kTextLogChanged).replace(QLatin1String("%%"), CurrentFileName), app::AppTitle);
    return IndexCheck::Reindexed;
}

bool FileViewer::takeAddedRecords() {
    const std::optional<LogGrowth> growth = pager_.indexAddedLines(CurrentFileName);
    if (!growth) return false;
    const qint32 total = pager_.index().totalRecords();
    counters_.totalRecords = total;
    counters_.pageCount = logPageCount(total, counters_.pageSize);
    if (pager_.pageAddedRecords(*growth, autoFilter_, autoFilter_.hiddenInFileCount())) reloadLoadedRows();
    return true;
}

void FileViewer::reloadLoadedRows() {
    FlexGrid* grid = MSFlexGrid1;
    const bool filling = std::exchange(fillingGrid_, true);
    const auto done = qScopeGuard([&] {
        fillingGrid_ = filling;
        grid->setVisible(DataViewStyle == 0);
    });
    const GridPaintPause paused(grid);
    FlexGridRows rows = gridRows();
    settleLoadedRows(pager_.reload(rows));
}

void FileViewer::watchLogFile() {
    if (!logWatcher_) {
        logWatcher_ = new QFileSystemWatcher(this);
        grownCheck_ = new QTimer(this);
        grownCheck_->setSingleShot(true);
        grownCheck_->setInterval(kGrownCheckMs);
        // A log being written changes all the time: the look comes a while after the first change, not after
        // the last.
        connect(logWatcher_, &QFileSystemWatcher::fileChanged, this, [this] {
            if (!grownCheck_->isActive()) grownCheck_->start();
        });
        connect(grownCheck_, &QTimer::timeout, this, [this] { takeGrownLog(); });
    }
    if (const QStringList watched = logWatcher_->files(); !watched.isEmpty()) logWatcher_->removePaths(watched);
    logWatcher_->addPath(CurrentFileName);
}

void FileViewer::takeGrownLog() {
    // A look through the file or a refill under way takes the added lines itself; a file changed otherwise is
    // told at the next read of its rows.
    if (viewerMode != qmLogFile || !FileIsIndexed || fillingGrid_ || finder_.scanning() || IsUnloading) return;
    if (logFileState(CurrentFileName, pager_.index().stamp) != LogFileState::Grown) return;
    try {
        if (!takeAddedRecords()) return;
        updateRecSet();
        UpdateStatusBarStats(MSFlexGrid1);
    } catch (const QmError& e) {
        ShowErrorMsg(this, e, app::AppTitle, u"takeGrownLog");
    }
}

bool FileViewer::checkLogFile() {
    return chain(u"checkLogFile", [&] {
        if (viewerMode != qmLogFile || CurrentFileName.isEmpty() || !FileIsIndexed) return true;
        switch (checkIndexedFile()) {
        case IndexCheck::Current: return true;
        case IndexCheck::Reindexed: FillGrid(counters_.currentStart, counters_.pageSize); return true;
        case IndexCheck::Closed: return false;
        }
        return false;
    });
}

void FileViewer::FillGrid(qint32 startRecord, qint32 pageSize, bool) {
    chain(u"FillGrid", [&] {
        FlexGrid* grid = MSFlexGrid1;
        fillingGrid_ = true;
        // A failed refill keeps the rows added so far and leaves scrolling working.
        auto filled = qScopeGuard([&] {
            fillingGrid_ = false;
            grid->setVisible(DataViewStyle == 0);
        });
        const bool indexed = !CurrentFileName.isEmpty() && FileIsIndexed;
        const IndexCheck check = indexed ? checkIndexedFile() : IndexCheck::Current;
        if (!indexed || check == IndexCheck::Closed) {
            clearLogGrid();
            grid->hide();
            filled.dismiss();
            grid->setRows(2);
            grid->setTopRow(1);
            fillingGrid_ = false;
            return;
        }
        const GridPaintPause paused(grid);
        FlexGridRows rows = gridRows();
        settleLoadedRows(pager_.refill(startRecord, pageSize, rows, autoFilter_));
        if (check == IndexCheck::Reindexed) UpdateStatusBarStats(grid);
    });
}

// An empty grid with its headings, ready to take records. It stays shown: hiding it would take the keyboard focus
// away from it.
void FileViewer::clearLogGrid() {
    FlexGrid* grid = MSFlexGrid1;
    grid->Clear();
    grid->setRows(1);
    HiddenRowCount = 0;
    grid->setCols(7);
    MSFlexGridLoadHeadings(app::CurrentLanguage);
}

int FileViewer::loadRecords(const LogGridWindow& window) {
    FlexGrid* grid = MSFlexGrid1;
    clearLogGrid();
    const LogPagedRecords& paged = pager_.paged();
    const LogFileIndex& index = pager_.index();
    QFile file(CurrentFileName);
    if (!file.open(QIODevice::ReadOnly)) raiseFileError(file);
    std::vector<qint32> records;
    for (qint32 place = window.first; place <= window.last; ++place) records.push_back(paged.recordAt(place));
    const qint32 asked = paged.recordAt(window.record);
    int recordRow = 1;
    // A page repeats the same frames (a page of one device's records all the more): each is decoded once.
    LogCellReader cellReader;
    QStringList row;
    readLogRecordLines(file, index, records, [&](qint32 n, QByteArrayView line) {
        if (n == asked) recordRow = grid->Rows();
        const quint8 type = index.typeOf(n);
        const LogRecordCells& cells = cellReader.cellsOf(line, type);
        row.clear();
        row.append(QString::number(n));
        row.append(QList<QString>(cells.begin(), cells.end()));
        grid->AddItem(row);
        if (const std::optional<QColor> color = logRecordForeColor(type))
            SetRowForeColor(grid, grid->Rows() - 1, *color);
    });
    file.close();
    // The widest number loaded is the last one.
    fitRecordNumberColumn(paged.recordAt(window.first + grid->Rows() - 2));
    reapplyColumnFilters();
    AutoReSizeLastColumn();
    return recordRow;
}

FlexGridRows FileViewer::gridRows() {
    return FlexGridRows(MSFlexGrid1, [this](const LogGridWindow& window) { return loadRecords(window); });
}

void FileViewer::showPagerView(const LogPagerView& view) {
    FlexGrid* grid = MSFlexGrid1;
    const auto setCurrent = [&] {
        if (view.currentRow <= 0) return;
        grid->setRow(view.currentRow);
        grid->setCol(view.currentCol);
    };
    if (!view.currentAfterTop) setCurrent();
    if (view.topRowAtBottom)
        grid->scrollTo(grid->model()->index(view.topRow - 1, 0), QAbstractItemView::PositionAtBottom);
    else if (view.topRow > 0)
        grid->setTopRow(view.topRow);
    if (view.currentAfterTop) setCurrent();
    if (view.shownRow > 0) grid->setRow(view.shownRow);
    if (view.toBottom) grid->scrollToBottom();
    lastTopRow_ = grid->TopRow();
}

void FileViewer::settleLoadedRows(const LogPagerView& view) {
    FlexGrid* grid = MSFlexGrid1;
    grid->setVisible(DataViewStyle == 0);
    grid->ensureLaidOut();
    showPagerView(view);
    counters_.currentStart = recordNumberOfRow(lastTopRow_);
    setControlTag(grid, QString::number(view.askedRecord));
    updateRecSet();
    counters_.previousTopRecord = counters_.topRecord;
}

void FileViewer::SetToHome() {
    chain(u"SetToHome", [&] {
        // Lines added to the file meanwhile count too. With filters on, the first record they let through.
        if (FileIsIndexed && checkIndexedFile() == IndexCheck::Closed) return;
        const qint32 first = autoFilter_.firstShownBetween(1, counters_.totalRecords);
        if (first < 0) return;
        counters_.currentStart = std::max(first, 1);
        FillGrid(counters_.currentStart, counters_.pageSize);
        FlexGrid* grid = MSFlexGrid1;
        fillingGrid_ = true;
        const auto done = qScopeGuard([&] { fillingGrid_ = false; });
        showPagerView(pager_.atHome(counters_.currentStart, gridRows()));
        showPlaceOnRecordBar();
        if (DataViewStyle == 0) {
            grid->show();
            grid->setFocus();
        }
    });
}

void FileViewer::SetToEnd() {
    chain(u"SetToEnd", [&] {
        // Lines added to the file meanwhile count too. With filters on, the last record they let through.
        if (FileIsIndexed && checkIndexedFile() == IndexCheck::Closed) return;
        const qint32 last = autoFilter_.firstShownBetween(counters_.totalRecords, 1);
        if (last < 0) return;
        counters_.currentStart = last > 0 ? last : counters_.totalRecords;
        FillGrid(counters_.currentStart, counters_.pageSize);
        FlexGrid* grid = MSFlexGrid1;
        fillingGrid_ = true;
        const auto done = qScopeGuard([&] { fillingGrid_ = false; });
        showPagerView(pager_.atEnd(counters_.pageSize, gridRows()));
        showPlaceOnRecordBar();
        if (DataViewStyle == 0) {
            grid->show();
            grid->setFocus();
        }
    });
}

void FileViewer::SetToHere(qint32 record) {
    chain(u"SetToHere", [&] {
        counters_.currentStart = record;
        FillGrid(counters_.currentStart, counters_.pageSize);
        fillingGrid_ = true;
        const auto done = qScopeGuard([&] { fillingGrid_ = false; });
        showPlaceOnRecordBar();
        if (DataViewStyle != 0) return;
        MSFlexGrid1->show();
        if (MSFlexGrid1->isVisible()) MSFlexGrid1->setFocus();
    });
}

void FileViewer::navigateFile() {
    chain(u"navigateFile", [&] {
        if (fillingGrid_ || !FileIsIndexed) return;
        const FlexGrid* grid = MSFlexGrid1;
        const QScrollBar* bar = grid->verticalScrollBar();
        // A drag of the thumb is followed once the thumb is let go.
        if (bar->isSliderDown()) return;
        const qint32 top = grid->TopRow();
        const int direction = top > lastTopRow_ ? 1 : top < lastTopRow_ ? -1 : 0;
        lastTopRow_ = top;
        if ((direction > 0 && bar->value() >= bar->maximum()) || (direction < 0 && bar->value() <= bar->minimum()))
            moveLoadedRecords(direction);
    });
}

void FileViewer::moveLoadedRecords(int direction) {
    chain(u"navigateFile", [&] {
        if (fillingGrid_ || !FileIsIndexed || direction == 0) return;
        switch (checkIndexedFile()) {
        case IndexCheck::Current: break;
        case IndexCheck::Reindexed: FillGrid(counters_.currentStart, counters_.pageSize); return;
        case IndexCheck::Closed: return;
        }
        FlexGrid* grid = MSFlexGrid1;
        FlexGridRows rows = gridRows();
        const std::optional<LogPagerMove> move = pager_.planMove(direction, counters_.pageSize, rows, autoFilter_);
        if (!move) return;
        fillingGrid_ = true;
        const auto done = qScopeGuard([&] {
            fillingGrid_ = false;
            grid->setVisible(DataViewStyle == 0);
        });
        const GridPaintPause paused(grid);
        settleLoadedRows(pager_.move(*move, rows));
    });
}

void FileViewer::MouseWheel(qint32, qint32 rotation, qint32, qint32) {
    // A wheel turn that cannot move the grid leaves it where it is.
    try {
        FlexGrid* grid = MSFlexGrid1;
        grid->setTopRow(mouseWheelTopRow(grid->TopRow(), grid->Rows(), grid->Height(), grid->RowHeight(0), rotation));
    } catch (const QmError&) {
    }
}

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
    const bool wholeFile = pager_.loaded().first <= 1 && pager_.loaded().last >= pager_.paged().count();
    return wholeFile ? QStringLiteral("Whole file") : QStringLiteral("Loaded rows only");
}

void FileViewer::filterWholeLog() {
    autoFilter_.setHiddenInFile(-1);
    if (viewerMode != qmLogFile || !FileIsIndexed) return;
    if (autoFilter_.filterWholeLog()) FillGrid(counters_.currentStart, counters_.pageSize);
}

void FileViewer::keepCurrentRowShown() {
    FlexGrid* grid = MSFlexGrid1;
    if (grid->Rows() < 2 || grid->RowHeight(grid->Row()) > 0) return;
    const int row = firstShownRowFrom(FlexGridRows(grid), grid->Row());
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

void FileViewer::goToRecord(qint32 record, int col) {
    SetToHere(record);
    if (const int row = pager_.rowOfRecord(record, FlexGridRows(MSFlexGrid1)); row > 0) showGridCell(row, col);
}

FileViewer::FindResult FileViewer::findInGrid(const QString& text, bool matchCase, bool reverse) {
    return chain(u"findInGrid", [&] {
        if (text.isEmpty()) return FindResult::NotFound;
        FlexGrid* grid = MSFlexGrid1;
        const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const int lastCol = grid->Cols() - 1;
        // The loaded rows first, from the cell after (before) the current one.
        int row = grid->Row(), col = grid->Col();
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
        QPointer<FileViewer> self(this);
        const LogScanResult found =
            finder_.findBeyondLoaded(text, matchCase, reverse, columnFilter(), counters_.totalRecords);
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

bool FileViewer::gridAtFirstCell() const {
    const FlexGrid* grid = MSFlexGrid1;
    if (grid->Col() != grid->FixedCols() || lastShownRowUpTo(FlexGridRows(grid), grid->Row() - 1) > 0) return false;
    return viewerMode != qmLogFile || !FileIsIndexed || pager_.loaded().first <= 1;
}

bool FileViewer::gridAtLastCell() const {
    const FlexGrid* grid = MSFlexGrid1;
    if (grid->Col() != grid->Cols() - 1 || firstShownRowAfter(FlexGridRows(grid), grid->Row()) > 0) return false;
    return viewerMode != qmLogFile || !FileIsIndexed || pager_.loaded().last >= pager_.paged().count();
}

void FileViewer::gridGoTo(int index) {
    chain(u"gridGoTo", [&] {
        FlexGrid* grid = MSFlexGrid1;
        const FlexGridRows rows(grid);
        const bool paged = viewerMode == qmLogFile && FileIsIndexed;
        const int lastCol = grid->Cols() - 1;
        switch (index) {
        case kGotoFirst:
            if (paged) {
                SetToHome();
            } else if (grid->Rows() > 1 && grid->RowHeight(firstShownRowFrom(rows, 1)) > 0) {
                showGridCell(firstShownRowFrom(rows, 1), 1);
            }
            break;
        case kGotoLast:
            if (paged) {
                SetToEnd();
            } else if (const int row = lastShownRowUpTo(rows, grid->Rows() - 1); row > 0) {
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
            const auto neighbour = [&] {
                return next ? firstShownRowAfter(rows, grid->Row()) : lastShownRowUpTo(rows, grid->Row() - 1);
            };
            int row = neighbour();
            // Past the loaded rows of a log, the next records are loaded; the current cell stays on its record.
            if (row == 0 && paged) {
                moveLoadedRecords(next ? 1 : -1);
                row = neighbour();
            }
            if (row == 0) break;
            showGridCell(row, next ? 1 : lastCol);
            // The row after the current one comes into view with it.
            if (next && row + 1 < grid->Rows() && !grid->RowIsVisible(row + 1) && grid->RowHeight(row + 1) > 0)
                grid->setTopRow(grid->TopRow() + 1);
            break;
        }
        default: return;
        }
        if (grid->isVisible()) grid->setFocus();
    });
}

void FileViewer::reapplyColumnFilters() {
    if (!AutoFilterOn) return;
    FlexGrid* grid = MSFlexGrid1;
    for (int c = grid->FixedCols(); c < grid->Cols() && c < cmd_AutoFilter.size(); ++c) {
        const QString value = controlTag(cmd_AutoFilter.at(c));
        if (value.isEmpty()) continue;
        for (int r = 1; r < grid->Rows(); ++r) {
            if (grid->RowHeight(r) > 0 && grid->TextMatrix(r, c) != value) {
                grid->setRowHeight(r, 0);
                ++HiddenRowCount;
            }
        }
    }
}

}  // namespace qm
