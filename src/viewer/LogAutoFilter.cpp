/*
 * Answers which records of a log the column filters let through. The filter values and the record
 * total are fetched through callbacks at each call, so a lookup works with the current ones.
 * `firstShownBetween` takes its answer from the pager once the pages are narrowed to the shown
 * records, and otherwise scans through the finder. `filterWholeLog` does that narrowing from one
 * full scan by `shownBetween`.
 */
#include "viewer/LogAutoFilter.h"

#include "frame/core/Language.h"
#include "viewer/LogFinder.h"

namespace qm {

namespace {
constexpr int kTextApplyingFilter = 3079;
}  // namespace

LogAutoFilter::LogAutoFilter(LogPager& pager, LogFinder& finder, std::function<LogColumnFilter()> values,
                             std::function<qint32()> totalRecords)
    : pager_(pager), finder_(finder), values_(std::move(values)), totalRecords_(std::move(totalRecords)) {}

bool LogAutoFilter::filtering() const { return !values_().isEmpty(); }

qint32 LogAutoFilter::firstShownBetween(qint32 from, qint32 to) {
    const qint32 total = totalRecords_();
    if (from < 1 || from > total || to < 1 || to > total) return 0;
    const LogColumnFilter filter = values_();
    if (filter.isEmpty()) return from;
    // The filters' records of the whole file are known: no need to look again.
    if (!pager_.paged().holdsEveryRecord()) return pager_.paged().firstBetween(from, to);
    const LogScanResult found = finder_.scan(
        from, to, [&filter](qint32, const LogRecordCells& cells) { return filter.shows(cells) ? 1 : 0; },
        LoadResString(kTextApplyingFilter));
    // Callers must tell 0 (no shown record in the range) from -1 (cancelled, so the answer is not
    // known).
    switch (found.end) {
    case LogScanResult::Found: return found.record;
    case LogScanResult::Cancelled: return -1;
    default: return 0;
    }
}

std::optional<std::vector<qint32>> LogAutoFilter::shownBetween(qint32 from, qint32 to, qint64 progressFromBytes) {
    const LogColumnFilter filter = values_();
    std::vector<qint32> shown;
    const LogScanResult looked = finder_.scan(
        from, to,
        [&](qint32 record, const LogRecordCells& cells) {
            if (filter.shows(cells)) shown.push_back(record);
            return 0;
        },
        LoadResString(kTextApplyingFilter), progressFromBytes);
    // The visit returns 0 for each record and so never stops the scan itself; another end than
    // NotFound means the range was not covered, and the partial list is dropped.
    if (looked.end != LogScanResult::NotFound) return std::nullopt;
    return shown;
}

bool LogAutoFilter::filterWholeLog() {
    hiddenInFile_ = -1;
    const qint32 total = totalRecords_();
    const bool pagedEvery = pager_.paged().holdsEveryRecord();
    pager_.setPaged(LogPagedRecords::everyRecord(total));
    if (values_().isEmpty()) {
        hiddenInFile_ = 0;
    } else if (std::optional<std::vector<qint32>> shown = shownBetween(1, total); shown && !shown->empty()) {
        // With 1000 records and 40 shown, 960 are hidden. The size is read here because the next
        // line moves the list away.
        hiddenInFile_ = total - qint64(shown->size());
        pager_.setPaged(LogPagedRecords::only(*std::move(shown), total));
    }
    // The rows in the grid are those of the records paged before; the top record stays on top, or the nearest
    // one paged now.
    return !(pagedEvery && pager_.paged().holdsEveryRecord());
}

}  // namespace qm
