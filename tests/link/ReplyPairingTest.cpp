// The pairing of requests and replies by their places on the line, driven by line events alone: what the program
// wrote, the frames in the order the bus carried them, and the end of a wait. No clock decides any case here.
#include "link/ReplyPairing.h"

#include "bus/DeviceAddresses.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace qm;
using namespace qmtest;
using Verdict = ReplyPairing::Verdict;

namespace {

using dev::kGt;
constexpr quint8 kRadio = 0x68;

BusRequest ask(quint8 device, const char* data) {
    return {.receiver = device, .data = hexBytes(data), .replyTo = dev::kTester, .replyCommand = 0xA0};
}
QByteArray answer(quint8 device, const char* data) { return replyToTester(device, 0xA0, hexBytes(data)); }

// The I/K line, as the program cuts it: every frame is its own I/K form, and its place is the bytes that came
// before it and itself.
class Line {
public:
    // `echoBoundMs`: how long an echo may take; a frame read that long after it came is read as having come then.
    explicit Line(std::function<qint64()> clockMs = [] { return qint64(0); }, int echoBoundMs = 0)
        : pairing(echoBoundMs, clockMs), clock_(clockMs) {}
    quint64 start(const BusRequest& r, bool simulated = false) { return pairing.begin(r, simulated, 300); }
    // An attempt of `serial` written now, and (unless `echoed` is false) its echo on the line.
    void send(quint64 serial, const BusRequest& r, bool echoed = true) {
        const QByteArray frame = buildSerialPacket(r.sender, r.receiver, r.data, 1);
        pairing.attemptSent(serial, frame, position_, clock_());
        if (echoed) hear(frame);
    }
    // `nothingBehind`: no byte waits unread behind the frame.
    StackedFrame hear(const QByteArray& frame, bool nothingBehind = false) {
        position_ += frame.size();
        return pairing.heard(frame, frame, position_, nothingBehind, clock_());
    }
    // An answer from a device seen late or copying is taken at the end of its attempt's wait, once the device's own
    // answer could have come: here, unless the test hears more, right after it if that time has come, and only then.
    Verdict judge(const StackedFrame& f, quint64 serial) {
        const Verdict v = pairing.judge(f, f.frame, serial);
        if (v != Verdict::Tentative) return v;
        const std::optional<qint64> decidedAt = pairing.tentativeDecidedAt(serial);
        if (decidedAt && clock_() < *decidedAt) return Verdict::Tentative;
        return pairing.tentativeHolds(serial) ? Verdict::Reply : Verdict::Ambiguous;
    }
    // The request takes `reply` and ends.
    void taken(quint64 serial, const QByteArray& reply) {
        pairing.answered(serial, reply);
        pairing.end(serial);
    }
    // `question` is sent once, and its request takes `reply`, which comes right after the echo.
    void answeredAtOnce(const BusRequest& question, const QByteArray& reply) {
        const quint64 serial = start(question);
        send(serial, question);
        EXPECT_EQ(judge(hear(reply), serial), Verdict::Reply);
        taken(serial, reply);
    }

    // An echo is overdue at once: only bytes waiting unread keep a frame's place open.
    ReplyPairing pairing;

private:
    std::function<qint64()> clock_;
    qint64 position_ = 0;
};

const QByteArray kSmsc = answer(kGt, "10 2B 34 39 31 37 32 31 32 33");
const QByteArray kSmsNumber = answer(kGt, "30 00 00 00 00 00 00 00 00");  // blank: the hotline's reply is the same
const QByteArray kIdentity = answer(kRadio, "86 92 79 10 03 02 32 12 05 04 20 88");
const QByteArray kBlock = answer(kRadio, "08 01 02 03 04 05 06 07 08");

}  // namespace

// A copy of the device's last reply is placed by the echo: before it, it is from before the request; after it,
// it equals another question's reply and is not taken. The own reply, which the device never sent before, is no
// copy, and with nothing else owed it is the request's: taken at once either way.
TEST(ReplyPairingOnTheLine, ACopyIsPlacedByTheEchoAndNeverTaken) {
    for (const bool copyAfterEcho : {false, true}) {
        SCOPED_TRACE(copyAfterEcho ? "copy right after the echo" : "copy right before the echo");
        Line line;
        const BusRequest identity = ask(kRadio, "00"), blockRead = ask(kRadio, "08");
        line.answeredAtOnce(identity, kIdentity);

        const quint64 second = line.start(blockRead);
        StackedFrame copy;
        if (!copyAfterEcho) copy = line.hear(kIdentity);
        line.send(second, blockRead);
        if (copyAfterEcho) copy = line.hear(kIdentity);
        const StackedFrame own = line.hear(kBlock);
        EXPECT_EQ(line.judge(copy, second), copyAfterEcho ? Verdict::Ambiguous : Verdict::BeforeRequest);
        EXPECT_EQ(line.judge(own, second), Verdict::Reply);
    }
}

// An answer equal to the device's reply to another question is taken once the request sent again gets the same;
// the same question asked again (a poll), a read of the value a write just acknowledged, a simulated reply and a
// bare status reply are taken at once.
TEST(ReplyPairingOnTheLine, AnAnswerEqualToAnotherQuestionsIsConfirmed) {
    const BusRequest smsNumber = ask(kGt, "30"), hotline = ask(kGt, "50");
    BusRequest passkeyWrite = ask(kRadio, "1C 86 12 34"), passkeyRead = ask(kRadio, "1B 86");
    passkeyWrite.replyData = passkeyRead.replyData = hexBytes("86");
    const QByteArray passkey = answer(kRadio, "86 12 34");
    const struct {
        const char* name;
        BusRequest first, second;
        QByteArray reply;
        bool simulated;
        Verdict verdict;
    } cases[] = {
        {"another question", smsNumber, hotline, kSmsNumber, false, Verdict::Ambiguous},
        {"the same question again", smsNumber, smsNumber, kSmsNumber, false, Verdict::Reply},
        {"a read of the value just written", passkeyWrite, passkeyRead, passkey, false, Verdict::Reply},
        {"another question in simulation", smsNumber, hotline, kSmsNumber, true, Verdict::Reply},
        {"a bare acknowledgement", smsNumber, hotline, answer(kGt, ""), false, Verdict::Reply},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        const quint64 a = line.start(c.first, c.simulated);
        line.send(a, c.first);
        EXPECT_EQ(line.judge(line.hear(c.reply), a), Verdict::Reply);
        line.taken(a, c.reply);
        const quint64 b = line.start(c.second, c.simulated);
        line.send(b, c.second);
        EXPECT_EQ(line.judge(line.hear(c.reply), b), c.verdict);
        EXPECT_EQ(line.pairing.wantsConfirmation(b), c.verdict == Verdict::Ambiguous);
        if (c.verdict != Verdict::Ambiguous) continue;
        // Once more, the same answer: the two agree.
        line.send(b, c.second);
        EXPECT_EQ(line.judge(line.hear(c.reply), b), Verdict::Reply);
    }
}

// A device that sends another question's reply again after a write's echo may copy the write's acknowledgement
// after its read-back's echo too: that copy is never the read-back's answer, and the read-back takes the value the
// device holds.
TEST(ReplyPairingOnTheLine, AReadBackIsNotTheCopiedAcknowledgementOfADeviceThatRepeatsAnotherReply) {
    BusRequest nameWrite = ask(kRadio, "09 03 4E 45 57"), nameRead = ask(kRadio, "08 03");
    nameWrite.replyData = nameRead.replyData = hexBytes("03");
    const QByteArray acknowledged = answer(kRadio, "03 4E 45 57"), kept = answer(kRadio, "03 4F 4C 44");
    Line line;
    line.answeredAtOnce(ask(kRadio, "00"), kIdentity);

    const quint64 write = line.start(nameWrite);
    line.send(write, nameWrite);
    EXPECT_EQ(line.judge(line.hear(kIdentity), write), Verdict::OtherShape);
    EXPECT_EQ(line.judge(line.hear(acknowledged), write), Verdict::Reply);
    line.taken(write, acknowledged);

    const quint64 readBack = line.start(nameRead);
    line.send(readBack, nameRead);
    EXPECT_NE(line.judge(line.hear(acknowledged), readBack), Verdict::Reply) << "the write's, once more";
    EXPECT_EQ(line.judge(line.hear(kept), readBack), Verdict::Reply);
}

// A unit that keeps its old name acknowledges the new one; after its read-back's echo come a copy of its identity
// reply (it is now seen copying) and a copy of the acknowledgement, and its kept name only after the wait. The copy
// is the write's: the read-back never takes it. The kept name, never sent before, is no copy: the read-back's.
TEST(ReplyPairingOnTheLine, AReadBackNeverTakesACopyOfItsWritesAcknowledgement) {
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    constexpr quint8 kUlf = 0xC8;
    BusRequest nameWrite = ask(kUlf, "09 03 4E 45 57"), nameRead = ask(kUlf, "08 03");
    nameWrite.replyData = nameRead.replyData = hexBytes("03");
    const QByteArray identity = answer(kUlf, "86 92 79 10 03 02 32 12 05 04 20 88");
    const QByteArray acknowledged = answer(kUlf, "03 4E 45 57"), kept = answer(kUlf, "03 4F 4C 44");
    line.answeredAtOnce(ask(kUlf, "00"), identity);
    clock = 2000;
    line.answeredAtOnce(nameWrite, acknowledged);

    clock = 2010;
    const quint64 readBack = line.start(nameRead);
    line.send(readBack, nameRead);
    EXPECT_EQ(line.judge(line.hear(identity), readBack), Verdict::OtherShape);
    EXPECT_NE(line.judge(line.hear(acknowledged), readBack), Verdict::Reply) << "the write's, once more";
    ASSERT_TRUE(line.pairing.wantsConfirmation(readBack));
    clock = 2400;  // after the wait
    EXPECT_EQ(line.judge(line.hear(kept), readBack), Verdict::Reply);
}

