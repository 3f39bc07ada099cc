/*
 * Exercises one search routine against the kinds of control it accepts, where start and result
 * mean different things. In a grid the start is a cell, the hit becomes the current cell, and the
 * result is the one-based position of the match inside that cell's text. In plain text boxes the
 * row argument carries a one-based character position and the hit is selected; rich text returns
 * zero-based positions. A search without a hit gives -1, and a control of another kind gives 0.
 */
#include "frame/widgets/SearchRoutine.h"

#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>

using namespace qm;
using qmtest::raisedBy;

namespace {
// A grid whose row 0 and column 0 are headings; cell texts are given per data row.
std::unique_ptr<QTableWidget> grid(const QList<QStringList>& dataRows) {
    // The extra row and column hold the headings. The first data row sets the column count, so
    // every other row needs at least as many texts.
    auto g = std::make_unique<QTableWidget>(int(dataRows.size()) + 1, int(dataRows.value(0).size()) + 1);
    // The headings contain the searched word on purpose: a search that strayed into row 0 or
    // column 0 would report a hit there.
    for (int c = 0; c < g->columnCount(); ++c) g->setItem(0, c, new QTableWidgetItem("needle heading"));
    for (int r = 1; r < g->rowCount(); ++r) {
        g->setItem(r, 0, new QTableWidgetItem("needle heading"));
        for (int c = 1; c < g->columnCount(); ++c) g->setItem(r, c, new QTableWidgetItem(dataRows[r - 1][c - 1]));
    }
    return g;
}

struct Search {
    int row;
    int col;
    bool reverse;
    bool caseSensitive = false;
};

// The search is taken by value because the routine can write to the row and column it is given;
// the case tables stay unchanged.
int run(QWidget* ctrl, const QString& what, Search s) {
    return SearchRoutine(ctrl, what, s.row, s.col, s.caseSensitive, s.reverse);
}
}  // namespace

TEST(SearchRoutine, GridWalksRowByRowAndSkipsHeadings) {
    const auto g = grid({{"a", "b", "xNeedle"}, {"needle", "c", "d"}, {"e", "needle", "f"}});
    struct Case { Search start; int result; int row; int col; };
    // A result of 2 comes from "xNeedle", where the match begins at the second character. A search
    // ends at the edge of the grid without wrapping round: from row 3, column 2 only "f" is left.
    const Case cases[] = {
        {{1, 3, false}, 1, 2, 1},  // from the last column on to column 1 of the next row
        {{2, 1, true}, 2, 1, 3},   // from column 1 back to the last column of the row above
        {{1, 1, false}, 2, 1, 3},  // the start cell itself is not searched
        {{3, 2, false}, -1, -1, -1},
        {{1, 3, true}, -1, -1, -1},  // nothing before row 1: the headings are never searched
        {{3, 3, true}, 1, 3, 2},
        {{9, 9, true}, 1, 3, 2},    // a start beyond the grid counts as its last cell
        {{1, 2, false, true}, 1, 2, 1},  // case-sensitive: "xNeedle" no longer matches
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.row << "," << c.start.col << (c.start.reverse ? " reverse" : ""));
        // Clearing the current cell keeps the previous case's hit from passing as this one's, and
        // lets a failed search show as -1, -1.
        g->setCurrentCell(-1, -1);
        EXPECT_EQ(run(g.get(), "needle", c.start), c.result);
        EXPECT_EQ(g->currentRow(), c.row);
        EXPECT_EQ(g->currentColumn(), c.col);
    }
}

TEST(SearchRoutine, StartOfZeroIsSetToOneInTheCallersVariables) {
    const auto g = grid({{"a", "needle"}});
    int row = 0, col = 0;
    EXPECT_EQ(SearchRoutine(g.get(), "needle", row, col, false, false), 1);
    // The variables keep the corrected start, not the hit, which is in column 2.
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
}

