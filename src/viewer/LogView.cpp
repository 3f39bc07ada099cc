// The log view: the file is indexed once as the window loads, and the grid holds only a window of pages around
// the record asked for, read again from the file through the index at each refill.
#include "viewer/FileViewer.h"

#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/core/QmError.h"
#include "viewer/FlexGrid.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileSystemWatcher>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace qm {

namespace {

constexpr int kTextLogChanged = 3066;
constexpr int kTextLogChangedUnreadable = 3067;
// A log that is written to is looked at this long after it changed.
constexpr int kGrownCheckMs = 1000;

// Shows the indexing of a large file in the program's progress window.
class ProgressWindowReport : public LogIndexProgress {
public:
    explicit ProgressWindowReport(const QIcon& icon) : icon_(icon) {}

    void indexingStarted(const QString& caption, const QString& label) override {
        ProgressBarWindow::showFor(caption, label, icon_);
        QCoreApplication::processEvents();
    }

    void indexingProgressed(int percent, const QString& label) override {
        if (ProgressBarWindow* window = ProgressBarWindow::loaded()) window->setProgress(percent, label);
    }

    void indexingFinished() override {
        ProgressBarWindow::closeIfLoaded();
    }

private:
    QIcon icon_;
};

}  // namespace

void FileViewer::readLogFile() {
    chain(u"readLogFile", [&] {
        FileIsIndexed = false;
        ProgressWindowReport progress(windowIcon());
        logIndex_ = std::make_shared<const LogFileIndex>(loadFileIndex(CurrentFileName, &progress));
        loadedRecords_ = {};
        FileIsIndexed = true;
        // The grid holds a few pages of the log: its bar stands for the whole of it.
        MSFlexGrid1->showRecordBar(true);
        counters_.totalRecords = logIndex_->totalRecords();
        pagedRecords_ = LogPagedRecords::everyRecord(counters_.totalRecords);
        watchLogFile();
        counters_.currentStart = counters_.topRecord = counters_.previousTopRecord = 1;
        counters_.pageSize = qMax(1, getRowsPerPage() - MSFlexGrid1->FixedRows());
        counters_.pageCount = logPageCount(counters_.totalRecords, counters_.pageSize);
        if (app::DeveloperMode)
            setWindowTitle(fileNamePart(CurrentFileName) +
                           indexLoadReport(counters_.totalRecords, logIndex_->loadSeconds));
    });
}

// A row read through an index that no longer fits its file would show a part of some other line, typed as the
// line that was there (a frame row holding comment text): the file is looked at before every read.
FileViewer::IndexCheck FileViewer::checkIndexedFile() {
    const LogFileState state = logFileState(CurrentFileName, logIndex_->stamp);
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
    hiddenInFile_ = -1;  // counted in the file as it was
    clearLogGrid();  // the rows of the file as it was go before the box
    ShowWarningMsg(this, LoadResString(kTextLogChanged).replace(QLatin1String("%%"), CurrentFileName), app::AppTitle);
    return IndexCheck::Reindexed;
}

