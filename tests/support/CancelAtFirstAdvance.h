#pragma once
// The user's Cancel at a job's first advance, as one row of a table over the jobs that show progress: what the
// job asks after it, the file it leaves, the box that follows. The jobs live in several test binaries; each has its
// table of these rows.
#include "support/RecordingDialogs.h"
#include "support/RecordingProgress.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace qmtest {

struct CancelAtFirstAdvance {
    enum class Outcome {
        Stops,        // the job stops: nothing more than `askedAfterCancel` is asked
        RunsOn,       // the job looks at no Cancel and runs to its end (the log's index, which the view needs)
        CannotCancel  // a coding being written: its progress says Cancel does nothing, and the job runs to its end
    };
    const char* job;
    // Runs the job to its end, with every progress the program makes going to `progress`. A job whose progress is
    // its own (the memory dump's status line) calls `cancelNow` where the user stops it.
    std::function<void(RecordingProgress& progress, const std::function<void()>& cancelNow)> run;
    // What the job has asked so far: requests on the bus, bytes fetched (none: it asks nothing of anyone).
    std::function<qint64()> asked = nullptr;
    // What it still asks after the Cancel: the step under way.
    qint64 askedAfterCancel = 0;
    // The job's file once it has ended (none: no file); empty: no file there.
    std::function<QByteArray()> file = nullptr;
    QByteArray fileAfter;
    // The box that follows: a part of its text and its style; none: no box.
    std::optional<QString> box;
    int boxStyle = 0;
    Outcome outcome = Outcome::Stops;
    // The first advance after this start (a job that shows one progress after another).
    int cancelInStart = 1;
};

inline void expectCancelAtFirstAdvance(const CancelAtFirstAdvance& c, RecordingDialogs& dialogs) {
    SCOPED_TRACE(c.job);
    RecordingProgress progress;
    progress.cancelAtAdvance = 1;
    progress.cancelInStart = c.cancelInStart;
    // At the first advance (or where a job with a progress of its own is stopped): what was asked and shown.
    std::optional<qint64> askedAtCancel;
    qsizetype boxesBefore = 0;  // a question the job asked before
    bool pressed = false;
    const auto firstAdvance = [&] {
        if (askedAtCancel) return;
        askedAtCancel = c.asked ? c.asked() : 0;
        boxesBefore = dialogs.messages.size();
    };
    const auto cancelNow = [&] {
        firstAdvance();
        pressed = true;
    };
    progress.onAdvance = [&] {
        if (progress.advances == 1 && progress.captions.size() == c.cancelInStart) firstAdvance();
    };
    progress.onCancel = [&] { pressed = true; };
    dialogs.messages.clear();
    {
        const ProgressRecording recording(progress);
        c.run(progress, cancelNow);
    }
    if (c.outcome == CancelAtFirstAdvance::Outcome::CannotCancel) {
        ASSERT_FALSE(progress.cancels.isEmpty());
        EXPECT_EQ(progress.cancels.last(), qm::JobProgress::Cancel::Ignored);
        EXPECT_GE(progress.advances, 1);
        EXPECT_FALSE(pressed) << "Cancel did something";
    } else {
        ASSERT_TRUE(pressed) << "the job never advanced";
        if (c.asked && c.outcome == CancelAtFirstAdvance::Outcome::Stops) {
            EXPECT_EQ(c.asked() - *askedAtCancel, c.askedAfterCancel);
        }
    }
    EXPECT_FALSE(progress.shown) << "the progress goes with the job";
    if (c.file) {
        EXPECT_EQ(c.file(), c.fileAfter);
    }
    const QList<RecordingDialogs::Message> after = dialogs.messages.mid(boxesBefore);
    if (!c.box) {
        EXPECT_TRUE(after.isEmpty()) << after.value(0).text.toStdString();
    } else {
        ASSERT_EQ(after.size(), 1);
        EXPECT_TRUE(after[0].text.contains(*c.box)) << after[0].text.toStdString();
        EXPECT_EQ(after[0].style, c.boxStyle);
    }
}

}  // namespace qmtest
