// The pairing against a device that does what devices on a real bus do, all of it together and at random: it answers
// late (after the request's wait, after the next request's echo), skips sends, sends replies again right after the
// next echo, sends stray copies of earlier replies, and gives two questions the same answer; and it talks to other
// units all the time, as the radio of a real capture does, among the other units' talk. The program's side asks
// as the link does: retries, the confirmation of an ambiguous answer, the wait for what a device still owes. Time
// is the line's own: every event has its place on one clock that nothing else moves, so every run of a seed is the
// same run. Whatever the device does, a request takes its own value or none; a device that behaves well is read.
#include "link/ReplyPairing.h"

#include "bus/DeviceAddresses.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "support/Frames.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <utility>
#include <vector>

using namespace qm;
using namespace qmtest;
using Verdict = ReplyPairing::Verdict;

namespace {

// The radio: on a car the busiest sender, and the one most coding windows ask.
constexpr quint8 kDevice = 0x68;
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
    int echoLagMs = 0;                    // the program reads each echo this long after its write
    int changePercent = 0;                // before a request, a question's value changes
    int retryChangePercent = 0;           // before a retry, the question's value changes
    int nestedPercent = 0;                // a request to the same device starts inside another's wait
    int skipsOnce = -1;                   // the device ignores this send (counted from 0) and no other
    int skipsOneOfFirst = 0;              // the device ignores one of its first this many sends, chosen by the seed
    std::vector<unsigned> seeds = {};     // seeds past the ones every run takes that once showed a fault
    bool talks = true;                    // the unit and others talk among themselves, as on a car
};

