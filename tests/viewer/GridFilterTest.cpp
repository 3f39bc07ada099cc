// Row filters of the viewer's grid: the auto-filter buttons and their drop-down, the filter itself, the watcher
// that keeps the buttons over their columns, and the filter of device-status polls.
#include "ViewerTestSupport.h"

#include "support/ErrorMatchers.h"
#include "viewer/TextMetrics.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QStyle>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace qm;
using qmtest::ViewerTest;

namespace {

// Drives a real viewer through its filter handlers and checks the grid, the buttons and the
// drop-down list afterwards. A test fills the grid from records, switches the auto-filter on,
// opens the list from a column's button and chooses an entry. The choice reaches the filter, which
// hides rows by giving them height 0, counts them in HiddenRowCount and leaves the value as a tag
// on the button. Two states carry over between calls and decide what a click does: whether the
// list is open, and which column number its tag holds. The remaining tests cover button placement,
// the width timer, the device-status filter and the way failures are reported.
constexpr int kFrom = 3;
constexpr int kCommand = 5;

// Columns 1 to 6 of one grid row: time, raw frame, from, to, command, data.
struct Record {
    // Hex bytes parted by spaces. The device-status filter takes the first as source, the third as
    // destination and the fourth as command, so "50 04 68 01 0D" is command 01 from 50 to 68.
    QString raw;
    QString from;
    QString command;
};

// A small stretch of traffic: the navigation computer (GT) talks to several devices, and others talk to it.
const QList<Record> kTraffic = {
    {"3B 05 80 1F 01 A0", "GT", "Set time"},   {"3B 04 7F 01 45", "GT", "Get status"},
    {"80 05 3B 40 01 22", "IKE", "Ignition"},  {"3B 04 80 01 BE", "GT", "Get status"},
    {"68 04 3B 02 55", "RAD", "Get status"},   {"3B 05 80 1F 02 A3", "GT", "Set time"},
};

// Helpers shared by the tests. They rely on row 0 being the heading and on a hidden row being one
// of height 0, so data rows count from 1 and record k of a list stands in row k.
class GridFilterTest : public ViewerTest {
protected:
    // A shown live viewer whose grid holds exactly these records.
    FileViewer* viewerWith(const QList<Record>& records) {
        FileViewer* v = shownLiveViewer();
        FlexGrid* g = v->MSFlexGrid1;
        // Leaves just the heading row, so the first record added becomes row 1.
        g->setRows(1);
        int n = 0;
        for (const Record& r : records)
            g->AddItem(QStringList{QString::number(++n), QStringLiteral("12:00:0%1").arg(n), r.raw, r.from,
                                   QStringLiteral("to"), r.command, QString()});
        return v;
    }

    // The same with the auto-filter on.
    FileViewer* filteringViewer(const QList<Record>& records = kTraffic) {
        FileViewer* v = viewerWith(records);
        v->AutoFilter(true);
        // Lets pending layout and show events run, so that positions and visibility read by the
        // tests are settled.
        QApplication::processEvents();
        return v;
    }

    // Row numbers do not shift when rows are hidden, so the result can be compared with positions
    // in the record list: filtering kTraffic on "GT" gives 1, 2, 4, 6.
    static QList<int> visibleRows(const FileViewer* v) {
        QList<int> rows;
        for (int r = 1; r < v->MSFlexGrid1->Rows(); ++r)
            if (v->MSFlexGrid1->RowHeight(r) > 0) rows.append(r);
        return rows;
    }

    // Entries in list order, the two fixed ones included; tests interested in the cell values
    // alone skip these with mid(2).
    static QStringList listTexts(const FileViewer* v) {
        QStringList texts;
        for (int i = 0; i < v->lvw_AutoFilter->topLevelItemCount(); ++i)
            texts.append(v->lvw_AutoFilter->topLevelItem(i)->text(0));
        return texts;
    }

    // Opens the column's drop-down and chooses the entry with that text.
    static void choose(FileViewer* v, int column, const QString& text) {
        // The list must be closed beforehand, because a click while it is open would close it
        // instead of filling it. The list is built from the rows still shown, so a value that an
        // earlier filter has hidden cannot be chosen here.
        v->cmd_AutoFilter_Click(qint16(column));
        const QList<QTreeWidgetItem*> found = v->lvw_AutoFilter->findItems(text, Qt::MatchExactly);
        // The assertion needs a function returning void and leaves just this helper: the calling
        // test carries on after the failure.
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        // The click handler takes no item and works on the current one, so this has to come first.
        v->lvw_AutoFilter->setCurrentItem(found.first());
        v->lvw_AutoFilter_Click();
    }

    // A marked button is one painted in the palette's highlight colour. The comparison uses the
    // application palette for this button, so it holds under whatever style the tests run with.
    static bool isMarked(const QToolButton* button) {
        return button->palette().color(QPalette::Button) ==
               QApplication::palette(button).color(QPalette::Highlight);
    }