// Frames that could be other questions' replies are taken only where two attempts agree, each frame in its own
// attempt's turn; a device that sends one frame more than the attempts account for is not trusted to agree. Without
// agreement the request has no answer, never one of the frames.
TEST(ReplyPairingOnTheLine, OnlyWhatTwoAttemptsAgreeOnIsTaken) {
    const struct {
        const char* name;
        std::vector<QByteArray> first, confirmation;
        std::optional<QByteArray> taken;  // by the confirmation's last frame
    } cases[] = {
        {"the same blank answer to each attempt", {kSmsNumber}, {kSmsNumber}, kSmsNumber},
        // A stray copy of the SMSC, then the true blank answer that equals the SMS number's: one frame too many.
        {"a copy before the true answer", {kSmsc, kSmsNumber}, {kSmsNumber}, std::nullopt},
        {"the true answer late, after the confirmation's echo", {kSmsc}, {kSmsNumber, kSmsNumber}, std::nullopt},
        {"a copy of another reply each time", {kSmsc}, {kSmsNumber}, std::nullopt},
        {"nothing more in the confirmation", {kSmsc}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        const BusRequest smsc = ask(kGt, "10"), smsNumber = ask(kGt, "30"), hotline = ask(kGt, "50");
        line.answeredAtOnce(smsc, kSmsc);
        line.answeredAtOnce(smsNumber, kSmsNumber);
        const quint64 serial = line.start(hotline);
        line.send(serial, hotline);
        for (const QByteArray& f : c.first) EXPECT_EQ(line.judge(line.hear(f), serial), Verdict::Ambiguous);
        ASSERT_TRUE(line.pairing.wantsConfirmation(serial));
        line.send(serial, hotline);
        std::optional<QByteArray> taken;
        for (const QByteArray& f : c.confirmation) {
            const Verdict v = line.judge(line.hear(f), serial);
            if (v == Verdict::Reply) taken = f;
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_FALSE(line.pairing.wantsConfirmation(serial)) << "one confirmation";
    }
}

// A device answers in order: a late reply settles what it owed to an ended request, before or after the next
// request's echo, and is never the next request's reply.
TEST(ReplyPairingOnTheLine, ALateReplySettlesWhatTheDeviceOwed) {
    Line line;
    const BusRequest identity = ask(kRadio, "00"), other = ask(kRadio, "01");
    const quint64 first = line.start(identity);
    line.send(first, identity);
    line.pairing.end(first);  // no reply in time
    EXPECT_TRUE(line.pairing.owes(kRadio, false));
    EXPECT_FALSE(line.pairing.owes(kGt, false));

    // Sent anyway (the program waits for it; here the line decides): the late reply comes after the echo.
    const quint64 second = line.start(other);
    line.send(second, other);
    const StackedFrame late = line.hear(kIdentity);
    ASSERT_TRUE(late.settles);
    EXPECT_EQ(late.settles->request, first);
    EXPECT_EQ(line.judge(late, second), Verdict::LateReply);
    EXPECT_FALSE(line.pairing.owes(kRadio, false));
    EXPECT_EQ(line.judge(line.hear(answer(kRadio, "01 02")), second), Verdict::Reply);
}

// A device that answers every send 2,000 ms after its echo, in order, to a program that waits 300 ms and sends
// twice more: the request ends unanswered, and its sends stay owed while the program accepts lateness, a second
// after the last echo too. Each late answer is its own send's, never the next question's; it teaches the device's
// pace, and the request's box says the device answered late.
TEST(ReplyPairingOnTheLine, AnUnansweredRequestsSendsStayOwedAsLongAsTheProgramAcceptsLateness) {
    using Next = ReplyPairing::Next;
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    BusRequest q1 = ask(kRadio, "08 00 30 0E"), q2 = ask(kRadio, "08 00 50 0E");
    q1.replyLength = q2.replyLength = 10;
    const QByteArray v1 = answer(kRadio, "31 20 20 20 41"), v2 = answer(kRadio, "33 20 20 20 43");
    ASSERT_EQ(BytesToHex(v1), QStringLiteral("68 08 3F A0 31 20 20 20 41 AF"));

    const quint64 first = line.start(q1);
    for (const qint64 at : {0, 310, 620}) {
        clock = at;
        line.send(first, q1);
        clock = at + 300;
        EXPECT_EQ(line.pairing.unanswered(first, 2), at < 620 ? Next::SendAgain : Next::GiveUp);
    }
    clock = 930;
    line.pairing.end(first);
    clock = 1930;
    line.pairing.lineQuiet();
    EXPECT_TRUE(line.pairing.owes(kRadio, false)) << "a second after the last echo";

    clock = 2002;
    const StackedFrame toSend1 = line.hear(v1, true);
    ASSERT_TRUE(toSend1.settles);
    EXPECT_EQ(toSend1.settles->request, first);
    EXPECT_EQ(toSend1.settles->attempt, 1);
    EXPECT_EQ(line.pairing.lastUnanswered()->answer.why, NoAnswer::Why::Late);
    clock = 2230;
    EXPECT_TRUE(line.pairing.owes(kRadio, false)) << "sends 2 and 3 are still owed";

    // Sent anyway (the program waits for what is owed; here the line decides).
    const quint64 second = line.start(q2);
    clock = 2232;
    line.send(second, q2);
    clock = 2312;
    EXPECT_EQ(line.judge(line.hear(v1), second), Verdict::LateReply) << "the answer to Q1's send 2";
    clock = 2622;
    EXPECT_EQ(line.judge(line.hear(v1), second), Verdict::LateReply) << "the answer to Q1's send 3";
    EXPECT_FALSE(line.pairing.owes(kRadio, false));
    EXPECT_GE(line.pairing.replyWait(second), 2000) << "the device's pace";
    clock = 4232;
    EXPECT_EQ(line.judge(line.hear(v2), second), Verdict::Reply);
}

// A device seen late, whose values changed: Q0 was read as V and Q3 as B, and Q0 now holds B. Asked again, Q0's
// wait holds a repeat of V right after its echo and the device's own B 450 ms later. Two frames that differ in one
// wait leave it unanswered: V was once Q0's own answer, B equals Q3's, and neither tells which is the copy.
TEST(ReplyPairingOnTheLine, TwoFramesThatDifferInOneWaitLeaveItUnanswered) {
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    BusRequest q0 = ask(kGt, "08 00 10 0E"), q1 = ask(kGt, "08 00 30 0E"), q3 = ask(kGt, "08 00 70 0E");
    const QByteArray v = answer(kGt, "2B 34 39 31 37"), b = answer(kGt, "20 20 20 20 20");
    line.answeredAtOnce(q0, v);
    clock = 10;
    line.answeredAtOnce(q3, b);
    // Q1 answered 450 ms after its echo, once it had ended: the device's pace.
    clock = 20;
    const quint64 late = line.start(q1);
    line.send(late, q1);
    clock = 320;
    ASSERT_EQ(line.pairing.unanswered(late, 0), ReplyPairing::Next::GiveUp);
    line.pairing.end(late);
    clock = 470;
    line.hear(answer(kGt, "30 31 32 33 34"), true);

    clock = 480;
    const quint64 again = line.start(q0);
    ASSERT_GT(line.pairing.replyWait(again), 450);
    line.send(again, q0);
    const StackedFrame repeat = line.hear(v);
    EXPECT_NE(line.pairing.judge(repeat, repeat.frame, again), Verdict::Reply) << "V, the device's reply before";
    clock = 930;
    const StackedFrame own = line.hear(b);
    EXPECT_NE(line.pairing.judge(own, own.frame, again), Verdict::Reply) << "B, equal to Q3's answer";
    EXPECT_FALSE(line.pairing.tentativeHolds(again)) << "the wait ends with two frames that differ";
}

// A device that answers every send it heard, late, and sends every reply again right after the next echo: the
// request answered by its first send's late answer still owes the answer to its second send. That answer and the
// copies of the first are never the SMS number's answer, nor two frames that agree into it; the next request takes
// its own answer.
TEST(ReplyPairingOnTheLine, AnAnsweredRequestsOtherSendIsStillAnsweredLate) {
    Line line;
    const BusRequest smsc = ask(kGt, "10"), smsNumber = ask(kGt, "30");
    const QByteArray blank = answer(kGt, "30 20 20 20 20 20 20 20 20");
    const quint64 first = line.start(smsc);
    line.send(first, smsc);
    line.send(first, smsc);  // the first send's wait ended
    EXPECT_EQ(line.judge(line.hear(kSmsc), first), Verdict::Reply);  // the first send's answer
    line.taken(first, kSmsc);
    EXPECT_FALSE(line.pairing.owes(kGt, false)) << "the answered request holds up nothing";

    const quint64 second = line.start(smsNumber);
    line.send(second, smsNumber);
    EXPECT_EQ(line.judge(line.hear(kSmsc), second), Verdict::LateReply);  // the copy of the first answer
    line.send(second, smsNumber);  // the first send's wait ended
    EXPECT_NE(line.judge(line.hear(kSmsc), second), Verdict::Reply);  // the second send's answer
    EXPECT_NE(line.judge(line.hear(kSmsc), second), Verdict::Reply);  // and its copy
    EXPECT_EQ(line.judge(line.hear(blank), second), Verdict::Reply);
}

// A device answering late to a loaded program, which sends again only once the answer is on the line and takes it
// in the wait's last turn: a send whose turn another question's reply took (a copy), or a frame equal to the
// answer (maybe a copy of it), met no answer of its own. It is still owed one: that answer, and its copies, are
// late replies, never the next question's answer nor two frames that agree into it.
TEST(ReplyPairingOnTheLine, ASendWhoseTurnACopyTookIsStillAnsweredLate) {
    const BusRequest mac = ask(kRadio, "40 12"), name = ask(kRadio, "40 13"), passkey = ask(kRadio, "40 11");
    const QByteArray macs = answer(kRadio, "02 00 00 00 00 01"), names = answer(kRadio, "54 43 55 2D 54 45 53 54"),
                     passkeys = answer(kRadio, "31 32 33 34");
    {
        SCOPED_TRACE("the copy of another question's reply in the first send's turn");
        Line line;
        line.answeredAtOnce(mac, macs);
        const quint64 second = line.start(name);
        line.send(second, name);
        EXPECT_EQ(line.judge(line.hear(macs), second), Verdict::Ambiguous);  // the copy
        ASSERT_TRUE(line.pairing.wantsConfirmation(second));
        line.send(second, name);
        EXPECT_EQ(line.judge(line.hear(names), second), Verdict::Reply);  // the first send's late answer
        line.taken(second, names);
        const quint64 third = line.start(passkey);
        line.send(third, passkey);
        EXPECT_EQ(line.judge(line.hear(names), third), Verdict::LateReply);  // its copy
        line.send(third, passkey);
        EXPECT_EQ(line.judge(line.hear(names), third), Verdict::LateReply);  // the confirmation's late answer
        // Three frames for two sends: the device copies, and its own answer is confirmed before it is taken.
        EXPECT_EQ(line.judge(line.hear(passkeys), third), Verdict::Ambiguous);
        line.send(third, passkey);
        EXPECT_EQ(line.judge(line.hear(passkeys), third), Verdict::Tentative);
        EXPECT_TRUE(line.pairing.tentativeHolds(third)) << "taken once its wait ends with no frame that differs";
    }
    {
        SCOPED_TRACE("a copy of the answer in the turn of a send written after it");
        Line line;
        const quint64 first = line.start(name);
        line.send(first, name);
        const StackedFrame answered = line.hear(names);
        line.send(first, name);  // written with the answer on the line, unread
        line.hear(names);        // its copy, right after the echo
        ASSERT_EQ(line.judge(answered, first), Verdict::Reply);
        line.taken(first, names);
        const quint64 second = line.start(passkey);
        line.send(second, passkey);
        // The second send's late answer, or a copy: the line cannot tell, and nothing else is taken in that turn
        // without a confirming send.
        EXPECT_EQ(line.judge(line.hear(names), second), Verdict::Ambiguous);
        EXPECT_EQ(line.judge(line.hear(passkeys), second), Verdict::Ambiguous);
        line.send(second, passkey);
        EXPECT_EQ(line.judge(line.hear(passkeys), second), Verdict::Tentative);
        EXPECT_TRUE(line.pairing.tentativeHolds(second)) << "taken once its wait ends with no frame that differs";
    }
}

// The send a device skipped keeps its turn for the answer its request took: it holds up nothing, and a frame
// equal to that answer in its turn is its late answer while the program accepts lateness. Past that, a frame at the
// device's pace after the next question's echo is that question's, and once the skipped send is given up any such
// frame is: confirmed either way, as one that equals another question's reply.
TEST(ReplyPairingOnTheLine, AnOwedSendIsGivenUpOnceItsTimeHasPassedOnAQuietLine) {
    const struct {
        const char* name;
        qint64 quietMs;
        Verdict first;
    } cases[] = {
        {"within the owed time", ReplyPairing::kLongestPaceMs - 1, Verdict::LateReply},
        {"past the longest lateness", ReplyPairing::kLongestPaceMs + 1, Verdict::Ambiguous},
        {"once it has been given up", ReplyPairing::kOverdueMs + 1, Verdict::Ambiguous},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 now = 0;
        Line line([&now] { return now; });
        const BusRequest smsNumber = ask(kGt, "30"), hotline = ask(kGt, "50");
        const quint64 first = line.start(smsNumber);
        line.send(first, smsNumber);  // skipped
        line.send(first, smsNumber);
        ASSERT_EQ(line.judge(line.hear(kSmsNumber), first), Verdict::Reply);
        line.taken(first, kSmsNumber);
        now += c.quietMs;
        line.pairing.lineQuiet();
        const quint64 second = line.start(hotline);
        line.send(second, hotline);
        EXPECT_EQ(line.judge(line.hear(kSmsNumber), second), c.first);
        if (c.first == Verdict::Ambiguous) {
            // A frame that may have been the skipped send's confirms nothing: the hotline's own two do.
            if (c.quietMs < ReplyPairing::kOverdueMs) {
                line.send(second, hotline);
                EXPECT_EQ(line.judge(line.hear(kSmsNumber), second), Verdict::Ambiguous);
            }
            line.send(second, hotline);
            EXPECT_EQ(line.judge(line.hear(kSmsNumber), second), Verdict::Reply);
        }
    }
}

// An interface that lags: the retry of an answered request is written, and its echo and the device's answer to it
// come after the next request with the same bytes was written. The echo is the retry's and the answer its late
// reply; the next request takes its own answer, whatever the device says then.
TEST(ReplyPairingOnTheLine, ALaggingEchoStaysWithTheAnsweredRequestsRetry) {
    const BusRequest status = ask(kRadio, "01");
    const QByteArray earlier = answer(kRadio, "01 11"), now = answer(kRadio, "01 22");
    const QByteArray echo = buildSerialPacket(status.sender, status.receiver, status.data, 1);
    for (const bool sameAnswer : {true, false}) {
        SCOPED_TRACE(sameAnswer ? "the retry answered alike" : "the value changed since");
        Line line;
        const quint64 first = line.start(status);
        line.send(first, status);
        line.send(first, status, false);  // its retry, the echo overdue on a quiet line
        EXPECT_EQ(line.judge(line.hear(earlier, true), first), Verdict::Reply);
        line.taken(first, earlier);

        const quint64 second = line.start(status);
        line.send(second, status, false);
        line.hear(echo);  // the retry's
        const StackedFrame retrysAnswer = line.hear(sameAnswer ? earlier : answer(kRadio, "01 15"));
        line.hear(echo);  // the second request's
        const StackedFrame own = line.hear(now);
        // The retry's answer, also where the same question is asked again and the value changed: its late reply.
        EXPECT_EQ(line.judge(retrysAnswer, second), Verdict::LateReply);
        EXPECT_EQ(line.judge(own, second), Verdict::Reply);
    }
}

// A request answered at its retry owes nothing more for the attempt the device skipped.
TEST(ReplyPairingOnTheLine, AnAnsweredRequestOwesNothing) {
    Line line;
    const BusRequest identity = ask(kRadio, "00");
    const quint64 serial = line.start(identity);
    line.send(serial, identity);  // skipped
    line.send(serial, identity);
    EXPECT_EQ(line.judge(line.hear(kIdentity), serial), Verdict::Reply);
    line.taken(serial, kIdentity);
    EXPECT_FALSE(line.pairing.owes(kRadio, false));
}

// A request interrupted by another keeps the reply the device gave it first; the nested request takes the frame
// after it.
TEST(ReplyPairingOnTheLine, AnInterruptedRequestKeepsItsReply) {
    Line line;
    const BusRequest outer = ask(kGt, "00"), inner = ask(kGt, "11");
    const quint64 a = line.start(outer);
    line.send(a, outer);
    const quint64 b = line.start(inner);
    line.send(b, inner);
    const StackedFrame first = line.hear(answer(kGt, "01 02 03"));
    const StackedFrame second = line.hear(answer(kGt, "42 4D 57"));
    EXPECT_EQ(line.judge(first, b), Verdict::ForOtherRequest);
    EXPECT_EQ(line.judge(second, b), Verdict::Reply);
    EXPECT_EQ(line.judge(first, a), Verdict::Reply);
}

// Without an echo yet, the place of the write decides what came before it; a later frame waits for the echo
// while bytes wait behind it, however long ago the write was, and counts as after the write only once nothing
// waits unread (an interface that does not echo).
TEST(ReplyPairingOnTheLine, WithoutAnEchoTheWritePositionAndTheQuietLineDecide) {
    Line line;
    const BusRequest identity = ask(kRadio, "00");
    const StackedFrame earlier = line.hear(kIdentity);  // held by the system when the request was written
    const quint64 serial = line.start(identity);
    line.send(serial, identity, false);
    const StackedFrame later = line.hear(kIdentity);
    EXPECT_EQ(line.judge(earlier, serial), Verdict::BeforeRequest);
    EXPECT_EQ(line.judge(later, serial), Verdict::Undecided);
    line.pairing.lineQuiet();
    EXPECT_EQ(line.judge(later, serial), Verdict::Reply);
    // A simulated echo always comes: nothing is taken before it, quiet or not.
    const quint64 simulated = line.start(identity, true);
    line.send(simulated, identity, false);
    const StackedFrame made = line.hear(kIdentity, true);
    EXPECT_EQ(line.judge(made, simulated), Verdict::Undecided);
}

// A device that answers late and repeats each reply right before the next request, read while the program was
// busy: the repeat is cut with the next request's echo still waiting behind it. It stands before that echo, settles
// nothing, and the request still owes its own reply, which the next request then never takes.
TEST(ReplyPairingOnTheLine, AFrameCutWithTheEchoBehindItWaitsForTheEcho) {
    Line line;
    const BusRequest block1 = ask(kRadio, "08 01"), block2 = ask(kRadio, "08 02"), block3 = ask(kRadio, "08 03");
    const QByteArray reply1 = answer(kRadio, "01 11 11 11"), reply2 = answer(kRadio, "02 22 22 22");
    const quint64 first = line.start(block1);
    line.send(first, block1);
    line.pairing.end(first);
    EXPECT_EQ(line.hear(reply1, true).settles->request, first);  // its late reply

    const quint64 second = line.start(block2);
    line.send(second, block2, false);
    const StackedFrame repeat = line.hear(reply1);  // the echo waits behind it
    EXPECT_EQ(line.judge(repeat, second), Verdict::Undecided);
    line.hear(buildSerialPacket(block2.sender, block2.receiver, block2.data, 1));
    EXPECT_EQ(line.judge(repeat, second), Verdict::BeforeRequest);
    line.pairing.end(second);
    EXPECT_TRUE(line.pairing.owes(kRadio, false));

    const StackedFrame late = line.hear(reply2, true);
    const quint64 third = line.start(block3);
    line.send(third, block3);
    EXPECT_EQ(line.judge(late, third), Verdict::LateReply);
    EXPECT_FALSE(line.pairing.owes(kRadio, false));
}

// A device that answers every send 450 ms after it, in order, to a program that waits 300 ms and sends again: the
// question answered by its first send's late reply is asked again while its second send's reply is still to come,
// and the value asked may have changed meanwhile. By the device's order that reply is the first request's, whatever
// its value; the second request takes the answer to its own send, and the next question its own.
TEST(ReplyPairingOnTheLine, ALateDevicesAnswerStaysWithItsOwnSendWhenTheSameQuestionIsAskedAgain) {
    const BusRequest smsc = ask(kGt, "10"), smsNumber = ask(kGt, "30");
    const QByteArray before = kSmsc, number = answer(kGt, "30 31 32 33 34 35 36 37 38");
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "the value changed between the asks" : "the value unchanged");
        const QByteArray now = changed ? answer(kGt, "10 2B 34 39 31 37 36 30 30") : before;
        qint64 clock = 0;
        Line line([&clock] { return clock; });
        const quint64 a = line.start(smsc);
        line.send(a, smsc);
        clock = 360;
        line.send(a, smsc);
        clock = 450;
        ASSERT_EQ(line.judge(line.hear(before), a), Verdict::Reply);  // the first send's answer
        line.taken(a, before);

        clock = 460;
        const quint64 b = line.start(smsc);
        line.send(b, smsc);
        clock = 810;
        EXPECT_EQ(line.judge(line.hear(before), b), Verdict::LateReply);  // the first request's second send's
        clock = 820;
        line.send(b, smsc);
        clock = 910;
        // The answer to the second request's first send, in its turn: every frame of the device so far took a
        // send's turn of its own, so it is no copy, whether or not it repeats the first request's answer.
        ASSERT_EQ(line.judge(line.hear(now), b), Verdict::Reply);
        line.taken(b, now);

        clock += 10;
        const quint64 c = line.start(smsNumber);
        line.send(c, smsNumber);
        clock += 350;
        EXPECT_NE(line.judge(line.hear(now), c), Verdict::Reply);  // the second request's second send's
        EXPECT_EQ(line.judge(line.hear(number), c), Verdict::Reply);
    }
}

