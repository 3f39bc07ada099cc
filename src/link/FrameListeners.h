#pragma once
// The link's registry of the takers of received frames (bus/FrameSource.h): the link calls the slots in the fixed
// order of kFrameSlots, whatever the order the takers were made in, and lets pending events run between them where
// that table says. Nothing here names a window.
#include "bus/FrameSource.h"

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

// The link's registry of listeners.
class FrameListeners {
public:
    FrameListeners();

    [[nodiscard]] FrameRegistration add(FrameSlot slot, FrameRoute route, FrameListener& listener);
    [[nodiscard]] FrameRegistration add(FrameSlot slot, FrameRoute route,
                                        std::function<void(const ReceivedFrame&)> take);

    // A listener of the slot is registered and its switch is on.
    bool isActive(FrameSlot slot) const;
    // No listener is registered: nothing to make a frame's record for.
    bool isEmpty() const;
    // Gives the frame to the slots of the stage, in table order. A listener's error ends the walk.
    void deliver(FrameStage stage, const ReceivedFrame& frame) const;

private:
    struct Entry;
    struct Registry;
    FrameRegistration add(FrameSlot slot, FrameRoute route, FrameListener* listener,
                          std::function<void(const ReceivedFrame&)> take);
    // The registrations of a slot that take frames, in registration order.
    std::vector<std::shared_ptr<Entry>> takersOf(FrameSlot slot, bool newestOnly) const;

    std::shared_ptr<Registry> registry_;
};

}  // namespace qm
