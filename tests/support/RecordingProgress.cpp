/*
 * Records a job's progress calls and plays the user's Cancel at a chosen advance. The program gets
 * a throwaway forwarder from the installed maker, and each forwarder passes its calls to the one
 * recording the test owns. `shown` carries the state: start() sets it, close() and cancel() clear
 * it, and cancelled() is its opposite.
 */
#include "support/RecordingProgress.h"

#include "frame/widgets/ProgressBarWindow.h"

#include <memory>

namespace qmtest {

void RecordingProgress::start(const QString& caption, const QString& firstLine, Cancel cancel) {
    shown = true;
    advances = 0;
    captions.append(caption);
    labels.append(firstLine);
    cancels.append(cancel);
}

void RecordingProgress::advance(int percent, const QString& firstLine) {
    ++advances;
    if (percent != kGaugeAsIs) values.append(percent);
    if (labels.isEmpty() || labels.last() != firstLine) labels.append(firstLine);
    if (onAdvance) onAdvance();
    // start() resets `advances` but captions only grow, so their count is the number of the
    // current start: cancelInStart 2 with cancelAtAdvance 3 cancels at the third advance after the
    // second start.
    if (advances == cancelAtAdvance && captions.size() == cancelInStart) cancel();
}

void RecordingProgress::close() {
    // A close after a Cancel is not counted.
    if (shown) ++closes;
    shown = false;
}

void RecordingProgress::cancel() {
    if (!shown || (!cancels.isEmpty() && cancels.last() == Cancel::Ignored)) return;
    userCancelled = true;
    // Still shown here, so cancelled() is false inside the callback.
    if (onCancel) onCancel();
    shown = false;
}

namespace {
// What the program holds as its progress: this test's recording.
class Forward final : public qm::JobProgress {
public:
    explicit Forward(RecordingProgress& to) : to_(to) {}
    void start(const QString& caption, const QString& firstLine, Cancel cancel) override {
        to_.start(caption, firstLine, cancel);
    }
    void advance(int percent, const QString& firstLine) override { to_.advance(percent, firstLine); }
    bool cancelled() const override { return to_.cancelled(); }
    void close() override { to_.close(); }

private:
    RecordingProgress& to_;
};
}  // namespace

ProgressRecording::ProgressRecording(RecordingProgress& recording) {
    qm::setJobProgressMaker(
        [&recording](QWidget*, const QIcon&) -> std::unique_ptr<qm::JobProgress> { return std::make_unique<Forward>(recording); });
}

ProgressRecording::~ProgressRecording() { qm::setJobProgressMaker({}); }

}  // namespace qmtest