// A request nested in another's wait to the same device, both asking questions with one answer: each takes the
// frame in its own send's turn, never the other's.
TEST(ReplyPairingOnTheLine, ANestedRequestToTheSameDeviceTakesOnlyTheFrameInItsOwnTurn) {
    Line line;
    const BusRequest smsNumber = ask(kGt, "30"), hotline = ask(kGt, "50");
    line.answeredAtOnce(smsNumber, kSmsNumber);
    const quint64 outer = line.start(smsNumber);
    line.send(outer, smsNumber);
    const quint64 inner = line.start(hotline);
    line.send(inner, hotline);
    const StackedFrame first = line.hear(kSmsNumber);   // the outer send's answer
    const StackedFrame second = line.hear(kSmsNumber);  // the inner's
    EXPECT_EQ(line.judge(first, inner), Verdict::ForOtherRequest);
    EXPECT_EQ(line.judge(second, inner), Verdict::Ambiguous);  // equal to the SMS number's reply
    EXPECT_EQ(line.judge(first, outer), Verdict::Reply);
}

// A device's pace is the lateness it showed lately, after its own send's echo: an answer that came after a later
// send's echo shows no more than the time since that echo, as a prompt answer to the retry would. An answer well
// within the request's own wait that repeats bytes the device sent before may be a copy and shows nothing; one it
// never sent before shows the device answering in time, and it is waited for so again. One that answered 2,000 ms
// late once and 450 ms late in each of its late answers since is waited for at 450 ms.
TEST(ReplyPairingOnTheLine, ADevicesPaceIsTheLatenessItShowedLately) {
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    const BusRequest identity = ask(kRadio, "00"), block = ask(kRadio, "08");
    const quint64 first = line.start(identity);
    EXPECT_EQ(line.pairing.replyWait(first), 300);
    line.send(first, identity);
    clock = 300;
    line.send(first, identity);  // the first send's wait ended
    clock = 450;
    ASSERT_EQ(line.judge(line.hear(kIdentity), first), Verdict::Reply);  // the first send's answer
    line.taken(first, kIdentity);

    clock = 460;
    const quint64 second = line.start(block);
    EXPECT_EQ(line.pairing.replyWait(second), 300) << "the answer came 150 ms after the retry's echo";
    line.send(second, block);
    clock = 750;
    EXPECT_EQ(line.judge(line.hear(kIdentity), second), Verdict::LateReply);  // the second send's answer
    const int paced = line.pairing.replyWait(second);
    EXPECT_GE(paced, 450 + 200);
    EXPECT_LE(paced, 1000);
    clock = 910;
    ASSERT_EQ(line.judge(line.hear(kBlock), second), Verdict::Reply);
    line.taken(second, kBlock);

    // Asked again once its first sends are given up, the device answers at once with the bytes it sent before, then
    // with bytes it never sent.
    clock = 300 + ReplyPairing::kLongestPaceMs + 1;
    line.pairing.lineQuiet();
    const quint64 third = line.start(identity);
    EXPECT_EQ(line.pairing.replyWait(third), paced);
    line.send(third, identity);
    clock = 1420;
    ASSERT_EQ(line.judge(line.hear(kIdentity), third), Verdict::Reply);
    line.taken(third, kIdentity);
    const BusRequest other = ask(kRadio, "08 09");
    const QByteArray others = answer(kRadio, "09 33 44");
    const quint64 fourth = line.start(other);
    EXPECT_EQ(line.pairing.replyWait(fourth), paced) << "a repeat may be a copy: it shows no pace";
    line.send(fourth, other);
    clock = 1440;
    ASSERT_EQ(line.judge(line.hear(others), fourth), Verdict::Reply);
    line.taken(fourth, others);
    EXPECT_EQ(line.pairing.replyWait(line.start(block)), 300);

    // 2,000 ms late once, then 450 ms within waits that cover it.
    clock = 5000;
    const quint64 unanswered = line.start(block);
    line.send(unanswered, block);
    line.pairing.end(unanswered);
    clock = 7000;
    line.hear(kBlock, true);  // its late reply
    for (int late = 1; late <= ReplyPairing::kPaceShown; ++late) {
        SCOPED_TRACE(late);
        const BusRequest numbered = ask(kRadio, QByteArray("08 0" + QByteArray::number(late)).constData());
        const QByteArray reply = answer(kRadio, QByteArray("0" + QByteArray::number(late) + " 11 22").constData());
        const quint64 serial = line.start(numbered);
        EXPECT_GE(line.pairing.replyWait(serial), 2000);
        line.send(serial, numbered);
        clock += 450;
        ASSERT_EQ(line.judge(line.hear(reply), serial), Verdict::Reply);
        line.taken(serial, reply);
        clock += 10;
    }
    EXPECT_EQ(line.pairing.replyWait(line.start(block)), paced);
}

