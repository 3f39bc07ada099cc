/*
 * Passes test frames through a listener registry and notes which slots took them. Each callback is
 * wrapped so that its slot is noted just before it runs; deliver() empties that list, sends the
 * frame through the Shown stage and then the Dispatched stage, and returns the list. Protocol
 * callbacks wait until protocolSet() runs them.
 */
#include "support/RecordingFrameSource.h"

#include "bus/Frame.h"

namespace qmtest {

qm::FrameRegistration RecordingFrameSource::addFrameListener(qm::FrameSlot slot, qm::FrameRoute route,
                                                             std::function<void(const qm::ReceivedFrame&)> take) {
    return registry_.add(slot, std::move(route), [this, slot, take = std::move(take)](const qm::ReceivedFrame& f) {
        taken_.append(slot);
        take(f);
    });
}

qm::FrameRegistration RecordingFrameSource::addFrameListener(qm::FrameSlot slot, qm::FrameRoute route,
                                                             qm::FrameListener& listener) {
    // Holds the listener by reference, so it must outlive its registration.
    return addFrameListener(slot, std::move(route), [&listener](const qm::ReceivedFrame& f) { listener.takeFrame(f); });
}

void RecordingFrameSource::showFrame(const QByteArray& frame) {
    shown.append(frame);
    if (onShow) onShow(frame);
}

void RecordingFrameSource::whenProtocolSet(QObject* context, std::function<void()> onSet) {
    protocolCallbacks_.emplace_back(context, std::move(onSet));
}

QList<qm::FrameSlot> RecordingFrameSource::deliver(const QByteArray& ik) {
    taken_.clear();
    const qm::ReceivedFrame frame{.ik = ik, .received = ik};
    registry_.deliver(qm::FrameStage::Shown, frame);
    registry_.deliver(qm::FrameStage::Dispatched, frame);
    return std::exchange(taken_, {});
}

void RecordingFrameSource::protocolSet() {
    // A context destroyed since then reads as null, and its callback is skipped.
    for (const auto& [context, onSet] : protocolCallbacks_)
        if (context) onSet();
}

}  // namespace qmtest
