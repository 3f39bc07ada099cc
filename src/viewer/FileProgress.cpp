/*
 * Turns a byte position and a frame count into the percentage, rate and label that a job's
 * progress window shows. start() comes before the first advance(): it sets the size the percentage
 * is taken of, the label template and the clock the rate is measured with. advance() then rewrites
 * the label only when it has something new to show, while cancelled() is where pending events get
 * their turn before the window is asked whether the user gave up.
 */
#include "viewer/FileProgress.h"

#include "bus/NumberFormat.h"
#include "frame/core/Language.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "viewer/LogIndex.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>

#include <cmath>

namespace qm {

namespace {
constexpr int kTextProgressTemplate = 3062;
}  // namespace

int readPercent(qint64 position, qint64 size) {
    if (size <= 0) return 0;
    return int(std::lround(double(position) * 100.0 / double(size)));
}

qint64 framesPerSecond(qint64 frames, double seconds) {
    if (seconds <= 0) return 0;
    return std::llround(double(frames) / seconds);
}

QString progressTemplate(qint64 size) {
    return LoadResString(kTextProgressTemplate)
        .replace(QLatin1String("##"), formatNumber(double(size), u"#,###,###,##0"));
}

QString progressLabel(const QString& progressTemplate, qint64 position, int percent, QStringView percentSeparator,
                      qint64 rate) {
    return QString(progressTemplate).replace(QLatin1String("%%"), formatNumber(double(position), u"#,###,###,##0")) +
           QStringLiteral("   (") + QString::number(percent) + percentSeparator.toString() +
           formatNumber(double(rate), u"###,###,##0") + QStringLiteral(" msgs/s)");
}

FileReadProgress::FileReadProgress(const QString& path, QStringView percentSeparator, QWidget* jobWindow)
    : FileReadProgress(indexProgressCaption(QFileInfo(path).fileName()),
                       indexProgressStartLabel(QFileInfo(path).fileName()), percentSeparator, jobWindow) {}

FileReadProgress::FileReadProgress(const QString& caption, const QString& firstLabel, QStringView percentSeparator,
                                   QWidget* jobWindow)
    : progress_(newJobProgress(jobWindow, mainWindow() ? mainWindow()->windowIcon() : QIcon())),
      separator_(percentSeparator.toString()) {
    progress_->start(caption, firstLabel);
}

FileReadProgress::~FileReadProgress() { close(); }

void FileReadProgress::start(qint64 size) {
    size_ = size;
    template_ = progressTemplate(size);
    clock_.start();
}

void FileReadProgress::advance(qint64 position, qint64 frames) {
    const int percent = readPercent(position, size_);
    // With a size of 1000, positions 0 to 4 round to 0 and are all shown, 5 rounds to 1 and is
    // shown once, and 6 to 14 return here.
    if (percent != 0 && percent <= shown_) return;
    if (progress_->cancelled()) return;
    shown_ = percent;
    progress_->advance(percent, progressLabel(template_, position, percent, separator_,
                                           framesPerSecond(frames, double(clock_.nsecsElapsed()) / 1e9)));
}

bool FileReadProgress::cancelled() {
    if (!sinceEvents_.isValid() || sinceEvents_.hasExpired(kEventIntervalMs)) {
        if (beforeEvents_) beforeEvents_();
        QCoreApplication::processEvents();
        // Restarted after the events have run, so the time they took does not count towards the
        // next interval.
        sinceEvents_.start();
    }
    return progress_->cancelled();
}

void FileReadProgress::close() { progress_->close(); }

}  // namespace qm