// A unit that skipped its identity read once, its retry answered at once, or that sent one stray copy of its
// identity reply, is asked at once again: the answer right after each request's own echo is that request's, also
// where it repeats what the unit sent before (the status read again, a read-back equal to its write's
// acknowledgement). After the skip, nothing waits for the end of an attempt's wait.
TEST(ReplyPairingOnTheLine, TheAnswerRightAfterARequestsOwnEchoIsItsOnceTheUnitBehavesAgain) {
    constexpr quint8 kUlf = 0xC8;
    const BusRequest identify = ask(kUlf, "00");
    BusRequest status = ask(kUlf, "08 01"), nameRead = ask(kUlf, "08 03"), nameWrite = ask(kUlf, "09 03 4E 45 57");
    status.replyData = hexBytes("01");
    nameWrite.replyData = nameRead.replyData = hexBytes("03");
    const QByteArray identity = answer(kUlf, "86 92 79 10 03 02 32 12 05 04 20 88");
    const QByteArray statuses = answer(kUlf, "01 0C 00 07"), name = answer(kUlf, "03 4E 45 57");
    for (const bool skipsOnce : {true, false}) {
        SCOPED_TRACE(skipsOnce ? "the identity read skipped once" : "a copy of the identity reply once");
        qint64 clock = 0;
        Line line([&clock] { return clock; });
        const quint64 id = line.start(identify);
        line.send(id, identify);
        if (skipsOnce) {
            clock = 300;
            line.send(id, identify);  // the first send's wait ended
        }
        clock += 5;
        ASSERT_EQ(line.judge(line.hear(identity), id), Verdict::Reply);
        line.taken(id, identity);
        clock += 10;
        const quint64 read = line.start(nameRead);
        line.send(read, nameRead);
        if (!skipsOnce) {
            EXPECT_EQ(line.judge(line.hear(identity), read), Verdict::OtherShape);
        }
        clock += 5;
        if (skipsOnce) {
            // Its retry still owed, answered with other bytes: the line cannot tell the name from that retry's late
            // reply with a value changed since, and the read confirms it.
            EXPECT_EQ(line.judge(line.hear(name), read), Verdict::Ambiguous);
            line.send(read, nameRead);
            clock += 5;
        }
        EXPECT_EQ(line.judge(line.hear(name), read), Verdict::Reply);
        line.taken(read, name);
        line.answeredAtOnce(status, statuses);

        // The status asked again while the first answer's send is still owed it, the name written and read back
        // once the copy is a second behind.
        const struct {
            qint64 at;
            BusRequest question;
            QByteArray reply;
        } asked[] = {{600, status, statuses}, {1100, nameWrite, name}, {1120, nameRead, name}};
        for (const auto& [at, question, reply] : asked) {
            SCOPED_TRACE(question.data.toHex(' ').toStdString());
            clock = at;
            line.pairing.lineQuiet();
            const quint64 serial = line.start(question);
            EXPECT_EQ(line.pairing.replyWait(serial), 300);
            line.send(serial, question);
            clock += 5;
            const StackedFrame own = line.hear(reply);
            if (skipsOnce) {
                EXPECT_FALSE(line.pairing.waitsOutItsAttempts(serial));
            }
            EXPECT_EQ(line.judge(own, serial), Verdict::Reply);
            line.taken(serial, reply);
        }
    }
}

// A unit talks to other units all the time: a text for the GT, a status to everyone. Such frames are no answer, no
// copy and no lateness: each request takes the unit's own answer at once however many come before it, and waits
// no longer. Where a request takes any receiver (a status asked as the cluster), only the status it wants answers.
TEST(ReplyPairingOnTheLine, AUnitsFramesToOtherUnitsAreNotInItsBooks) {
    const QByteArray toTheGt = frameOf("68 0A 3B 23 62 30 52 41 44 49"), toEveryone = frameOf("68 04 FF 02 00");
    const BusRequest identify = ask(kRadio, "00"), blockRead = ask(kRadio, "08");
    const BusRequest status{.sender = 0x80, .receiver = kRadio, .data = hexBytes("01"), .replyCommand = 0x02};
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    for (int round = 0; round < 3; ++round) {
        for (const auto& [question, reply] : {std::pair{identify, kIdentity}, std::pair{blockRead, kBlock}}) {
            SCOPED_TRACE(round);
            clock += 100;
            const quint64 serial = line.start(question);
            EXPECT_EQ(line.pairing.replyWait(serial), 300);
            line.send(serial, question);
            clock += 20;
            for (const QByteArray& talk : {toTheGt, toEveryone, toTheGt})
                EXPECT_EQ(line.judge(line.hear(talk), serial), Verdict::NotWanted);
            clock += 30;
            EXPECT_EQ(line.judge(line.hear(reply), serial), Verdict::Reply);
            EXPECT_FALSE(line.pairing.waitsOutItsAttempts(serial));
            line.taken(serial, reply);
            line.hear(toTheGt);
        }
    }
    const quint64 asked = line.start(status);
    line.send(asked, status);
    EXPECT_EQ(line.judge(line.hear(toTheGt), asked), Verdict::NotWanted);
    EXPECT_EQ(line.judge(line.hear(toEveryone), asked), Verdict::Reply);
}

