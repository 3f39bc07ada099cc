/*
 * Looks for a text in a text box or a grid and shows the hit by selecting it or making its cell
 * the current one. SearchRoutine picks the search by the control's Qt type, and each search checks
 * its start positions before anything else. The control is touched only after a hit, so a failed
 * search leaves selection, scrolling and focus as they were.
 */
#include "frame/widgets/SearchRoutine.h"

#include "frame/core/QmError.h"

#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>

namespace qm {

namespace {
constexpr int kNotFound = -1;

Qt::CaseSensitivity sensitivity(bool caseSensitive) { return caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive; }

// The searches pass start - 1 to QString as an index, and QString counts a negative index from the
// end of the text, so a start below 1 would search from the wrong place.
void requireValidStart(int start) {
    if (start < 1) raiseError(err::InvalidCall);
}

// 1-based position of the hit, 0 for none. Forward: the first hit beginning at or after `start`; reverse: the
// last hit lying entirely within the first `start` characters.
qsizetype findInText(const QString& text, const QString& what, int start, bool reverse, Qt::CaseSensitivity cs) {
    if (what.isEmpty()) return 0;
    if (!reverse) {
        if (start > text.size()) return 0;
        // indexOf counts from 0 and gives -1 for no hit, so adding 1 yields both the 1-based
        // position and the 0 for none.
        return text.indexOf(what, start - 1, cs) + 1;
    }
    // The last index at which a hit can begin and still end within the range: with start 5, a text
    // of 10 characters and 3 to find, it is 5 - 3 = 2, so the last possible hit covers characters
    // 3 to 5.
    const qsizetype lastBegin = qMin<qsizetype>(start, text.size()) - what.size();
    // The range is shorter than the text to find. lastIndexOf would take the negative index as
    // counted from the end.
    if (lastBegin < 0) return 0;
    return text.lastIndexOf(what, lastBegin, cs) + 1;
}

int searchPlain(QWidget* box, const QString& text, const QString& what, int start, bool reverse, bool caseSensitive) {
    requireValidStart(start);
    const qsizetype pos = findInText(text, what, start, reverse, sensitivity(caseSensitive));
    if (pos <= 0) return kNotFound;
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->setSelection(int(pos - 1), int(what.size()));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        // textCursor() gives a copy: the first setPosition puts anchor and cursor at the hit's
        // start, the second moves only the cursor to its end, and nothing shows until
        // setTextCursor hands the copy back.
        QTextCursor c = plain->textCursor();
        c.setPosition(int(pos - 1));
        c.setPosition(int(pos - 1 + what.size()), QTextCursor::KeepAnchor);
        plain->setTextCursor(c);
    }
    box->setFocus();
    return int(pos);
}

int searchRich(QTextEdit* box, const QString& what, int start, bool caseSensitive) {
    requireValidStart(start);
    const QString text = box->toPlainText();
    // A start one past the last character is let through; indexOf then finds nothing there.
    if (what.isEmpty() || start - 1 > text.size()) return kNotFound;
    const qsizetype pos = text.indexOf(what, start - 1, sensitivity(caseSensitive));
    if (pos < 0) return kNotFound;
    // Keep the hit visible when the focus moves on (to the Find window).
    QPalette pal = box->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    box->setPalette(pal);
    QTextCursor c = box->textCursor();
    c.setPosition(int(pos));
    c.setPosition(int(pos + what.size()), QTextCursor::KeepAnchor);
    box->setTextCursor(c);
    box->setFocus();
    return int(pos);
}

// The grid's cells in the numbering the program uses: row 0 and column 0 are the headings.
struct GridCells {
    QTableWidget* grid;
    // For a grid of 3 model rows, offset 1 gives lastRow() 3 and makes row 1 the model's row 0;
    // offset 0 gives lastRow() 2 and makes row 1 the model's row 1.
    int offset;  // 1 when the headings are not model cells

