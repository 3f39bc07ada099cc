// The grid adapter keeps the indexes the viewer uses: heading row 0, number column 0, data from 1.
#include "support/ErrorMatchers.h"
#include "support/EventWait.h"
#include "viewer/FlexGrid.h"
#include "viewer/TextMetrics.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

using qm::FlexGrid;

namespace {

// A shown 7-column grid with `rows` data rows "r.c".
struct GridFixture : ::testing::Test {
    FlexGrid grid;

    // The cells of record `r`: its number, then "r.1" to "r.6".
    static QStringList recordCells(int r) {
        QStringList cells{QString::number(r)};
        for (int c = 1; c < 7; ++c) cells.append(QStringLiteral("%1.%2").arg(r).arg(c));
        return cells;
    }
    // `count` records from `first` on, as a live batch adds them.
    static QList<QStringList> batchOf(int first, int count) {
        QList<QStringList> rows;
        for (int r = first; r < first + count; ++r) rows.append(recordCells(r));
        return rows;
    }
    void fill(int rows) {
        grid.setCols(7);
        grid.setRows(1);
        for (int r = 1; r <= rows; ++r) grid.AddItem(recordCells(r).join(QLatin1Char('\t')));
    }
    void show(int width = 600, int height = 300) {
        grid.resize(width, height);
        grid.show();
        QApplication::processEvents();
    }
};

TEST_F(GridFixture, IndexesMapHeadingRowAndNumberColumnOntoTheHeaders) {
    fill(3);
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.Cols(), 7);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
    grid.setTextMatrix(0, 2, QStringLiteral("Raw"));
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), QStringLiteral("Raw"));
    EXPECT_EQ(grid.TextMatrix(0, 2), QStringLiteral("Raw"));
    EXPECT_EQ(grid.verticalHeaderItem(1)->text(), QStringLiteral("2"));
    EXPECT_EQ(grid.TextMatrix(2, 0), QStringLiteral("2"));
    EXPECT_EQ(grid.TextMatrix(2, 5), QStringLiteral("2.5"));
    EXPECT_EQ(grid.TextMatrix(0, 0), QString());

    // Rows added by count have an empty number cell, not the header's own row number.
    grid.setRows(6);
    EXPECT_EQ(grid.TextMatrix(5, 0), QString());
    EXPECT_EQ(grid.model()->headerData(4, Qt::Vertical).toString(), QString());
}

TEST_F(GridFixture, IndexesOutsideTheGridRaiseNine) {
    fill(2);
    EXPECT_QM_ERROR(grid.TextMatrix(3, 1), qm::err::SubscriptOutOfRange);
    EXPECT_QM_ERROR(grid.TextMatrix(1, 7), qm::err::SubscriptOutOfRange);
    EXPECT_QM_ERROR(grid.TextMatrix(-1, 0), qm::err::SubscriptOutOfRange);
    EXPECT_QM_ERROR(grid.setTextMatrix(1, -1, {}), qm::err::SubscriptOutOfRange);
    EXPECT_QM_ERROR(grid.ColWidth(9), qm::err::SubscriptOutOfRange);
    EXPECT_QM_ERROR(grid.RowHeight(3), qm::err::SubscriptOutOfRange);
}

TEST_F(GridFixture, AddItemFillsMissingCellsEmptyAndRemoveItemKeepsTheCurrentRecord) {
    fill(4);
    grid.AddItem(QStringLiteral("5\tonly time"));
    EXPECT_EQ(grid.TextMatrix(5, 1), QStringLiteral("only time"));
    EXPECT_EQ(grid.TextMatrix(5, 6), QString());

    grid.setRow(3);
    grid.setCol(2);
    grid.RemoveItem(1);
    EXPECT_EQ(grid.Rows(), 5);
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("2"));
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.TextMatrix(grid.Row(), 0), QStringLiteral("3"));

    // The last data row stays.
    while (grid.Rows() > 2) grid.RemoveItem(1);
    EXPECT_QM_ERROR(grid.RemoveItem(1), qm::err::InvalidCall);
    EXPECT_QM_ERROR(grid.RemoveItem(0), qm::err::InvalidCall);
}