// The frames of a real capture, in order: the unit's talk to other units and the others' own. None is for the
// tester.
const std::vector<QByteArray>& carTalk() {
    static const std::vector<QByteArray> frames = [] {
        std::vector<QByteArray> talk;
        for (const QByteArray& f : captureFrames(readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin"))))
            if (quint8(f[2]) != dev::kTester) talk.push_back(f);
        return talk;
    }();
    return frames;
}

// Five questions of one shape; the last three have one answer, as blank numbers do.
struct AskedQuestion {
    BusRequest request;
    QByteArray value;
};

QByteArray valueReply(const QByteArray& data) { return replyToTester(kDevice, 0xA0, data); }

std::vector<AskedQuestion> questions() {
    const char* const values[] = {"2B 34 39 31 37", "30 31 32 33 34", "20 20 20 20 20", "20 20 20 20 20",
                                  "20 20 20 20 20"};
    std::vector<AskedQuestion> q;
    for (int i = 0; i < 5; ++i) {
        BusRequest r{.receiver = kDevice, .data = hexBytes("08 00") + char(0x10 + 0x20 * i) + char(0x0E),
                     .replyTo = dev::kTester, .replyCommand = 0xA0};
        r.replyLength = 10;
        q.push_back({r, valueReply(hexBytes(values[i]))});
    }
    return q;
}

// The line: the program's writes and their echoes, the device's frames, in one order on one clock.
class SimulatedLine {
public:
    SimulatedLine(const Habits& habits, unsigned seed)
        : habits_(habits), random_(seed), talkRandom_(seed * 40503u),
          skipsOnce_(habits.skipsOneOfFirst > 0 ? int(seed % unsigned(habits.skipsOneOfFirst)) : habits.skipsOnce) {
        if (habits_.talks) {
            EXPECT_FALSE(carTalk().empty()) << "the capture is read";
            scheduleTalk();
        }
    }

    // One request as the link makes it, at the top level: before it, a question's value may change. Every
    // request made (nested ones too) is checked: it took a value the device gave one of its own sends, or none.
    void askTopLevel(std::size_t question) {
        if (chance(habits_.changePercent)) changeValue(std::size_t(between(0, int(questions_.size()) - 1)));
        ask(question);
    }
    // The device now gives `question` this value.
    void setValue(std::size_t question, const QByteArray& value) {
        heldBefore_[question].push_back(questions_[question].value);
        currentHeard_[question] = false;
        questions_[question].value = value;
    }

    struct Asked {
        std::size_t question;
        std::optional<QByteArray> taken;
        QByteArray value;  // the question's value when it was asked: what the device gives its sends
        std::vector<QByteArray> earlierValues;  // what the question held before it was asked
        std::vector<QByteArray> retryValues;    // what the device gave its retries, where the value changed
        int sends = 0;   // the sends the device heard and answered
        int writes = 0;  // every send the program wrote for it
        bool valueShared = false;  // another question holds or held the same value
        qint64 lineMs = 0;  // from its start to its end, the wait for what the device still owed first included
        std::optional<NoAnswer::Why> why;
        // When it began, the line had shown a copy (the device had sent more frames than it was sent requests) for
        // as long as the program accepts lateness: an answer taken before that may still be followed by the device's
        // own.
        bool copiesShown = false;
        // When it ended unanswered, the device had put a frame on the line.
        bool deviceHeard = false;
        // It took the value an earlier ask of its question was given after the device had put the question's value
        // of its own ask on the line: a copy taken while the device's own answer stood there.
        bool earlierOverALaterOne = false;
        // The device's own order put a reply to it on the line later than the program accepts: a frame it had to
        // send first held it up.
        bool heldPastTheBound = false;
    };
    std::vector<Asked> asked;
    QString trace;  // with QM_MODEL_TRACE set: the line as it ran

private:
    // The unit changes the question's value.
    void changeValue(std::size_t which) {
        AskedQuestion& changed = questions_[which];
        heldBefore_[which].push_back(changed.value);
        currentHeard_[which] = false;
        ++changes_;
        changed.value = valueReply(QByteArray("\x60\x61", 2) + char(changes_ >> 8) + char(changes_) + '\x01');
        note(QStringLiteral("Q%1 now %2").arg(which).arg(BytesToHex(changed.value)));
    }

    void note(const QString& text) {
        if (tracing_)
            trace += QStringLiteral("%1 %2%3\n").arg(now_ - 1'000'000, 7).arg(QString(depth_ * 2, u' '), text);
    }
    const bool tracing_ = qEnvironmentVariableIsSet("QM_MODEL_TRACE");

    void ask(std::size_t question) {
        const BusRequest& r = questions_[question].request;
        const std::size_t id = asked.size();
        asked.push_back({question, std::nullopt, questions_[question].value, heldBefore_[question]});
        asked.back().copiesShown = copyShownAt_ && now_ - *copyShownAt_ >= ReplyPairing::kLongestPaceMs;
        for (std::size_t other = 0; other < questions_.size(); ++other) {
            const std::vector<QByteArray>& held = heldBefore_[other];
            if (other != question && (questions_[other].value == questions_[question].value ||
                                      std::count(held.begin(), held.end(), questions_[question].value) > 0))
                asked.back().valueShared = true;
        }
        note(QStringLiteral("ask #%1 Q%2").arg(id).arg(question));
        const qint64 startedAt = now_;
        quint64 serial = pairing_.begin(r, false, kReplyWaitMs);
        ++depth_;
        // A late reply the device still owes to an ended request comes before this request's echo.
        runWhile([&] { return pairing_.owes(kDevice, false, &r); });
        std::optional<QByteArray> taken;
        for (;;) {
            const int waitMs = pairing_.replyWait(serial);
            write(id, serial, r);
            taken = waitForReply(serial, now_ + waitMs);
            if (taken) {
                pairing_.answered(serial, *taken);
                break;
            }
            const ReplyPairing::Next next = pairing_.unanswered(serial, habits_.retries);
            if (next == ReplyPairing::Next::GiveUp) break;
            note(QStringLiteral("unanswered -> %1").arg(int(next)));
            if (next == ReplyPairing::Next::WaitThenAskAgain) {
                pairing_.end(serial);
                const qint64 bound = now_ + ReplyPairing::kAccountedBoundMs;
                runWhile([&] { return !pairing_.accountsFor(kDevice, false) && now_ < bound; });
                serial = pairing_.begin(r, false, kReplyWaitMs, true);
                note(QStringLiteral("asked again"));
            }
        }
        pairing_.end(serial);
        --depth_;
        asked[id].taken = taken;
        std::vector<QByteArray>& given = givenToAsks_[question];
        const std::vector<QByteArray>& retried = asked[id].retryValues;
        asked[id].earlierOverALaterOne = taken && *taken != asked[id].value &&
                                         std::count(retried.begin(), retried.end(), *taken) == 0 &&
                                         currentHeard_[question] && questions_[question].value == asked[id].value &&
                                         std::count(given.begin(), given.end(), *taken) > 0;
        given.push_back(asked[id].value);
        given.insert(given.end(), retried.begin(), retried.end());
        asked[id].lineMs = now_ - startedAt;
        note(QStringLiteral("#%1 took %2").arg(id).arg(taken ? BytesToHex(*taken) : QStringLiteral("nothing")));
        if (!taken) {
            // The box asks why: a late reply still owed is waited for.
            runWhile([&] { return pairing_.owes(kDevice, false); });
            asked[id].why = pairing_.lastUnanswered()->answer.why;
            asked[id].deviceHeard = deviceFrames_ > 0;
        }
    }

    enum class Kind { Reply, Talk, Stream };
    struct Event {
        qint64 at;
        quint64 order;
        QByteArray frame;
        Kind kind;  // a reply of its own may be sent again; talk and the stream go to other units
        std::size_t question;
    };

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(int percent) { return percent > 0 && between(1, 100) <= percent; }

    // Returns when the frame goes out.
    qint64 schedule(qint64 at, const QByteArray& frame, std::size_t question) {
        // A device answers in order: never before what it was given to send earlier.
        at = std::max(at, lastDue_ + 1);
        lastDue_ = at;
        // Often with a frame of its own to another unit right before the reply.
        if (habits_.talks && talkChance(50)) events_.push_back({at, ++scheduled_, nextTalk(true), Kind::Talk, 0});
        events_.push_back({at, ++scheduled_, frame, Kind::Reply, question});
        return at;
    }

    // The next frame of the capture's talk; `ownOnly`: the next the unit sent, as its own.
    QByteArray nextTalk(bool ownOnly) {
        const std::vector<QByteArray>& talk = carTalk();
        for (;;) {
            QByteArray f = talk[talkAt_++ % talk.size()];
            if (quint8(f[0]) == kDevice || !ownOnly) return f;
        }
    }
    // The talk on the line goes on, a frame every few tens of milliseconds.
    void scheduleTalk() {
        events_.push_back({now_ + std::uniform_int_distribution<int>(20, 300)(talkRandom_), ++scheduled_,
                           nextTalk(false), Kind::Stream, 0});
    }
    bool talkChance(int percent) { return std::uniform_int_distribution<int>(1, 100)(talkRandom_) <= percent; }

    // The program writes a send; its echo is on the line at once, the device hears it.
    void write(std::size_t id, quint64 serial, const BusRequest& r) {
        if (habits_.programLagMs > 0) {
            const qint64 until = now_ + between(0, habits_.programLagMs);
            deliverUntil(until);
            now_ = std::max(now_, until);
        }
        const QByteArray frame = buildSerialPacket(r.sender, r.receiver, r.data, 1);
        ++asked[id].writes;
        pairing_.attemptSent(serial, frame, position_, now_);
        note(QStringLiteral("write #%1 (wait %2)").arg(id).arg(pairing_.replyWait(serial)));
        const qint64 writtenAt = now_;
        if (habits_.echoLagMs > 0) {
            deliverUntil(now_ + habits_.echoLagMs);
            now_ = std::max(now_, writtenAt + habits_.echoLagMs);
        }
        // What the device holds for the program's next frame goes out right before or right after its echo.
        const std::vector<QByteArray> held = std::exchange(heldForNextEcho_, {});
        if (habits_.repeat == Repeat::RightBeforeTheNextEcho)
            for (const QByteArray& copy : held) hear(copy);
        hear(frame);
        if (habits_.repeat == Repeat::RightAfterTheNextEcho)
            for (const QByteArray& copy : held) hear(copy);
        deviceFrames_ += int(held.size());
        if (!copyShownAt_ && deviceFrames_ > sends_ + 1) copyShownAt_ = now_;
        const int send = sends_++;
        if (send == skipsOnce_ || chance(habits_.skipPercent)) {
            note(QStringLiteral("(device skips it)"));
            return;
        }
        QByteArray value = asked[id].value;
        if (asked[id].sends++ > 0 && chance(habits_.retryChangePercent)) {
            changeValue(asked[id].question);
            value = questions_[asked[id].question].value;
            asked[id].retryValues.push_back(value);
        }
        if (schedule(writtenAt + between(habits_.shortestDelayMs, habits_.longestDelayMs), value, asked[id].question) >
            now_ + ReplyPairing::kLongestPaceMs)
            asked[id].heldPastTheBound = true;
    }

    void hear(const QByteArray& frame) {
        position_ += frame.size();
        StackedFrame placed = pairing_.heard(frame, frame, position_, false, now_);
        if (tracing_) {
            const QString settles = placed.settles ? QStringLiteral(" -> serial %1 attempt %2")
                                                         .arg(placed.settles->request.value_or(0))
                                                         .arg(placed.settles->attempt)
                                                   : QString();
            note(QStringLiteral("heard %1%2").arg(BytesToHex(frame), settles));
        }
        if (depth_ > 0) stack_.push_back(placed);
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
            // The program finds the line quiet until the frame comes: it reads it as it comes.
            pairing_.lineQuiet();
            hear(e.frame);
            any = true;
            if (e.kind == Kind::Stream) scheduleTalk();
            if (e.kind != Kind::Reply) continue;
            if (questions_[e.question].value == e.frame) currentHeard_[e.question] = true;
            if (++deviceFrames_ > sends_ && !copyShownAt_) copyShownAt_ = now_;
            if (habits_.repeat != Repeat::Never) heldForNextEcho_.push_back(e.frame);
        }
        return any;
    }

    // The line runs, 10 ms a turn, while `condition` holds; the line is quiet between frames.
    template <typename Condition>
    void runWhile(Condition condition) {
        while (condition()) {
            if (!deliverUntil(now_ + 10)) now_ += 10;
            pairing_.lineQuiet();
        }
    }

    std::optional<QByteArray> waitForReply(quint64 serial, qint64 deadline) {
        // Frames left at the front for a request this one interrupted are not judged again.
        std::size_t left = 0;
        std::optional<QByteArray> tentative;
        bool nested = depth_ > 1;
        for (;;) {
            left = std::min(left, stack_.size());
            while (left < stack_.size()) {
                const StackedFrame f = stack_[left];
                const Verdict v = pairing_.judge(f, f.frame, serial);
                note(QStringLiteral("  judged %1 by serial %2: %3").arg(BytesToHex(f.frame)).arg(serial).arg(int(v)));
                EXPECT_NE(v, Verdict::Undecided) << "every echo is on the line at once";
                if (v == Verdict::ForOtherRequest) {
                    ++left;
                    continue;
                }
                stack_.erase(stack_.begin() + std::ptrdiff_t(left));
                if (v == Verdict::Tentative) tentative = f.frame;
                if (v == Verdict::Reply) {
                    lastTurnTaken_ = false;
                    return f.frame;
                }
                if (v == Verdict::TooLate) {
                    lastTurnTaken_ = false;
                    return std::nullopt;
                }
            }
            if (pairing_.wantsConfirmation(serial) && !pairing_.waitsOutItsAttempts(serial) && !tentative) {
                lastTurnTaken_ = false;
                return std::nullopt;
            }
            // A tentative answer is decided only once the device's own answer could have come.
            if (const std::optional<qint64> decided = pairing_.tentativeDecidedAt(serial))
                deadline = std::max(deadline, *decided);
            if (now_ >= deadline) {
                if (lastTurnTaken_ || habits_.programLagMs == 0) {
                    lastTurnTaken_ = false;
                    if (tentative && pairing_.tentativeHolds(serial)) return tentative;
                    return std::nullopt;
                }
                // The program notices the deadline late and takes what came meanwhile in its last turn.
                lastTurnTaken_ = true;
                const qint64 until = now_ + between(0, habits_.programLagMs);
                deliverUntil(until);
                now_ = std::max(now_, until);
                continue;
            }
            // Another request to the device starts in this wait (a poll's tick, a window's own request).
            if (!nested && chance(habits_.nestedPercent)) {
                nested = true;
                ask(std::size_t(between(0, int(questions_.size()) - 1)));
                continue;
            }
            // The next frame, or the deadline: what is due at the deadline is still judged in this wait.
            qint64 next = deadline;
            if (habits_.nestedPercent > 0) next = std::min(next, now_ + 50);
            for (const Event& e : events_) next = std::min(next, e.at);
            if (!deliverUntil(next)) now_ = next;
            pairing_.lineQuiet();
        }
    }

    Habits habits_;
    std::mt19937 random_;
    std::mt19937 talkRandom_;  // apart from the device's own habits: a seed runs the same line with talk or without
    std::size_t talkAt_ = 0;
    int skipsOnce_;
    std::map<std::size_t, bool> currentHeard_;  // by question: the device put its current value on the line
    std::map<std::size_t, std::vector<QByteArray>> givenToAsks_;  // by question: the values its asks were given
    std::vector<AskedQuestion> questions_ = questions();
    int changes_ = 0;
    int sends_ = 0;
    int depth_ = 0;
    qint64 now_ = 1'000'000;
    ReplyPairing pairing_{ReplyPairing::kEchoBoundMs, [this] { return now_; }};
    std::vector<Event> events_;
    quint64 scheduled_ = 0;
    qint64 lastDue_ = 0;
    qint64 position_ = 0;
    std::vector<QByteArray> heldForNextEcho_;
    int deviceFrames_ = 0;
    std::optional<qint64> copyShownAt_;  // when the device had first sent more frames than it was sent requests
    std::map<std::size_t, std::vector<QByteArray>> heldBefore_;  // by question
    std::vector<StackedFrame> stack_;
    bool lastTurnTaken_ = false;
};

const Habits kHabits[] = {
    {.name = "WellBehavedNoRetries", .retries = 0, .shortestDelayMs = 5, .longestDelayMs = 120, .wellBehaved = true},
    {.name = "WellBehavedOneRetry", .retries = 1, .shortestDelayMs = 5, .longestDelayMs = 120, .wellBehaved = true},
    {.name = "WellBehavedTwoRetries", .retries = 2, .shortestDelayMs = 5, .longestDelayMs = 120, .wellBehaved = true},
    // Answers every send after its wait and sends every reply again right after the next echo.
    {.name = "LateAndRepeatingNoRetries", .retries = 0, .shortestDelayMs = 320, .longestDelayMs = 600,
     .repeat = Repeat::RightAfterTheNextEcho},
    {.name = "LateAndRepeatingOneRetry", .retries = 1, .shortestDelayMs = 320, .longestDelayMs = 600,
     .repeat = Repeat::RightAfterTheNextEcho},
    {.name = "LateAndRepeatingTwoRetries", .retries = 2, .shortestDelayMs = 320, .longestDelayMs = 600,
     .repeat = Repeat::RightAfterTheNextEcho},
    {.name = "LateSkippingRepeating", .retries = 2, .shortestDelayMs = 320, .longestDelayMs = 600,
     .skipPercent = 20, .repeat = Repeat::RightAfterTheNextEcho,
     .seeds = {1047, 2473, 7085, 15241, 25362, 26450, 41310, 46771, 52585, 52879, 59811, 60663, 87543}},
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
    // A slow unit: every send answered once, after the wait, nothing else.
    {.name = "SlowNoRetries", .retries = 0, .shortestDelayMs = 400, .longestDelayMs = 450},
    {.name = "SlowTwoRetries", .retries = 2, .shortestDelayMs = 400, .longestDelayMs = 450, .wellBehaved = true},
    // A unit that answers at once but ignores one send early on.
    {.name = "LosesOneSendTwoRetries", .retries = 2, .shortestDelayMs = 5, .longestDelayMs = 8, .wellBehaved = true,
     .skipsOnce = 2},
    // Values that change between requests: each request takes the value the device gave one of its own sends.
    {.name = "SlowChangingNoRetries", .retries = 0, .shortestDelayMs = 400, .longestDelayMs = 450,
     .changePercent = 40},
    {.name = "SlowChangingTwoRetries", .retries = 2, .shortestDelayMs = 400, .longestDelayMs = 450,
     .wellBehaved = true, .changePercent = 40},
    // Later still, within the longest lateness the program accepts: every send answered once, 1.5 to 2.5 s after it.
    {.name = "VeryLateChangingNoRetries", .retries = 0, .shortestDelayMs = 1500, .longestDelayMs = 2500,
     .changePercent = 40},
    {.name = "VeryLateChangingTwoRetries", .retries = 2, .shortestDelayMs = 1500, .longestDelayMs = 2500,
     .changePercent = 40},
    {.name = "LateAndRepeatingChangingTwoRetries", .retries = 2, .shortestDelayMs = 320, .longestDelayMs = 600,
     .repeat = Repeat::RightAfterTheNextEcho, .changePercent = 40,
     .seeds = {3173, 5398, 5435, 6209, 8463, 8466, 8937, 9079, 11035, 11980, 13746, 14868, 14949, 15294, 15484, 15824,
               16113, 17803, 19606, 19829, 24489}},
    {.name = "LateRepeatingBeforeTheNextEchoChanging", .retries = 2, .shortestDelayMs = 320, .longestDelayMs = 600,
     .repeat = Repeat::RightBeforeTheNextEcho, .changePercent = 40},
    {.name = "InTimeRepeatingBeforeTheNextEchoChanging", .retries = 0, .shortestDelayMs = 5, .longestDelayMs = 120,
     .repeat = Repeat::RightBeforeTheNextEcho, .changePercent = 40},
    {.name = "LateRepeatingToALaggingProgramChanging", .retries = 2, .shortestDelayMs = 420, .longestDelayMs = 600,
     .repeat = Repeat::RightAfterTheNextEcho, .programLagMs = 100, .changePercent = 40,
     .seeds = {21635, 44266, 52395, 67202, 73044, 98528}},
    {.name = "SkippingChangingTwoRetries", .retries = 2, .shortestDelayMs = 5, .longestDelayMs = 120,
     .skipPercent = 20, .changePercent = 40},
    // Every send answered once, in order, about a second late: an answered request's other sends are still owed
    // their answers when the next request goes out.
    {.name = "SecondLateChangingOneRetry", .retries = 1, .shortestDelayMs = 950, .longestDelayMs = 1300,
     .changePercent = 40},
    {.name = "SecondLateChangingTwoRetries", .retries = 2, .shortestDelayMs = 950, .longestDelayMs = 1300,
     .changePercent = 40},
    // A second or more late, and the unit changes a value between two sends of one request: the retry's answer
    // differs from the first send's, and is still owed when the next request goes out.
    {.name = "VeryLateChangingBetweenSendsOneRetry", .retries = 1, .shortestDelayMs = 1000,
     .longestDelayMs = 2500, .changePercent = 40, .retryChangePercent = 30,
     .seeds = {2539, 5416, 5456, 5550, 6017, 7181, 15546, 18200, 22762, 45032, 46306, 74067, 75708, 97884}},
    {.name = "VeryLateChangingBetweenSendsTwoRetries", .retries = 2, .shortestDelayMs = 1000,
     .longestDelayMs = 2500, .changePercent = 40, .retryChangePercent = 30, .seeds = {2540, 5924, 6017, 19232}},
    // A lateness that varies anywhere within the longest the program accepts.
    {.name = "AnyLatenessChangingNoRetries", .retries = 0, .shortestDelayMs = 5, .longestDelayMs = 2500,
     .changePercent = 40},
    {.name = "AnyLatenessChangingOneRetry", .retries = 1, .shortestDelayMs = 5, .longestDelayMs = 2500,
     .changePercent = 40, .seeds = {969, 2375, 11163}},
    {.name = "AnyLatenessChangingTwoRetries", .retries = 2, .shortestDelayMs = 5, .longestDelayMs = 2500,
     .changePercent = 40, .seeds = {6779}},
    // Any lateness within the bound, and the unit changes a value between two sends of one request.
    {.name = "AnyLatenessChangingBetweenSendsOneRetry", .retries = 1, .shortestDelayMs = 5, .longestDelayMs = 2500,
     .changePercent = 40, .retryChangePercent = 30, .seeds = {135}},
    {.name = "AnyLatenessChangingBetweenSendsTwoRetries", .retries = 2, .shortestDelayMs = 5, .longestDelayMs = 2500,
     .changePercent = 40, .retryChangePercent = 30, .seeds = {90, 238, 858, 1264, 1552, 1823, 2303, 2875}},
    // Late, and every reply sent again right after the next echo.
    {.name = "VeryLateRepeatingChangingNoRetries", .retries = 0, .shortestDelayMs = 1500, .longestDelayMs = 2500,
     .repeat = Repeat::RightAfterTheNextEcho, .changePercent = 40},
    {.name = "VeryLateRepeatingChangingTwoRetries", .retries = 2, .shortestDelayMs = 1500, .longestDelayMs = 2500,
     .repeat = Repeat::RightAfterTheNextEcho, .changePercent = 40},
    {.name = "AnyLatenessRepeatingChangingNoRetries", .retries = 0, .shortestDelayMs = 5, .longestDelayMs = 2500,
     .repeat = Repeat::RightAfterTheNextEcho, .changePercent = 40, .seeds = {2638, 6038, 8042, 80162}},
    // A copy of an old value right after the echo, the own answer taken by an earlier send of the same question.
    {.name = "AnyLatenessRepeatingChangingTwoRetries", .retries = 2, .shortestDelayMs = 5, .longestDelayMs = 2500,
     .repeat = Repeat::RightAfterTheNextEcho, .changePercent = 40,
     .seeds = {900, 3547, 12532, 17640, 53994, 59341, 60733, 70920}},
    // Later than the program accepts: never another question's value.
    {.name = "PastTheBoundChangingNoRetries", .retries = 0, .shortestDelayMs = 2600, .longestDelayMs = 4000,
     .changePercent = 40},
    // Some answers within the bound, some past it.
    {.name = "AcrossTheBoundChangingNoRetries", .retries = 0, .shortestDelayMs = 2000, .longestDelayMs = 3500,
     .changePercent = 40},
    {.name = "PastTheBoundChangingTwoRetries", .retries = 2, .shortestDelayMs = 2600, .longestDelayMs = 4000,
     .changePercent = 40},
    // A request to the same device starts inside another's wait. Where the device skips sends or answers late,
    // two questions with one answer cannot be told apart by the line; a bus job never lets that happen.
    {.name = "WellBehavedNested", .retries = 2, .shortestDelayMs = 5, .longestDelayMs = 120, .wellBehaved = true,
     .nestedPercent = 30},
    {.name = "WellBehavedNestedChanging", .retries = 0, .shortestDelayMs = 5, .longestDelayMs = 120,
     .wellBehaved = true, .changePercent = 40, .nestedPercent = 30},
};

void PrintTo(const Habits& h, std::ostream* os) { *os << h.name; }

// Twelve questions, each chosen by the seed.
void askTwelve(SimulatedLine& line, unsigned seed) {
    std::mt19937 order(seed * 7919u);
    for (int i = 0; i < 12; ++i) line.askTopLevel(std::size_t(std::uniform_int_distribution<int>(0, 4)(order)));
}

// A request took the value its question held when it was asked, or nothing.
// The value the device gave one of the request's sends.
bool givenToItsSends(const SimulatedLine::Asked& a, const QByteArray& taken) {
    return taken == a.value || std::count(a.retryValues.begin(), a.retryValues.end(), taken) > 0;
}
bool ownValueOrNone(const SimulatedLine::Asked& a) { return !a.taken || givenToItsSends(a, *a.taken); }

class ReplyPairingModel : public ::testing::TestWithParam<Habits> {};

}  // namespace

