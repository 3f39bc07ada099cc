// The log pager without a window: a stand-in grid holds the records each move loads, hides those the filters do
// not show and scrolls as far as its shown rows let it; the keys reach the pager as the viewer hands them on.
#include "viewer/LogPager.h"

#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using namespace qm;

namespace {

const QByteArray kLine = "2026-03-01 10:20:30.125:  50 04 68 32 11";

// A log of `complete` whole lines, then, when `halfWritten`, the first half of one more without its line end.
QByteArray logLines(int complete, bool halfWritten) {
    QByteArray bytes;
    for (int n = 0; n < complete; ++n) bytes += kLine + "\r\n";
    if (halfWritten) bytes += kLine.first(kLine.size() / 2);
    return bytes;
}

// The filters as a set of the records they show; none set: no filter.
class SetMatches final : public LogRecordMatches {
public:
    std::optional<std::set<qint32>> shown;
    qint32 total = 0;

    bool filtering() const override { return shown.has_value(); }
    bool shows(qint32 record) const { return !shown || shown->count(record) > 0; }
    qint32 firstShownBetween(qint32 from, qint32 to) override {
        if (from < 1 || from > total || to < 1 || to > total) return 0;
        for (qint32 r = from; from <= to ? r <= to : r >= to; r += from <= to ? 1 : -1)
            if (shows(r)) return r;
        return 0;
    }
    std::optional<std::vector<qint32>> shownBetween(qint32 from, qint32 to, qint64) override {
        std::vector<qint32> records;
        for (qint32 r = from; r <= to; ++r)
            if (shows(r)) records.push_back(r);
        return records;
    }
};

// A grid of `pageSize` visible rows. Rows the filters hide take no room: the top row goes no further than leaves a
// page of shown rows below it, as a scrolled table does.
class StandInGrid final : public LogPagerRows {
public:
    StandInGrid(const LogPager& pager, const SetMatches& matches, int pageSize)
        : pager_(pager), matches_(matches), pageSize_(pageSize) {}

    int load(const LogGridWindow& window) override {
        records_.clear();
        int asked = 1;
        for (qint32 place = window.first; place <= window.last; ++place) {
            records_.push_back(pager_.paged().recordAt(place));
            if (place == window.record) asked = int(records_.size());
        }
        loaded_ = window;
        current_ = records_.empty() ? 0 : 1;
        top_ = 1;
        return asked;
    }
    int rows() const override { return int(records_.size()) + 1; }
    int cols() const override { return 7; }
    bool rowShown(int row) const override {
        return row == 0 || (row < rows() && matches_.shows(records_[size_t(row - 1)]));
    }
    int currentRow() const override { return current_; }
    int currentCol() const override { return 1; }
    int topRow() const override { return top_; }

    // Applies a view as the window applies it to its grid.
    void apply(const LogPagerView& view) {
        if (view.currentRow > 0) current_ = view.currentRow;
        if (view.topRowAtBottom) scrollTo(view.topRow - pageSize_ + 1);
        else if (view.topRow > 0) scrollTo(view.topRow);
        if (view.shownRow > 0) current_ = view.shownRow;
        if (view.toBottom) scrollTo(rows() - 1);
    }
    // The view put at the first, or the last, page of the loaded rows, the current row with it: where the grid
    // stands when a page key goes past the loaded rows.
    void atFirstPage() { current_ = top_ = firstShownRowFrom(*this, 1); }
    void atLastPage() {
        current_ = lastShownRowUpTo(*this, rows() - 1);
        scrollTo(rows() - 1);
    }
    qint32 recordAt(int row) const { return row >= 1 && row < rows() ? records_[size_t(row - 1)] : 0; }

private:
    void scrollTo(int row) {
        std::vector<int> shown;
        for (int r = 1; r < rows(); ++r)
            if (rowShown(r)) shown.push_back(r);
        if (shown.empty()) return;
        const auto at = std::lower_bound(shown.begin(), shown.end(), std::max(row, 1));
        const size_t wanted = size_t(at - shown.begin());
        const size_t last = shown.size() > size_t(pageSize_) ? shown.size() - size_t(pageSize_) : 0;
        top_ = shown[std::min(wanted, last)];
    }