TEST(SearchRoutine, GridScrollsAHitOutOfViewBelowTheTop) {
    QList<QStringList> rows;
    for (int r = 1; r <= 200; ++r) rows.append({QString("row %1").arg(r), r == 150 ? "needle" : "hay"});
    const auto g = grid(rows);
    g->resize(300, 200);
    g->show();
    EXPECT_EQ(run(g.get(), "needle", {1, 1, false}), 1);
    EXPECT_EQ(g->currentRow(), 150);
    // The hit in row 150 is the second visible row, with one row of context above it.
    EXPECT_EQ(g->rowAt(0), 149);
}

TEST(SearchRoutine, PlainTextBoxesCompareInUpperCaseUnlessCaseSensitive) {
    QLineEdit line("abc ABC abc");
    QPlainTextEdit plain("abc ABC abc");
    for (QWidget* box : {static_cast<QWidget*>(&line), static_cast<QWidget*>(&plain)}) {
        SCOPED_TRACE(box->metaObject()->className());
        struct Case { Search start; int result; };
        // The matches begin at 1, 5 and 9. Unlike in a grid, the start position itself is
        // searched. In reverse the whole match must end at or before the start: "ABC" covers 5 to
        // 7, so a start of 7 finds it and a start of 6 falls back to 1.
        const Case cases[] = {
            {{1, 1, false}, 1},       {{1, 1, false, true}, 5}, {{2, 1, false}, 5}, {{10, 1, false}, -1},
            {{7, 1, true}, 5},        {{6, 1, true}, 1},        {{2, 1, true}, -1}, {{99, 1, true}, 9},
            {{7, 1, true, true}, 5},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.start.row << (c.start.reverse ? " reverse" : ""));
            EXPECT_EQ(run(box, "ABC", c.start), c.result);
        }
    }
    EXPECT_EQ(run(&line, "abc", {2, 1, false}), 5);
    // Qt counts the selection from 0, so result 5 is selection start 4.
    EXPECT_EQ(line.selectionStart(), 4);
    EXPECT_EQ(line.selectedText(), "ABC");
    EXPECT_EQ(run(&plain, "bc a", {1, 1, false}), 2);
    EXPECT_EQ(plain.textCursor().selectedText(), "bc A");
}

TEST(SearchRoutine, RichTextSearchesForwardFromZeroBasedPositions) {
    QTextEdit rich;
    rich.setPlainText("Needle in a haystack, needle");
    // Here 0 means a hit, although the same value means "not searched" for other controls.
    EXPECT_EQ(run(&rich, "needle", {1, 1, false}), 0);  // a hit at the very start
    EXPECT_EQ(rich.textCursor().selectionStart(), 0);
    EXPECT_EQ(rich.textCursor().selectedText(), "Needle");
    EXPECT_EQ(run(&rich, "needle", {2, 1, true}), 22);  // reverse is ignored
    EXPECT_EQ(run(&rich, "needle", {2, 1, false, true}), 22);
    // The only capitalised match is at position 0, before the start, so nothing is found.
    EXPECT_EQ(run(&rich, "Needle", {2, 1, false, true}), -1);
}

TEST(SearchRoutine, OtherControlsAreNotSearched) {
    QLabel label("needle");
    EXPECT_EQ(run(&label, "needle", {1, 1, false}), 0);
    EXPECT_EQ(run(nullptr, "needle", {1, 1, false}), 0);
}

TEST(SearchRoutine, ErrorsCarryTheSearchParameters) {
    QLineEdit line("abc");
    line.setObjectName("txtFind");
    // Only a zero is raised to 1; the negative row stays and causes the error. The message
    // therefore shows StartRow=-3 but StartCol=1, the values after that correction.
    int row = -3, col = 0;
    const auto e = raisedBy([&] { SearchRoutine(&line, "a\"b", row, col, true, false); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), err::InvalidCall);
    EXPECT_EQ(e->source(), "SearchRoutine.Quillmar");
    EXPECT_EQ(e->description(),
              "Invalid procedure call or argument\tSearch parameters: oCtrlToSearch=txtFind FindWhat=\"a\"b\" "
              "StartRow=-3 StartCol=1 CaseSensitive=True SearchDirectionReverse=False");
}
