#pragma once
// The column filters over a whole log: which records they show, looked for through the log beyond the loaded rows,
// and the pages made of those records alone once the whole log has been looked through.
#include "viewer/LogPager.h"
#include "viewer/LogScan.h"

#include <functional>
#include <optional>
#include <vector>

namespace qm {

class LogFinder;

class LogAutoFilter final : public LogRecordMatches {
public:
    // `values` gives the values chosen on the filter buttons, `totalRecords` the records of the log.
    LogAutoFilter(LogPager& pager, LogFinder& finder, std::function<LogColumnFilter()> values,
                  std::function<qint32()> totalRecords);

    bool filtering() const override;
    qint32 firstShownBetween(qint32 from, qint32 to) override;
    std::optional<std::vector<qint32>> shownBetween(qint32 from, qint32 to, qint64 progressFromBytes = 0) override;

    // Looks through the whole log for the records the filters show: the pages are then made of them alone and the
    // records they hide are counted. Cancelled, every record is paged and the count is not known. True when the
    // pages changed, so the grid is to be filled again.
    bool filterWholeLog();
    // The records of the whole log that the filters hide; -1 while that is not known.
    qint64 hiddenInFile() const { return hiddenInFile_; }
    void setHiddenInFile(qint64 hidden) { hiddenInFile_ = hidden; }
    // The count itself, which the pager follows as records are added to the log.
    qint64& hiddenInFileCount() { return hiddenInFile_; }

private:
    LogPager& pager_;
    LogFinder& finder_;
    std::function<LogColumnFilter()> values_;
    std::function<qint32()> totalRecords_;
    qint64 hiddenInFile_ = -1;
};

}  // namespace qm
