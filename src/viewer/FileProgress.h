#pragma once
// The progress of a job that reads one file from start to end (log export, capture replay, a look through a
// log): how far it has come in bytes and how many frames per second it takes, and Cancel to stop it.
#include "frame/core/JobProgress.h"
#include "viewer/LogScan.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace qm {

// Whole percentage of `position` in `size`, rounded; 0 for an empty file.
int readPercent(qint64 position, qint64 size);

// Frames per second, rounded; 0 while no time has passed.
qint64 framesPerSecond(qint64 frames, double seconds);

// Text 3062 with "##" replaced by the size ("#,###,###,##0").
QString progressTemplate(qint64 size);

// The first label while reading: the template with "%%" replaced by the position, then "   (", the percentage,
// `percentSeparator`, the rate ("###,###,##0") and " msgs/s)".
QString progressLabel(const QString& progressTemplate, qint64 position, int percent, QStringView percentSeparator,
                      qint64 rate);

// Shows the job's progress for reading `path`, and closes it when the job ends, however it ends.
class FileReadProgress final : public LogScanProgress {
public:
    static constexpr int kEventIntervalMs = 50;

    // `percentSeparator` goes between the percentage and the rate ("%;  " or "%  "); the window stays above
    // `jobWindow`, the window the job runs for (none: the main window).
    FileReadProgress(const QString& path, QStringView percentSeparator, QWidget* jobWindow = nullptr);
    // A job that is not the opening of a file: its own caption and first line.
    FileReadProgress(const QString& caption, const QString& firstLabel, QStringView percentSeparator,
                     QWidget* jobWindow = nullptr);
    ~FileReadProgress() override;
    FileReadProgress(const FileReadProgress&) = delete;
    FileReadProgress& operator=(const FileReadProgress&) = delete;

    // The size of what is read, known once the file is open; notes the start time.
    void start(qint64 size);
    // Shows the position when the whole percentage grew, and on every call while it is still 0.
    void advance(qint64 position, qint64 frames) override;
    // Lets pending events run on the first call and then at most every kEventIntervalMs, so the views are
    // repainted about as often as a person can see while Cancel is still answered at once; true once the user
    // has closed the window (Cancel).
    bool cancelled() override;
    // Runs before every turn of events that cancelled() lets happen (the live view shows what it was given).
    void setBeforeEvents(std::function<void()> beforeEvents) { beforeEvents_ = std::move(beforeEvents); }
    // Closes the window (the end of the job).
    void close();

private:
    std::unique_ptr<JobProgress> progress_;
    QString separator_;
    QString template_;
    qint64 size_ = 0;
    int shown_ = 0;
    QElapsedTimer clock_;
    QElapsedTimer sinceEvents_;  // invalid until events first ran
    std::function<void()> beforeEvents_;
};

}  // namespace qm