TEST_P(ReplyPairingModel, EachRequestTakesItsOwnValueOrNone) {
    const Habits& habits = GetParam();
    // A device that answers every send it hears: a request it leaves without an answer is never "no response".
    const bool answersEverySend = habits.skipPercent == 0 && habits.skipsOnce < 0 && habits.skipsOneOfFirst == 0;
    const bool pastTheBound = habits.longestDelayMs > ReplyPairing::kLongestPaceMs;
    int answered = 0, requests = 0;
    // QM_MODEL_SEED runs one seed alone, with QM_MODEL_TRACE its line printed; QM_MODEL_SEEDS runs more than 400.
    const unsigned only = qEnvironmentVariableIntValue("QM_MODEL_SEED");
    const unsigned count = std::max(400u, unsigned(qEnvironmentVariableIntValue("QM_MODEL_SEEDS")));
    std::vector<unsigned> seeds;
    for (unsigned seed = 1; !only && seed <= count; ++seed) seeds.push_back(seed);
    for (const unsigned seed : habits.seeds)
        if (!only && seed > count) seeds.push_back(seed);
    if (only) seeds.push_back(only);
    for (const unsigned seed : seeds) {
        SimulatedLine line(habits, seed);
        askTwelve(line, seed);
        for (std::size_t i = 0; i < line.asked.size(); ++i) {
            const SimulatedLine::Asked& a = line.asked[i];
            ++requests;
            if (a.taken) {
                ++answered;
                // Past the longest lateness the program accepts, a device's answer may come after the program
                // stopped waiting for it: the question's earlier value is what the line cannot rule out.
                // A copy the line has not shown yet, the device having sent no more frames than it was sent
                // requests, is on the line what a prompt answer repeating an earlier value is: it is taken as one,
                // and the device's own answer that follows may land in the next request's turn.
                const bool copyNotShown = habits.repeat != Repeat::Never && !a.copiesShown;
                const bool ownOrEarlier = givenToItsSends(a, *a.taken) || copyNotShown ||
                                          (pastTheBound && std::count(a.earlierValues.begin(), a.earlierValues.end(),
                                                                      *a.taken) > 0);
                EXPECT_TRUE(ownOrEarlier) << line.trace.toStdString() << "seed " << seed << ", request " << i
                                          << ": took " << BytesToHex(*a.taken).toStdString()
                                          << (pastTheBound ? ", never a value of its question"
                                                           : ", not the question's value when it was asked")
                                          << (a.copiesShown ? " (copies shown)" : " (no copy shown)");
                EXPECT_FALSE(!pastTheBound && !copyNotShown && a.earlierOverALaterOne)
                    << line.trace.toStdString() << "seed " << seed << ", request " << i << ": took "
                    << BytesToHex(*a.taken).toStdString() << ", an earlier value, where its own stood on the line";
                continue;
            }
            // Within the longest lateness accepted, no frame of the device could only be later than that.
            EXPECT_TRUE(pastTheBound || a.heldPastTheBound || a.why != NoAnswer::Why::TooLate)
                << line.trace.toStdString() << "seed " << seed << ", request " << i
                << ": said to have answered later than the program waits";
            if (habits.wellBehaved) {
                ADD_FAILURE() << line.trace.toStdString() << "seed " << seed << ", request " << i
                              << ": a well-behaved device went unanswered";
            } else if (answersEverySend && (!pastTheBound || a.deviceHeard)) {
                // Later than the program waits, the first answer comes after the request's box: until then the
                // device is silent as far as the line shows.
                EXPECT_NE(a.why, NoAnswer::Why::Silent) << line.trace.toStdString() << "seed " << seed << ", request "
                                                        << i << ": the device answered, late or more than once";
            }
        }
    }
    RecordProperty("answered", answered);
    RecordProperty("requests", requests);
}

