#pragma once
// The live-data viewer's intake: every frame the bus link shows and every run of bytes it discards, taken as a
// listener of the link. Frames are shown in batches, at the screen's pace; a window that lets events run after
// every frame (the emulators do) would otherwise have its views painted once per frame. While a batch is open
// the records wait here and go to the views together when it is flushed or closed. A viewer that is not on the
// screen (hidden, minimised) keeps its batch open until it is shown again, and shows what it holds in one go once
// it holds kMaxKept records.
#include "bus/FrameSource.h"
#include "frame/widgets/ScreenPace.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace qm {

class LiveAppend final : public FrameListener {
public:
    static constexpr qsizetype kMaxKept = 4096;

    // A record waiting in a batch: its grid cells are made when it is shown, its text lines already.
    struct Record {
        QString timestamp, dataForDisplay;
        int dataType = 0;
        QString lines;
    };
    // `take` puts a frame into the views (or, while a batch is open, back into keep); `show` puts a batch's
    // records into them. Both run for `owner`, the window, and stop with it.
    LiveAppend(QWidget* owner, std::function<void(const ReceivedFrame&)> take,
               std::function<void(const QList<Record>&)> show);

    // Takes the frames of `frames` from now on, in the live view's slot; a newer live view takes them over.
    void listenTo(FrameSource& frames);
    void stop() { registration_.reset(); }
    void takeFrame(const ReceivedFrame& frame) override;

    bool batchOpen() const { return depth_ > 0; }
    void keep(Record record);
    // Records not shown yet were taken before a clear of the views.
    void dropKept() { pending_.clear(); }
    void beginBatch() { ++depth_; }
    void endBatch();
    void flushBatch();

private:
    std::function<void(const ReceivedFrame&)> take_;
    std::function<void(const QList<Record>&)> show_;
    FrameRegistration registration_;
    int depth_ = 0;
    bool pacedBatch_ = false;  // the batch the frames opened, closed by the pace
    ScreenPace pace_;
    QList<Record> pending_;
};

}  // namespace qm
