// The grid's mouse and key handling: block selection with the keyboard and the right button, the pop-up menu,
// the cells' tool-tips, the item details on a double click, and following the grid as it scrolls.
#include "viewer/FileViewer.h"

#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "viewer/FlexGrid.h"
#include "viewer/ItemDetails.h"
#include "viewer/TextMetrics.h"

#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTreeWidget>

namespace qm {

namespace {
constexpr int kRightButton = 2;
constexpr int kRawColumn = 2;
constexpr int kSourceColumn = 3;
constexpr int kDestinationColumn = 4;
}  // namespace

void FileViewer::runGridHandler(QStringView handlerName, const std::function<void()>& body) {
    runHandler(this, handlerName, app::AppTitle, body);
}

void FileViewer::connectGridInput() {
    FlexGrid* grid = MSFlexGrid1;
    grid->installEventFilter(this);
    connect(grid, &FlexGrid::DblClick, this, &FileViewer::MSFlexGrid1_DblClick);
    connect(grid, &FlexGrid::MouseDown, this, &FileViewer::MSFlexGrid1_MouseDown);
    connect(grid, &FlexGrid::MouseUp, this, &FileViewer::MSFlexGrid1_MouseUp);
    connect(grid, &FlexGrid::MouseMove, this, &FileViewer::MSFlexGrid1_MouseMove);
    connect(grid, &FlexGrid::RowColChange, this, &FileViewer::MSFlexGrid1_RowColChange);
    connect(grid, &FlexGrid::SelChange, this, &FileViewer::MSFlexGrid1_SelChange);
    connect(grid, &FlexGrid::Scroll, this, &FileViewer::MSFlexGrid1_Scroll);
    // A log's loaded records move on when the view is asked past their edge.
    connect(grid, &FlexGrid::ScrollPastEdge, this, [this](int direction) {
        if (viewerMode != qmLogFile || fillingGrid_) return;
        runGridHandler(u"MSFlexGrid1_Scroll", [&] {
            moveLoadedRecords(direction);
            UpdateStatusBarStats(MSFlexGrid1);
        });
    });
    // The record bar takes the user to the record at its place: at once for its arrows and the wheel, once let go
    // for a drag of its thumb. A click beside the thumb pages from the rows in view.
    QScrollBar* recordBar = grid->recordBar();
    connect(recordBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderPageStepAdd) pageByRecordBar(1);
        else if (action == QAbstractSlider::SliderPageStepSub) pageByRecordBar(-1);
    });
    connect(recordBar, &QScrollBar::valueChanged, this, [this, recordBar] {
        if (!recordBar->isSliderDown()) goToRecordBarPlace();
    });
    connect(recordBar, &QScrollBar::sliderReleased, this, [this] { goToRecordBarPlace(); });
}

bool FileViewer::gridInputEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        MSFlexGrid1_GotFocus();
        return false;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        QPointer<FlexGrid> grid = MSFlexGrid1;
        const int shift = keys::shiftMaskOf(key->modifiers());
        if (viewerMode == qmLogFile && shift == keys::CtrlMask &&
            (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
            // The start and the end of the file, not of the loaded rows.
            runGridHandler(u"MSFlexGrid1_KeyDown", [&] { key->key() == Qt::Key_Home ? SetToHome() : SetToEnd(); });
            event->accept();
            return true;
        }
        MSFlexGrid1_KeyDown(keys::keyCodeOf(key->key()), shift);
        // The grid still moves its cell with the arrow and page keys. A key it leaves goes no further: the
        // window's own key handler serves only keys that reach the window itself.
        if (grid) static_cast<QObject*>(grid.data())->event(event);
        event->accept();
        return true;
    }
    default:
        return false;
    }
}

void FileViewer::gridKeyBinding(int keyCode, int shift) {
    constexpr int shiftCtrl = keys::ShiftMask | keys::CtrlMask;
    switch (keyCode) {
    case keys::Space:
        if (shift == keys::ShiftMask) SelectRange(0, MSFlexGrid1->Row(), MSFlexGrid1->RowSel());
        else if (shift == keys::CtrlMask) SelectRange(1, MSFlexGrid1->Col(), MSFlexGrid1->ColSel());
        else if (shift == shiftCtrl) SelectRange(2, 0, 0);
        break;
    case keys::W:
        if (shift == keys::CtrlMask) closeWindow();
        break;
    case keys::F10:
    case keys::Apps: {
        const bool popupKey =
            keyCode == keys::F10 ? shift == keys::ShiftMask : (shift == 0 || shift == keys::ShiftMask);
        if (popupKey && focusWidget() == MSFlexGrid1) MSFlexGridPopupMenu(MSFlexGrid1, false, 0, 0);
        break;
    }
    default:
        host_->KeyDown(keyCode, shift);
        break;
    }
}