INSTANTIATE_TEST_SUITE_P(Devices, ReplyPairingModel, ::testing::ValuesIn(kHabits),
                         [](const ::testing::TestParamInfo<Habits>& info) { return std::string(info.param.name); });

// A device that answers every send 450 ms after its echo and sends every reply once more right after the next echo,
// asked with two retries: Q0 is read as V and Q3 as B; Q0's value becomes B; Q2, whose value is V, ends without an
// answer. Q0 asked again meets the repeat of V right after its echo and the device's own B later in the same wait:
// two frames that differ, whatever was remembered of either, so neither is taken, least of all V.
TEST(ReplyPairingModelRow, ACopyAndTheOwnAnswerInOneWaitLeaveTheRequestUnanswered) {
    const QByteArray v = valueReply(hexBytes("2B 34 39 31 37")), b = valueReply(hexBytes("20 20 20 20 20"));
    SimulatedLine line({.name = "Late450Repeating", .retries = 2, .shortestDelayMs = 450, .longestDelayMs = 450,
                        .repeat = Repeat::RightAfterTheNextEcho},
                       1);
    line.setValue(0, v);
    line.setValue(2, v);
    line.setValue(3, b);
    line.askTopLevel(0);
    line.askTopLevel(3);
    line.setValue(0, b);
    line.askTopLevel(2);
    line.askTopLevel(0);
    ASSERT_EQ(line.asked.size(), 4u);
    EXPECT_EQ(line.asked[0].taken, v) << line.trace.toStdString();
    EXPECT_EQ(line.asked[1].taken, b) << line.trace.toStdString();
    EXPECT_NE(line.asked[3].taken, v) << line.trace.toStdString();
}

