#include "viewer/LogPaging.h"

#include "frame/core/QmError.h"

#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace qm;

TEST(LogPaging, RoundHalfEven) {
    const std::pair<double, qint64> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2},
                                               {2.49, 2}, {2.51, 3}, {0.0015, 0}, {75.0, 75}};
    for (const auto& [value, rounded] : cases) EXPECT_EQ(roundHalfEven(value), rounded) << value;
}

TEST(LogPaging, WindowPlacesTheRecordAsInTheFile) {
    struct Case {
        qint32 record, pageSize, total;
        qint32 kept, first, last;
    };
    const Case cases[] = {
        {50'000, 30, 100'000, 50'000, 49'925, 50'075},  // b = 75
        {1, 30, 100'000, 1, 1, 151},  // b = 150 x 0.00001 rounds to 0
        {100'000, 30, 100'000, 100'000, 99'850, 100'000},  // b = 150
        {1, 30, 40, 1, 1, 40},  // a short file is loaded whole wherever the record lies
        {20, 30, 40, 20, 1, 40},
        {40, 30, 40, 40, 1, 40},
        {5, 1, 10, 5, 3, 8},  // b = 2.5 goes to the even 2
        {1, 1, 10, 1, 1, 6},  // b = 0.5 goes to 0
        // Paging before the first or past the last page stays within the file.
        {1 - 30, 30, 100'000, 1, 1, 151},
        {100'000 + 30, 30, 100'000, 100'000, 99'850, 100'000},
        {0, 30, 40, 1, 1, 40},
        {-2'000'000'000, 30, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.record << " page " << c.pageSize << " of " << c.total);
        const LogGridWindow w = logGridWindow(c.record, c.pageSize, c.total);
        EXPECT_EQ(w.record, c.kept);
        EXPECT_EQ(w.first, c.first);
        EXPECT_EQ(w.last, c.last);
        EXPECT_EQ(w.recordAt(w.rowOf(c.kept)), c.kept);
    }
    EXPECT_EQ(logGridWindow(50'000, 30, 100'000).rowOf(50'000), 76);
    EXPECT_EQ(logGridWindow(1, 30, 0).rowCount(), 0);
}

TEST(LogPaging, WindowOfMoreThan32767RowsOverflows) {
    EXPECT_EQ(logGridWindow(1, 6553, 100'000).rowCount(), 32766);
    EXPECT_QM_ERROR(logGridWindow(1, 6554, 100'000), err::Overflow);
}

TEST(LogPaging, MovingPastTheLoadedEdgeKeepsTwoPagesAndStaysInTheFile) {
    const struct {
        qint32 first, total;
        int direction;
        qint32 movedFirst, movedLast;
    } cases[] = {
        {1, 1000, 1, 91, 241},      // three pages on; the last two pages loaded before stay
        {91, 1000, -1, 1, 151},     // back to the start
        {800, 1000, 1, 850, 1000},  // the last window ends with the file
        {850, 1000, 1, 850, 1000},  // at the end nothing moves
        {1, 1000, -1, 1, 151},
        {1, 40, 1, 1, 40},  // a file shorter than the window
        {1, 2'000'000'000, 1, 91, 241},
        {1'999'999'800, 2'000'000'000, 1, 1'999'999'850, 2'000'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " of " << c.total << " moved " << c.direction);
        LogGridWindow loaded;
        loaded.first = c.first;
        loaded.last = std::min(c.first + 150, c.total);
        const LogGridWindow moved = movedLogGridWindow(loaded, c.direction, 30, c.total);
        EXPECT_EQ(moved.first, c.movedFirst);
        EXPECT_EQ(moved.last, c.movedLast);
    }
}

TEST(LogPaging, PageCount) {
    EXPECT_EQ(logPageCount(0, 30), 1);
    EXPECT_EQ(logPageCount(30, 30), 1);
    EXPECT_EQ(logPageCount(31, 30), 2);
    EXPECT_EQ(logPageCount(100'000, 30), 3334);
    EXPECT_EQ(logPageCount(5, 0), 5);
}

TEST(LogPaging, MouseWheelStep) {
    struct Case {
        qint32 topRow, rows;
        int gridHeight;
        qint32 rotation, expected;
    };
    const int row = 240;
    const Case cases[] = {
        {30, 200, 25 * row, 120, 5},  // up by the 25 rows the grid holds
        {12, 200, 25 * row, 120, 1},
        {30, 200, 25 * row, -120, 55},  // towards the user: down
        {30, 50, 25 * row, -120, 49},
        {30, 200, 25 * row + row - 1, 0, 55},  // whole rows only; no rotation counts as down
        {30, 200, 6 * row, 120, 20},  // at least 10 rows
        {30, 200, 6 * row, -120, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.topRow << " rotation " << c.rotation);
        EXPECT_EQ(mouseWheelTopRow(c.topRow, c.rows, c.gridHeight, row, c.rotation), c.expected);
    }
    EXPECT_EQ(mouseWheelTopRow(30, 200, 6000, 0, 120), 20);  // no heading height: the least step
}

// The records a filter shows are paged by their places; every record is paged by its own number.
TEST(LogPaging, PagedRecordsMapPlacesAndRecords) {
    const LogPagedRecords every = LogPagedRecords::everyRecord(100);
    const LogPagedRecords some = LogPagedRecords::only({7, 37, 67, 97}, 100);
    const struct {
        const char* name;
        const LogPagedRecords& paged;
        qint64 place;
        qint32 recordAt;
        qint32 record, placeNear;
    } cases[] = {
        {"every, inside", every, 40, 40, 40, 40},
        {"every, before the first", every, -5, 1, 0, 1},
        {"every, past the last", every, 140, 100, 140, 100},
        {"some, inside", some, 2, 37, 37, 2},
        {"some, between two", some, 3, 67, 38, 3},
        {"some, before the first", some, 0, 7, 1, 1},
        {"some, after the last", some, 9, 97, 98, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.paged.recordAt(c.place), c.recordAt);
        EXPECT_EQ(c.paged.placeNear(c.record), c.placeNear);
    }
    EXPECT_EQ(some.count(), 4);
    EXPECT_EQ(every.count(), 100);
    // The first held record of a range, either way; none in a range between two.
    EXPECT_EQ(some.firstBetween(8, 100), 37);
    EXPECT_EQ(some.firstBetween(96, 1), 67);
    EXPECT_EQ(some.firstBetween(38, 66), 0);
    EXPECT_EQ(every.firstBetween(100, 1), 100);
    EXPECT_EQ(LogPagedRecords::only({}, 10).recordAt(1), 0);
    EXPECT_EQ(LogPagedRecords::only({}, 10).placeNear(5), 0);

    // Lines added: the records read again from `firstRead` on are replaced by those now held.
    LogPagedRecords grown = some;
    grown.grow(130, 97, {97, 127});
    EXPECT_EQ(grown.count(), 5);
    EXPECT_EQ(grown.recordAt(5), 127);
    EXPECT_EQ(grown.totalRecords(), 130);
    grown.grow(131, 127, {});
    EXPECT_EQ(grown.count(), 4);
    LogPagedRecords all = every;
    all.grow(120, 100, {});
    EXPECT_EQ(all.count(), 120);
}