void FileViewer::MSFlexGrid1_KeyDown(int keyCode, int shift) {
    if (shift == keys::AltMask) return;
    runGridHandler(u"MSFlexGrid1_KeyDown", [&] { gridKeyBinding(keyCode, shift); });
}

void FileViewer::MSFlexGrid1_DblClick() {
    runGridHandler(u"MSFlexGrid1_DblClick", [&] { host_->ShowItemDetails(MSFlexGrid1, MSFlexGrid1->MouseRow()); });
}

void FileViewer::MSFlexGrid1_GotFocus() {
    runGridHandler(u"MSFlexGrid1_GotFocus", [&] { host_->EnableEditingControls(); });
}

void FileViewer::MSFlexGrid1_MouseDown(int button, int, int, int) {
    runGridHandler(
        u"MSFlexGrid1_MouseDown",
        [&] {
            if (lvw_AutoFilter->isVisible()) lvw_AutoFilter->hide();
            if (button != kRightButton) return;
            FlexGrid* grid = MSFlexGrid1;
            grid->setFocus();
            const int row = grid->MouseRow(), col = grid->MouseCol();
            const int lastRow = grid->Rows() - 1, lastCol = grid->Cols() - 1;
            const bool wholeRows = grid->Col() == 1 && grid->ColSel() == lastCol;
            const bool wholeCols = grid->Row() == 1 && grid->RowSel() == lastRow;
            if (row == 0 && col >= 1) {
                if (!(wholeCols && grid->Col() == col && grid->ColSel() == col)) SelectRange(1, col, col);
            } else if (col == 0 && row >= 1) {
                if (!(wholeRows && grid->Row() == row && grid->RowSel() == row)) SelectRange(0, row, row);
            } else if (row == 0 && col == 0) {
                if (!(wholeRows && wholeCols)) SelectRange(2, 0, 0);
            }
        });
}

void FileViewer::MSFlexGrid1_MouseUp(int button, int, int x, int y) {
    if (button != kRightButton) return;
    runGridHandler(
        u"MSFlexGrid1_MouseUp",
        [&] {
            FlexGrid* grid = MSFlexGrid1;
            grid->setFocus();
            const int row = grid->MouseRow(), col = grid->MouseCol();
            const bool outside = col > qMax(grid->Col(), grid->ColSel()) || col < qMin(grid->Col(), grid->ColSel()) ||
                                 row > qMax(grid->Row(), grid->RowSel()) || row < qMin(grid->Row(), grid->RowSel());
            if (outside && row >= 0 && col >= 0) {
                if (row != 0 && col != 0) {
                    grid->setRow(row);
                    grid->setCol(col);
                } else {
                    MsgBoxApi(this, QStringLiteral("Heading clicked: Heading=") + grid->TextMatrix(row, col),
                              box::OkOnly, app::AppTitle);
                }
            }
            host_->EnableEditingControls();
            MSFlexGridPopupMenu(grid, true, grid->x() + twipsToPixelsX(x), grid->y() + twipsToPixelsY(y));
        });
}

void FileViewer::MSFlexGrid1_MouseMove(int, int, int, int) {
    runGridHandler(
        u"MSFlexGrid1_MouseMove",
        [&] {
            FlexGrid* grid = MSFlexGrid1;
            const int row = grid->MouseRow(), col = grid->MouseCol();
            // Past the last row or column there is no cell and so no text.
            const QString text = row >= 0 && col >= 0 ? grid->TextMatrix(row, col) : QString();
            if (text.isEmpty()) {
                grid->setToolTipText(QString());
                return;
            }
            QString tip = QLatin1Char(' ') + text + QLatin1Char(' ');
            if (col < grid->FixedCols()) {
                if (app::DeveloperMode) tip += QStringLiteral(" [Grid Row %1] ").arg(row);
            } else if (row > 0 && (col == kSourceColumn || col == kDestinationColumn)) {
                const QString name =
                    frameDeviceLongName(grid->TextMatrix(row, kRawColumn), col == kSourceColumn ? 0 : 2);
                if (!name.isEmpty()) tip += QStringLiteral(" - ") + name + QLatin1Char(' ');
            }
            grid->setToolTipText(tip);
        });
}

