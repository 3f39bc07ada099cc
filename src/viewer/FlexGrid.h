#pragma once
// The viewer's grid: a QTableWidget addressed the way the viewer's code thinks of it. Row 0 is the heading
// row (the horizontal header) and column 0 the record-number column (the vertical header), so both stay in
// place while the data scrolls; data cells are rows 1.. and columns 1... Sizes are in twips.
//
// Indexes outside the grid raise error 9; nothing reads out of bounds.
#include "frame/widgets/SearchRoutine.h"

#include <QColor>
#include <QStringList>
#include <QTableWidget>

#include <functional>

namespace qm {

class FlexGrid : public QTableWidget, public HeadingsOutsideModelGrid {
    Q_OBJECT

public:
    explicit FlexGrid(QWidget* parent = nullptr);

    // Shape. Rows and Cols count the heading row and the number column; there is always exactly one of each.
    int Rows() const { return rowCount() + 1; }
    void setRows(int rows);
    int Cols() const { return columnCount() + 1; }
    void setCols(int cols);
    int FixedRows() const { return 1; }
    int FixedCols() const { return 1; }

    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);

    // Current cell and the far corner of the selection. Setting Row or Col makes the selection that one cell.
    int Row() const;
    void setRow(int row);
    int Col() const;
    void setCol(int col);
    int RowSel() const;
    void setRowSel(int row);
    int ColSel() const;
    void setColSel(int col);

    // First data row and first data column in view.
    int TopRow() const;
    void setTopRow(int row);
    int LeftCol() const;
    void setLeftCol(int col);

    // Sizes in twips. A row of height 0 is hidden.
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);
    // Shows every data row again, at the heading row's height.
    void showAllRows();
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int Width() const;
    int Height() const;
    // Left and top of a cell from the grid's own top left corner, in twips.
    int ColPos(int col) const;
    int RowPos(int row) const;

    // Text colour of the current cell, and of columns 1 to the last of one row (the current cell stays put).
    QColor CellForeColor() const;
    void setCellForeColor(const QColor& color);
    void setRowForeColor(int row, const QColor& color);
    QColor cellForeColor(int row, int col) const;

    void setColAlignment(int col, Qt::Alignment alignment);

    // Pixels the heading text of a column takes with its margins.
    int headingTextWidthPx(int col) const;
    // Twips column 0 needs to show `text` whole, its margins included.
    int numberColumnWidthFor(const QString& text) const;

    // The cell under the mouse at its last move or click over the grid; -1 outside every cell.
    int MouseRow() const { return mouseRow_; }
    int MouseCol() const { return mouseCol_; }

    // One tool-tip for the whole grid, shown as plain text wherever the mouse rests over it; empty: none.
    QString ToolTipText() const { return toolTipText_; }
    void setToolTipText(const QString& text);

    // The text of the selected rectangle (between the current cell and RowSel, ColSel): cells of a row joined by
    // TAB, rows by CR LF, no line break after the last. Hidden rows are left out: only what is shown is copied.
    QString selectedText() const;

    // True when any part of the row or column lies in the visible area.
    bool ColIsVisible(int col) const;
    bool RowIsVisible(int row) const;

    // Appends one row from its cells (TAB-separated in the text form); missing cells stay empty.
    void AddItem(const QStringList& cells);
    void AddItem(const QString& tabSeparatedCells);
    // Appends rows as AddItem does one by one, in one insertion.
    void AddItems(const QList<QStringList>& rows);
    // Removes a data row; the last data row cannot go (error 5).
    void RemoveItem(int row);
    // Removes `count` data rows from `row` on, as RemoveItem does one by one; one data row always stays (error 5).
    void RemoveItems(int row, int count);
    // Empties every cell, headings included.
    void Clear();
    // Runs `change`, which appends rows, takes rows from the top and scrolls, as a live view does: the rows in view
    // that stay in view keep their pixels, moved to their new place with their headings, and only the rest of the
    // view is drawn again; the column headings and the scroll bars are drawn only if what they show changed. When
    // anything else changed what the view shows (a width, the selection, a shown row's cells or heading, the place
    // or size of a part), it is drawn whole; so is the rows' or the headings' part that a tool-tip was shown from
    // (the tip is its child, and the view then moves the part's pixels itself).
    void changeRowsKeepingPixels(const std::function<void()>& change);

    // Brings the visible area, the scroll ranges and which scroll bars show up to date with the grid's size, rows
    // and column widths at once; a grid that has not been shown since it was resized, whose rows were hidden while
    // it was not drawn, or whose columns grew past its width, would otherwise measure against its old visible area
    // until the event loop runs.
    void ensureLaidOut();

    // Typing does not search the rows: letters are the window's keys.
    void keyboardSearch(const QString&) override {}

    // The vertical bar of a grid that holds a few pages of many more records (a log's): it stands in the place of
    // the grid's own bar, over all those records, while that bar, hidden, still scrolls the rows held. Its owner
    // keeps its range and value.
    QScrollBar* recordBar() const { return recordBar_; }
    void showRecordBar(bool shown);

    // The data rows the view holds whole, at least 1: the page of the page keys and of the record bar's clicks.
    int pageRows() const;
    // The data row `count` shown rows after `row` (before it for direction -1), or the last shown one there is.
    int rowAfterShownRows(int row, int direction, int count) const;
    // The shown data rows after `row` (before it for direction -1), counted up to `most`.
    int shownRowsAfter(int row, int direction, int most) const;