TEST_F(GridFixture, SelectionIsTheRectangleFromTheCurrentCellToRowSelColSel) {
    fill(6);
    grid.setRow(5);
    grid.setCol(1);
    EXPECT_EQ(grid.RowSel(), 5);
    EXPECT_EQ(grid.ColSel(), 1);
    grid.setColSel(6);
    grid.setRowSel(2);
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.RowSel(), 2);
    EXPECT_EQ(grid.ColSel(), 6);
    ASSERT_EQ(grid.selectedRanges().size(), 1);
    const QTableWidgetSelectionRange range = grid.selectedRanges().first();
    EXPECT_EQ(range.topRow(), 1);
    EXPECT_EQ(range.bottomRow(), 4);
    EXPECT_EQ(range.leftColumn(), 0);
    EXPECT_EQ(range.rightColumn(), 5);

    // Setting the current row makes the selection that one cell again.
    grid.setRow(3);
    EXPECT_EQ(grid.RowSel(), 3);
    EXPECT_EQ(grid.ColSel(), 1);
}

TEST_F(GridFixture, SizesAreInTwipsAndHeightZeroHidesARow) {
    fill(3);
    grid.setColWidth(3, 2000);
    EXPECT_EQ(grid.ColWidth(3), 2000);
    EXPECT_EQ(grid.columnWidth(2), qm::twipsToPixelsX(2000));
    grid.setColWidth(0, 900);
    EXPECT_EQ(grid.ColWidth(0), 900);
    EXPECT_EQ(grid.verticalHeader()->width(), qm::twipsToPixelsX(900));

    grid.setRowHeight(2, 0);
    EXPECT_TRUE(grid.isRowHidden(1));
    EXPECT_EQ(grid.RowHeight(2), 0);
    grid.setRowHeight(2, grid.RowHeight(0));
    EXPECT_FALSE(grid.isRowHidden(1));
    EXPECT_EQ(grid.RowHeight(2), grid.RowHeight(0));
    EXPECT_QM_ERROR(grid.setColWidth(1, -1), qm::err::InvalidPropertyValue);
}

TEST_F(GridFixture, RowColoursLeaveTheCurrentCellAndTheNumberColumn) {
    fill(3);
    grid.setRow(1);
    grid.setCol(4);
    int moves = 0;
    QObject::connect(&grid, &FlexGrid::RowColChange, [&] { ++moves; });
    grid.setRowForeColor(2, QColor(128, 0, 0));
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 4);
    for (int c = 1; c < 7; ++c) EXPECT_EQ(grid.cellForeColor(2, c), QColor(128, 0, 0)) << c;
    EXPECT_NE(grid.cellForeColor(1, 1), QColor(128, 0, 0));
    grid.setCellForeColor(QColor(0, 0, 128));
    EXPECT_EQ(grid.CellForeColor(), QColor(0, 0, 128));
}

TEST_F(GridFixture, TopRowLeftColAndVisibilityFollowTheScrolledArea) {
    fill(100);
    for (int c = 1; c < 7; ++c) grid.setColWidth(c, 2000);
    show();
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_TRUE(grid.RowIsVisible(1));
    EXPECT_FALSE(grid.RowIsVisible(90));

    grid.setTopRow(40);
    EXPECT_EQ(grid.TopRow(), 40);
    EXPECT_FALSE(grid.RowIsVisible(39));
    EXPECT_TRUE(grid.RowIsVisible(40));
    EXPECT_TRUE(grid.RowIsVisible(0));

    // Hidden rows do not count when scrolling to a row.
    grid.setRowHeight(10, 0);
    grid.setTopRow(50);
    EXPECT_EQ(grid.TopRow(), 50);

    EXPECT_TRUE(grid.ColIsVisible(1));
    EXPECT_FALSE(grid.ColIsVisible(6));
    grid.setLeftCol(2);
    EXPECT_EQ(grid.LeftCol(), 2);
    EXPECT_FALSE(grid.ColIsVisible(1));
    EXPECT_TRUE(grid.ColIsVisible(2));
    EXPECT_TRUE(grid.ColIsVisible(0));
    EXPECT_EQ(grid.ColPos(2), grid.ColPos(0) + grid.ColWidth(0));
    EXPECT_NEAR(grid.ColPos(3), grid.ColPos(2) + grid.ColWidth(2), qm::twipsPerPixel(Qt::Horizontal));
}

