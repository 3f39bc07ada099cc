/*
 * Runs looks over a log's records straight from its file, using the pager's index for their
 * offsets. A find first works out the records outside the loaded ones, then passes a per-record
 * test to the general scan, which opens the file, decides on a progress window and hands over to
 * scanLogRecords. One flag spans each scan, so looks never nest.
 */
#include "viewer/LogFinder.h"

#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/core/Paths.h"
#include "frame/core/QmError.h"
#include "viewer/FileProgress.h"
#include "viewer/LogPager.h"

#include <QFile>
#include <QScopeGuard>

#include <optional>

namespace qm {

namespace {

constexpr int kTextSearchingFor = 3077;

}  // namespace

LogFinder::LogFinder(QObject* owner, const LogPager& pager, std::function<QString()> fileName)
    : owner_(owner), pager_(pager), fileName_(std::move(fileName)) {}

LogScanResult LogFinder::scan(qint32 from, qint32 to, const LogRecordVisit& visit, const QString& task,
                              qint64 progressFromBytes) {
    return chain(u"scanLog", [&] {
        // Returns before the guard below exists, so a refused look cannot clear the flag of the
        // running one.
        if (scanning_) return LogScanResult{LogScanResult::Cancelled};
        // The window may be closed while the look lets events run; it then closes once the look has ended.
        QPointer<QObject> owner(owner_);
        scanning_ = true;
        const auto ended = qScopeGuard([this, owner] {
            if (owner) scanning_ = false;
        });
        // Holding a share keeps this index alive until the scan ends, even if the pager drops it
        // meanwhile.
        const std::shared_ptr<const LogFileIndex> index = pager_.sharedIndex();
        const QString path = fileName_();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) raiseFileError(file);
        std::optional<FileReadProgress> progress;
        // Backwards, `from` lies after `to`: offsets 9000 and 1000 still give 8000.
        const qint64 size = std::abs(index->offsetOf(to) - index->offsetOf(from));
        if (index->largeFileMode && size >= progressFromBytes) {
            progress.emplace(task + QStringLiteral(" - ") + fileNamePart(path), task + QChar(0x2026), u"%;  ");
            progress->start(size);
        }
        return scanLogRecords(file, *index, from, to, visit, progress ? &*progress : nullptr);
    });
}

LogScanResult LogFinder::findBeyondLoaded(const QString& text, bool matchCase, bool reverse,
                                          const LogColumnFilter& filter, qint32 totalRecords) {
    const LogPagedRecords& paged = pager_.paged();
    // With record 500 of 800 loaded last, a forward find covers 501 to 800; with 800 loaded last,
    // 801 ends it below.
    const qint32 from = reverse ? paged.recordAt(pager_.loaded().first) - 1 : paged.recordAt(pager_.loaded().last) + 1;
    const qint32 to = reverse ? 1 : totalRecords;
    if (from < 1 || from > totalRecords) return {};
    const QStringMatcher matcher(text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return scan(
        from, to,
        [&](qint32, const LogRecordCells& cells) {
            return filter.shows(cells) ? columnHolding(cells, matcher, reverse) : 0;
        },
        LoadResString(kTextSearchingFor).replace(QLatin1String("%%"), QLatin1Char('"') + text + QLatin1Char('"')));
}

}  // namespace qm