    const LogPager& pager_;
    const SetMatches& matches_;
    int pageSize_;
    std::vector<qint32> records_;
    LogGridWindow loaded_;
    int top_ = 1, current_ = 0;
};

enum class Key { PageDown, PageUp, CtrlHome, CtrlEnd, GoTo };

struct Outcome {
    qint32 firstShown, current, scrollRange;
};

struct PagerCase {
    const char* what;
    int records;
    std::optional<std::set<qint32>> matching;  // none: no filter
    bool pagesOfMatchesOnly;  // the filters have looked through the whole log
    int pageSize;
    qint32 openAt;
    Key key;
    qint32 goTo;
    int grownBy;  // whole lines added before the key, the half-written last line completed first
    bool halfWrittenLast;
    Outcome expected;
    std::optional<std::set<qint32>> matchingOnceGrown = {};  // none: as before
};

std::set<qint32> everyTenth(qint32 upTo) {
    std::set<qint32> records;
    for (qint32 r = 10; r <= upTo; r += 10) records.insert(r);
    return records;
}

std::set<qint32> between(qint32 first, qint32 last) {
    std::set<qint32> records;
    for (qint32 r = first; r <= last; ++r) records.insert(r);
    return records;
}

}  // namespace

TEST(LogPager, KeysMoveTheViewThroughTheLog) {
    // 100 records in pages of 10: a refill loads five pages and one record more.
    const PagerCase cases[] = {
        // Record 1 is loaded with records up to 51; past row 51 the records move on by three pages, and the rows
        // in view stay where they were.
        {"page down past the loaded rows", 100, {}, false, 10, 1, Key::PageDown, 0, 0, false, {42, 51, 100}},
        // Record 80 is loaded with records 40 to 90; before row 1 the records move back by three pages.
        {"page up past the loaded rows", 100, {}, false, 10, 80, Key::PageUp, 0, 0, false, {40, 40, 100}},
        {"page down at the end of the log stays", 100, {}, false, 10, 100, Key::PageDown, 0, 0, false,
         {91, 100, 100}},
        {"ctrl+end", 100, {}, false, 10, 1, Key::CtrlEnd, 0, 0, false, {91, 100, 100}},
        {"ctrl+home", 100, {}, false, 10, 100, Key::CtrlHome, 0, 0, false, {1, 1, 100}},
        {"go to 60", 100, {}, false, 10, 1, Key::GoTo, 60, 0, false, {60, 60, 100}},
        // Pages of the records the filters show: the bar covers those ten alone.
        {"ctrl+end through the matches", 100, everyTenth(100), true, 3, 1, Key::CtrlEnd, 0, 0, false,
         {80, 100, 10}},
        {"go to a hidden record goes to the next match", 100, everyTenth(100), true, 3, 1, Key::GoTo, 55, 0, false,
         {60, 60, 10}},
        // The filters hide every row of the first five pages: the nearest records they show are loaded instead.
        {"a filter that hides every row of a page", 100, between(90, 95), false, 10, 1, Key::GoTo, 1, 0, false,
         {90, 90, 100}},
        // Past the loaded rows the filters hide the next two pages too: the records move on to their next match.
        {"page down onto rows the filter all hides", 100, std::set<qint32>{10, 90}, false, 10, 1, Key::PageDown, 0, 0,
         false, {90, 90, 100}},
        // Lines added while the log is open join the pages; the end is the new last record.
        {"ctrl+end after the log grew", 100, {}, false, 10, 1, Key::CtrlEnd, 0, 20, false, {111, 120, 120}},
        // The half-written last line is record 100, read again once it is whole; now the filters show it.
        {"a grown log whose last line was half written", 100, everyTenth(90), true, 3, 1, Key::CtrlEnd, 0, 20,
         true, {100, 120, 12}, everyTenth(120)},
        // Record 60 is loaded with records 30 to 80; the move reaches the lines added since.
        {"page down after the log grew", 100, {}, false, 10, 60, Key::PageDown, 0, 20, false, {71, 80, 120}},
    };
    for (const PagerCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bus.log"));
        // A half-written last line is a record of its own already.
        qmtest::writeFileBytes(path, logLines(c.records - (c.halfWrittenLast ? 1 : 0), c.halfWrittenLast));
        LogPager pager;
        pager.setIndex(std::make_shared<const LogFileIndex>(loadFileIndex(path)));
        ASSERT_EQ(pager.index().totalRecords(), c.records);
        SetMatches matches;
        matches.total = c.records;
        matches.shown = c.matching;
        qint64 hidden = -1;
        if (c.pagesOfMatchesOnly) {
            const std::optional<std::vector<qint32>> shown = matches.shownBetween(1, c.records, 0);
            pager.setPaged(LogPagedRecords::only(*shown, c.records));
            hidden = c.records - qint64(shown->size());
        }
        StandInGrid grid(pager, matches, c.pageSize);
        const auto refill = [&](qint32 record) { grid.apply(pager.refill(record, c.pageSize, grid, matches)); };
        refill(c.openAt);

        if (c.grownBy > 0) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            QByteArray added = c.halfWrittenLast ? kLine.sliced(kLine.size() / 2) + "\r\n" : QByteArray();
            added += logLines(c.grownBy, false);
            ASSERT_EQ(file.write(added), added.size());
            file.close();
            if (c.matchingOnceGrown) matches.shown = c.matchingOnceGrown;
            const std::optional<LogGrowth> growth = pager.indexAddedLines(path);
            ASSERT_TRUE(growth.has_value());
            pager.pageAddedRecords(*growth, matches, hidden);
            matches.total = pager.index().totalRecords();
            ASSERT_EQ(matches.total, c.records + c.grownBy);
            if (c.pagesOfMatchesOnly) {
                EXPECT_EQ(hidden, matches.total - pager.paged().count());
            }
        }

        std::optional<LogPagerView> last;
        switch (c.key) {
        case Key::PageDown:
        case Key::PageUp: {
            const int direction = c.key == Key::PageDown ? 1 : -1;
            direction > 0 ? grid.atLastPage() : grid.atFirstPage();
            if (const std::optional<LogPagerMove> move = pager.planMove(direction, c.pageSize, grid, matches)) {
                last = pager.move(*move, grid);
                grid.apply(*last);
            }
            break;
        }
        case Key::CtrlHome:
        case Key::CtrlEnd: {
            const bool home = c.key == Key::CtrlHome;
            const qint32 total = matches.total;
            const qint32 found = home ? matches.firstShownBetween(1, total) : matches.firstShownBetween(total, 1);
            refill(home ? std::max(found, 1) : found > 0 ? found : total);
            last = home ? pager.atHome(std::max(found, 1), grid) : pager.atEnd(c.pageSize, grid);
            grid.apply(*last);
            break;
        }
        case Key::GoTo:
            refill(c.goTo);
            if (const int row = pager.rowOfRecord(c.goTo, grid); row > 0) {
                LogPagerView view;
                view.currentRow = row;
                grid.apply(view);
            }
            break;
        }
        EXPECT_EQ(grid.recordAt(grid.topRow()), c.expected.firstShown);
        EXPECT_EQ(grid.recordAt(grid.currentRow()), c.expected.current);
        EXPECT_EQ(std::max(pager.paged().count(), 1), c.expected.scrollRange);
        // The pager's own account of the move agrees with the grid, where the grid could follow it.
        if (last) {
            EXPECT_EQ(last->current, c.expected.current);
            EXPECT_EQ(last->scrollRange, c.expected.scrollRange);
        }
    }
}

