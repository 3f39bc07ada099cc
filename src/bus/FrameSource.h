#pragma once
// Received frames as their takers see them. A taker (the live view, an emulator window, the PDC test, the script
// engine) adds a listener in its slot with its route as data and holds the returned handle; while it lives, the
// listener gets the frames its route lets through, in the slot order the link keeps. Windows reach the source
// through their requester (BusRequester::frameSource), as they reach the bus; the link implements it, tests record.
#include <QByteArray>
#include <QString>

#include <bitset>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class QObject;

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
    bool takes(const ReceivedFrame& frame) const {
        if (!frame.isFrame()) return senders.isAny() && receivers.isAny() && commands.isAny();
        return senders.contains(frame.sender()) && receivers.contains(frame.receiver()) &&
               commands.contains(frame.command());
    }
};

class FrameListener {
public:
    virtual ~FrameListener() = default;
    virtual void takeFrame(const ReceivedFrame& frame) = 0;
};

// A registration: the listener takes frames until the handle is reset or destroyed. Safe to outlive its source.
class FrameRegistration {
public:
    // What a source keeps of one registration.
    class Entry {
    public:
        virtual ~Entry() = default;
        // Takes the listener out of its source (when the source still exists); it is not called again.
        virtual void withdraw() = 0;
        virtual bool inSource() const = 0;
    };

    FrameRegistration() = default;
    explicit FrameRegistration(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    FrameRegistration(FrameRegistration&& other) noexcept = default;
    FrameRegistration& operator=(FrameRegistration&& other) noexcept {
        if (this != &other) {
            reset();
            entry_ = std::move(other.entry_);
        }
        return *this;
    }
    FrameRegistration(const FrameRegistration&) = delete;
    FrameRegistration& operator=(const FrameRegistration&) = delete;
    ~FrameRegistration() { reset(); }

    void reset() {
        if (const std::shared_ptr<Entry> entry = std::exchange(entry_, nullptr)) entry->withdraw();
    }
    bool isRegistered() const { return entry_ && entry_->inSource(); }

private:
    std::shared_ptr<Entry> entry_;
};

class FrameSource {
public:
    virtual ~FrameSource() = default;

    // The listener takes the frames its route lets through, in its slot's turn, while the handle lives.
    [[nodiscard]] virtual FrameRegistration addFrameListener(FrameSlot slot, FrameRoute route,
                                                             std::function<void(const ReceivedFrame&)> take) = 0;
    [[nodiscard]] virtual FrameRegistration addFrameListener(FrameSlot slot, FrameRoute route,
                                                             FrameListener& listener) = 0;
    // Logs and shows a frame (I/K form) as a received one is shown, without giving it to the takers.
    virtual void showFrame(const QByteArray& frame) = 0;
    // Calls `onSet` each time the bus protocol is set (the form of frames may change), while `context` lives.
    virtual void whenProtocolSet(QObject* context, std::function<void()> onSet) = 0;
};

}  // namespace qm
