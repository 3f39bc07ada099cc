// The pairing against a device that does what devices on a real bus do, all of it together and at random: it answers
// late (after the request's wait, after the next request's echo), skips sends, sends replies again right after the
// next echo, sends stray copies of earlier replies, and gives two questions the same answer. The program's side asks
// as the link does: retries, the confirmation of an ambiguous answer, the wait for what a device still owes. Time
// is the line's own: every event has its place on one clock that nothing else moves, so every run of a seed is the
// same run. Whatever the device does, a request takes its own value or none; a device that behaves well is read.
#include "link/ReplyPairing.h"

#include "bus/DeviceAddresses.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <vector>

using namespace qm;
using namespace qmtest;
using Verdict = ReplyPairing::Verdict;

namespace {

constexpr quint8 kDevice = dev::kGt;
constexpr int kReplyWaitMs = 300;

// What the device does besides answering, and how the program asks.
enum class Repeat { Never, RightBeforeTheNextEcho, RightAfterTheNextEcho };
struct Habits {
    const char* name;
    int retries;
    int shortestDelayMs, longestDelayMs;  // from hearing a send to its reply
    int skipPercent = 0;                  // sends heard but never answered
    Repeat repeat = Repeat::Never;        // every reply sent once more
    bool wellBehaved = false;             // every request must be answered
    int programLagMs = 0;                 // a loaded program: reads what came after a deadline, writes late
};

// Five questions of one shape; the last three have one answer, as blank numbers do.
struct Question {
    BusRequest request;
    QByteArray value;
};

std::vector<Question> questions() {
    const auto reply = [](const char* data) { return replyToTester(kDevice, 0xA0, hexBytes(data)); };
    const char* const values[] = {"2B 34 39 31 37", "30 31 32 33 34", "20 20 20 20 20", "20 20 20 20 20",
                                  "20 20 20 20 20"};
    std::vector<Question> q;
    for (int i = 0; i < 5; ++i) {
        BusRequest r{.receiver = kDevice, .data = hexBytes("08 00") + char(0x10 + 0x20 * i) + char(0x0E),
                     .replyTo = dev::kTester, .replyCommand = 0xA0};
        r.replyLength = 10;
        q.push_back({r, reply(values[i])});
    }
    return q;
}

// The line: the program's writes and their echoes, the device's frames, in one order on one clock.
class SimulatedLine {
public:
    SimulatedLine(const Habits& habits, unsigned seed) : habits_(habits), random_(seed) {}

    // One request as the link makes it; the answer it takes, or none.
    QString trace_;
    std::optional<QByteArray> ask(const Question& q) {
        trace_ += QStringLiteral("ASK %1\n").arg(BytesToHex(q.request.data));
        const quint64 serial = pairing_.begin(q.request, false);
        // Frames judged by this request: from its start on.
        stack_.clear();
        collecting_ = true;
        while (pairing_.owes(kDevice, false)) {
            if (!deliverUntil(now_ + 10)) now_ += 10;
        }
        std::optional<QByteArray> taken;
        bool confirmedPastRetries = false;
        for (int n = 0;;) {
            write(serial, q.request);
            taken = waitForReply(serial, now_ + kReplyWaitMs);
            if (taken) {
                pairing_.answered(serial, *taken);
                break;
            }
            ++n;
            if (n > habits_.retries) {
                if (confirmedPastRetries || !pairing_.wantsConfirmation(serial)) break;
                confirmedPastRetries = true;
            }
        }
        pairing_.end(serial, kReplyWaitMs);
        collecting_ = false;
        return taken;
    }

private:
    QByteArray trueValue(const BusRequest& r) const {
        for (const Question& q : questions_)
            if (q.request.data == r.data) return q.value;
        return {};
    }

    struct Event {
        qint64 at;
        quint64 order;
        QByteArray frame;
        bool reply;  // a reply of its own (not a copy): it may be sent again
    };

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(int percent) { return percent > 0 && between(1, 100) <= percent; }

    void schedule(qint64 at, const QByteArray& frame, bool reply) {
        // A device answers in order: never before what it was given to send earlier.
        at = std::max(at, lastDue_ + 1);
        lastDue_ = at;
        events_.push_back({at, ++scheduled_, frame, reply});
    }