bool FileViewer::takeAddedRecords() {
    // Shared with a look through the file that may be running: the grown index is a new one.
    auto grown = std::make_shared<LogFileIndex>(*logIndex_);
    qint32 firstRead = 0;
    try {
        firstRead = extendFileIndex(*grown, CurrentFileName);
    } catch (const QmError&) {
        return false;
    }
    logIndex_ = std::move(grown);
    const qint32 total = logIndex_->totalRecords();
    counters_.totalRecords = total;
    counters_.pageCount = logPageCount(total, counters_.pageSize);
    std::vector<qint32> shown;
    if (!pagedRecords_.holdsEveryRecord() && firstRead <= total) {
        // The few lines added while a log is written are looked at without the progress window.
        std::optional<std::vector<qint32>> added = shownRecordsBetween(firstRead, total, kLargeLogFileBytes);
        if (!added) {
            // Not looked at: the loaded rows stay filtered, and the count covers them.
            pagedRecords_ = LogPagedRecords::everyRecord(total);
            hiddenInFile_ = -1;
            return true;
        }
        shown = *std::move(added);
    }
    const qint64 hiddenBefore = pagedRecords_.totalRecords() - qint64(pagedRecords_.count());
    pagedRecords_.grow(total, firstRead, shown);
    if (hiddenInFile_ >= 0 && !pagedRecords_.holdsEveryRecord())
        hiddenInFile_ += qint64(total - pagedRecords_.count()) - hiddenBefore;
    return true;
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
    if (viewerMode != qmLogFile || !FileIsIndexed || fillingGrid_ || scanning_ || IsUnloading) return;
    if (logFileState(CurrentFileName, logIndex_->stamp) != LogFileState::Grown) return;
    try {
        if (!takeAddedRecords()) return;
        updateRecSet();
        UpdateStatusBarStats(MSFlexGrid1);
    } catch (const QmError& e) {
        ShowErrorMsg(this, e, app::AppTitle, u"takeGrownLog");
    }
}

qint32 FileViewer::pagedRecordFrom(qint32 record, qint64 places) const {
    return pagedRecords_.recordAt(qint64(pagedRecords_.placeNear(record)) + places);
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
        const qint32 places = pagedRecords_.count();
        LogGridWindow window = logGridWindow(pagedRecords_.placeNear(startRecord), pageSize, places);
        int recordRow = loadRecords(window);
        // Rows the filters all hide show nothing: the nearest records they let through are loaded instead.
        if (lastShownRowUpTo(grid->Rows() - 1) == 0 && !columnFilter().isEmpty()) {
            const qint32 total = logIndex_->totalRecords();
            qint32 shown = shownRecordBetween(pagedRecords_.recordAt(window.last) + 1, total);
            if (shown == 0) shown = shownRecordBetween(pagedRecords_.recordAt(window.first) - 1, 1);
            if (shown > 0) {
                window = logGridWindow(pagedRecords_.placeNear(shown), pageSize, places);
                recordRow = loadRecords(window);
            }
        }
        grid->setVisible(DataViewStyle == 0);
        grid->ensureLaidOut();
        grid->setTopRow(firstShownRowFrom(std::min(recordRow, grid->Rows() - 1)));
        keepCurrentRowShown();
        lastTopRow_ = grid->TopRow();
        counters_.currentStart = recordNumberOfRow(lastTopRow_);
        setControlTag(grid, QString::number(pagedRecords_.recordAt(window.record)));
        updateRecSet();
        counters_.previousTopRecord = counters_.topRecord;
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
    loadedRecords_ = window;
    QFile file(CurrentFileName);
    if (!file.open(QIODevice::ReadOnly)) raiseFileError(file);
    std::vector<qint32> records;
    for (qint32 place = window.first; place <= window.last; ++place) records.push_back(pagedRecords_.recordAt(place));
    const qint32 asked = pagedRecords_.recordAt(window.record);
    int recordRow = 1;
    // A page repeats the same frames (a page of one device's records all the more): each is decoded once.
    LogCellReader cellReader;
    QStringList row;
    readLogRecordLines(file, *logIndex_, records, [&](qint32 n, QByteArrayView line) {
        if (n == asked) recordRow = grid->Rows();
        const quint8 type = logIndex_->typeOf(n);
        const LogRecordCells& cells = cellReader.cellsOf(line, type);
        row.clear();
        row.append(QString::number(n));
        row.append(QList<QString>(cells.begin(), cells.end()));
        grid->AddItem(row);
        if (const std::optional<QColor> color = logRecordForeColor(type))
            SetRowForeColor(grid, grid->Rows() - 1, *color);
    });
    loadedRecords_.last = window.first + grid->Rows() - 2;
    file.close();
    // The widest number loaded is the last one.
    fitRecordNumberColumn(pagedRecords_.recordAt(loadedRecords_.last));
    reapplyColumnFilters();
    AutoReSizeLastColumn();
    return recordRow;
}

