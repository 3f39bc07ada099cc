#pragma once
// Stands in for the link's received frames: listeners register in the program's own registry, a test hands them
// frames as the link would (deliver), and what was shown and which slots took a frame are recorded.
#include "bus/FrameSource.h"
#include "link/FrameListeners.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace qmtest {

class RecordingFrameSource : public qm::FrameSource {
public:
    qm::FrameRegistration addFrameListener(qm::FrameSlot slot, qm::FrameRoute route,
                                           std::function<void(const qm::ReceivedFrame&)> take) override;
    qm::FrameRegistration addFrameListener(qm::FrameSlot slot, qm::FrameRoute route,
                                           qm::FrameListener& listener) override;
    void showFrame(const QByteArray& frame) override;
    void whenProtocolSet(QObject* context, std::function<void()> onSet) override;

    // Gives a frame (I/K form) to the listeners as the link does, both stages in slot order; the slots that took it.
    QList<qm::FrameSlot> deliver(const QByteArray& ik);
    // A listener of the slot is registered and its switch is on.
    bool isActive(qm::FrameSlot slot) const { return registry_.isActive(slot); }
    // The bus protocol was set: the registered callbacks run.
    void protocolSet();

    QList<QByteArray> shown;
    // Runs as each frame is shown, after it is recorded: a test makes the show fail.
    std::function<void(const QByteArray&)> onShow;

private:
    qm::FrameListeners registry_;
    QList<qm::FrameSlot> taken_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> protocolCallbacks_;
};

}  // namespace qmtest