TEST_F(GridFixture, MouseRowAndColNameTheCellUnderThePointer) {
    fill(5);
    show();
    const auto moveTo = [](QWidget* area, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, area->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
    };
    const QRect cell = grid.visualRect(grid.model()->index(2, 3));
    moveTo(grid.viewport(), cell.center());
    EXPECT_EQ(grid.MouseRow(), 3);
    EXPECT_EQ(grid.MouseCol(), 4);
    moveTo(grid.horizontalHeader()->viewport(), QPoint(cell.center().x(), 2));
    EXPECT_EQ(grid.MouseRow(), 0);
    EXPECT_EQ(grid.MouseCol(), 4);
    moveTo(grid.verticalHeader()->viewport(), QPoint(2, cell.center().y()));
    EXPECT_EQ(grid.MouseRow(), 3);
    EXPECT_EQ(grid.MouseCol(), 0);
}

// The grid draws its cells from text it keeps laid out; what it shows is what the style draws for the same cells,
// pixel for pixel: colours, alignments, text cut short, a selection, and after the rows moved, the text, a width or
// the font changed.
TEST_F(GridFixture, CellsLookAsTheStyleDrawsThem) {
    fill(12);
    grid.setColAlignment(2, Qt::AlignCenter);
    grid.setColAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    grid.setTextMatrix(2, 5, QStringLiteral("a text far too long for its narrow column, cut short"));
    grid.setTextMatrix(3, 4, QStringLiteral("two\nlines"));
    grid.setTextMatrix(4, 6, QString());
    grid.setTextMatrix(5, 1, QStringLiteral("\u00e4\u00f6\u00fc \u20ac 50 04 68 32 11"));
    grid.setRowForeColor(6, QColor(0, 0, 255));
    grid.setRowForeColor(7, QColor(255, 0, 0));
    grid.setColWidth(5, 900);
    show();
    grid.setRow(8);
    grid.setCol(2);
    grid.setRowSel(9);
    grid.setColSel(4);

    QAbstractItemDelegate* own = grid.itemDelegate();
    QStyledItemDelegate styled;
    const auto expectSameAsStyled = [&](const char* when) {
        SCOPED_TRACE(when);
        const QImage drawn = grid.viewport()->grab().toImage();
        grid.setItemDelegate(&styled);
        const QImage expected = grid.viewport()->grab().toImage();
        grid.setItemDelegate(own);
        ASSERT_EQ(drawn.size(), expected.size());
        EXPECT_TRUE(drawn == expected);
    };
    expectSameAsStyled("as filled");
    expectSameAsStyled("drawn again from the kept text");
    grid.RemoveItem(1);
    grid.AddItem(QStringLiteral("13\t13.1\t13.2\t13.3\t13.4\t13.5\t13.6"));
    expectSameAsStyled("after the rows moved up");
    grid.setTextMatrix(6, 1, QStringLiteral("changed"));
    grid.setTextMatrix(1, 1, QStringLiteral("1.1 and more"));
    expectSameAsStyled("after new texts");
    grid.setColWidth(1, 300);
    grid.setColWidth(3, 1500);
    expectSameAsStyled("after new widths");
    QFont bigger = grid.font();
    bigger.setPointSize(bigger.pointSize() + 3);
    bigger.setBold(true);
    grid.setFont(bigger);
    expectSameAsStyled("in another font");
}

// Sums the pixels drawn in a widget.
struct PaintedPixels : QObject {
    qint64 pixels = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += qint64(r.width()) * r.height();
        return false;
    }
};

