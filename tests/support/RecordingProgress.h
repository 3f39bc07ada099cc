#pragma once
// A job's progress as a test sees it: what each start, advance and close showed, and the user's Cancel where the
// test says. While a ProgressRecording lives, every progress the program makes goes to one of these.
#include "frame/core/JobProgress.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qmtest {

class RecordingProgress : public qm::JobProgress {
public:
    void start(const QString& caption, const QString& firstLine, Cancel cancel = Cancel::Stops) override;
    void advance(int percent, const QString& firstLine) override;
    bool cancelled() const override { return !shown; }
    void close() override;

    // The user's Cancel: the progress goes, unless the job said Cancel does nothing.
    void cancel();

    bool shown = false;
    int closes = 0;          // closes of a shown progress
    QStringList captions;    // at each start
    QStringList labels;      // the first line at each start and whenever an advance changed it
    QList<int> values;       // the gauge at each advance that moved it
    QList<Cancel> cancels;   // Cancel's rule at each start
    int advances = 0;            // since the latest start
    bool userCancelled = false;  // a Cancel closed the progress
    // Above 0: the user presses Cancel at this advance (1: the first) after start number `cancelInStart`.
    int cancelAtAdvance = 0;
    int cancelInStart = 1;
    // Called at each advance, before a Cancel there.
    std::function<void()> onAdvance;
    // Called when the user presses Cancel, before the job sees it.
    std::function<void()> onCancel;
};

// Puts `recording` in place of the progress window for its lifetime.
class ProgressRecording {
public:
    explicit ProgressRecording(RecordingProgress& recording);
    ~ProgressRecording();
    ProgressRecording(const ProgressRecording&) = delete;
    ProgressRecording& operator=(const ProgressRecording&) = delete;
};

}  // namespace qmtest
