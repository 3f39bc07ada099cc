/*
 * Works out which records a log grid loads and where its view lands, as plain arithmetic on record
 * numbers. LogPagedRecords turns places into records and back, one to one while it holds every
 * record, else by binary search in a list that must stay ascending. The window functions take only
 * a position and a total, and return inclusive bounds.
 */
#include "viewer/LogPaging.h"

#include "frame/core/QmError.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
constexpr qint32 kPagesLoaded = 5;
constexpr qint32 kMaxWindowRows = 32767;
constexpr qint32 kMinWheelStep = 10;

qint32 clampRecord(qint64 record, qint32 totalRecords) {
    // A total of 0 counts as 1, since std::clamp needs its upper bound no lower than its lower
    // one.
    return qint32(std::clamp<qint64>(record, 1, std::max(totalRecords, 1)));
}
}  // namespace

LogPagedRecords LogPagedRecords::everyRecord(qint32 totalRecords) {
    LogPagedRecords paged;
    paged.total_ = std::max(totalRecords, 0);
    return paged;
}

LogPagedRecords LogPagedRecords::only(std::vector<qint32> records, qint32 totalRecords) {
    LogPagedRecords paged;
    paged.every_ = false;
    paged.total_ = std::max(totalRecords, 0);
    paged.records_ = std::move(records);
    return paged;
}

qint32 LogPagedRecords::recordAt(qint64 place) const {
    const qint32 n = count();
    if (n < 1) return 0;
    const qint32 p = qint32(std::clamp<qint64>(place, 1, n));
    return every_ ? p : records_[size_t(p - 1)];
}

qint32 LogPagedRecords::placeNear(qint32 record) const {
    const qint32 n = count();
    if (n < 1) return 0;
    if (every_) return std::clamp(record, 1, n);
    // With 3, 7 and 9 held, record 5 gives place 2 (record 7) and record 12 gives place 3.
    const auto at = std::lower_bound(records_.begin(), records_.end(), record);
    return at == records_.end() ? n : qint32(at - records_.begin()) + 1;
}

qint32 LogPagedRecords::firstBetween(qint32 from, qint32 to) const {
    const qint32 low = std::max(std::min(from, to), 1), high = std::min(std::max(from, to), total_);
    if (low > high) return 0;
    if (every_) return from <= to ? low : high;
    if (from <= to) {
        const auto at = std::lower_bound(records_.begin(), records_.end(), low);
        return at != records_.end() && *at <= high ? *at : 0;
    }
    // Backwards, the candidate is the one just before the first above `high`: with 3, 7 and 9
    // held, 8 down to 1 gives 7.
    const auto after = std::upper_bound(records_.begin(), records_.end(), high);
    return after != records_.begin() && *(after - 1) >= low ? *(after - 1) : 0;
}

void LogPagedRecords::grow(qint32 totalRecords, qint32 firstRead, const std::vector<qint32>& added) {
    total_ = std::max(totalRecords, 0);
    if (every_) return;
    // The records read again go before `added` is appended, so none is held twice and the order
    // stays ascending.
    records_.erase(std::lower_bound(records_.begin(), records_.end(), firstRead), records_.end());
    records_.insert(records_.end(), added.begin(), added.end());
}

LogGridWindow logGridWindow(qint32 record, qint32 pageSize, qint32 totalRecords) {
    const qint64 windowRows = qint64(kPagesLoaded) * std::max(pageSize, 1);
    // Checked ahead of the empty log, so pages of 6554 rows (32770 in all) raise even then.
    if (windowRows > kMaxWindowRows) raiseError(err::Overflow);
    LogGridWindow window;
    if (totalRecords < 1) return window;
    const qint32 p = clampRecord(record, totalRecords);
    // Single precision, as the scroll position it mirrors.
    const float fraction = float(p) / float(totalRecords);
    // Record 500 of 1000 with pages of 20: 50 of the 100 rows go before it, so 450 to 550 are
    // loaded.
    const qint64 before = roundHalfEven(double(float(windowRows) * fraction));
    window.record = p;
    window.first = clampRecord(p - before, totalRecords);
    window.last = clampRecord(p + windowRows - before, totalRecords);
    return window;
}

LogGridWindow movedLogGridWindow(const LogGridWindow& loaded, int direction, qint32 pageSize, qint32 totalRecords) {
    const qint64 page = std::max(pageSize, 1);
    const qint64 windowRows = kPagesLoaded * page;
    // Pages of 20 give a step of 60: 450 to 550 becomes 510 to 610, and 510 to 550 stay loaded.
    const qint64 step = direction > 0 ? windowRows - 2 * page : direction < 0 ? 2 * page - windowRows : 0;
    const qint64 lastFirst = std::max<qint64>(1, qint64(totalRecords) - windowRows);
    LogGridWindow window;
    window.first = qint32(std::clamp<qint64>(qint64(loaded.first) + step, 1, lastFirst));
    window.last = qint32(std::min<qint64>(window.first + windowRows, totalRecords));
    window.record = window.first;
    return window;
}

qint32 logPageCount(qint32 totalRecords, qint32 pageSize) {
    const qint64 size = std::max(pageSize, 1);
    return qint32(std::max<qint64>(1, (qint64(totalRecords) + size - 1) / size));
}

qint32 mouseWheelTopRow(qint32 topRow, qint32 rows, int gridHeight, int headingRowHeight, qint32 rotation) {
    const qint32 step = headingRowHeight > 0 ? std::max(gridHeight / headingRowHeight, kMinWheelStep) : kMinWheelStep;
    // The lower bound is applied last, so a grid with only its heading row still gives 1.
    if (rotation <= 0) return std::max(std::min(topRow + step, rows - 1), 1);
    return std::max(topRow - step, 1);
}

}  // namespace qm