// A request that met frames it could not tell apart does not give up: it waits until its device is accounted for,
// owing nothing and quiet, and asks once more, then once more to confirm. One that met nothing
// gives up after its retries, and says the device was silent; one whose late reply came after it ended says so.
TEST(ReplyPairingOnTheLine, ARequestThatCouldNotTellItsAnswersApartAsksAgainOnceTheDeviceIsQuiet) {
    using Next = ReplyPairing::Next;
    using Why = NoAnswer::Why;
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    const BusRequest smsc = ask(kGt, "10"), smsNumber = ask(kGt, "30"), hotline = ask(kGt, "50");
    line.answeredAtOnce(smsc, kSmsc);
    line.answeredAtOnce(smsNumber, kSmsNumber);

    // The hotline's blank equals the SMS number's; a copy of the SMSC's reply after the confirmation's echo: the
    // blank is not confirmed.
    quint64 serial = line.start(hotline);
    line.send(serial, hotline);
    EXPECT_EQ(line.judge(line.hear(kSmsNumber), serial), Verdict::Ambiguous);
    EXPECT_EQ(line.pairing.unanswered(serial, 0), Next::SendAgain);  // to confirm
    line.send(serial, hotline);
    EXPECT_EQ(line.judge(line.hear(kSmsc), serial), Verdict::Ambiguous);
    EXPECT_EQ(line.pairing.unanswered(serial, 0), Next::WaitThenAskAgain);
    line.pairing.end(serial);
    clock += ReplyPairing::kLongestPaceMs;
    EXPECT_FALSE(line.pairing.accountsFor(kGt, false)) << "its sends are owed as long as the program accepts lateness";
    clock += 1;
    EXPECT_TRUE(line.pairing.accountsFor(kGt, false));

    serial = line.pairing.begin(hotline, false, 300, true);
    line.send(serial, hotline);
    EXPECT_EQ(line.judge(line.hear(kSmsNumber), serial), Verdict::Ambiguous);
    EXPECT_EQ(line.pairing.unanswered(serial, 2), Next::SendAgain) << "no retries, but the confirmation";
    line.send(serial, hotline);
    // The device is seen copying: what the two sends agree on is taken once its own answer could have come.
    EXPECT_EQ(line.judge(line.hear(kSmsNumber), serial), Verdict::Tentative);
    clock += ReplyPairing::kLongestPaceMs;
    EXPECT_TRUE(line.pairing.tentativeHolds(serial));
    line.taken(serial, kSmsNumber);

    // Silent: nothing that could answer.
    const BusRequest identity = ask(kRadio, "00");
    serial = line.start(identity);
    line.send(serial, identity);
    EXPECT_EQ(line.pairing.unanswered(serial, 0), Next::GiveUp);
    line.pairing.end(serial);
    ASSERT_TRUE(line.pairing.lastUnanswered());
    EXPECT_EQ(line.pairing.lastUnanswered()->answer.why, Why::Silent);
    EXPECT_EQ(line.pairing.lastUnanswered()->device, kRadio);
    // Its late reply, once the request ended: the device answered, late.
    clock += 450;
    line.hear(kIdentity);
    EXPECT_FALSE(line.pairing.owes(kRadio, false));
    EXPECT_EQ(line.pairing.lastUnanswered()->answer.why, Why::Late);
}

// An interface that passes an echo late: the line falls quiet before send 4's echo comes, which places the device's
// frames after that send's write for the while; the echo that then comes starts the send's owed time. The device
// ignored send 2 and answers the others 500 to 700 ms late: its answer to send 4, 673 ms after that echo, is request
// 1's, never request 2's, which asks the same question whose value is now B. The same holds for an answer that
// comes before the owed time counted from the write would have passed.
TEST(ReplyPairingOnTheLine, AnOwedSendsTimeCountsFromItsEchoHoweverLateItCame) {
    const BusRequest q3 = ask(kGt, "08 00 70 0E");
    const QByteArray a = answer(kGt, "33 20 20 20 43"), b = answer(kGt, "20 20 20 20 20");
    const QByteArray echo = buildSerialPacket(q3.sender, q3.receiver, q3.data, 1);
    for (const qint64 answerToSend4At : {3744, 3700}) {
        SCOPED_TRACE(answerToSend4At);
        qint64 clock = 1674;
        Line line([&clock] { return clock; });
        const quint64 first = line.start(q3);
        line.send(first, q3);  // send 2, which the device ignores
        clock = 1974;
        ASSERT_EQ(line.pairing.unanswered(first, 2), ReplyPairing::Next::SendAgain);
        clock = 2333;
        line.send(first, q3, false);  // send 3, its echo 277 ms late
        clock = 2610;
        line.hear(echo);
        clock = 2633;
        ASSERT_EQ(line.pairing.unanswered(first, 2), ReplyPairing::Next::SendAgain);
        clock = 2717;
        line.send(first, q3, false);  // send 4, its echo later still
        clock = 2854;
        const StackedFrame answerToSend3 = line.hear(a);
        clock = 2947;
        line.pairing.lineQuiet();  // no echo of send 4 yet: the answer is placed after its write
        ASSERT_EQ(line.judge(answerToSend3, first), Verdict::Reply);
        line.taken(first, a);

        clock = 3071;
        const quint64 second = line.start(q3);
        line.hear(echo);  // send 4's, at last
        line.send(second, q3);  // send 5
        clock = 3371;
        ASSERT_EQ(line.pairing.unanswered(second, 2), ReplyPairing::Next::SendAgain);
        clock = 3487;
        line.send(second, q3);  // send 6
        clock = answerToSend4At;
        EXPECT_NE(line.judge(line.hear(a), second), Verdict::Reply) << "the answer to send 4, the old value";
        // B, after send 6's echo. By the books send 2 took A and send 4 is still owed: B may be its late reply,
        // the value changed between sends 3 and 4, so it is confirmed by one more send.
        clock = 3802;
        EXPECT_EQ(line.judge(line.hear(b), second), Verdict::Ambiguous);
        clock = 4087;
        line.send(second, q3);  // send 7
        clock = 4700;
        EXPECT_EQ(line.judge(line.hear(b), second), Verdict::Reply);
    }
}

// A device whose SMS number and hotline hold one value, blank, answering 420 ms late to a program that waits 300 ms:
// the hotline's answer equals the SMS number's and is confirmed by asking again. That answer still shows how late the
// device answers, so the confirmation waits for it at that pace and takes it.
TEST(ReplyPairingOnTheLine, AnAnswerThatCouldBeAnotherQuestionsShowsTheDevicesPace) {
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    const BusRequest smsNumber = ask(kGt, "08 00 30 0E"), hotline = ask(kGt, "08 00 50 0E");
    const QByteArray blank = answer(kGt, "20 20 20 20 20");
    line.answeredAtOnce(smsNumber, blank);

    clock = 100;
    const quint64 serial = line.start(hotline);
    line.send(serial, hotline);
    clock = 520;
    EXPECT_EQ(line.judge(line.hear(blank), serial), Verdict::Ambiguous);
    EXPECT_GT(line.pairing.replyWait(serial), 420) << "the confirmation waits at the pace the device showed";
    line.send(serial, hotline);
    clock = 940;
    EXPECT_EQ(line.judge(line.hear(blank), serial), Verdict::Reply);
}

// A device's lateness is when its frame was read after its send's echo, not when the program placed it: a frame read
// 400 ms after a write whose echo never comes waits for its place until the line is quiet, 500 ms later, and shows
// 400 ms of lateness.
TEST(ReplyPairingOnTheLine, ALatenessIsTakenFromWhenTheFrameWasRead) {
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    const BusRequest identity = ask(kRadio, "00"), block = ask(kRadio, "08");
    const quint64 first = line.start(identity);
    line.send(first, identity, false);  // an interface that does not echo
    clock = 300;
    ASSERT_EQ(line.pairing.unanswered(first, 0), ReplyPairing::Next::GiveUp);
    line.pairing.end(first);
    clock = 400;
    const StackedFrame late = line.hear(kIdentity);  // bytes still waiting behind it
    ASSERT_TRUE(late.settles && late.settles->pending);
    clock = 900;
    line.pairing.lineQuiet();
    ASSERT_FALSE(late.settles->pending);
    const int wait = line.pairing.replyWait(line.start(block));
    EXPECT_GT(wait, 400);
    EXPECT_LT(wait, 900) << "the lateness of when it was read, not of when it was placed";
}

