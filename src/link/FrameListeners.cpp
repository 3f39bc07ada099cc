/*
 * Hands each received frame to the registered takers, slot by slot in table order. add makes an
 * Entry shared by the registry and the returned FrameRegistration, and withdrawing takes it out of
 * the list. deliver works on a copy of each slot's entries, because listeners and pumped events
 * may add or withdraw registrations meanwhile. Batch and pumpEvents share batchDepth_ and
 * batchPumped_ to limit how often events run.
 */
#include "link/FrameListeners.h"

#include <QCoreApplication>

#include <algorithm>

namespace qm {

struct FrameListeners::Registry {
    std::vector<std::shared_ptr<Entry>> entries;  // in registration order
};

// Either listener is set or take is, depending on the add overload used. The registry is held
// weakly, so a registration may outlive the FrameListeners it came from.
struct FrameListeners::Entry final : FrameRegistration::Entry {
    Entry(FrameSlot slot, FrameRoute route, FrameListener* listener, std::function<void(const ReceivedFrame&)> take,
          std::weak_ptr<Registry> registry)
        : slot(slot), route(std::move(route)), listener(listener), take(std::move(take)),
          registry(std::move(registry)) {}

    void withdraw() override {
        // A walk under way holds the entry; the flag keeps it from being called.
        removed = true;
        if (const auto r = registry.lock())
            std::erase_if(r->entries, [this](const std::shared_ptr<Entry>& e) { return e.get() == this; });
    }
    bool inSource() const override { return !removed && !registry.expired(); }

    FrameSlot slot;
    FrameRoute route;
    FrameListener* listener;
    std::function<void(const ReceivedFrame&)> take;
    std::weak_ptr<Registry> registry;
    bool removed = false;
};

FrameListeners::FrameListeners() : registry_(std::make_shared<Registry>()) {}

FrameRegistration FrameListeners::add(FrameSlot slot, FrameRoute route, FrameListener& listener) {
    return add(slot, std::move(route), &listener, {});
}

FrameRegistration FrameListeners::add(FrameSlot slot, FrameRoute route,
                                      std::function<void(const ReceivedFrame&)> take) {
    return add(slot, std::move(route), nullptr, std::move(take));
}

FrameRegistration FrameListeners::add(FrameSlot slot, FrameRoute route, FrameListener* listener,
                                      std::function<void(const ReceivedFrame&)> take) {
    auto entry = std::make_shared<Entry>(slot, std::move(route), listener, std::move(take), registry_);
    registry_->entries.push_back(entry);
    return FrameRegistration(std::move(entry));
}

std::vector<std::shared_ptr<FrameListeners::Entry>> FrameListeners::takersOf(FrameSlot slot, bool newestOnly) const {
    std::vector<std::shared_ptr<Entry>> found;
    for (const auto& e : registry_->entries)
        if (e->slot == slot) found.push_back(e);
    // Switches play no part here: if the newest of three registrations is off, the slot has no
    // active taker, and the two older ones do not step in.
    if (newestOnly && found.size() > 1) found.erase(found.begin(), found.end() - 1);
    return found;
}

bool FrameListeners::isActive(FrameSlot slot) const {
    // Relies on the slot having a row in kFrameSlots.
    const auto rule = std::find_if(std::begin(kFrameSlots), std::end(kFrameSlots),
                                   [slot](const FrameSlotRule& r) { return r.slot == slot; });
    for (const auto& e : takersOf(slot, rule->newestOnly))
        if (e->route.isActive()) return true;
    return false;
}

bool FrameListeners::isEmpty() const { return registry_->entries.empty(); }

FrameListeners::Batch::Batch(FrameListeners& listeners) : listeners_(listeners) {
    // Only the outermost batch resets the timer; a nested one goes on with the pace already
    // running.
    if (listeners_.batchDepth_++ == 0) listeners_.batchPumped_.invalidate();
}

FrameListeners::Batch::~Batch() { --listeners_.batchDepth_; }

void FrameListeners::pumpEvents() {
    if (batchDepth_ > 0) {
        if (batchPumped_.isValid() && !batchPumped_.hasExpired(kDispatchBatchPumpMs)) return;
        // Restarted before the events run, so a pump point reached from inside them is held back
        // as well. After a pump at 0 ms, one at 100 ms is skipped and one at 160 ms runs.
        batchPumped_.start();
    }
    QCoreApplication::processEvents();
}

void FrameListeners::deliver(FrameStage stage, const ReceivedFrame& frame) {
    for (const FrameSlotRule& rule : kFrameSlots) {
        if (rule.stage != stage) continue;
        // The switches are read once per frame; a listener taken away while events ran is not called.
        std::vector<std::shared_ptr<Entry>> active = takersOf(rule.slot, rule.newestOnly);
        std::erase_if(active, [](const std::shared_ptr<Entry>& e) { return !e->route.isActive(); });
        // Leaves before the pump, so a slot without an active taker runs no events.
        if (active.empty()) continue;
        if (rule.pumpBefore) pumpEvents();
        for (const auto& e : active) {
            // Checked right before each call, since the pump or an earlier listener of this slot
            // may have withdrawn the entry.
            if (e->removed || !e->route.takes(frame)) continue;
            if (e->listener) e->listener->takeFrame(frame);
            else e->take(frame);
        }
        // Runs even when the routes of all active takers refused the frame.
        if (rule.pumpAfter) pumpEvents();
    }
}

}  // namespace qm