// A device that answers every send once, in order, about 1.1 s after it heard it, with no copies, to a program that
// waits 300 ms and sends twice more, reading each echo 60 ms after its write or at once: a request answered by its
// first send's late answer still has two sends owed theirs when the next request goes out. Q3 is read as A and Q0
// as B; Q0 now holds C and is asked again, then Q1: each request takes its own value or none.
TEST(ReplyPairingModelRow, AnAnsweredRequestsOtherSendsKeepTheirTurnsAsLongAsTheProgramAcceptsLateness) {
    for (const int echoLagMs : {60, 0}) {
        SCOPED_TRACE(echoLagMs > 0 ? "echoes read 60 ms after the write" : "echoes read at once");
        SimulatedLine line({.name = "Late1100", .retries = 2, .shortestDelayMs = 1100, .longestDelayMs = 1150,
                            .echoLagMs = echoLagMs},
                           1);
        line.setValue(3, valueReply(hexBytes("33 20 20 20 43")));
        line.setValue(0, valueReply(hexBytes("20 20 20 20 20")));
        line.askTopLevel(3);
        line.askTopLevel(0);
        line.setValue(0, valueReply(hexBytes("34 20 20 20 44")));
        line.askTopLevel(0);
        line.askTopLevel(1);
        for (const SimulatedLine::Asked& a : line.asked) EXPECT_TRUE(ownValueOrNone(a)) << line.trace.toStdString();
        EXPECT_TRUE(line.asked[2].taken) << line.trace.toStdString() << "once its pace is known, the device is read";
    }
}

