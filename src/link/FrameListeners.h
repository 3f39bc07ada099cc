#pragma once
// The link's registry of the takers of received frames (bus/FrameSource.h): the link calls the slots in the fixed
// order of kFrameSlots, whatever the order the takers were made in, and lets pending events run between them where
// that table says. Nothing here names a window.
#include "bus/FrameSource.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <vector>

namespace qm {

// Shown: every frame and every run of discarded bytes once it is logged. Dispatched: every frame after that.
enum class FrameStage { Shown, Dispatched };

struct FrameSlotRule {
    FrameSlot slot;
    FrameStage stage;
    bool pumpBefore;  // pending events run before the slot's listeners, when any of them is active
    bool pumpAfter;   // and after them
    bool newestOnly;  // only the newest registration takes frames
};

// The order the takers see a frame in; a frame goes to each slot's listeners in the order they registered.
inline constexpr FrameSlotRule kFrameSlots[] = {
    {FrameSlot::LiveView, FrameStage::Shown, false, false, true},
    {FrameSlot::K1200Emulator, FrameStage::Dispatched, true, true, false},
    {FrameSlot::OnBoardMonitorEmulator, FrameStage::Dispatched, true, true, false},
    {FrameSlot::PdcTest, FrameStage::Dispatched, false, false, false},
    {FrameSlot::CheckControlEmulator, FrameStage::Dispatched, true, false, false},
    {FrameSlot::ScriptEngine, FrameStage::Dispatched, false, false, false},
};

// Within a batch of frames handled together, pending events run at most this often: once at the first pump point,
// then only when this much time has passed. The live view paints its batches at the same pace.
constexpr int kDispatchBatchPumpMs = 150;

// The link's registry of listeners.
class FrameListeners {
public:
    // The frames delivered while it lives form one batch (one piece of received data): an emulator that lets
    // events run around every frame would otherwise let them run once per frame, so a backlog of frames would
    // run the event loop (and the port's reads) between every two of them. Batches nest.
    class Batch {
    public:
        explicit Batch(FrameListeners& listeners);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        FrameListeners& listeners_;
    };

    FrameListeners();

    [[nodiscard]] FrameRegistration add(FrameSlot slot, FrameRoute route, FrameListener& listener);
    [[nodiscard]] FrameRegistration add(FrameSlot slot, FrameRoute route,
                                        std::function<void(const ReceivedFrame&)> take);

    // A listener of the slot is registered and its switch is on.
    bool isActive(FrameSlot slot) const;
    // No listener is registered: nothing to make a frame's record for.
    bool isEmpty() const;
    // Gives the frame to the slots of the stage, in table order. A listener's error ends the walk.
    void deliver(FrameStage stage, const ReceivedFrame& frame);

private:
    struct Entry;
    struct Registry;
    FrameRegistration add(FrameSlot slot, FrameRoute route, FrameListener* listener,
                          std::function<void(const ReceivedFrame&)> take);
    // The registrations of a slot that take frames, in registration order.
    std::vector<std::shared_ptr<Entry>> takersOf(FrameSlot slot, bool newestOnly) const;
    // A pump point of the slot table: pending events run, but within a batch at most every kDispatchBatchPumpMs.
    void pumpEvents();

    std::shared_ptr<Registry> registry_;
    int batchDepth_ = 0;
    QElapsedTimer batchPumped_;  // the last pump of the batch; invalid until its first
};

}  // namespace qm
