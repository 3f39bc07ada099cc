// The pairing of requests and replies by their places on the line, driven by line events alone: what the program
// wrote, the frames in the order the bus carried them, and the end of a wait. No clock decides any case here.
#include "link/ReplyPairing.h"

#include "bus/DeviceAddresses.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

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

// The I/K line: every frame is its own I/K form, and its place is the bytes that came before it and itself.
class Line {
public:
    quint64 start(const BusRequest& r, bool simulated = false) { return pairing.begin(r, simulated); }
    // An attempt of `serial` written now, and (unless `echoed` is false) its echo on the line.
    void send(quint64 serial, const BusRequest& r, bool echoed = true) {
        const QByteArray frame = buildSerialPacket(r.sender, r.receiver, r.data, 1);
        pairing.attemptSent(serial, frame, position_);
        if (echoed) hear(frame);
    }
    StackedFrame hear(const QByteArray& frame) {
        position_ += frame.size();
        return pairing.heard(frame, frame, position_);
    }
    Verdict judge(const StackedFrame& f, quint64 serial, bool deadline = false) {
        return pairing.judge(f, f.frame, serial, deadline);
    }
    // The request takes `reply` and ends.
    void taken(quint64 serial, const QByteArray& reply) {
        pairing.answered(serial, reply);
        pairing.end(serial, 300);
    }

    // An echo is never overdue here: only the end of a wait says it will not come.
    ReplyPairing pairing{24 * 3600 * 1000};

private:
    qint64 position_ = 0;
};

const QByteArray kSmsNumber = answer(kGt, "30 00 00 00 00 00 00 00 00");  // blank: the hotline's reply is the same
const QByteArray kIdentity = answer(kRadio, "86 92 79 10 03 02 32 12 05 04 20 88");
const QByteArray kBlock = answer(kRadio, "08 01 02 03 04 05 06 07 08");

}  // namespace

// A device's repeat of its last reply is placed by the line: before the next request's echo it is from before the
// request; after it, it is only the last resort, and the request's own reply is taken over it.
TEST(ReplyPairingOnTheLine, ARepeatIsPlacedByTheEchoNotByTheClock) {
    for (const bool repeatAfterEcho : {false, true}) {
        SCOPED_TRACE(repeatAfterEcho ? "repeat right after the echo" : "repeat right before the echo");
        Line line;
        const BusRequest identity = ask(kRadio, "00"), blockRead = ask(kRadio, "08");
        const quint64 first = line.start(identity);
        line.send(first, identity);
        EXPECT_EQ(line.judge(line.hear(kIdentity), first), Verdict::Reply);
        line.taken(first, kIdentity);

        const quint64 second = line.start(blockRead);
        StackedFrame repeat;
        if (!repeatAfterEcho) repeat = line.hear(kIdentity);
        line.send(second, blockRead);
        if (repeatAfterEcho) repeat = line.hear(kIdentity);
        const StackedFrame own = line.hear(kBlock);
        EXPECT_EQ(line.judge(repeat, second), repeatAfterEcho ? Verdict::Repeat : Verdict::BeforeRequest);
        EXPECT_EQ(line.judge(own, second), Verdict::Reply);
    }
}

// Two questions with byte-identical answers: the second is the weakest candidate, never thrown away; the same
// question asked again (a poll) and a simulated reply take it at once, and so does a bare status reply.
TEST(ReplyPairingOnTheLine, AnAnswerEqualToAnEarlierOneIsKept) {
    const struct {
        const char* name;
        const char* secondQuestion;
        QByteArray reply;
        bool simulated;
        Verdict verdict;
    } cases[] = {
        {"another question", "50", kSmsNumber, false, Verdict::Repeat},
        {"the same question again", "30", kSmsNumber, false, Verdict::Reply},
        {"another question in simulation", "50", kSmsNumber, true, Verdict::Reply},
        {"a bare acknowledgement", "50", answer(kGt, ""), false, Verdict::Reply},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        const BusRequest first = ask(kGt, "30"), second = ask(kGt, c.secondQuestion);
        const quint64 a = line.start(first, c.simulated);
        line.send(a, first);
        EXPECT_EQ(line.judge(line.hear(c.reply), a), Verdict::Reply);
        line.taken(a, c.reply);
        const quint64 b = line.start(second, c.simulated);
        line.send(b, second);
        EXPECT_EQ(line.judge(line.hear(c.reply), b), c.verdict);
    }
}

// A device answers in order: a late reply settles what it owed to an ended request, before or after the next
// request's echo, and is never the next request's reply.
TEST(ReplyPairingOnTheLine, ALateReplySettlesWhatTheDeviceOwed) {
    Line line;
    const BusRequest identity = ask(kRadio, "00"), other = ask(kRadio, "01");
    const quint64 first = line.start(identity);
    line.send(first, identity);
    line.pairing.end(first, 300);  // no reply in time
    EXPECT_TRUE(line.pairing.owes(kRadio, false));
    EXPECT_FALSE(line.pairing.owes(kGt, false));

    // Sent anyway (the program waits for it; here the line decides): the late reply comes after the echo.
    const quint64 second = line.start(other);
    line.send(second, other);
    const StackedFrame late = line.hear(kIdentity);
    EXPECT_EQ(late.settles, first);
    EXPECT_EQ(line.judge(late, second), Verdict::LateReply);
    EXPECT_FALSE(line.pairing.owes(kRadio, false));
    EXPECT_EQ(line.judge(line.hear(answer(kRadio, "01 02")), second), Verdict::Reply);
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

// Without an echo, the place of the write decides: bytes the program, the port or the system held when the
// request was written stand before it; later ones are undecided until the echo is known not to come.
TEST(ReplyPairingOnTheLine, WithoutAnEchoTheWritePositionDecides) {
    Line line;
    const BusRequest identity = ask(kRadio, "00");
    const StackedFrame earlier = line.hear(kIdentity);  // held by the system when the request was written
    const quint64 serial = line.start(identity);
    line.send(serial, identity, false);
    const StackedFrame later = line.hear(kIdentity);
    EXPECT_EQ(line.judge(earlier, serial), Verdict::BeforeRequest);
    EXPECT_EQ(line.judge(later, serial), Verdict::Undecided);
    EXPECT_EQ(line.judge(later, serial, true), Verdict::Reply);
    // A simulated echo always comes: nothing is taken before it.
    const quint64 simulated = line.start(identity, true);
    line.send(simulated, identity, false);
    EXPECT_EQ(line.judge(line.hear(kIdentity), simulated), Verdict::Undecided);
}