    int lastRow() const { return grid->rowCount() - 1 + offset; }
    int lastCol() const { return grid->columnCount() - 1 + offset; }
    const QTableWidgetItem* item(int row, int col) const { return grid->item(row - offset, col - offset); }
    int modelRow(int row) const { return row - offset; }
    int modelCol(int col) const { return col - offset; }
};

// True only for a row seen in its full height; a row number outside the model counts as not in
// view, so callers may ask for the neighbours of the first and last row.
bool rowInView(const QTableWidget* grid, int row) {
    if (row < 0 || row >= grid->rowCount()) return false;
    const int top = grid->rowViewportPosition(row);
    const int bottom = top + grid->rowHeight(row);
    return top >= 0 && bottom <= grid->viewport()->height();
}

void showGridHit(const GridCells& cells, int row, int col) {
    QTableWidget* grid = cells.grid;
    const int r = cells.modelRow(row), c = cells.modelCol(col);
    // Worked out before setCurrentCell, which can scroll the grid itself and so change the answer.
    const bool scroll = !rowInView(grid, r) && (!rowInView(grid, r - 1) || !rowInView(grid, r + 1));
    grid->setCurrentCell(r, c);
    if (scroll) {
        // The row above the hit becomes the top row; above the first data row that is the heading row.
        grid->scrollTo(grid->model()->index(qMax(r - 1, 0), c), QAbstractItemView::PositionAtTop);
    }
    grid->setFocus();
}

// The result tells only where in the cell's text the hit begins; the cell itself is left as the
// grid's current cell, and the start values of the caller are not moved on to it.
int searchGrid(QTableWidget* grid, const QString& what, int startRow, int startCol, bool reverse, bool caseSensitive) {
    requireValidStart(startRow);
    requireValidStart(startCol);
    if (what.isEmpty()) return kNotFound;
    // The marker class is no QObject, so qobject_cast cannot find it; dynamic_cast can, from the
    // grid's real type.
    const GridCells cells{grid, dynamic_cast<const HeadingsOutsideModelGrid*>(grid) ? 1 : 0};
    const int lastRow = cells.lastRow();
    const int lastCol = cells.lastCol();
    if (lastCol < 1) return kNotFound;
    const Qt::CaseSensitivity cs = sensitivity(caseSensitive);
    int row = startRow;
    int col = startCol;
    // A start beyond the grid counts as its last cell (forward: the end of that row).
    if (!reverse) {
        // The loop steps before it looks. With 4 as the last column, a start at (2, 9) becomes (2,
        // 4), and the first cell looked at is (3, 1).
        col = qMin(col, lastCol);
    } else if (row > lastRow) {
        row = lastRow;
        // One past the last column, so that the first step back lands on the last cell and that
        // cell is searched too.
        col = lastCol + 1;
    } else {
        col = qMin(col, lastCol + 1);
    }
    for (;;) {
        if (!reverse) {
            if (++col > lastCol) { col = 1; ++row; }
            if (row > lastRow) return kNotFound;
        } else {
            if (--col < 1) { col = lastCol; --row; }
            if (row < 1) return kNotFound;
        }
        const QTableWidgetItem* item = cells.item(row, col);
        // QTableWidget has no item for a cell that was never given one; such a cell counts as
        // empty.
        if (!item) continue;
        const qsizetype pos = item->text().indexOf(what, 0, cs);
        if (pos >= 0) {
            showGridHit(cells, row, col);
            return int(pos + 1);
        }
    }
}

QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

QString parametersText(const QWidget* ctrl, const QString& findWhat, int startRow, int startCol, bool caseSensitive,
                       bool reverse) {
    return QStringLiteral("\tSearch parameters: oCtrlToSearch=%1 FindWhat=\"%2\" StartRow=%3 StartCol=%4 "
                          "CaseSensitive=%5 SearchDirectionReverse=%6")
        .arg(ctrl ? ctrl->objectName() : QString(), findWhat)
        .arg(startRow)
        .arg(startCol)
        .arg(boolText(caseSensitive), boolText(reverse));
}
}  // namespace

int SearchRoutine(QWidget* oCtrlToSearch, const QString& FindWhat, int& StartRow, int& StartCol, bool CaseSensitive,
                  bool SearchDirectionReverse) {
    // Captured by reference: the text shows the start values as they are when it is built.
    const auto withParameters = [&] {
        return parametersText(oCtrlToSearch, FindWhat, StartRow, StartCol, CaseSensitive, SearchDirectionReverse);
    };
    return chain(u"SearchRoutine", withParameters, [&]() -> int {
        // Only 0 is put right here; a negative start goes on to the chosen search, which raises
        // InvalidCall.
        if (StartRow == 0) StartRow = 1;
        if (StartCol == 0) StartCol = 1;
        if (auto* grid = qobject_cast<QTableWidget*>(oCtrlToSearch))
            return searchGrid(grid, FindWhat, StartRow, StartCol, SearchDirectionReverse, CaseSensitive);
        if (auto* rich = qobject_cast<QTextEdit*>(oCtrlToSearch))
            return searchRich(rich, FindWhat, StartRow, CaseSensitive);
        if (auto* line = qobject_cast<QLineEdit*>(oCtrlToSearch))
            return searchPlain(line, line->text(), FindWhat, StartRow, SearchDirectionReverse, CaseSensitive);
        if (auto* plain = qobject_cast<QPlainTextEdit*>(oCtrlToSearch))
            return searchPlain(plain, plain->toPlainText(), FindWhat, StartRow, SearchDirectionReverse, CaseSensitive);
        return 0;
    });
}

}  // namespace qm