// A device that answers every send 3.0 s after it heard it, later than the program waits, asked Q1 then Q2: Q1's
// answer comes after Q2's echo, in the turn of Q1's send, and Q2 never takes it. Q2's box says the device answered
// later than the program waits. With retries, Q1's first answer comes 2.4 s after its last retry's echo: the line
// cannot tell it from that retry's answer, late but within the bound, and Q1's box says the device answered late.
TEST(ReplyPairingModelRow, PastTheLongestLatenessNoRequestTakesAnotherQuestionsAnswer) {
    for (const int retries : {0, 2}) {
        SCOPED_TRACE(retries);
        SimulatedLine line(
            {.name = "Late3000", .retries = retries, .shortestDelayMs = 3000, .longestDelayMs = 3000}, 1);
        line.askTopLevel(1);
        line.askTopLevel(2);
        line.askTopLevel(1);
        for (std::size_t i = 0; i < line.asked.size(); ++i) {
            const SimulatedLine::Asked& a = line.asked[i];
            EXPECT_TRUE(ownValueOrNone(a)) << line.trace.toStdString();
            if (!a.taken && a.deviceHeard) {
                EXPECT_EQ(a.why, i == 0 && retries > 0 ? NoAnswer::Why::Late : NoAnswer::Why::TooLate)
                    << line.trace.toStdString();
            }
        }
        EXPECT_FALSE(line.asked[1].taken && line.asked[1].taken == line.asked[0].value) << line.trace.toStdString();
    }
}