void FileViewer::MSFlexGrid1_RowColChange() {
    // The window's own moves of the current cell and its refills keep the view where they put it.
    if (suppressRowColChangeEvents || fillingGrid_) return;
    runGridHandler(
        u"MSFlexGrid1_RowColChange",
        [&] {
            FlexGrid* grid = MSFlexGrid1;
            if (!grid->RowIsVisible(grid->Row())) grid->setTopRow(grid->Row());
            if (!grid->ColIsVisible(grid->Col())) grid->setLeftCol(grid->Col());
            updateRecSet();
            host_->EnableCtrlNavigationControls(grid, false);
            UpdateStatusBarStats(grid);
        });
}

void FileViewer::MSFlexGrid1_SelChange() {
    runGridHandler(
        u"MSFlexGrid1_SelChange",
        [&] {
            host_->EnableEditingControls();
            host_->EnableCtrlNavigationControls(MSFlexGrid1, false);
            updateRecSet();
            UpdateStatusBarStats(MSFlexGrid1);
        });
}

void FileViewer::MSFlexGrid1_Scroll() {
    // A refill moves the grid itself; the scrolling it causes must not start another one.
    if (fillingGrid_) return;
    runGridHandler(
        u"MSFlexGrid1_Scroll",
        [&] {
            if (AutoFilterOn) MSFlexGrid1_ColResize(1);
            updateRecSet();
            // The live rows have no file behind them to page in.
            if (viewerMode == qmLiveData) return;
            FlexGrid* grid = MSFlexGrid1;
            // The grid is drawn once, when the paging is done; it keeps the focus and a scroll bar drag.
            const GridPaintPause paused(grid);
            if (counters_.topRecord != counters_.previousTopRecord) navigateFile();
            UpdateStatusBarStats(grid);
        });
}

void FileViewer::pageByRecordBar(int direction) {
    if (viewerMode != qmLogFile || fillingGrid_ || !FileIsIndexed) return;
    runGridHandler(u"MSFlexGrid1_Scroll", [&] {
        FlexGrid* grid = MSFlexGrid1;
        const LogPagedRecords& paged = pager_.paged();
        const qint64 top = paged.placeNear(std::max(recordNumberOfRow(grid->TopRow()), 1));
        const int col = std::max(grid->Col(), 1);
        // The page after starts at the first record the view does not hold whole; the page before ends at the
        // record before the first in view. So no record is passed over, wherever a refill puts the record in the
        // loaded rows: where the page does not fit in them, they move on first.
        const int page = grid->pageRows();
        const int beside = page - 1;  // the page's rows after (before) that record
        const qint32 anchor = paged.recordAt(direction > 0 ? top + page : top - 1);
        SetToHere(anchor);
        int row = pager_.rowOfRecord(anchor, FlexGridRows(grid));
        if (row > 0 && grid->shownRowsAfter(row, direction, beside) < beside) {
            moveLoadedRecords(direction);
            row = pager_.rowOfRecord(anchor, FlexGridRows(grid));
        }
        if (row > 0) {
            // Placing the view is no scroll of the user's: the loaded records stay.
            fillingGrid_ = true;
            const auto placed = qScopeGuard([this] { fillingGrid_ = false; });
            const int first = direction > 0 ? row : grid->rowAfterShownRows(row, -1, beside);
            grid->setTopRow(first);
            grid->setRow(first);
            grid->setCol(col);
            lastTopRow_ = grid->TopRow();
            if (grid->isVisible()) grid->setFocus();
        }
        // The bar now stands at the current record: the click moves it no further.
        showPlaceOnRecordBar();
        UpdateStatusBarStats(grid);
    });
}

void FileViewer::goToRecordBarPlace() {
    if (viewerMode != qmLogFile || fillingGrid_ || !FileIsIndexed) return;
    runGridHandler(u"MSFlexGrid1_Scroll", [&] {
        goToRecord(pager_.paged().recordAt(MSFlexGrid1->recordBar()->value()), std::max(MSFlexGrid1->Col(), 1));
        showPlaceOnRecordBar();
        UpdateStatusBarStats(MSFlexGrid1);
    });
}

}  // namespace qm