int FileViewer::firstShownRowFrom(int row) const {
    const FlexGrid* grid = MSFlexGrid1;
    for (int r = row; r < grid->Rows(); ++r)
        if (grid->RowHeight(r) > 0) return r;
    for (int r = std::min(row, grid->Rows() - 1); r >= 1; --r)
        if (grid->RowHeight(r) > 0) return r;
    return std::max(1, std::min(row, grid->Rows() - 1));
}

void FileViewer::SetToHome() {
    chain(u"SetToHome", [&] {
        // Lines added to the file meanwhile count too. With filters on, the first record they let through.
        if (FileIsIndexed && checkIndexedFile() == IndexCheck::Closed) return;
        const qint32 first = shownRecordBetween(1, counters_.totalRecords);
        if (first < 0) return;
        counters_.currentStart = std::max(first, 1);
        FillGrid(counters_.currentStart, counters_.pageSize);
        FlexGrid* grid = MSFlexGrid1;
        fillingGrid_ = true;
        const auto done = qScopeGuard([&] { fillingGrid_ = false; });
        const int row = firstShownRowFrom(std::clamp(loadedRecords_.rowOf(pagedRecords_.placeNear(counters_.currentStart)), 1,
                                                     std::max(grid->Rows() - 1, 1)));
        grid->setTopRow(row);
        grid->setRow(row);
        grid->setCol(1);
        lastTopRow_ = grid->TopRow();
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
        const qint32 last = shownRecordBetween(counters_.totalRecords, 1);
        if (last < 0) return;
        counters_.currentStart = last > 0 ? last : counters_.totalRecords;
        FillGrid(counters_.currentStart, counters_.pageSize);
        FlexGrid* grid = MSFlexGrid1;
        fillingGrid_ = true;
        const auto done = qScopeGuard([&] { fillingGrid_ = false; });
        const int lastRow = grid->Rows() - 1;
        const int row = lastShownRowUpTo(lastRow);
        grid->setTopRow(std::clamp(lastRow - counters_.pageSize + 1, 1, lastRow));
        grid->setRow(std::max(row, 1));
        grid->setCol(grid->Cols() - 1);
        grid->scrollToBottom();
        lastTopRow_ = grid->TopRow();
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

void FileViewer::navigateFileToThumb() {
    chain(u"navigateFile", [&] {
        if (fillingGrid_ || !FileIsIndexed) return;
        const FlexGrid* grid = MSFlexGrid1;
        const QScrollBar* bar = grid->verticalScrollBar();
        LogScrollState state;
        state.topRow = grid->TopRow();
        state.previousTopRow = lastTopRow_;
        state.rows = grid->Rows();
        // The thumb let go at the end of its travel shows the last row, whatever part of a row fits.
        const qint32 pageBottom = std::min(state.topRow + counters_.pageSize - 1, state.rows - 1);
        state.bottomRow = bar->value() >= bar->maximum() ? state.rows - 1 : pageBottom;
        state.pageSize = counters_.pageSize;
        // The thumb's travel covers the paged records: with the filters on, the records they show.
        state.totalRecords = pagedRecords_.count();
        state.window = loadedRecords_;
        lastTopRow_ = state.topRow;
        const LogNavigationStep step = navigateFileStep(state);
        switch (step.action) {
        case LogNavigation::Stay: break;
        case LogNavigation::Home: SetToHome(); break;
        case LogNavigation::End: SetToEnd(); break;
        case LogNavigation::Here: SetToHere(pagedRecords_.recordAt(step.record)); break;
        }
    });
}

void FileViewer::showPlaceOnRecordBar() {
    QScrollBar* bar = MSFlexGrid1->recordBar();
    // A thumb held by the user stays where it is held.
    if (viewerMode != qmLogFile || !FileIsIndexed || bar->isSliderDown()) return;
    // Following the view is no move of the user's.
    const QSignalBlocker quiet(bar);
    bar->setRange(1, std::max(pagedRecords_.count(), 1));
    bar->setPageStep(std::max(counters_.pageSize, 1));
    // The current record while it is in view; the wheel moves the view alone, and the bar goes with the view.
    const FlexGrid* grid = MSFlexGrid1;
    const int row = grid->RowIsVisible(grid->Row()) ? grid->Row() : grid->TopRow();
    bar->setValue(pagedRecords_.placeNear(std::max(recordNumberOfRow(row), 1)));
}

void FileViewer::goToRecordBarPlace() {
    if (viewerMode != qmLogFile || fillingGrid_ || !FileIsIndexed) return;
    runGridHandler(u"MSFlexGrid1_Scroll", [&] {
        goToRecord(pagedRecords_.recordAt(MSFlexGrid1->recordBar()->value()), std::max(MSFlexGrid1->Col(), 1));
        showPlaceOnRecordBar();
        UpdateStatusBarStats(MSFlexGrid1);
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
        // Places of the paged records from here on: record numbers unless the pages hold only the records the
        // filters show.
        const LogGridWindow before = loadedRecords_;
        const qint32 total = pagedRecords_.count();
        LogGridWindow window = movedLogGridWindow(before, direction, counters_.pageSize, total);
        // At the end of the file the window moves only over lines added to it since.
        if (window.first == before.first && (direction < 0 || window.last <= before.last)) return;
        // The next paged record beyond the loaded ones that the filters let through: the rows move on to it.
        // Without one there is nothing further to show, and the rows stay as they are.
        const qint32 next = !pagedRecords_.holdsEveryRecord()
                                ? (direction > 0 ? before.last + 1 : before.first - 1)
                            : direction > 0 ? shownRecordBetween(before.last + 1, total)
                                            : shownRecordBetween(before.first - 1, 1);
        if (next <= 0 || next > total) return;
        if (window.rowOf(next) < 1 || next > window.last) window = logGridWindow(next, counters_.pageSize, total);

        const qint32 topPlace = before.recordAt(grid->TopRow());
        const qint32 currentPlace = before.recordAt(grid->Row());
        const int currentCol = grid->Col();
        fillingGrid_ = true;
        const auto done = qScopeGuard([&] {
            fillingGrid_ = false;
            grid->setVisible(DataViewStyle == 0);
        });
        const GridPaintPause paused(grid);
        loadRecords(window);
        const auto shownRowOf = [&](qint32 place) {
            const int row = window.rowOf(place);
            return row >= 1 && row < grid->Rows() && grid->RowHeight(row) > 0 ? row : 0;
        };
        const int newRow = shownRowOf(next);
        grid->setVisible(DataViewStyle == 0);
        grid->ensureLaidOut();
        // The current cell stays on its record; where that left the rows, it goes to the first record brought in.
        const int current = shownRowOf(currentPlace) > 0 ? shownRowOf(currentPlace) : newRow;
        if (current > 0) {
            grid->setRow(current);
            grid->setCol(std::max(currentCol, 1));
        }
        const int topRow = shownRowOf(topPlace);
        if (topRow > 0) grid->setTopRow(topRow);
        else if (direction > 0 || newRow <= 0) grid->setTopRow(firstShownRowFrom(std::max(newRow, 1)));
        else grid->scrollTo(grid->model()->index(newRow - 1, 0), QAbstractItemView::PositionAtBottom);
        keepCurrentRowShown();
        lastTopRow_ = grid->TopRow();
        counters_.currentStart = recordNumberOfRow(lastTopRow_);
        setControlTag(grid, QString::number(pagedRecords_.recordAt(window.record)));
        updateRecSet();
        counters_.previousTopRecord = counters_.topRecord;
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

}  // namespace qm