// The log is being written while its last rows are loaded: where a loaded row's record changed (its half-written
// line completed, or written on and no record until it ends), the pager says so, and the rows loaded again keep
// the view on its rows; records added after the loaded ones change nothing loaded.
TEST(LogPager, LoadedRowsWhoseRecordsChangedAreLoadedAgain) {
    const struct {
        const char* what;
        bool halfWrittenLast;  // the file read whole ends in half a line: the last record
        QByteArray later;
        qint32 openAt;
        bool changed;
        qint32 lastLoaded, current;
    } cases[] = {
        {"whole lines added", false, logLines(5, false), 100, false, 100, 100},
        {"the half-written last line finished", true, kLine.sliced(kLine.size() / 2) + "\r\n" + logLines(5, false),
         100, true, 100, 100},
        {"the half-written last line written on", true, kLine.sliced(kLine.size() / 2, 3), 100, true, 99, 99},
        {"the half-written last line not loaded", true, kLine.sliced(kLine.size() / 2) + "\r\n", 1, false, 51, 51},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bus.log"));
        qmtest::writeFileBytes(path, logLines(100 - (c.halfWrittenLast ? 1 : 0), c.halfWrittenLast));
        LogPager pager;
        pager.setIndex(std::make_shared<const LogFileIndex>(loadFileIndex(path)));
        SetMatches matches;
        matches.total = 100;
        StandInGrid grid(pager, matches, 10);
        grid.apply(pager.refill(c.openAt, 10, grid, matches));
        grid.atLastPage();
        const qint32 topBefore = grid.recordAt(grid.topRow());

        qmtest::appendFileBytes(path, c.later);
        const std::optional<LogGrowth> growth = pager.indexAddedLines(path);
        ASSERT_TRUE(growth.has_value());
        qint64 hidden = 0;
        EXPECT_EQ(pager.pageAddedRecords(*growth, matches, hidden), c.changed);
        if (c.changed) {
            const LogPagerView view = pager.reload(grid);
            grid.apply(view);
            EXPECT_EQ(view.current, c.current);
            // The top row stays, as far as the rows left let the grid scroll.
            EXPECT_EQ(grid.recordAt(grid.topRow()), std::min(topBefore, c.lastLoaded - 9));
        }
        EXPECT_EQ(grid.recordAt(grid.rows() - 1), c.lastLoaded);
        EXPECT_EQ(pager.recordOfRow(grid.rows() - 1), c.lastLoaded);
        EXPECT_EQ(grid.recordAt(grid.currentRow()), c.current);
    }
}