    // The button's right edge lies on its column's right edge.
    static int columnRightPx(const FlexGrid* g, int col) {
        // Position and width are added in twips and converted once; converting them separately
        // could round to a different pixel.
        return g->x() + twipsToPixelsX(g->ColPos(col) + g->ColWidth(col));
    }

    // The part of the third status panel from the hidden-row marker to its end, or an empty string
    // when no rows are reported hidden.
    static QString hiddenPart(const FileViewer* v) {
        const QString text = v->statusPanelText(2);
        const qsizetype at = text.indexOf(QStringLiteral("  (Hidden"));
        return at < 0 ? QString() : text.mid(at);
    }
};

TEST_F(GridFilterTest, FiltersOnTwoColumnsLeaveTheRowsMatchingBoth) {
    FileViewer* v = filteringViewer();
    choose(v, kFrom, QStringLiteral("GT"));
    // "GT" stands in rows 1, 2, 4 and 6, so rows 3 (IKE) and 5 (RAD) are the two hidden ones.
    EXPECT_EQ(visibleRows(v), (QList<int>{1, 2, 4, 6}));
    EXPECT_EQ(v->HiddenRowCount, 2);

    // The second column offers only what the rows still shown hold.
    v->cmd_AutoFilter_Click(kCommand);
    // The values come in the order of their first visible row: "Set time" from row 1, then "Get
    // status" from row 2. "Ignition" is missing because its only row, 3, is already hidden.
    EXPECT_EQ(listTexts(v), (QStringList{QStringLiteral("(All)"), QStringLiteral("----------------"),
                                         QStringLiteral("Set time"), QStringLiteral("Get status")}));
    v->cmd_AutoFilter_Click(kCommand);  // closes it again
    EXPECT_FALSE(v->lvw_AutoFilter->isVisible());

    choose(v, kCommand, QStringLiteral("Get status"));
    // Row 5 also holds "Get status" but comes from RAD, so the first filter must keep it hidden.
    // Rows 1 and 6 join rows 3 and 5, which makes four.
    EXPECT_EQ(visibleRows(v), (QList<int>{2, 4}));
    EXPECT_EQ(v->HiddenRowCount, 4);
    EXPECT_EQ(hiddenPart(v), QStringLiteral("  (Hidden: 4)"));
    EXPECT_EQ(controlTag(v->cmd_AutoFilter[kFrom]), QStringLiteral("GT"));
    EXPECT_EQ(controlTag(v->cmd_AutoFilter[kCommand]), QStringLiteral("Get status"));
    EXPECT_TRUE(isMarked(v->cmd_AutoFilter[kFrom]));
    EXPECT_TRUE(isMarked(v->cmd_AutoFilter[kCommand]));
    EXPECT_FALSE(isMarked(v->cmd_AutoFilter[4]));
    // One report to the main window for each of the two choices; opening and closing the list in
    // between adds none.
    EXPECT_EQ(host.callsStartingWith(QStringLiteral("showAutoFilterState")),
              (QStringList{QStringLiteral("showAutoFilterState 1"), QStringLiteral("showAutoFilterState 1")}));
    EXPECT_FALSE(v->lvw_AutoFilter->isVisible());
}

TEST_F(GridFilterTest, AValueMatchesOnlyTheSameTextAndChoosingItAgainHidesNothingMore) {
    // Rows 1 and 6 are the exact matches. The rows between differ in case, in a trailing or
    // leading blank, or by an extra letter, which a trimmed, case-blind or prefix comparison would
    // let through.
    const QList<Record> records = {{"", "GT", ""}, {"", "gt", ""}, {"", "GT ", ""},
                                   {"", " GT", ""}, {"", "GTX", ""}, {"", "GT", ""}};
    FileViewer* v = filteringViewer(records);
    v->cmd_AutoFilter_Click(kFrom);
    // Each spelling is an entry of its own.
    EXPECT_EQ(listTexts(v).mid(2), (QStringList{QStringLiteral("GT"), QStringLiteral("gt"), QStringLiteral("GT "),
                                                QStringLiteral(" GT"), QStringLiteral("GTX")}));
    v->cmd_AutoFilter_Click(kFrom);

    // The second round filters a grid that is already filtered the same way. The count must stay
    // 4; adding the hidden rows again would give 8.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        choose(v, kFrom, QStringLiteral("GT"));
        EXPECT_EQ(visibleRows(v), (QList<int>{1, 6}));
        EXPECT_EQ(v->HiddenRowCount, 4);
    }
}