// A live view's batch appends rows, takes rows from the top past its cap and shows the newest row: the rows that
// stay in view keep their pixels, moved, with their headings, and the rest is drawn; the column headings and the
// scroll bars are drawn only when what they show changed. What the window then holds is what drawing it all anew
// gives, whether the pixels could be kept or not (a selection that went, a wider number column, a shown row's text
// changed, the view paused).
TEST_F(GridFixture, RowChangesKeepThePixelsOfTheRowsThatStayInView) {
    struct Case {
        const char* name;
        int added;
        int removedFromTop;
        bool followsNewest;
        std::function<void(FlexGrid&)> before;  // before the batch, on the shown grid
        std::function<void(FlexGrid&)> during;  // inside the batch
        bool pixelsKept;
        bool barsAndColumnHeadingsStill;  // the row count and the columns stay as they were
    };
    const auto nothing = [](FlexGrid&) {};
    const Case cases[] = {
        {"rows added, the newest shown", 3, 0, true, nothing, nothing, true, false},
        {"at the cap, as many rows taken from the top", 4, 4, true, nothing, nothing, true, true},
        {"at the cap, paused", 4, 4, false, nothing, nothing, true, true},
        {"at the cap, the current cell's row taken, the grid without the focus", 4, 4, true,
         [](FlexGrid& g) { g.selectionModel()->setCurrentIndex(g.model()->index(0, 1), QItemSelectionModel::NoUpdate); },
         nothing, true, true},
        {"a selection above the view moves with its rows", 3, 3, true,
         [](FlexGrid& g) {
             g.setRow(20);
             g.setCol(2);
             g.setRowSel(22);
         },
         nothing, true, true},
        {"a selection in view", 3, 3, true,
         [](FlexGrid& g) {
             g.setRow(g.Rows() - 5);
             g.setCol(2);
             g.setRowSel(g.Rows() - 4);
         },
         nothing, false, true},
        {"the selection's row taken", 2, 2, true,
         [](FlexGrid& g) {
             g.setRow(1);
             g.setCol(2);
         },
         nothing, false, true},
        {"a shown row's text changed", 2, 0, true, nothing,
         [](FlexGrid& g) { g.setTextMatrix(g.Rows() - 4, 2, QStringLiteral("changed")); }, false, false},
        {"a shown row's heading changed", 2, 2, true, nothing,
         [](FlexGrid& g) { g.setTextMatrix(g.Rows() - 4, 0, QStringLiteral("changed")); }, false, true},
        {"the number column widened", 2, 0, true, nothing,
         [](FlexGrid& g) { g.setColWidth(0, g.ColWidth(0) + 600); }, false, false},
        {"a column's heading changed", 2, 2, true, nothing,
         [](FlexGrid& g) { g.setTextMatrix(0, 3, QStringLiteral("changed")); }, true, false},
        {"more rows than the view holds", 40, 40, true, nothing, nothing, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(60);
        show();
        c.before(grid);
        grid.setTopRow(grid.Rows() - grid.pageRows());
        // What is in view as a whole drawing gives it, as the comparison below is made against.
        const auto drawAllAnew = [&] {
            grid.update();
            for (QWidget* part : grid.findChildren<QWidget*>()) part->update();
            QApplication::processEvents();
        };
        drawAllAnew();
        PaintedPixels rowsPainted, headingsPainted, othersPainted;
        grid.viewport()->installEventFilter(&rowsPainted);
        grid.verticalHeader()->viewport()->installEventFilter(&headingsPainted);
        QWidget* const others[] = {grid.horizontalHeader()->viewport(), grid.verticalScrollBar(),
                                   grid.horizontalScrollBar()};
        for (QWidget* other : others) other->installEventFilter(&othersPainted);
        const int next = grid.Rows();
        grid.changeRowsKeepingPixels([&] {
            grid.AddItems(batchOf(next, c.added));
            c.during(grid);
            if (c.removedFromTop > 0) grid.RemoveItems(1, c.removedFromTop);
            if (c.followsNewest) grid.setTopRow(grid.Rows() - grid.pageRows());
        });
        QApplication::processEvents();
        const QList<QWidget*> parts = grid.findChildren<QWidget*>();
        EXPECT_TRUE(std::all_of(parts.cbegin(), parts.cend(), [](const QWidget* w) { return w->updatesEnabled(); }))
            << "every part draws again";
        for (QObject* painted : {&rowsPainted, &headingsPainted, &othersPainted}) {
            grid.viewport()->removeEventFilter(painted);
            grid.verticalHeader()->viewport()->removeEventFilter(painted);
            for (QWidget* other : others) other->removeEventFilter(painted);
        }
        const QRect whole(grid.mapTo(grid.window(), QPoint()), grid.size());
        const QImage shown = grid.screen()->grabWindow(grid.winId()).toImage().copy(whole);
        drawAllAnew();
        const QImage drawnAnew = grid.screen()->grabWindow(grid.winId()).toImage().copy(whole);
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(shown == drawnAnew);
        const QSize rowsArea = grid.viewport()->size(), headingsArea = grid.verticalHeader()->viewport()->size();
        const qint64 newRowsHeight = qint64(c.added + 1) * grid.rowHeight(0);
        if (c.pixelsKept) {
            EXPECT_LE(rowsPainted.pixels, newRowsHeight * rowsArea.width());
            EXPECT_LE(headingsPainted.pixels, newRowsHeight * headingsArea.width());
        } else {
            EXPECT_EQ(rowsPainted.pixels, qint64(rowsArea.width()) * rowsArea.height());
        }
        if (c.barsAndColumnHeadingsStill) EXPECT_EQ(othersPainted.pixels, 0);
        else EXPECT_GT(othersPainted.pixels, 0);
        grid.setRows(1);
    }
}

// What stands over the grid while a live batch runs: a tool-tip shown where the pointer rests on a cell, which
// follows the cells as they roll under it; the same tip first shown from a record number, which stays that
// number's tip window as it follows the cell the pointer went on to; the pointer alone on a cell, without a tip;
// nothing.
enum class OverGrid { FollowingToolTip, ToolTipFromRecordNumber, Pointer, Nothing };
const char* const kOverGridNames[] = {"FollowingToolTip", "ToolTipFromRecordNumber", "Pointer", "Nothing"};
void PrintTo(OverGrid over, std::ostream* os) { *os << kOverGridNames[int(over)]; }

struct LiveGridBatch {
    const char* name;
    int added;
    int removedFromTop;  // as many as added once the view is at its record cap
};
void PrintTo(const LiveGridBatch& batch, std::ostream* os) { *os << batch.name; }

struct GridUnderPointerFixture : GridFixture, ::testing::WithParamInterface<std::tuple<OverGrid, LiveGridBatch>> {
    QPoint pointer;         // in the rows' area
    QList<QRect> tipPlaces;  // every place the tip stood, on the screen

    void SetUp() override {
        // A tip that fades or rolls in shows on a clock; shown at once, it is there when the rest is handled.
        for (const Qt::UIEffect effect : {Qt::UI_FadeTooltip, Qt::UI_AnimateTooltip}) {
            effects.append({effect, QApplication::isEffectEnabled(effect)});
            QApplication::setEffectEnabled(effect, false);
        }
    }
    void TearDown() override {
        QToolTip::hideText();
        for (const auto& [effect, enabled] : std::as_const(effects)) QApplication::setEffectEnabled(effect, enabled);
    }

    // The paints and flushes that are due are done, and what the window system sent back by now is handled.
    static void settle() {
        for (int i = 0; i < 2; ++i) QGuiApplication::sync();
    }
    void noteTipPlace() {
        if (const QWidget* tip = shownToolTip()) tipPlaces.append(tip->frameGeometry());
    }
    static QWidget* shownToolTip() {
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        const auto tip = std::find_if(windows.cbegin(), windows.cend(),
                                      [](const QWidget* w) { return w->inherits("QTipLabel") && w->isVisible(); });
        return tip == windows.cend() ? nullptr : *tip;
    }
    // The grid as its window shows it. Where a tip stands the X server gives the tip's pixels, and where it stood
    // the old ones until the exposure it left comes back, so those places are left out of the picture.
    QImage shownGrid() const {
        const QRect whole(grid.mapTo(grid.window(), QPoint()), grid.size());
        QImage shot = grid.screen()->grabWindow(grid.winId()).toImage().copy(whole);
        {
            QPainter painter(&shot);
            for (const QRect& place : tipPlaces)
                painter.fillRect(QRect(grid.mapFromGlobal(place.topLeft()), place.size()), Qt::magenta);
        }
        return shot;
    }
    // The tip says what the cell under the pointer holds, as the viewer's handler of the mouse makes it.
    void followCellUnderPointer() {
        const int row = grid.rowAt(pointer.y()), col = grid.columnAt(pointer.x());
        grid.setToolTipText(grid.TextMatrix(row + 1, col + 1));
    }

    QList<std::pair<Qt::UIEffect, bool>> effects;
};

// After a live batch, whatever stands over the grid, its window shows what drawing it all anew shows: a tip shown
// from the rows' area is a child of that area, so the view moves the area's pixels itself as it scrolls, and they
// are not moved once more. Where nothing is in the way the rows that stay keep their pixels.
TEST_P(GridUnderPointerFixture, ALiveBatchShowsWhatDrawingAllAnewShows) {
    const auto& [over, batch] = GetParam();
    fill(60);
    show();
    ASSERT_TRUE(qmtest::waitUntil([&] { return grid.windowHandle()->isExposed(); }, 60'000));
    grid.setTopRow(grid.Rows() - grid.pageRows());
    const auto drawAllAnew = [&] {
        grid.update();
        for (QWidget* part : grid.findChildren<QWidget*>()) part->update();
        settle();
    };
    drawAllAnew();

    QWidget* const area = grid.viewport();
    pointer = grid.visualRect(grid.model()->index(grid.rowAt(area->height() / 2), 2)).center();
    QCursor::setPos(over == OverGrid::Nothing ? grid.mapToGlobal(QPoint(grid.width() + 40, grid.height() + 40))
                                              : area->mapToGlobal(pointer));
    settle();
    const bool tipShown = over == OverGrid::FollowingToolTip || over == OverGrid::ToolTipFromRecordNumber;
    if (tipShown) {
        // The pointer resting on the cell, or before on the number of its row, brings this event.
        const bool fromCell = over == OverGrid::FollowingToolTip;
        QWidget* const restedOn = fromCell ? area : grid.verticalHeader()->viewport();
        const QPoint at = fromCell ? pointer : QPoint(restedOn->width() / 2, pointer.y());
        if (fromCell) followCellUnderPointer();
        else grid.setToolTipText(grid.TextMatrix(grid.rowAt(pointer.y()) + 1, 0));
        QHelpEvent rest(QEvent::ToolTip, at, restedOn->mapToGlobal(at));
        QApplication::sendEvent(restedOn, &rest);
        settle();
        if (!shownToolTip()) GTEST_SKIP() << "this window system shows no tool-tip";
        noteTipPlace();
        followCellUnderPointer();
        settle();
        noteTipPlace();
        const QWidget* tip = shownToolTip();
        ASSERT_TRUE(tip);
        ASSERT_EQ(tip->parentWidget(), restedOn);
        ASSERT_TRUE(tip->frameGeometry().intersects(QRect(area->mapToGlobal(QPoint()), area->size())))
            << "the tip stands over the rows";
    }

    PaintedPixels rowsPainted;
    area->installEventFilter(&rowsPainted);
    const int next = grid.Rows();
    const QString tipBefore = grid.ToolTipText();
    grid.changeRowsKeepingPixels([&] {
        grid.AddItems(batchOf(next, batch.added));
        if (batch.removedFromTop > 0) grid.RemoveItems(1, batch.removedFromTop);
        grid.setTopRow(grid.Rows() - grid.pageRows());
        if (tipShown) followCellUnderPointer();
    });
    settle();
    area->removeEventFilter(&rowsPainted);
    if (tipShown) {
        ASSERT_NE(grid.ToolTipText(), tipBefore) << "the tip follows the cell that came under the pointer";
        ASSERT_TRUE(shownToolTip());
        noteTipPlace();
    }

    const QImage shown = shownGrid();
    drawAllAnew();
    const QImage drawnAnew = shownGrid();
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown == drawnAnew);
    if (!tipShown) {
        EXPECT_LE(rowsPainted.pixels, qint64(batch.added + 1) * grid.rowHeight(0) * area->width())
            << "the rows that stay keep their pixels";
    }
}

std::string overGridCaseName(const ::testing::TestParamInfo<std::tuple<OverGrid, LiveGridBatch>>& info) {
    return std::string(kOverGridNames[int(std::get<0>(info.param))]) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(
    GridPixels, GridUnderPointerFixture,
    ::testing::Combine(::testing::Values(OverGrid::FollowingToolTip, OverGrid::ToolTipFromRecordNumber,
                                         OverGrid::Pointer, OverGrid::Nothing),
                       ::testing::Values(LiveGridBatch{"OneRow", 1, 0}, LiveGridBatch{"FiveRows", 5, 0},
                                         LiveGridBatch{"AtTheCap", 5, 5})),
    overGridCaseName);

TEST_F(GridFixture, ClearEmptiesEveryCellHeadingsIncluded) {
    fill(2);
    grid.setTextMatrix(0, 1, QStringLiteral("Time"));
    grid.Clear();
    EXPECT_EQ(grid.Rows(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 7; ++c) EXPECT_EQ(grid.TextMatrix(r, c), QString()) << r << "," << c;
}

}  // namespace
