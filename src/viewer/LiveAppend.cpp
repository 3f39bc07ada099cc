/*
 * Gathers records until the outermost batch ends and hands them to show_ in one list; a frame
 * arriving with no batch open starts one that the pace callback ends.
 */
#include "viewer/LiveAppend.h"

#include <utility>

namespace qm {

LiveAppend::LiveAppend(QWidget* owner, std::function<void(const ReceivedFrame&)> take,
                       std::function<void(const QList<Record>&)> show)
    : take_(std::move(take)), show_(std::move(show)), pace_(owner, [this] {
          // Cleared before the batch is closed, so a further pace call cannot end a batch opened
          // by another caller.
          if (!std::exchange(pacedBatch_, false)) return;
          endBatch();
      }) {}

void LiveAppend::listenTo(FrameSource& frames) {
    registration_ = frames.addFrameListener(FrameSlot::LiveView, {}, *this);
}

void LiveAppend::takeFrame(const ReceivedFrame& frame) {
    if (depth_ == 0) {
        beginBatch();
        pacedBatch_ = true;
        pace_.changed();
    }
    take_(frame);
}

void LiveAppend::keep(Record record) {
    pending_.append(std::move(record));
    if (pending_.size() >= kMaxKept) flushBatch();
}

void LiveAppend::endBatch() {
    if (depth_ == 0) return;
    if (--depth_ == 0) flushBatch();
}

void LiveAppend::flushBatch() {
    if (pending_.isEmpty()) return;
    // pending_ is emptied before show_ runs, so records kept meanwhile start a new list.
    show_(std::exchange(pending_, {}));
}

}  // namespace qm
