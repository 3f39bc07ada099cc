#pragma once
// Looks through the records of a log beyond those loaded into its grid, through the pager's index: Find, and the
// looks the filters make. A look over a large part of a large file shows the progress window with Cancel.
#include "viewer/LogScan.h"

#include <QPointer>
#include <QString>

#include <functional>

class QObject;

namespace qm {

class LogPager;

class LogFinder {
public:
    // `owner` is the window the looks are made for: it may be closed while a look lets events run, and is then
    // closed once the look has ended. `fileName` gives the log's path.
    LogFinder(QObject* owner, const LogPager& pager, std::function<QString()> fileName);

    // A look runs and lets events run.
    bool scanning() const { return scanning_; }
    // A look through the log's records `from` to `to`, the progress window shown on a large file (caption: `task`
    // and the file's name) for a look over `progressFromBytes` or more of it. Refused (Cancelled) while another
    // look runs.
    LogScanResult scan(qint32 from, qint32 to, const LogRecordVisit& visit, const QString& task,
                       qint64 progressFromBytes = 0);
    // Finds `text` in the records after the loaded ones (backwards: before them) that `filter` shows, up to the
    // last of `totalRecords` (the first).
    LogScanResult findBeyondLoaded(const QString& text, bool matchCase, bool reverse, const LogColumnFilter& filter,
                                   qint32 totalRecords);

private:
    QPointer<QObject> owner_;
    const LogPager& pager_;
    std::function<QString()> fileName_;
    bool scanning_ = false;
};

}  // namespace qm