    // The program writes a send; its echo is on the line at once, the device hears it.
    void write(quint64 serial, const BusRequest& r) {
        if (habits_.programLagMs > 0) {
            const qint64 until = now_ + between(0, habits_.programLagMs);
            deliverUntil(until);
            now_ = std::max(now_, until);
        }
        const QByteArray frame = buildSerialPacket(r.sender, r.receiver, r.data, 1);
        pairing_.attemptSent(serial, frame, position_);
        // What the device holds for the program's next frame goes out right before or right after its echo.
        const std::vector<QByteArray> held = std::exchange(heldForNextEcho_, {});
        if (habits_.repeat == Repeat::RightBeforeTheNextEcho)
            for (const QByteArray& copy : held) hear(copy);
        hear(frame);
        if (habits_.repeat == Repeat::RightAfterTheNextEcho)
            for (const QByteArray& copy : held) hear(copy);
        if (chance(habits_.skipPercent)) return;
        schedule(now_ + between(habits_.shortestDelayMs, habits_.longestDelayMs), trueValue(r), true);
    }

    void hear(const QByteArray& frame) {
        trace_ += QStringLiteral("%1 %2%3\n").arg(now_ - 1'000'000).arg(collecting_ ? "" : "(between) ").arg(BytesToHex(frame));
        position_ += frame.size();
        StackedFrame placed = pairing_.heard(frame, frame, position_, false);
        if (collecting_) stack_.push_back(placed);
    }

    // Puts every device frame due up to `until` on the line, in order; false when none was due.
    bool deliverUntil(qint64 until) {
        bool any = false;
        for (;;) {
            auto next = std::min_element(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
                return a.at != b.at ? a.at < b.at : a.order < b.order;
            });
            if (next == events_.end() || next->at > until) break;
            const Event e = *next;
            events_.erase(next);
            now_ = std::max(now_, e.at);
            hear(e.frame);
            if (e.reply) {
                if (habits_.repeat != Repeat::Never) heldForNextEcho_.push_back(e.frame);
            }
            any = true;
        }
        return any;
    }
    std::optional<QByteArray> waitForReply(quint64 serial, qint64 deadline) {
        for (;;) {
            while (!stack_.empty()) {
                const StackedFrame f = stack_.front();
                const Verdict v = pairing_.judge(f, f.frame, serial);
                trace_ += QStringLiteral("   judged %1: %2\n").arg(BytesToHex(f.frame)).arg(int(v));
                EXPECT_NE(v, Verdict::Undecided) << "every echo is on the line at once";
                stack_.erase(stack_.begin());
                if (v == Verdict::Reply) { lastTurnTaken_ = false; return f.frame; }
            }
            if (pairing_.wantsConfirmation(serial)) { lastTurnTaken_ = false; return std::nullopt; }
            if (now_ >= deadline) {
                if (lastTurnTaken_ || habits_.programLagMs == 0) { lastTurnTaken_ = false; return std::nullopt; }
                // The program notices the deadline late and takes what came meanwhile in its last turn.
                lastTurnTaken_ = true;
                const qint64 until = now_ + between(0, habits_.programLagMs);
                deliverUntil(until);
                now_ = std::max(now_, until);
                continue;
            }
            // The next frame, or the deadline: what is due at the deadline is still judged in this wait.
            qint64 next = deadline;
            for (const Event& e : events_) next = std::min(next, e.at);
            if (!deliverUntil(next)) now_ = next;
        }
    }

    Habits habits_;
    std::mt19937 random_;
    const std::vector<Question> questions_ = questions();
    qint64 now_ = 1'000'000;
    ReplyPairing pairing_{ReplyPairing::kEchoBoundMs, [this] { return now_; }};
    std::vector<Event> events_;
    quint64 scheduled_ = 0;
    qint64 lastDue_ = 0;
    qint64 position_ = 0;
    std::vector<QByteArray> heldForNextEcho_;
    std::vector<StackedFrame> stack_;
    bool collecting_ = false;
    bool lastTurnTaken_ = false;
};

