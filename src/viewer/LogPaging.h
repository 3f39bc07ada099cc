#pragma once
// The arithmetic of the paged log grid: which records a refill loads, how the loaded records move on through
// the file as the grid scrolls, and the mouse-wheel step. The grid holds at most five pages of records (and one
// more); a refill places a record at the same relative position in the loaded rows as in the whole file, so the
// scroll thumb stands roughly where the record stands in the file.
#include "frame/core/Rounding.h"

#include <QString>

#include <vector>

namespace qm {

// The records a paged log grid pages through, in file order: every record of the log, or only those that the
// column filters show. The paging below counts places in it (1 to count()); while it holds every record, a place
// is the record's own number.
class LogPagedRecords {
public:
    LogPagedRecords() = default;
    static LogPagedRecords everyRecord(qint32 totalRecords);
    // Only `records`, in ascending order, of a log of `totalRecords`.
    static LogPagedRecords only(std::vector<qint32> records, qint32 totalRecords);

    bool holdsEveryRecord() const { return every_; }
    qint32 count() const { return every_ ? total_ : qint32(records_.size()); }
    qint32 totalRecords() const { return total_; }
    // The record at a place, the place kept within 1 to count(); 0 when none is held.
    qint32 recordAt(qint64 place) const;
    // The place of `record`, else of the first record held after it, else of the last one before it; 0 when none
    // is held.
    qint32 placeNear(qint32 record) const;
    // The first record held from `from` to `to` in that order (backwards when `from` is above `to`); 0 for none.
    qint32 firstBetween(qint32 from, qint32 to) const;
    // Lines added to the log, which now has `totalRecords`: the records from `firstRead` on were indexed again,
    // and `added` (ascending, none before `firstRead`) are those of them to hold.
    void grow(qint32 totalRecords, qint32 firstRead, const std::vector<qint32>& added);

private:
    bool every_ = true;
    qint32 total_ = 0;
    std::vector<qint32> records_;
};

// The records a refill loads. Data row r of the grid (1 = the first below the heading) holds record first + r - 1.
struct LogGridWindow {
    qint32 record = 1;  // the record asked for, kept within the file
    qint32 first = 1;
    qint32 last = 0;  // last < first: nothing to load

    qint32 rowCount() const { return last >= first ? last - first + 1 : 0; }
    qint32 rowOf(qint32 recordNumber) const { return recordNumber - first + 1; }
    qint32 recordAt(qint32 row) const { return first + row - 1; }
};

// The records to load around `record` for pages of `pageSize` rows. A record outside the file (paging before the
// first or past the last page) is taken as the nearest end. Five pages of 32768 rows or more raise 6.
LogGridWindow logGridWindow(qint32 record, qint32 pageSize, qint32 totalRecords);

// The records loaded once the view has moved past the first (direction < 0) or last (direction > 0) loaded row:
// as many as a refill, moved on by all but two pages so the rows in view stay loaded, kept within the file.
// At the file's edge the window stays where it is.
LogGridWindow movedLogGridWindow(const LogGridWindow& loaded, int direction, qint32 pageSize, qint32 totalRecords);

// Pages of the file, at least 1.
qint32 logPageCount(qint32 totalRecords, qint32 pageSize);

// The grid's new top row after a mouse-wheel turn: as many rows as fit in the grid's height (at least 10) up for a
// positive rotation, down otherwise, kept within rows 1 to rows - 1.
qint32 mouseWheelTopRow(qint32 topRow, qint32 rows, int gridHeight, int headingRowHeight, qint32 rotation);

}  // namespace qm