TEST_F(GridFilterTest, AllEntryAndClearingShowEveryRowAndUnmarkEveryButton) {
    // Clearing is not tied to the column it is asked for: both ways name a column without a filter
    // of its own and must still undo those on From and Command.
    const struct {
        const char* name;
        std::function<void(FileViewer*)> clear;
    } ways[] = {
        {"(All) of another column", [](FileViewer* v) { choose(v, 4, QStringLiteral("(All)")); }},
        {"Show All (column 1, empty value)", [](FileViewer* v) { v->MSFlexGridFilter(1, QString()); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // A fresh viewer for each way, so that the second does not start from what the first left
        // behind.
        FileViewer* v = filteringViewer();
        choose(v, kFrom, QStringLiteral("GT"));
        choose(v, kCommand, QStringLiteral("Set time"));
        ASSERT_FALSE(hiddenPart(v).isEmpty());

        way.clear(v);
        EXPECT_EQ(visibleRows(v), (QList<int>{1, 2, 3, 4, 5, 6}));
        // Shown rows get the heading's height back, so a row restored to some other non-zero
        // height would fail here although visibleRows accepts it.
        for (int r = 1; r <= 6; ++r) EXPECT_EQ(v->MSFlexGrid1->RowHeight(r), v->MSFlexGrid1->RowHeight(0)) << r;
        EXPECT_EQ(v->HiddenRowCount, 0);
        EXPECT_EQ(hiddenPart(v), QString());
        for (int c = 0; c < v->cmd_AutoFilter.size(); ++c) {
            EXPECT_EQ(controlTag(v->cmd_AutoFilter[c]), QString()) << c;
            EXPECT_FALSE(isMarked(v->cmd_AutoFilter[c])) << c;
        }
    }
}

TEST_F(GridFilterTest, TheSeparatorOnlyClosesTheList) {
    FileViewer* v = filteringViewer();
    // The separator is an ordinary entry that can become the current item, so the click handler
    // has to tell it apart and must not filter for the dashes as a value.
    choose(v, kFrom, QStringLiteral("----------------"));
    EXPECT_FALSE(v->lvw_AutoFilter->isVisible());
    EXPECT_EQ(visibleRows(v).size(), 6);
    EXPECT_EQ(v->HiddenRowCount, 0);
    EXPECT_EQ(controlTag(v->cmd_AutoFilter[kFrom]), QString());
    EXPECT_FALSE(isMarked(v->cmd_AutoFilter[kFrom]));
    EXPECT_TRUE(host.callsStartingWith(QStringLiteral("showAutoFilterState")).isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The tip has three forms. Before any filtering it names the column's heading, a chosen value
// replaces the heading on that button alone, and "(All)" leaves the bare caption on the buttons,
// even on Command, which never had a filter.
TEST_F(GridFilterTest, ButtonToolTipsNameTheHeadingThenTheValueThenTheCaptionAlone) {
    FileViewer* v = filteringViewer();
    EXPECT_EQ(v->cmd_AutoFilter[kFrom]->toolTip(), QStringLiteral(" AutoFilter - From "));
    EXPECT_EQ(v->cmd_AutoFilter[kCommand]->toolTip(), QStringLiteral(" AutoFilter - Command "));
    choose(v, kFrom, QStringLiteral("GT"));
    EXPECT_EQ(v->cmd_AutoFilter[kFrom]->toolTip(), QStringLiteral(" AutoFilter: GT "));
    EXPECT_EQ(v->cmd_AutoFilter[kCommand]->toolTip(), QStringLiteral(" AutoFilter - Command "));
    choose(v, kFrom, QStringLiteral("(All)"));
    EXPECT_EQ(v->cmd_AutoFilter[kFrom]->toolTip(), QStringLiteral(" AutoFilter "));
    EXPECT_EQ(v->cmd_AutoFilter[kCommand]->toolTip(), QStringLiteral(" AutoFilter "));

    // A value that looks like markup is shown as it is.
    v->MSFlexGridFilter(kCommand, QStringLiteral("<b>x</b>"));
    EXPECT_TRUE(v->cmd_AutoFilter[kCommand]->toolTip().contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
}

TEST_F(GridFilterTest, TheButtonsSitAtTheRightEndOfEveryDataHeading) {
    FileViewer* v = filteringViewer();
    FlexGrid* g = v->MSFlexGrid1;
    ASSERT_EQ(v->cmd_AutoFilter.size(), g->Cols());
    // The array has one button per grid column so that indexes agree, but the number column offers
    // no filter. isVisibleTo asks whether the button would show along with the viewer, not whether
    // it is on screen.
    EXPECT_FALSE(v->cmd_AutoFilter[0]->isVisibleTo(v));
    // The buttons are square and 10 twips lower than the heading row; the same 10 twips push them
    // down from its top edge.
    const int side = twipsToPixelsY(g->RowHeight(0) - 10);
    for (int c = 1; c < g->Cols(); ++c) {
        SCOPED_TRACE(c);
        const QRect r = v->cmd_AutoFilter[c]->geometry();
        EXPECT_EQ(r.size(), QSize(side, side));
        EXPECT_EQ(r.x() + r.width(), columnRightPx(g, c));
        EXPECT_EQ(r.y(), g->y() + twipsToPixelsY(g->RowPos(0) + 10));
        EXPECT_EQ(v->cmd_AutoFilter[c]->isVisibleTo(v), g->ColIsVisible(c));
        EXPECT_TRUE(v->cmd_AutoFilter[c]->text().isEmpty());
    }
    EXPECT_TRUE(v->Tmr_ColWidthChecker->isActive());
    EXPECT_EQ(v->Tmr_ColWidthChecker->interval(), 100);
}

TEST_F(GridFilterTest, EveryHeadingStaysReadableBesideItsButton) {
    FileViewer* v = filteringViewer();
    FlexGrid* g = v->MSFlexGrid1;
    // Columns narrower than their heading and button together, as a small default width in a large font gives.
    g->setColWidth(kFrom, 300);
    g->setColWidth(kCommand, 100);
    // Switching on again while already on makes the viewer place the buttons anew with the narrow
    // widths.
    v->AutoFilter(true);
    const QHeaderView* header = g->horizontalHeader();
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 1; c < g->Cols(); ++c) {
        SCOPED_TRACE(c);
        const QRect button = v->cmd_AutoFilter[c]->geometry();
        // Left edge of the column plus the heading's text and the header margin on both sides.
        // With 100 twips for Command this can stay left of the button only if the column has been
        // widened.
        const int textRight = columnRightPx(g, c) - twipsToPixelsX(g->ColWidth(c)) +
                              header->fontMetrics().horizontalAdvance(g->TextMatrix(0, c)) + margins;
        EXPECT_LE(textRight, button.x());
        EXPECT_EQ(button.x() + button.width(), columnRightPx(g, c));
    }
}

// The wanted width is the larger of the column's width and 1695 twips, tried on both sides of the
// limit: 800 gives 1695, while 1696 is kept as it is.
TEST_F(GridFilterTest, TheListIsAsWideAsItsColumnButAtLeast1695Twips) {
    const struct {
        int column;
        float list;
    } cases[] = {{800, 1695}, {1695, 1695}, {1696, 1696}, {2400, 2400}};
    FileViewer* v = filteringViewer();
    FlexGrid* g = v->MSFlexGrid1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        g->setColWidth(kCommand, c.column);
        // Puts the button at the new right edge at once instead of waiting for the timer, since
        // the list is compared with the button below.
        v->MSFlexGrid1_ColResize(0);
        EXPECT_EQ(v->lvw_AutoFilter_SetWidth(kCommand), c.list);
        v->cmd_AutoFilter_Click(kCommand);
        ASSERT_TRUE(v->lvw_AutoFilter->isVisible());
        const QRect list = v->lvw_AutoFilter->geometry();
        const QRect button = v->cmd_AutoFilter[kCommand]->geometry();
        EXPECT_EQ(list.width(), twipsToPixelsX(int(c.list)));
        EXPECT_EQ(v->lvw_AutoFilter->columnWidth(0), list.width());
        // List and button share their right edge, so over a narrow column the list reaches out to
        // the left.
        EXPECT_EQ(list.x() + list.width(), button.x() + button.width());
        EXPECT_EQ(list.y(), button.y() + button.height());
        // Closes the list, otherwise the click of the next round would close it instead of opening
        // it.
        v->cmd_AutoFilter_Click(kCommand);
    }
}

TEST_F(GridFilterTest, TheListHoldsTheFixedEntriesThenEachVisibleValueOnceAndIsSizedByItsEntries) {
    // Height of one text line in the viewer's font, taken from a separate viewer, as the expected
    // list heights are given in lines.
    const int textHeight = [&] {
        FileViewer* probe = makeViewer();
        return QFontMetrics(probe->font()).height();
    }();
    const auto withCells = [](const QStringList& cells) {
        QList<Record> records;
        for (const QString& c : cells) records.append({QString(), c, QString()});
        return records;
    };
    QStringList many;
    for (int i = 1; i <= 25; ++i) many.append(QStringLiteral("D%1").arg(i));
    const struct {
        const char* name;
        QStringList cells;
        QStringList values;  // entries after "(All)" and the separator
        // Two lines more than the entries, with at most twenty entries counted: one value makes 3
        // entries and 5 lines, two values make 4 and 6, and 25 values make 27 entries but 22
        // lines.
        int heightLines;
    } cases[] = {
        {"one value", {"GT", "GT", "GT"}, {"GT"}, 5},
        {"fixed texts are not added again",
         {"(All)", "----------------", "", "GT", ""},
         {"", "GT"},
         6},
        {"more than twenty entries scroll", many, many, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileViewer* v = filteringViewer(withCells(c.cells));
        v->cmd_AutoFilter_Click(kFrom);
        EXPECT_EQ(listTexts(v), QStringList({QStringLiteral("(All)"), QStringLiteral("----------------")}) + c.values);
        EXPECT_EQ(FileViewer::autoFilterKey(v->lvw_AutoFilter->topLevelItem(0)), FileViewer::kAutoFilterAllKey);
        EXPECT_EQ(FileViewer::autoFilterKey(v->lvw_AutoFilter->topLevelItem(1)), FileViewer::kAutoFilterSepKey);
        // Entries for cell values carry no key. The fixed ones are known by their key and not by
        // their text.
        EXPECT_EQ(FileViewer::autoFilterKey(v->lvw_AutoFilter->topLevelItem(2)), QString());
        EXPECT_EQ(v->lvw_AutoFilter->height(), c.heightLines * textHeight);
        // The tag records the column the list was opened for; the choice later reads it to know
        // where to filter.
        EXPECT_EQ(controlTag(v->lvw_AutoFilter), QString::number(kFrom));
        EXPECT_EQ(v->lvw_AutoFilter->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
}

// The family is taken over as it is, while the size is the smaller of the grid's size and 8
// points.
TEST_F(GridFilterTest, TheListTakesTheGridsFontUpToEightPoints) {
    const struct {
        qreal grid;
        qreal list;
    } cases[] = {{10, 8}, {8, 8}, {7, 7}};
    FileViewer* v = filteringViewer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        QFont font = v->MSFlexGrid1->font();
        font.setFamily(QStringLiteral("Courier"));
        font.setPointSizeF(c.grid);
        v->MSFlexGrid1->setFont(font);
        v->cmd_AutoFilter_Click(kFrom);
        EXPECT_EQ(v->lvw_AutoFilter->font().pointSizeF(), c.list);
        EXPECT_EQ(v->lvw_AutoFilter->font().family(), QStringLiteral("Courier"));
        v->cmd_AutoFilter_Click(kFrom);
    }
}

TEST_F(GridFilterTest, AClickOnAnyButtonWhileTheListIsOpenOnlyClosesIt) {
    FileViewer* v = filteringViewer();
    v->cmd_AutoFilter_Click(kFrom);
    ASSERT_TRUE(v->lvw_AutoFilter->isVisible());
    v->cmd_AutoFilter_Click(kCommand);
    EXPECT_FALSE(v->lvw_AutoFilter->isVisible());
    // Closing also empties the list. The tag still names From because the click on the Command
    // button closed the list without opening it for its own column.
    EXPECT_EQ(v->lvw_AutoFilter->topLevelItemCount(), 0);
    EXPECT_EQ(controlTag(v->lvw_AutoFilter), QString::number(kFrom));
}

TEST_F(GridFilterTest, AColumnOutOfViewFillsTheListButLeavesItHidden) {
    FileViewer* v = filteringViewer();
    FlexGrid* g = v->MSFlexGrid1;
    // Columns of 4000 twips do not all fit in the window, so the grid can scroll From out of view.
    for (int c = 1; c < g->Cols(); ++c) g->setColWidth(c, 4000);
    QApplication::processEvents();
    g->setLeftCol(kCommand);
    ASSERT_FALSE(g->ColIsVisible(kFrom));
    v->cmd_AutoFilter_Click(kFrom);
    EXPECT_FALSE(v->lvw_AutoFilter->isVisible());
    // The two fixed entries plus GT, IKE and RAD: the list is filled before its visibility is
    // decided.
    EXPECT_EQ(listTexts(v).size(), 5);
}

TEST_F(GridFilterTest, TheWatcherMovesTheButtonsOfAWidenedColumnAndThoseRightOfIt) {
    FileViewer* v = filteringViewer();
    FlexGrid* g = v->MSFlexGrid1;
    const int left = v->cmd_AutoFilter[kFrom - 1]->x();
    g->setColWidth(kFrom, g->ColWidth(kFrom) + 600);
    const auto placed = [&] {
        for (int c = kFrom; c < g->Cols(); ++c) {
            const QRect r = v->cmd_AutoFilter[c]->geometry();
            if (r.x() + r.width() != columnRightPx(g, c)) return false;
        }
        return true;
    };
    QElapsedTimer waited;
    waited.start();
    // The running timer has to do the work here, so events are processed until the buttons are in
    // place. The limit of five seconds is ample against the timer's 100 ms and ends the test if
    // they never get there.
    while (!placed() && waited.elapsed() < 5000) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_TRUE(placed());
    // Buttons to the left of the widened column keep their place.
    EXPECT_EQ(v->cmd_AutoFilter[kFrom - 1]->x(), left);
    for (int c = kFrom; c < g->Cols(); ++c)
        EXPECT_EQ(v->cmd_AutoFilter[c]->isVisibleTo(v), g->ColIsVisible(c)) << c;
}

TEST_F(GridFilterTest, OneTickReplacesFromTheFirstChangedColumnOnly) {
    FileViewer* v = filteringViewer();
    // From here on a tick happens just when the test calls the handler.
    v->Tmr_ColWidthChecker->stop();
    FlexGrid* g = v->MSFlexGrid1;
    v->Tmr_ColWidthChecker_Timer();  // settles the number column, whose width was never recorded
    g->setColWidth(4, g->ColWidth(4) + 300);
    // Column 2 is widened after column 4 but is the leftmost change, so placing must start at 2
    // and not at the column changed first.
    g->setColWidth(2, g->ColWidth(2) + 300);
    // Position 0 serves as a marker: a button still there after the tick was not touched by it.
    for (QToolButton* b : v->cmd_AutoFilter) b->move(0, b->y());
    v->Tmr_ColWidthChecker_Timer();
    EXPECT_EQ(v->cmd_AutoFilter[1]->x(), 0);
    for (int c = 2; c < g->Cols(); ++c) {
        const QRect r = v->cmd_AutoFilter[c]->geometry();
        EXPECT_EQ(r.x() + r.width(), columnRightPx(g, c)) << c;
    }
    // Nothing changed since: the next tick leaves the buttons alone.
    v->cmd_AutoFilter[3]->move(0, v->cmd_AutoFilter[3]->y());
    v->Tmr_ColWidthChecker_Timer();
    EXPECT_EQ(v->cmd_AutoFilter[3]->x(), 0);
}

TEST_F(GridFilterTest, ScrollingHidesTheButtonsOfColumnsOutOfViewAndShowsThemOnReturn) {
    FileViewer* v = filteringViewer();
    FlexGrid* g = v->MSFlexGrid1;
    for (int c = 1; c < g->Cols(); ++c) g->setColWidth(c, 4000);
    QApplication::processEvents();
    v->MSFlexGrid1_ColResize(1);
    g->setLeftCol(kCommand);
    v->MSFlexGrid1_ColResize(1);
    EXPECT_FALSE(v->cmd_AutoFilter[1]->isVisibleTo(v));
    for (int c = 1; c < g->Cols(); ++c) EXPECT_EQ(v->cmd_AutoFilter[c]->isVisibleTo(v), g->ColIsVisible(c)) << c;
    g->setLeftCol(1);
    v->MSFlexGrid1_ColResize(1);
    EXPECT_TRUE(v->cmd_AutoFilter[1]->isVisibleTo(v));
    EXPECT_FALSE(v->cmd_AutoFilter[0]->isVisibleTo(v));

    // With the auto-filter off the buttons stay as they are.
    v->AutoFilter(false);
    v->MSFlexGrid1_ColResize(1);
    for (QToolButton* b : v->cmd_AutoFilter) EXPECT_FALSE(b->isVisibleTo(v));
}

TEST_F(GridFilterTest, SwitchingOffShowsEveryRowAndHidesTheButtonsAndOnAgainGivesUnmarkedButtons) {
    FileViewer* v = filteringViewer();
    choose(v, kFrom, QStringLiteral("GT"));
    // Leaves the list open, so that switching off has to close it as well.
    v->cmd_AutoFilter_Click(kCommand);
    host.calls.clear();

    v->AutoFilter(false);
    EXPECT_FALSE(v->AutoFilterOn);
    // Closing the open list gives the grid the focus, which the grid reports to the main window as well.
    EXPECT_EQ(host.callsStartingWith(QStringLiteral("MSFlexGridFilterAllClear")),
              QStringList{QStringLiteral("MSFlexGridFilterAllClear")});
    EXPECT_EQ(visibleRows(v).size(), 6);
    EXPECT_EQ(v->HiddenRowCount, 0);
    EXPECT_EQ(hiddenPart(v), QString());
    EXPECT_FALSE(v->Tmr_ColWidthChecker->isActive());
    EXPECT_FALSE(v->lvw_AutoFilter->isVisible());
    for (QToolButton* b : v->cmd_AutoFilter) EXPECT_FALSE(b->isVisibleTo(v));

    v->AutoFilter(true);
    EXPECT_TRUE(v->Tmr_ColWidthChecker->isActive());
    for (int c = 1; c < v->MSFlexGrid1->Cols(); ++c) {
        // A button may stay hidden if its column is scrolled out of view, so the check excuses
        // those columns.
        EXPECT_TRUE(v->cmd_AutoFilter[c]->isVisibleTo(v) || !v->MSFlexGrid1->ColIsVisible(c)) << c;
        EXPECT_EQ(controlTag(v->cmd_AutoFilter[c]), QString()) << c;
        EXPECT_FALSE(isMarked(v->cmd_AutoFilter[c])) << c;
    }
}

TEST_F(GridFilterTest, EachViewerKeepsItsOwnHiddenRowCount) {
    FileViewer* first = filteringViewer();
    FileViewer* second = filteringViewer();
    choose(first, kFrom, QStringLiteral("GT"));
    // "Ignition" stands in row 3 alone, which hides the other five rows. A count shared between
    // viewers would show up as equal or summed numbers.
    choose(second, kCommand, QStringLiteral("Ignition"));
    EXPECT_EQ(first->HiddenRowCount, 2);
    EXPECT_EQ(second->HiddenRowCount, 5);
    EXPECT_EQ(hiddenPart(first), QStringLiteral("  (Hidden: 2)"));
    EXPECT_EQ(hiddenPart(second), QStringLiteral("  (Hidden: 5)"));
}

TEST_F(GridFilterTest, TheCountFollowsRowsThatLeaveTheGrid) {
    // A filtered row pushed out by the live row cap is no longer counted; a new grid starts at 0.
    SaveSetting(QStringLiteral("ComMaxLiveDataRecords"), QStringLiteral("6"));
    FileViewer* v = filteringViewer();
    choose(v, kFrom, QStringLiteral("RAD"));
    ASSERT_EQ(v->HiddenRowCount, 5);
    // With the cap at 6 the new row pushes out row 1, which was hidden. The count falls from 5 to
    // 4, the new row is not counted, and the grid keeps 7 rows with the heading.
    v->AddItem(QStringLiteral("12:00:07"), QStringLiteral("3B 04 80 01 BE"), qmItemComment);
    EXPECT_EQ(v->MSFlexGrid1->Rows(), 7);
    EXPECT_EQ(v->HiddenRowCount, 4);
    v->clearDataViewer();
    EXPECT_EQ(v->HiddenRowCount, 0);
}

TEST_F(GridFilterTest, ALiveViewerResizedWhileFilteredKeepsItsButtonValues) {
    FileViewer* v = filteringViewer();
    choose(v, kFrom, QStringLiteral("GT"));
    // Drops the report made by the choice, so the one expected at the end must come from the
    // resizing.
    host.calls.clear();
    v->resize(v->width() + 40, v->height());
    QApplication::processEvents();
    EXPECT_EQ(visibleRows(v), (QList<int>{1, 2, 4, 6}));
    EXPECT_EQ(controlTag(v->cmd_AutoFilter[kFrom]), QStringLiteral("GT"));
    EXPECT_TRUE(isMarked(v->cmd_AutoFilter[kFrom]));
    EXPECT_EQ(v->cmd_AutoFilter[kCommand]->toolTip(), QStringLiteral(" AutoFilter - Command "));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("showAutoFilterState 1")));
}

TEST_F(GridFilterTest, TheDeviceStatusFilterHidesPollsBetweenDevicesAndShowsThemAgain) {
    const struct {
        const char* raw;
        bool poll;
    } rows[] = {
        {"50 04 68 01 0D", true},       // request between two devices
        {"68 04 50 02 3E", true},       // reply
        {"3F 04 68 01 52", false},      // from the tester
        {"68 04 3F 02 51", false},      // to the tester
        {"50 04 68 32 11", false},      // other command
        {"zz 04 68 01 00", true},       // no hex digits: source 0
        {"50 04 68 zz 00", false},      // no hex digits: command 0
        {"50 04", false},               // too short to hold a command
        {"", false},
    };
    QList<Record> records;
    for (const auto& r : rows) records.append({QString::fromLatin1(r.raw), QString(), QString()});
    FileViewer* v = viewerWith(records);
    v->MSFlexGrid1->setRowHeight(2, 0);  // hidden already: not counted again
    v->HiddenRowCount = 1;

    v->MSFlexGridFilterDeviceStatusMessages(true);
    int polls = 0;
    for (int i = 0; i < int(std::size(rows)); ++i) {
        EXPECT_EQ(v->MSFlexGrid1->RowHeight(i + 1) == 0, rows[i].poll) << rows[i].raw;
        polls += rows[i].poll ? 1 : 0;
    }
    // Rows 1, 2 and 6 are polls. Row 2 was counted beforehand, so the filter adds two to the 1
    // already there and arrives at 3.
    EXPECT_EQ(v->HiddenRowCount, polls);
    EXPECT_EQ(hiddenPart(v), QStringLiteral("  (Hidden: %1)").arg(polls));

    v->MSFlexGridFilterDeviceStatusMessages(false);
    // Turning the filter off shows all nine rows, including row 2, which was hidden by hand.
    EXPECT_EQ(visibleRows(v).size(), int(std::size(rows)));
    EXPECT_EQ(v->HiddenRowCount, 0);
    EXPECT_EQ(v->MSFlexGrid1->RowHeight(1), v->MSFlexGrid1->RowHeight(0));
}

TEST_F(GridFilterTest, DeveloperModeShowsTheElapsedTimeInTheCaption) {
    FileViewer* v = filteringViewer();
    app::DeveloperMode = true;
    const struct {
        const char* name;
        std::function<void()> run;
        const char* pattern;
    } cases[] = {
        {"column filter", [&] { v->MSFlexGridFilter(kFrom, QStringLiteral("GT")); },
         R"(^AutoFilter: Elapsed time in secs = \d+\.\d{3}$)"},
        {"device-status filter", [&] { v->MSFlexGridFilterDeviceStatusMessages(true); },
         R"(^Elapsed time in secs = \d+\.\d{3}$)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites the caption of the previous case, so a match proves that this run wrote it.
        v->setWindowTitle(QStringLiteral("before"));
        c.run();
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.pattern)).match(v->windowTitle()).hasMatch())
            << v->windowTitle().toStdString();
    }
}

TEST_F(GridFilterTest, FailuresCarryTheNameOfEveryStepTheyPassed) {
    FileViewer* v = filteringViewer();
    const struct {
        const char* prefix;
        std::function<void()> run;
    } cases[] = {
        {"MSFlexGridFilter.", [&] { v->MSFlexGridFilter(99, QStringLiteral("GT")); }},
        {"lvw_AutoFilter_SetWidth.", [&] { v->lvw_AutoFilter_SetWidth(99); }},
        {"MSFlexGrid1_ColResize.", [&] { v->MSFlexGrid1_ColResize(-1); }},
        {"MSFlexGridFilterDeviceStatusMessages.",
         [&] {
             // Leaves columns 0 and 1, while the raw frame is in column 2. This case stands last
             // because the grid stays cut down afterwards.
             v->MSFlexGrid1->setCols(2);  // no raw-frame column
             v->MSFlexGridFilterDeviceStatusMessages(true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        const std::optional<QmError> e = qmtest::raisedBy(c.run);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->number(), err::SubscriptOutOfRange);
        // Methods put their own name in front of the error's source as it passes through them, so
        // the outermost step comes first.
        EXPECT_TRUE(e->source().startsWith(QString::fromLatin1(c.prefix))) << e->source().toStdString();
    }
    // The grid comes back after a failed filter.
    EXPECT_TRUE(v->MSFlexGrid1->isVisibleTo(v));
}

TEST_F(GridFilterTest, HandlersEndTheirFailuresInTheErrorBox) {
    FileViewer* v = filteringViewer();
    // Unlike the methods of the previous test, a handler must let nothing escape to Qt: the error
    // ends in a message and a log line that names the handler and then the step that failed.
    v->cmd_AutoFilter_Click(99);
    EXPECT_FALSE(dialogs.messages.isEmpty());
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ERROR: Quillmar.cmd_AutoFilter_Click.lvw_AutoFilter_SetWidth"))) << log.lines;

    // A list opened for a column that is gone by the time of the choice.
    v->cmd_AutoFilter_Click(kFrom);
    v->lvw_AutoFilter->setCurrentItem(v->lvw_AutoFilter->topLevelItem(2));
    // The choice takes its column from this tag and not from the button clicked, so changing it
    // after the list is open sends the filter to a column that does not exist.
    setControlTag(v->lvw_AutoFilter, QStringLiteral("42"));
    v->lvw_AutoFilter_Click();
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ERROR: Quillmar.lvw_AutoFilter_Click.MSFlexGridFilter")))
        << log.lines;
    EXPECT_FALSE(v->lvw_AutoFilter->isVisible());
}

TEST_F(GridFilterTest, EnterInTheListChoosesAndClicksChooseToo) {
    FileViewer* v = filteringViewer();
    v->cmd_AutoFilter_Click(kFrom);
    v->lvw_AutoFilter->setCurrentItem(v->lvw_AutoFilter->findItems(QStringLiteral("IKE"), Qt::MatchExactly).first());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the filter has run when the call returns.
    QApplication::sendEvent(v->lvw_AutoFilter, &enter);
    EXPECT_EQ(visibleRows(v), QList<int>{3});

    v->cmd_AutoFilter_Click(kFrom);
    QTreeWidgetItem* all = v->lvw_AutoFilter->topLevelItem(0);
    v->lvw_AutoFilter->setCurrentItem(all);
    // Raises the signal a mouse click on the entry would raise, which checks the connection to the
    // handler and not just the handler itself.
    emit v->lvw_AutoFilter->itemClicked(all, 0);
    EXPECT_EQ(visibleRows(v).size(), 6);

    v->cmd_AutoFilter_Click(kFrom);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(v->lvw_AutoFilter, &escape);
    EXPECT_FALSE(v->lvw_AutoFilter->isVisible());
    // Escape closes the list without choosing, so the rows stay as "(All)" left them.
    EXPECT_EQ(visibleRows(v).size(), 6);
}

}  // namespace
