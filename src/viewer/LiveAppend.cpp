#include "viewer/LiveAppend.h"

#include <QTimer>

#include <utility>

namespace qm {

LiveAppend::LiveAppend(QObject* owner, std::function<void(const ReceivedFrame&)> take,
                       std::function<void(const QList<Record>&)> show)
    : owner_(owner), take_(std::move(take)), show_(std::move(show)) {}

void LiveAppend::listenTo(FrameSource& frames) {
    registration_ = frames.addFrameListener(FrameSlot::LiveView, {}, *this);
}

void LiveAppend::takeFrame(const ReceivedFrame& frame) {
    if (depth_ == 0) {
        beginBatch();
        QTimer::singleShot(kPaintMs, owner_, [this] { endBatch(); });
    }
    take_(frame);
}

void LiveAppend::endBatch() {
    if (depth_ == 0) return;
    if (--depth_ == 0) flushBatch();
}

void LiveAppend::flushBatch() {
    if (pending_.isEmpty()) return;
    show_(std::exchange(pending_, {}));
}

}  // namespace qm