// A lateness that varies from 5 to 2,500 ms, one retry, values that change: the line as it ran with seed 2375, where
// request 4 asked Q2 and once took Q0's new value.
TEST(ReplyPairingModelRow, ALatenessThatVariesWithinTheBoundNeverGivesAnotherQuestionsValue) {
    SimulatedLine line({.name = "AnyLatenessChangingOneRetry", .retries = 1, .shortestDelayMs = 5,
                        .longestDelayMs = 2500, .changePercent = 40},
                       2375);
    askTwelve(line, 2375);
    for (const SimulatedLine::Asked& a : line.asked) EXPECT_TRUE(ownValueOrNone(a)) << line.trace.toStdString();
}

namespace {

// What the requests of a profile took over many seeds, counted.
struct Tally {
    long requests = 0, answered = 0, earlierValue = 0, otherValue = 0, tooLate = 0, silent = 0, late = 0, unclear = 0;
    // The most requests of one line that found nothing come, and that ended neither so nor too late.
    int silentInALine = 0, neitherInALine = 0;
    // The requests made once the device's pace could be known (from the fourth of a seed on), whose value no other
    // question held: their sends and time.
    long paced = 0, pacedWrites = 0;
    qint64 pacedLineMs = 0, pacedLongestMs = 0;
    double answeredShare() const { return requests ? 100.0 * answered / requests : 0; }
};

Tally tallyOf(const Habits& habits, unsigned seeds) {
    Tally t;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        SimulatedLine line(habits, seed);
        askTwelve(line, seed);
        int silent = 0, neither = 0;
        for (std::size_t i = 0; i < line.asked.size(); ++i) {
            const SimulatedLine::Asked& a = line.asked[i];
            ++t.requests;
            silent += !a.taken && a.why == NoAnswer::Why::Silent;
            neither += a.taken || (a.why != NoAnswer::Why::Silent && a.why != NoAnswer::Why::TooLate);
            if (i >= 3 && !a.valueShared) {
                ++t.paced;
                t.pacedWrites += a.writes;
                t.pacedLineMs += a.lineMs;
                t.pacedLongestMs = std::max(t.pacedLongestMs, a.lineMs);
            }
            if (!a.taken) {
                t.tooLate += a.why == NoAnswer::Why::TooLate;
                t.silent += a.why == NoAnswer::Why::Silent;
                t.late += a.why == NoAnswer::Why::Late || a.why == NoAnswer::Why::NotInTime;
                t.unclear += a.why == NoAnswer::Why::Unclear;
                continue;
            }
            ++t.answered;
            if (givenToItsSends(a, *a.taken)) continue;
            if (std::count(a.earlierValues.begin(), a.earlierValues.end(), *a.taken) > 0)
                ++t.earlierValue;
            else
                ++t.otherValue;
        }
        t.silentInALine = std::max(t.silentInALine, silent);
        t.neitherInALine = std::max(t.neitherInALine, neither);
    }
    return t;
}

}  // namespace