const Habits kHabits[] = {
    {.name = "WellBehavedNoRetries", .retries = 0, .shortestDelayMs = 5, .longestDelayMs = 120, .wellBehaved = true},
    {.name = "WellBehavedTwoRetries", .retries = 2, .shortestDelayMs = 5, .longestDelayMs = 120, .wellBehaved = true},
    // Answers every send after its wait and sends every reply again right after the next echo.
    {.name = "LateAndRepeatingNoRetries", .retries = 0, .shortestDelayMs = 320, .longestDelayMs = 600,
     .repeat = Repeat::RightAfterTheNextEcho},
    {.name = "LateAndRepeatingOneRetry", .retries = 1, .shortestDelayMs = 320, .longestDelayMs = 600,
     .repeat = Repeat::RightAfterTheNextEcho},
    {.name = "LateAndRepeatingTwoRetries", .retries = 2, .shortestDelayMs = 320, .longestDelayMs = 600,
     .repeat = Repeat::RightAfterTheNextEcho},
    {.name = "LateSkippingRepeating", .retries = 2, .shortestDelayMs = 320, .longestDelayMs = 600,
     .skipPercent = 20, .repeat = Repeat::RightAfterTheNextEcho},
    {.name = "LateRepeatingBeforeTheNextEcho", .retries = 2, .shortestDelayMs = 320, .longestDelayMs = 600,
     .repeat = Repeat::RightBeforeTheNextEcho},
    {.name = "InTimeRepeatingBeforeTheNextEcho", .retries = 0, .shortestDelayMs = 5, .longestDelayMs = 120,
     .repeat = Repeat::RightBeforeTheNextEcho},
    // A loaded program notices a deadline late and writes late, by up to 100 ms, past which the device answers.
    {.name = "LateRepeatingToALaggingProgramNoRetries", .retries = 0, .shortestDelayMs = 420, .longestDelayMs = 600,
     .repeat = Repeat::RightAfterTheNextEcho, .programLagMs = 100},
    {.name = "LateRepeatingToALaggingProgramOneRetry", .retries = 1, .shortestDelayMs = 420, .longestDelayMs = 600,
     .repeat = Repeat::RightAfterTheNextEcho, .programLagMs = 100},
    {.name = "LateRepeatingToALaggingProgramTwoRetries", .retries = 2, .shortestDelayMs = 420, .longestDelayMs = 600,
     .repeat = Repeat::RightAfterTheNextEcho, .programLagMs = 100},
    {.name = "WellBehavedToALaggingProgramTwoRetries", .retries = 2, .shortestDelayMs = 5, .longestDelayMs = 120,
     .wellBehaved = true, .programLagMs = 100},
    {.name = "SkippingNoRetries", .retries = 0, .shortestDelayMs = 5, .longestDelayMs = 120, .skipPercent = 20},
    {.name = "SkippingTwoRetries", .retries = 2, .shortestDelayMs = 5, .longestDelayMs = 120, .skipPercent = 20},
};

void PrintTo(const Habits& h, std::ostream* os) { *os << h.name; }

class ReplyPairingModel : public ::testing::TestWithParam<Habits> {};

}  // namespace

TEST_P(ReplyPairingModel, EachRequestTakesItsOwnValueOrNone) {
    const Habits& habits = GetParam();
    const std::vector<Question> asked = questions();
    int answered = 0, requests = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SimulatedLine line(habits, seed);
        std::mt19937 order(seed * 7919u);
        for (int i = 0; i < 12; ++i) {
            const Question& q = asked[std::size_t(std::uniform_int_distribution<int>(0, 4)(order))];
            const std::optional<QByteArray> taken = line.ask(q);
            ++requests;
            if (taken) {
                ++answered;
                ASSERT_EQ(BytesToHex(*taken), BytesToHex(q.value))
                    << line.trace_.toStdString() << "seed " << seed << ", request " << i << ": another question's value taken";
            } else if (habits.wellBehaved) {
                ADD_FAILURE() << "seed " << seed << ", request " << i << ": a well-behaved device went unanswered";
            }
        }
    }
    RecordProperty("answered", answered);
    RecordProperty("requests", requests);
}

INSTANTIATE_TEST_SUITE_P(Devices, ReplyPairingModel, ::testing::ValuesIn(kHabits),
                         [](const ::testing::TestParamInfo<Habits>& info) { return std::string(info.param.name); });