// Past the longest lateness accepted, a frame in a send's turn is that send's reply whether its request has ended or
// still runs: the request ends answered too late, nothing taken, and the device is not asked again before such an
// answer could come, so a write is never sent to it twice. A frame that could be a later send's answer of the same
// request within that bound answers it. A device that only skipped a send, its retry answered at the pace it showed,
// answers that retry: its request is answered, never told it was too late.
TEST(ReplyPairingOnTheLine, OnlyAFrameThatCouldBeNoLaterSendsIsTooLate) {
    const BusRequest smsNumber = ask(kGt, "30"), hotline = ask(kGt, "50");
    for (const qint64 afterRetry : {ReplyPairing::kLongestPaceMs - 100, ReplyPairing::kLongestPaceMs + 100}) {
        const bool tooLate = afterRetry > ReplyPairing::kLongestPaceMs;
        SCOPED_TRACE(tooLate ? "answered 2.9 s after the first send's echo, 2.6 s after its retry's"
                             : "answered 2.7 s after the first send's echo, 2.4 s after its retry's");
        qint64 now = 0;
        Line line([&now] { return now; });
        const quint64 first = line.start(smsNumber);
        line.send(first, smsNumber);
        now = 300;
        ASSERT_EQ(line.pairing.unanswered(first, 2), ReplyPairing::Next::SendAgain);
        line.send(first, smsNumber);
        now += afterRetry;
        EXPECT_EQ(line.judge(line.hear(kSmsNumber), first), tooLate ? Verdict::TooLate : Verdict::Reply);
        if (!tooLate) continue;
        line.pairing.end(first);
        const quint64 next = line.start(hotline);
        EXPECT_GE(line.pairing.replyWait(next), ReplyPairing::kOverdueMs) << "asked again before its answer could come";
    }
    {
        SCOPED_TRACE("answered 10 s after its echo, within a reply time-out of a minute");
        qint64 now = 0;
        Line line([&now] { return now; });
        const quint64 serial = line.pairing.begin(smsNumber, false, 60'000);
        line.send(serial, smsNumber);
        now = 10'000;
        EXPECT_EQ(line.judge(line.hear(kSmsNumber), serial), Verdict::Reply);
    }
    {
        SCOPED_TRACE("a device 1.1 s late that skipped one send");
        qint64 now = 0;
        Line line([&now] { return now; });
        const quint64 first = line.start(smsNumber);
        line.send(first, smsNumber);
        now += 1100;
        ASSERT_EQ(line.judge(line.hear(kSmsNumber), first), Verdict::Reply);
        line.taken(first, kSmsNumber);
        const BusRequest smscRead = ask(kGt, "10");
        const quint64 skipped = line.start(smscRead);
        const int wait = line.pairing.replyWait(skipped);
        EXPECT_GE(wait, 1100) << "waited for at the pace it showed";
        ASSERT_GT(wait + 1100, ReplyPairing::kLongestPaceMs) << "the retry's answer comes past the skipped send's time";
        line.send(skipped, smscRead);  // skipped
        now += wait;
        ASSERT_EQ(line.pairing.unanswered(skipped, 2), ReplyPairing::Next::SendAgain);
        line.send(skipped, smscRead);
        now += 1100;
        EXPECT_EQ(line.judge(line.hear(kSmsc), skipped), Verdict::Reply);
        line.taken(skipped, kSmsc);
        // The next request's answer at the same pace is its own.
        const quint64 after = line.start(smsNumber);
        line.send(after, smsNumber);
        now += 1100;
        EXPECT_EQ(line.judge(line.hear(kSmsNumber), after), Verdict::Reply);
    }
}

// A unit about 330 ms late that sends each reply once more right after the next echo, its value changing between two
// asks of one question: the copy of the earlier ask's value right after the second ask's echo is not taken at once,
// the unit's own answer that follows in the same wait is, and the copy of that answer after another question's echo
// is never that question's.
TEST(ReplyPairingOnTheLine, ACopyRightAfterTheEchoNeverGivesAnEarlierAsksOrAnotherQuestionsValue) {
    const BusRequest secondQuestion = ask(kGt, "08 00 50 0E"), firstQuestion = ask(kGt, "08 00 30 0E");
    const QByteArray was = answer(kGt, "60 61 00 32 01"), now = answer(kGt, "60 61 00 31 01");
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    // The value the request ends with: its answer at the end of its wait, or nothing.
    const auto decided = [&line](quint64 serial, Verdict v, const QByteArray& frame) -> std::optional<QByteArray> {
        if (v == Verdict::Reply) return frame;
        if (v == Verdict::Tentative && line.pairing.tentativeHolds(serial)) return frame;
        return std::nullopt;
    };

    const quint64 first = line.start(secondQuestion);
    clock = 55;
    line.send(first, secondQuestion);
    clock = 330;
    ASSERT_EQ(line.judge(line.hear(was), first), Verdict::Reply);
    line.taken(first, was);

    const quint64 second = line.start(secondQuestion);
    clock = 935;
    line.send(second, secondQuestion);
    const StackedFrame copy = line.hear(was);
    const Verdict copyVerdict = line.pairing.judge(copy, copy.frame, second);
    EXPECT_NE(copyVerdict, Verdict::Reply) << "the copy of the earlier ask's value, taken at once";
    clock = 1265;
    ASSERT_LT(clock - 935, line.pairing.replyWait(second)) << "the unit's own answer comes within the wait";
    const StackedFrame own = line.hear(now);
    const Verdict ownVerdict = line.pairing.judge(own, own.frame, second);
    const std::optional<QByteArray> secondTook = ownVerdict == Verdict::Tentative || ownVerdict == Verdict::Reply
                                                     ? decided(second, ownVerdict, own.frame)
                                                     : decided(second, copyVerdict, copy.frame);
    EXPECT_NE(secondTook, std::optional<QByteArray>(was)) << "an earlier ask's value";
    if (secondTook) line.taken(second, *secondTook);
    else line.pairing.end(second);

    const quint64 third = line.start(firstQuestion);
    clock = 2090;
    line.send(third, firstQuestion);
    const StackedFrame copyOfNow = line.hear(now);
    const Verdict v = line.pairing.judge(copyOfNow, copyOfNow.frame, third);
    EXPECT_EQ(decided(third, v, copyOfNow.frame), std::nullopt) << "another question's value";
}

// A value that changes between two sends of one request: the answer taken came after the retry's echo, so the line
// has not shown which send it answered, and the retry's own answer, with the new value, may come in the next
// request's wait. A frame with other bytes there, while that retry is still owed, is confirmed before it is taken,
// whether or not the device was seen late.
TEST(ReplyPairingOnTheLine, ARetrysLateAnswerWithAChangedValueIsNeverTheNextQuestions) {
    constexpr quint8 kDevice = 0x68;
    const BusRequest third = ask(kDevice, "08 03"), second = ask(kDevice, "08 02");
    const QByteArray firstValue = answer(kDevice, "03 34"), changedValue = answer(kDevice, "03 32");
    qint64 clock = 197;
    Line line([&clock] { return clock; });
    const quint64 first = line.start(third);
    line.send(first, third);
    clock = 614;
    ASSERT_EQ(line.pairing.unanswered(first, 1), ReplyPairing::Next::SendAgain);
    line.send(first, third);  // the device's value changes before it hears this one
    clock = 687;
    ASSERT_EQ(line.judge(line.hear(firstValue), first), Verdict::Reply);
    line.taken(first, firstValue);

    const quint64 next = line.start(second);
    clock = 984;
    line.send(next, second);
    clock = 1372;
    ASSERT_EQ(line.pairing.unanswered(next, 1), ReplyPairing::Next::SendAgain);
    line.send(next, second, false);
    clock = 1462;  // the echo read together with the retry's late answer, 848 ms after its echo
    line.hear(buildSerialPacket(second.sender, second.receiver, second.data, 1));
    EXPECT_EQ(line.judge(line.hear(changedValue), next), Verdict::Ambiguous);
}

// A unit that sends its last reply once more while nothing is asked has sent more frames than it was sent requests:
// it copies. Its status asked again after the value changed, it repeats the old value right after the echo and then
// sends the value it holds now: the repeat is not taken at once, the new value is.
TEST(ReplyPairingOnTheLine, AUnitThatSentAReplyUnaskedIsSeenCopying) {
    Line line;
    const BusRequest status = ask(kRadio, "01");
    const QByteArray before = answer(kRadio, "01 11"), now = answer(kRadio, "01 22");
    line.answeredAtOnce(status, before);
    line.hear(before, true);  // unasked

    const quint64 serial = line.start(status);
    line.send(serial, status);
    EXPECT_NE(line.judge(line.hear(before), serial), Verdict::Reply) << "the old value, repeated";
    EXPECT_EQ(line.judge(line.hear(now), serial), Verdict::Reply);
}

// A unit that ignored a request sent twice, then copied its identity reply right before the block read's echo,
// sends the block read's answer once more right before the next echo: no more frames than it was sent requests, but
// a second frame in the turn of a send that had its answer. It copies: its identity reply right after that echo is
// not taken at once.
TEST(ReplyPairingOnTheLine, ASecondFrameInAnAnsweredSendsTurnShowsTheUnitCopying) {
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    const BusRequest identity = ask(kRadio, "00"), block = ask(kRadio, "08");
    // The copy comes after the write, right before the echo.
    const auto sendCopyingFirst = [&line](quint64 serial, const BusRequest& r, const QByteArray& copy) {
        line.send(serial, r, false);
        const StackedFrame f = line.hear(copy);
        line.hear(buildSerialPacket(r.sender, r.receiver, r.data, 1));
        return line.judge(f, serial);
    };
    line.answeredAtOnce(identity, kIdentity);
    const quint64 ignored = line.start(block);
    line.send(ignored, block);
    line.send(ignored, block);
    line.pairing.end(ignored);
    clock = ReplyPairing::kOverdueMs + 1;
    line.pairing.lineQuiet();

    const quint64 read = line.start(block);
    EXPECT_EQ(sendCopyingFirst(read, block, kIdentity), Verdict::BeforeRequest);
    EXPECT_EQ(line.judge(line.hear(kBlock), read), Verdict::Reply);
    line.taken(read, kBlock);

    clock += ReplyPairing::kOwedQuietMs + 1;
    const quint64 serial = line.start(identity);
    EXPECT_EQ(sendCopyingFirst(serial, identity, kBlock), Verdict::LateReply);
    EXPECT_EQ(line.judge(line.hear(kIdentity), serial), Verdict::Tentative);
}

// A unit that ignored a request sent twice, and skipped the first send of its identity read, sends its name three
// times after the name read's echo. The first may be the identity retry's late reply, the value changed since, and
// the second the read's own; the third is one more than the sends could take: the unit copies, and the name after
// the confirmation's echo is taken only once the wait is over.
TEST(ReplyPairingOnTheLine, AFrameMoreThanTheSendsAndTheSendBehindCouldTakeShowsTheUnitCopying) {
    constexpr quint8 kUlf = 0xC8;
    const BusRequest identify = ask(kUlf, "00"), nameRead = ask(kUlf, "08 03");
    const QByteArray identity = answer(kUlf, "86 92 79 10 03 02 32 12 05 04 20 88");
    const QByteArray name = answer(kUlf, "03 4E 45 57");
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    const quint64 ignored = line.start(nameRead);
    line.send(ignored, nameRead);
    line.send(ignored, nameRead);
    line.pairing.end(ignored);
    clock = ReplyPairing::kOverdueMs + 1;
    line.pairing.lineQuiet();
    const quint64 id = line.start(identify);
    line.send(id, identify);  // skipped
    line.send(id, identify);
    ASSERT_EQ(line.judge(line.hear(identity), id), Verdict::Reply);
    line.taken(id, identity);

    const quint64 read = line.start(nameRead);
    line.send(read, nameRead);
    EXPECT_EQ(line.judge(line.hear(name), read), Verdict::Ambiguous);
    const StackedFrame second = line.hear(name), third = line.hear(name);
    EXPECT_EQ(line.judge(second, read), Verdict::Ambiguous);
    EXPECT_EQ(line.judge(third, read), Verdict::Ambiguous);
    line.send(read, nameRead);
    EXPECT_EQ(line.judge(line.hear(name), read), Verdict::Tentative);
    clock += ReplyPairing::kLongestPaceMs;
    EXPECT_TRUE(line.pairing.tentativeHolds(read));
}

// A unit that ignored a request sent twice after its identity read answers the block read and sends its identity
// reply once more right after, both read at once: the read takes its answer and never judges the copy, yet the copy
// took no send's turn and shows the unit copying. A second later, its identity reply right after the identity read's
// echo is taken only once the wait is over.
TEST(ReplyPairingOnTheLine, AFrameThatTookNoTurnShowsTheUnitCopyingThoughTheRequestNeverJudgedIt) {
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    const BusRequest identity = ask(kRadio, "00"), block = ask(kRadio, "08");
    line.answeredAtOnce(identity, kIdentity);
    const quint64 ignored = line.start(block);
    line.send(ignored, block);
    line.send(ignored, block);
    line.pairing.end(ignored);
    clock = ReplyPairing::kOverdueMs + 1;
    line.pairing.lineQuiet();

    const quint64 read = line.start(block);
    line.send(read, block);
    const StackedFrame own = line.hear(kBlock);
    line.hear(kIdentity);
    EXPECT_EQ(line.judge(own, read), Verdict::Reply);
    line.taken(read, kBlock);

    clock += ReplyPairing::kOwedQuietMs + 1;
    const quint64 serial = line.start(identity);
    line.send(serial, identity);
    EXPECT_EQ(line.judge(line.hear(kIdentity), serial), Verdict::Tentative);
}

// A unit with a pace of a second or so, seen copying (a reply once more, unasked), answers each of the two sends of a
// block read once, within 100 ms: sooner than its pace, such frames may be copies, and the read ends without an
// answer. Where each took its own send's turn, none repeated right after the echo the unit's last answer before the
// read, none equals another question's reply, no earlier send was still owed and the unit sent nothing else, its
// frames equal its sends again: the suspicion passes, and its identity reply 100 ms after the next echo is taken.
// Otherwise the unit is still seen copying, and that reply, sooner than its pace, is not taken.
TEST(ReplyPairingOnTheLine, AUnitWhoseFramesEqualItsSendsAgainIsNoLongerSeenCopying) {
    // Before the read: the block read answered at once, its reply once more unasked, the identity read answered a
    // second late (its retry, where sent, still owed its reply when the read ends).
    enum Step { Block, Unasked, SlowIdentity, SlowIdentityWithRetry };
    const QByteArray toEveryone = frameOf("68 04 FF 02 00");
    const struct {
        const char* name;
        std::vector<Step> before;
        QByteArray answer;       // to each of the read's sends
        bool statusToEveryone;   // the unit sends its status to everyone during the read
        Verdict identityAfter;
    } cases[] = {
        {"each send answered once", {Block, SlowIdentity, Unasked}, kBlock, false, Verdict::Reply},
        {"the first answer repeats the last one before the read", {SlowIdentity, Block, Unasked}, kBlock, false,
         Verdict::Ambiguous},
        {"the answers equal another question's reply", {SlowIdentity, Block, Unasked}, kIdentity, false,
         Verdict::Ambiguous},
        {"an earlier send still owed", {Block, Unasked, SlowIdentityWithRetry}, kBlock, false, Verdict::Ambiguous},
        {"a frame more from the unit", {Block, SlowIdentity, Unasked}, kBlock, true, Verdict::Ambiguous},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 clock = 0;
        Line line([&clock] { return clock; });
        const BusRequest identity = ask(kRadio, "00"), block = ask(kRadio, "08");
        const BusRequest status{.sender = 0x80, .receiver = kRadio, .data = hexBytes("01"), .replyCommand = 0x02};
        line.answeredAtOnce(status, toEveryone);
        line.answeredAtOnce(block, kBlock);
        for (const Step step : c.before) {
            clock += 10;
            if (step == Block) line.answeredAtOnce(block, kBlock);
            if (step == Unasked) line.hear(kBlock, true);
            if (step != SlowIdentity && step != SlowIdentityWithRetry) continue;
            const quint64 slow = line.start(identity);
            line.send(slow, identity);
            clock += 300;
            if (step == SlowIdentityWithRetry) line.send(slow, identity);
            clock += 1000;
            ASSERT_EQ(line.judge(line.hear(kIdentity), slow), Verdict::Reply);
            line.taken(slow, kIdentity);
        }

        const quint64 read = line.start(block);
        for (int send = 0; send < 2; ++send) {
            clock += 10;
            line.send(read, block);
            clock += 100;
            EXPECT_EQ(line.judge(line.hear(c.answer), read), Verdict::Ambiguous);
            if (c.statusToEveryone && send == 0) {
                EXPECT_EQ(line.judge(line.hear(toEveryone), read), Verdict::NotWanted);
            }
            clock += 300;
            line.pairing.unanswered(read, 0);
        }
        line.pairing.end(read);

        clock += ReplyPairing::kOverdueMs + 1;
        line.pairing.lineQuiet();
        const quint64 again = line.start(identity);
        line.send(again, identity);
        clock += 100;
        EXPECT_EQ(line.judge(line.hear(kIdentity), again), c.identityAfter);
    }
}

// A unit that skipped the SMSC read's first send answers it after the retry's echo: the retry is still owed its
// reply. The hotline's first answer is a blank, equal to the SMS number's; the retry's late reply, the value changed,
// as likely. After the confirmation's echo comes the blank once more, a copy, and then the hotline's own number. The
// two blanks agree into nothing: the one that may have been the retry's reply confirms no answer.
TEST(ReplyPairingOnTheLine, AFrameThatMayBeAnEarlierSendsReplyConfirmsNothing) {
    Line line;
    const BusRequest smsc = ask(kGt, "10"), smsNumber = ask(kGt, "30"), hotline = ask(kGt, "50");
    const QByteArray hotlines = answer(kGt, "50 30 38 30 30");
    line.answeredAtOnce(smsNumber, kSmsNumber);
    const quint64 first = line.start(smsc);
    line.send(first, smsc);  // skipped
    line.send(first, smsc);
    ASSERT_EQ(line.judge(line.hear(kSmsc), first), Verdict::Reply);
    line.taken(first, kSmsc);

    const quint64 serial = line.start(hotline);
    line.send(serial, hotline);
    EXPECT_EQ(line.judge(line.hear(kSmsNumber), serial), Verdict::Ambiguous);
    line.send(serial, hotline);
    EXPECT_EQ(line.judge(line.hear(kSmsNumber), serial), Verdict::Ambiguous) << "the copy";
    EXPECT_EQ(line.judge(line.hear(hotlines), serial), Verdict::Reply);
}

// A unit that answered the SMS number a second late answers the hotline within 100 ms with a blank equal to the SMS
// number's, and the confirmation likewise. Sooner than its pace, from a unit never seen copying: where the SMSC read
// came between, the two blanks agree and the hotline takes it. Where the first blank repeats, right after the echo,
// the unit's last frame before the hotline read, it is what a copy is, and agrees with nothing.
TEST(ReplyPairingOnTheLine, AnAnswerSoonerThanThePaceAgreesUnlessItRepeatsTheFrameBeforeTheRequest) {
    for (const bool smscBetween : {true, false}) {
        SCOPED_TRACE(smscBetween ? "the SMSC read between" : "the SMS number's blank repeated");
        qint64 clock = 0;
        Line line([&clock] { return clock; });
        const BusRequest smsc = ask(kGt, "10"), smsNumber = ask(kGt, "30"), hotline = ask(kGt, "50");
        line.answeredAtOnce(smsc, kSmsc);
        const quint64 slow = line.start(smsNumber);
        line.send(slow, smsNumber);
        clock = 1000;
        ASSERT_EQ(line.judge(line.hear(kSmsNumber), slow), Verdict::Reply);
        line.taken(slow, kSmsNumber);
        clock = 1010;
        if (smscBetween) line.answeredAtOnce(smsc, kSmsc);

        const quint64 serial = line.start(hotline);
        for (const qint64 at : {1020, 1420}) {
            clock = at;
            line.send(serial, hotline);
            clock = at + 100;
            const Verdict confirmed = smscBetween ? Verdict::Reply : Verdict::Ambiguous;
            EXPECT_EQ(line.judge(line.hear(kSmsNumber), serial), at == 1020 ? Verdict::Ambiguous : confirmed);
        }
    }
}

// A unit about 2.4 s late, asked by a program too loaded to look at the line meanwhile: the answer it reads 2.55 s
// after the echo may have waited for it since 2.4 s, within the longest lateness the program accepts, and the
// program's own delay in reading it is not the unit's. Only where the program found the line quiet 2.52 s after the
// echo did the answer come later than that: too late. The same holds for the answer to the retry of a send the unit
// skipped, which the line cannot tell from the skipped send's.
TEST(ReplyPairingOnTheLine, TheProgramsOwnDelayInReadingIsNotTheUnitsLateness) {
    const BusRequest smsNumber = ask(kGt, "30");
    const struct {
        const char* name;
        bool retried;
        std::optional<qint64> lineSeenQuietAt;  // after the echo
        Verdict verdict;
    } cases[] = {
        {"read late, the line not looked at meanwhile", false, std::nullopt, Verdict::Reply},
        {"the line seen quiet past the bound before", false, 2520, Verdict::TooLate},
        {"the retry's answer read late", true, std::nullopt, Verdict::Reply},
        {"the retry's answer, the line seen quiet past the bound before", true, 2520, Verdict::TooLate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 clock = 0;
        Line line([&clock] { return clock; }, ReplyPairing::kEchoBoundMs);
        // Waited for as long as the program accepts lateness, as a slow unit's pace has it.
        const quint64 serial = line.pairing.begin(smsNumber, false, ReplyPairing::kLongestPaceMs);
        line.send(serial, smsNumber);
        if (c.retried) {
            clock = ReplyPairing::kLongestPaceMs;
            ASSERT_EQ(line.pairing.unanswered(serial, 1), ReplyPairing::Next::SendAgain);
            line.send(serial, smsNumber);
        }
        const qint64 echo = clock;
        if (c.lineSeenQuietAt) {
            clock = echo + *c.lineSeenQuietAt;
            line.pairing.lineQuiet();
        }
        clock = echo + 2550;
        EXPECT_EQ(line.judge(line.hear(kSmsNumber), serial), c.verdict);
    }
}

// An interface that passes an echo 400 ms late, once the line has fallen quiet: the unit heard the send no sooner than
// the echo came, and its answer 2.3 s after that echo, 2.7 s after the write, is late but within the longest lateness
// the program accepts. The request's box says the unit answered late, and the next request waits for it at its pace,
// not as for a unit later than the program accepts.
TEST(ReplyPairingOnTheLine, AnEchoThatComesAfterTheLineFellQuietRestartsItsSendsOwedTime) {
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    const BusRequest identity = ask(kRadio, "00"), block = ask(kRadio, "08");
    const quint64 first = line.start(identity);
    line.send(first, identity, false);
    clock = 200;
    line.pairing.lineQuiet();  // no echo yet: the send is placed at its write
    clock = 400;
    line.hear(buildSerialPacket(identity.sender, identity.receiver, identity.data, 1));
    clock = 700;
    ASSERT_EQ(line.pairing.unanswered(first, 0), ReplyPairing::Next::GiveUp);
    line.pairing.end(first);

    clock = 2700;
    const StackedFrame late = line.hear(kIdentity, true);
    ASSERT_TRUE(late.settles);
    EXPECT_EQ(late.settles->request, first);
    EXPECT_EQ(line.pairing.lastUnanswered()->answer.why, NoAnswer::Why::Late);
    EXPECT_LT(line.pairing.replyWait(line.start(block)), ReplyPairing::kOverdueMs);
}

// A unit seen answering 2 s late, whose retry of an answered read is still owed its reply: a frame with another value
// right after the next question's echo may be that retry's reply, the value changed since, and the question is
// asked again to confirm. Its answer right after the confirmation's echo, a value never sent before, may then stand
// a send behind, the confirmation's turn being the first send's: it shows no unit that answers in time, and the next
// request still waits for the unit at its pace.
TEST(ReplyPairingOnTheLine, AnAnswerAfterAFrameThatMayBeAnEarlierSendsReplyShowsNoPace) {
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    const BusRequest block = ask(kRadio, "08"), identity = ask(kRadio, "00"), status = ask(kRadio, "01");
    const quint64 unanswered = line.start(block);
    line.send(unanswered, block);
    line.pairing.end(unanswered);
    clock = 2000;
    line.hear(kBlock, true);  // its late reply
    const int paced = line.pairing.replyWait(line.start(block));
    ASSERT_GE(paced, 2000);

    clock = 2100;
    const quint64 first = line.start(identity);
    line.send(first, identity);
    clock += paced;
    line.send(first, identity);  // the first send's wait ended
    clock += 50;
    ASSERT_EQ(line.judge(line.hear(kIdentity), first), Verdict::Reply);  // the first send's late answer
    line.taken(first, kIdentity);

    clock += 50;
    const quint64 second = line.start(status);
    line.send(second, status);
    clock += 50;
    EXPECT_EQ(line.judge(line.hear(answer(kRadio, "01 05")), second), Verdict::Ambiguous);
    ASSERT_TRUE(line.pairing.wantsConfirmation(second));
    line.send(second, status);
    clock += 50;
    ASSERT_EQ(line.judge(line.hear(answer(kRadio, "01 07")), second), Verdict::Reply);
    line.taken(second, answer(kRadio, "01 07"));
    EXPECT_EQ(line.pairing.replyWait(line.start(block)), paced);
}

// A unit answers its sends in order. The SMSC read is answered at its first send and its retry is still owed a
// reply; the SMS number's read that follows ends unanswered. A new SMSC after that read's echo, with no request
// running, is the retry's reply, the value changed since: the SMS number's read is still owed its own, which comes
// next, and its box says the unit answered late.
TEST(ReplyPairingOnTheLine, OtherBytesPassAnAnsweredSendOnlyToARunningRequest) {
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    const BusRequest smsc = ask(kGt, "10"), smsNumber = ask(kGt, "30");
    const quint64 first = line.start(smsc);
    line.send(first, smsc);
    clock = 300;
    line.send(first, smsc);  // the first send's wait ended
    clock = 350;
    ASSERT_EQ(line.judge(line.hear(kSmsc), first), Verdict::Reply);
    line.taken(first, kSmsc);

    clock = 400;
    const quint64 second = line.start(smsNumber);
    line.send(second, smsNumber);
    clock = 700;
    ASSERT_EQ(line.pairing.unanswered(second, 0), ReplyPairing::Next::GiveUp);
    line.pairing.end(second);

    clock = 800;
    const StackedFrame changed = line.hear(answer(kGt, "10 2B 34 39 31 37 36 30 30"), true);
    ASSERT_TRUE(changed.settles);
    EXPECT_EQ(changed.settles->request, first);
    EXPECT_TRUE(line.pairing.owes(kGt, false)) << "the SMS number's reply is still to come";
    clock = 900;
    const StackedFrame own = line.hear(kSmsNumber, true);
    ASSERT_TRUE(own.settles);
    EXPECT_EQ(own.settles->request, second);
    EXPECT_EQ(line.pairing.lastUnanswered()->answer.why, NoAnswer::Why::Late);
}

// What a request's box says when it ends unanswered: that the unit answered later than the program accepts, even
// though it answered late too; that it answered late, even after a frame the request could not place; that the
// request could not tell its answers apart, even from a unit that answered the job's requests; that the unit did
// not answer in time where it answered one of the job's requests, late or in time; that it was silent only where it
// sent nothing the job asked for.
TEST(ReplyPairingOnTheLine, AnUnansweredRequestsBoxSaysWhatTheUnitSent) {
    using Why = NoAnswer::Why;
    const BusRequest identity = ask(kRadio, "00"), block = ask(kRadio, "08");
    const auto unanswered = [](Line& line, const BusRequest& question) {
        const quint64 serial = line.start(question);
        line.send(serial, question);
        line.pairing.end(serial);
    };
    {
        SCOPED_TRACE("answered 2.7 s after the echo");
        qint64 clock = 0;
        Line line([&clock] { return clock; });
        unanswered(line, identity);
        clock = 2700;
        line.hear(kIdentity, true);
        EXPECT_EQ(line.pairing.lastUnanswered()->answer.why, Why::TooLate);
    }
    {
        SCOPED_TRACE("another question's reply in the first send's turn, the confirmation answered late");
        Line line;
        line.pairing.jobStarted();
        const BusRequest smsNumber = ask(kGt, "30"), hotline = ask(kGt, "50");
        line.answeredAtOnce(smsNumber, kSmsNumber);
        const quint64 serial = line.start(hotline);
        line.send(serial, hotline);
        EXPECT_EQ(line.judge(line.hear(kSmsNumber), serial), Verdict::Ambiguous);
        line.send(serial, hotline);
        line.pairing.end(serial);
        EXPECT_EQ(line.pairing.lastUnanswered()->answer.why, Why::Unclear);
        line.hear(answer(kGt, "50 31 32 33"), true);  // the confirmation's own answer
        EXPECT_EQ(line.pairing.lastUnanswered()->answer.why, Why::Late);
    }
    {
        SCOPED_TRACE("the job's first request answered late, the next not at all");
        Line line;
        line.pairing.jobStarted();
        unanswered(line, identity);
        line.hear(kIdentity, true);
        EXPECT_EQ(line.pairing.lastUnanswered()->answer.why, Why::Late);
        unanswered(line, block);
        EXPECT_EQ(line.pairing.lastUnanswered()->answer.why, Why::NotInTime);
        line.pairing.jobStarted();
        unanswered(line, block);
        EXPECT_EQ(line.pairing.lastUnanswered()->answer.why, Why::Silent) << "it answered only the job before";
    }
}

// A unit 2.7 s late, past the longest lateness the program accepts, whose SMS number is asked again once the first
// ask's send is past that bound (the program holds the second ask back; here the line decides). The unit's answer
// comes 100 ms after the second ask's echo: by the unit's order the first ask's reply, later than the program
// accepts, but it answers the question either way, and the second ask takes it.
TEST(ReplyPairingOnTheLine, AnAnswerPastTheBoundAnswersTheSameQuestionAskedAgain) {
    qint64 clock = 0;
    Line line([&clock] { return clock; });
    const BusRequest smsNumber = ask(kGt, "30");
    const quint64 first = line.start(smsNumber);
    line.send(first, smsNumber);
    clock = 300;
    ASSERT_EQ(line.pairing.unanswered(first, 0), ReplyPairing::Next::GiveUp);
    line.pairing.end(first);

    clock = 2600;
    const quint64 second = line.start(smsNumber);
    line.send(second, smsNumber);
    clock = 2700;
    const StackedFrame late = line.hear(kSmsNumber);
    ASSERT_TRUE(late.settles);
    EXPECT_EQ(late.settles->request, first);
    EXPECT_EQ(line.judge(late, second), Verdict::Reply);
}

// The SMSC read is answered at its first send, its retry still owed; the SMS number's read ends unanswered, and the
// hotline is asked while its reply is still owed (the program holds the hotline back; here the line decides). A new
// value after the hotline's echo takes the SMS number's turn by the line's order, but it may be the SMSC retry's
// reply, the value changed since, and the SMS number's own still to come: a request nested in the hotline's wait
// waits for the SMSC retry before it goes out, though no ended request is owed a reply any more.
TEST(ReplyPairingOnTheLine, AFrameThatMayBeAnAnsweredSendsReplyHoldsUpTheNextRequest) {
    Line line;
    const BusRequest smsc = ask(kGt, "10"), smsNumber = ask(kGt, "30"), hotline = ask(kGt, "50"),
                     identity = ask(kGt, "00");
    const quint64 first = line.start(smsc);
    line.send(first, smsc);
    line.send(first, smsc);  // the first send's wait ended
    ASSERT_EQ(line.judge(line.hear(kSmsc), first), Verdict::Reply);
    line.taken(first, kSmsc);
    const quint64 second = line.start(smsNumber);
    line.send(second, smsNumber);
    line.pairing.end(second);

    const quint64 third = line.start(hotline);
    line.send(third, hotline);
    const StackedFrame value = line.hear(answer(kGt, "30 31 32 33 34"));
    ASSERT_TRUE(value.settles);
    EXPECT_EQ(value.settles->request, second);
    EXPECT_EQ(line.judge(value, third), Verdict::LateReply);
    EXPECT_FALSE(line.pairing.owes(kGt, false)) << "no ended request is owed a reply";
    line.start(identity);  // nested in the hotline's wait
    EXPECT_TRUE(line.pairing.owes(kGt, false, &identity)) << "the SMSC retry's reply may be the next one";
}

// Block 1's read is answered at its first send and its retry is still owed a reply. After block 2's echo come a new
// value of block 1, which may be that retry's late reply, and then block 2's own value: two frames in one send's
// turn, but the first may be the retry's, so the second is no copy. The unit is not taken for one that copies, and
// block 2's confirmation takes its own value at once.
TEST(ReplyPairingOnTheLine, AFrameAfterOneThatMayBeAnEarlierSendsReplyIsNoCopy) {
    Line line;
    const BusRequest block1 = ask(kRadio, "08 01"), block2 = ask(kRadio, "08 02");
    const QByteArray first = answer(kRadio, "01 11 11 11"), changed = answer(kRadio, "01 12 12 12"),
                     second = answer(kRadio, "02 22 22 22");
    const quint64 earlier = line.start(block1);
    line.send(earlier, block1);
    line.send(earlier, block1);  // the first send's wait ended
    ASSERT_EQ(line.judge(line.hear(first), earlier), Verdict::Reply);
    line.taken(earlier, first);

    const quint64 serial = line.start(block2);
    line.send(serial, block2);
    EXPECT_EQ(line.judge(line.hear(changed), serial), Verdict::Ambiguous);
    EXPECT_NE(line.judge(line.hear(second), serial), Verdict::Reply) << "block 1's retry may have taken the turn";
    EXPECT_FALSE(line.pairing.waitsOutItsAttempts(serial));
    line.send(serial, block2);
    EXPECT_EQ(line.judge(line.hear(second), serial), Verdict::Reply);
}