// A device that answers every send it hears once, in order, at one lateness from 0.3 to 3.0 s, its values changing
// between requests, with 0, 1 or 2 retries, and the same device ignoring its first send or one of its first nine. No
// request takes a value its sends were not given. Within the longest lateness accepted, the device is never said to
// have answered later than that, and once its pace is known each request whose value no other question holds goes
// out once and is taken as its answer comes. Past it, no request takes another value than its own, every request
// goes out once, and all but one of a line (two, where the device ignored a send) end in the box that says the device
// answered too late or, before the device had answered anything, that nothing came: the answer to a first send that
// comes within the longest lateness after a retry's echo may be that retry's, late.
TEST(ReplyPairingModelTable, ATrulyAnsweringDeviceIsReadAtItsPace) {
    const unsigned seeds = std::max(100u, unsigned(qEnvironmentVariableIntValue("QM_MODEL_SEEDS")) / 4);
    const bool print = qEnvironmentVariableIsSet("QM_MODEL_TABLE");
    constexpr int kSpreadMs = 50;
    // The sends ignored: none, the first, one of the first nine.
    const struct {
        const char* name;
        int skipsOnce, skipsOneOfFirst;
    } ignoring[] = {{"", -1, 0}, {", the first send ignored", 0, 0}, {", one of the first nine ignored", -1, 9}};
    for (const int lateMs : {300, 400, 700, 1100, 1600, 2000, 2200, 2450, 2600, 3000}) {
        for (const int retries : {0, 1, 2}) {
            for (const auto& ignored : ignoring) {
                const bool skipsOnce = ignored.skipsOnce >= 0 || ignored.skipsOneOfFirst > 0;
                const std::string name =
                    std::to_string(lateMs) + " ms, ComRetries " + std::to_string(retries) + ignored.name;
                SCOPED_TRACE(name);
                const Habits habits{.name = "Table", .retries = retries, .shortestDelayMs = lateMs,
                                    .longestDelayMs = lateMs + kSpreadMs, .changePercent = 40,
                                    .skipsOnce = ignored.skipsOnce, .skipsOneOfFirst = ignored.skipsOneOfFirst};
                const Tally t = tallyOf(habits, seeds);
                if (print) {
                    std::printf("%-50s answered %5.1f %%  earlier %ld  other %ld  too late %ld  silent %ld  late %ld  "
                                "unclear %ld  paced: %.2f sends %.0f ms, at most %lld ms\n",
                                name.c_str(), t.answeredShare(), t.earlierValue, t.otherValue, t.tooLate, t.silent,
                                t.late, t.unclear,
                                double(t.pacedWrites) / t.paced, double(t.pacedLineMs) / t.paced, t.pacedLongestMs);
                }
                EXPECT_EQ(t.otherValue, 0);
                EXPECT_EQ(t.earlierValue, 0);
                if (lateMs + kSpreadMs > ReplyPairing::kLongestPaceMs) {
                    EXPECT_LE(t.neitherInALine, skipsOnce ? 2 : 1);
                    EXPECT_LE(t.silentInALine, skipsOnce ? 2 : 1)
                        << "only the first request of a line, and the first after an ignored send, may find nothing "
                           "come";
                    if (!skipsOnce) {
                        EXPECT_EQ(t.pacedWrites, t.paced);
                    }
                    continue;
                }
                EXPECT_EQ(t.tooLate, 0);
                if (!skipsOnce) {
                    EXPECT_EQ(t.pacedWrites, t.paced);
                    EXPECT_LE(t.pacedLongestMs, lateMs + kSpreadMs);
                    EXPECT_GE(t.answeredShare(), 91.0);
                }
                if (lateMs == 400 && ignored.skipsOnce != 0) {
                    EXPECT_GE(t.answeredShare(), !skipsOnce ? 84.0 : retries == 0 ? 72.0 : retries == 2 ? 99.0 : 90.0);
                }
            }
        }
    }
}

// A unit about 320 ms late that sends every reply once more right after the next echo, its values fixed, with 0 and
// 2 retries. An answer it sent before is no proof it answered: a copy may stand in for it. Once its steady pace is
// known, such an answer is taken when that pace and its margin have passed, not after the longest lateness the
// program accepts (a value two questions hold is another matter: a copy of one is the other's answer). Once the line
// has shown it copying, no request takes a value that is not its own.
TEST(ReplyPairingModelTable, ACopyingUnitAtASteadyPaceIsReadAtItsPace) {
    const unsigned seeds = std::max(100u, unsigned(qEnvironmentVariableIntValue("QM_MODEL_SEEDS")) / 4);
    for (const int retries : {0, 2}) {
        SCOPED_TRACE(retries);
        long paced = 0, notOwn = 0;
        qint64 pacedLineMs = 0;
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            SimulatedLine line({.name = "SteadyCopying", .retries = retries, .shortestDelayMs = 320,
                                .longestDelayMs = 340, .repeat = Repeat::RightAfterTheNextEcho},
                               seed);
            askTwelve(line, seed);
            for (std::size_t i = 0; i < line.asked.size(); ++i) {
                const SimulatedLine::Asked& a = line.asked[i];
                if (!a.copiesShown) continue;
                notOwn += !ownValueOrNone(a);
                if (i >= 3 && !a.valueShared) {
                    ++paced;
                    pacedLineMs += a.lineMs;
                }
            }
        }
        if (qEnvironmentVariableIsSet("QM_MODEL_TABLE"))
            std::printf("ComRetries %d: %.0f ms a request\n", retries, double(pacedLineMs) / double(paced));
        EXPECT_EQ(notOwn, 0);
        ASSERT_GT(paced, 0);
        // About 2.8 and 3.2 s a request when every such answer waited the longest lateness. With retries, a question
        // none of whose answers was taken before still meets a copy equal to its answer in each wait, and is asked
        // again until the device is quiet.
        EXPECT_LE(pacedLineMs, paced * (retries == 0 ? 1000 : 2000)) << "on average";
    }
}