signals:
    void RowColChange();
    void SelChange();
    // Mouse events over the cells, sent once MouseRow and MouseCol name the cell under the mouse: the button
    // (1 left, 2 right, 4 middle; for a move the buttons held), the Shift/Ctrl/Alt mask (1, 2, 4) and the
    // position in twips from the grid's top left corner. The grid's own handling of the event follows.
    void MouseDown(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void MouseMove(int button, int shift, int x, int y);
    void DblClick();
    // The visible area moved, vertically or horizontally.
    void Scroll();
    // The wheel, an arrow key, or a scroll-bar arrow or page click asked to go on past the first (direction -1)
    // or last (direction 1) row while the view could not move that way any further; or a page key is about to
    // move the current cell a page that would reach that row.
    void ScrollPastEdge(int direction);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int headingMarginsPx(const QHeaderView* header) const;
    void checkRow(int row) const;
    void checkCol(int col) const;
    QTableWidgetItem* cellItem(int row, int col);
    void applyRowMetrics();
    void selectFromCurrentTo(int rowSel, int colSel);
    QTableWidgetItem* newCell(int col, const QString& text) const;
    void showToolTip(const QPoint& globalPos, QWidget* area) const;
    // Sends ScrollPastEdge when the view stands at the edge it was asked to go past.
    void reportEdge(int direction);
    // A scroll bar's range calls for it to show or hide, and the grid has not laid it out yet.
    bool scrollBarsAwaitLayout() const;

    QList<Qt::Alignment> colAlignment_;  // by grid column
    QList<int> requestedColTwips_;       // by grid column, -1 where none was set
    int numberColumnWidthPx_ = 0;
    int mouseRow_ = -1;
    int mouseCol_ = -1;
    QString toolTipText_;
    QScrollBar* recordBar_ = nullptr;
};

// While it lives the grid is not drawn: a bulk change of its rows shows once, when it ends. Unlike hiding it, the
// grid keeps its place, its scroll bars and the keyboard focus.
class GridPaintPause {
public:
    explicit GridPaintPause(QWidget* grid) : grid_(grid), drawing_(grid->updatesEnabled()) {
        grid_->setUpdatesEnabled(false);
    }
    ~GridPaintPause() { grid_->setUpdatesEnabled(drawing_); }
    GridPaintPause(const GridPaintPause&) = delete;
    GridPaintPause& operator=(const GridPaintPause&) = delete;

private:
    QWidget* grid_;
    bool drawing_;
};

}  // namespace qm
