#pragma once
// Received frames and the windows that take them. A taker (the live view, an emulator window, the PDC test, the
// script engine) registers a listener in its slot with its route as data and holds the returned handle; the
// link calls the slots in the fixed order of kFrameSlots, whatever the order the takers were made in, and lets
// pending events run between them where that table says. Nothing here names a window.
#include <QByteArray>
#include <QString>

#include <bitset>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace qm {

// Live-view item kinds.
constexpr int qmItemMessage = 3;
constexpr int qmItemDiscarded = 4;
constexpr int qmItemSentByScript = 8;

// One received frame, or one run of bytes the cutter discarded.
struct ReceivedFrame {
    QByteArray ik;        // I/K form: sender, length, receiver, command, data, checksum; empty for discarded bytes
    QByteArray received;  // as it came, in the current bus form (or the discarded bytes)
    QString time;         // its time stamp
    int kind = qmItemMessage;  // qmItemMessage or qmItemDiscarded, plus qmItemSentByScript
    QString decoded;      // the decoded line; only when the frame is shown

    bool isFrame() const { return ik.size() >= 4; }
    quint8 sender() const { return quint8(ik.at(0)); }
    quint8 receiver() const { return quint8(ik.at(2)); }
    quint8 command() const { return quint8(ik.at(3)); }
};

// The takers, one slot each.
enum class FrameSlot { LiveView, K1200Emulator, OnBoardMonitorEmulator, PdcTest, CheckControlEmulator, ScriptEngine };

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

// A set of byte values; made empty, it holds every value.
class ByteSet {
public:
    ByteSet() = default;
    ByteSet(std::initializer_list<quint8> values) {
        for (const quint8 v : values) bits_.set(v);
    }
    bool contains(quint8 value) const { return bits_.none() || bits_.test(value); }
    bool isAny() const { return bits_.none(); }

private:
    std::bitset<256> bits_;
};

// Which frames a listener takes, read in the I/K form. A route with every set empty also takes discarded bytes.
struct FrameRoute {
    ByteSet senders, receivers, commands;
    std::function<bool()> active;  // the taker's switch ("the window is open"); empty: always on

    bool isActive() const { return !active || active(); }
    bool takes(const ReceivedFrame& frame) const;
};

class FrameListener {
public:
    virtual ~FrameListener() = default;
    virtual void takeFrame(const ReceivedFrame& frame) = 0;
};

class FrameListeners;

// A registration: the listener takes frames until the handle is reset or destroyed. Safe to outlive the link.
class FrameRegistration {
public:
    FrameRegistration() = default;
    FrameRegistration(FrameRegistration&& other) noexcept = default;
    FrameRegistration& operator=(FrameRegistration&& other) noexcept;
    FrameRegistration(const FrameRegistration&) = delete;
    FrameRegistration& operator=(const FrameRegistration&) = delete;
    ~FrameRegistration() { reset(); }

    void reset();
    bool isRegistered() const;

private:
    friend class FrameListeners;
    struct Entry;
    struct Registry;
    FrameRegistration(std::weak_ptr<Registry> registry, std::shared_ptr<Entry> entry)
        : registry_(std::move(registry)), entry_(std::move(entry)) {}

    std::weak_ptr<Registry> registry_;
    std::shared_ptr<Entry> entry_;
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
    using Entry = FrameRegistration::Entry;
    FrameRegistration add(FrameSlot slot, FrameRoute route, FrameListener* listener,
                          std::function<void(const ReceivedFrame&)> take);
    // The registrations of a slot that take frames, in registration order.
    std::vector<std::shared_ptr<Entry>> takersOf(FrameSlot slot, bool newestOnly) const;

    std::shared_ptr<FrameRegistration::Registry> registry_;
};

}  // namespace qm
