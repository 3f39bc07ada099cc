#pragma once
// The live-data viewer's intake: every frame the bus link shows and every run of bytes it discards, taken as a
// listener of the link. Frames are shown in batches, at most every kPaintMs; a window that lets events run after
// every frame (the emulators do) would otherwise have its views painted once per frame. While a batch is open
// the records wait here and go to the views together when it is flushed or closed.
#include "bus/FrameSource.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QObject;

namespace qm {

class LiveAppend final : public FrameListener {
public:
    static constexpr int kPaintMs = 150;

    // A record waiting in a batch: its grid cells are made when it is shown, its text lines already.
    struct Record {
        QString timestamp, dataForDisplay;
        int dataType = 0;
        QString lines;
    };
    // `take` puts a frame into the views (or, while a batch is open, back into keep); `show` puts a batch's
    // records into them. Both run for `owner`, the window, and stop with it.
    LiveAppend(QObject* owner, std::function<void(const ReceivedFrame&)> take,
               std::function<void(const QList<Record>&)> show);

    // Takes the frames of `frames` from now on, in the live view's slot; a newer live view takes them over.
    void listenTo(FrameSource& frames);
    void stop() { registration_.reset(); }
    void takeFrame(const ReceivedFrame& frame) override;

    bool batchOpen() const { return depth_ > 0; }
    void keep(Record record) { pending_.append(std::move(record)); }
    // Records not shown yet were taken before a clear of the views.
    void dropKept() { pending_.clear(); }
    void beginBatch() { ++depth_; }
    void endBatch();
    void flushBatch();

private:
    QPointer<QObject> owner_;
    std::function<void(const ReceivedFrame&)> take_;
    std::function<void(const QList<Record>&)> show_;
    FrameRegistration registration_;
    int depth_ = 0;
    QList<Record> pending_;
};

}  // namespace qm
