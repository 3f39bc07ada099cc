// A device on a real bus does more than answer on time: it sends a reply twice, skips a request it does not know,
// answers late or with the shape of another request's reply, gives two questions the same answer, and noise may
// come before its reply; the program may be busy elsewhere while the reply comes. Whatever happens, each request
// gets its own reply or none, no value of one request appears as another's, and a request the device answered in
// time goes out once.
#include "LinkFixture.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Frame.h"
#include "bus/Reply.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "support/Frames.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

using namespace qm;
using namespace qmtest;

namespace {

using dev::kGt;
constexpr quint8 kUlf = dev::kTelephone;

// One of the requests the program asks, with the reply the device gives and the value the program must make of it.
struct Question {
    const char* name;
    quint8 device;
    QByteArray data;   // the request's data, to know it on the line
    QByteArray reply;  // I/K form
    std::function<QString(LinkEngine&)> ask;
    QString value;
    // Its reply equals an earlier question's: it is taken once the request sent again confirms it.
    bool confirmed = false;
};

QByteArray acknowledgement(quint8 device, const QByteArray& data) { return replyToTester(device, 0xA0, data); }
QByteArray acknowledgement(const char* data) { return acknowledgement(kGt, hexBytes(data)); }

// A question whose value is the reply itself.
Question replyOf(const char* name, const BusRequest& request, const QByteArray& reply, bool confirmed = false) {
    return {name, request.receiver, request.data, reply,
            [request](LinkEngine& l) { return BytesToHex(l.request(request)); }, BytesToHex(reply), confirmed};
}

BusRequest commandFiltered() { return acknowledgedRequest(kGt, hexBytes("0B 01"), {}); }

// What the GT is asked when its window reads: each reply of its own shape or value.
const std::vector<Question>& gtQuestions() {
    static const std::vector<Question> q = [] {
        const QByteArray identity = acknowledgement("36 39 32 30 31 38 32 31 30 30 38 30");
        const QByteArray manufacturer = acknowledgement("50 01 17 08 64");
        return std::vector<Question>{
            {"identity", kGt, hexBytes("00"), identity,
             [](LinkEngine& l) { return BytesToHex(requestIdentity(l, kGt)); }, BytesToHex(identity)},
            {"screen mode", kGt, hexBytes("11"), acknowledgement("42 4D 57 43 30 31 53 00 00"),
             [](LinkEngine& l) { return getNaviScreenMode(l); }, QStringLiteral("BMWC01S")},
            {"manufacturer data", kGt, hexBytes("53"), manufacturer,
             [](LinkEngine& l) { return BytesToHex(getMfrData(l, kGt)); }, BytesToHex(manufacturer)},
            replyOf("command filter", commandFiltered(), acknowledgement("77 88")),
            // Seven data bytes: the length of a short identity.
            {"VIN", kGt, hexBytes("08 00 04 07"), acknowledgement("4A 4E 30 33 38 35 30"),
             [](LinkEngine& l) { return getVINfmDevice(l, dev::kNavComputer); }, QStringLiteral("JN03850")},
        };
    }();
    return q;
}

// A GT whose SMS number and hotline are both blank answers their reads with byte-identical frames.
const std::vector<Question>& blankGtNumbers() {
    static const std::vector<Question> q = [] {
        const auto number = [](const char* name, quint16 offset, const QByteArray& reply, bool confirmed) {
            return replyOf(name, gtCodingReadRequest(offset, 14, {}), reply, confirmed);
        };
        const QByteArray blank = acknowledgement(kGt, QByteArray(14, ' '));
        return std::vector<Question>{
            number("SMSC", 0x10, acknowledgement("2B 34 39 31 37 32 31 32 33 34 35 36 37 00"), false),
            number("SMS number", 0x30, blank, false),
            number("hotline", 0x50, blank, true),
        };
    }();
    return q;
}

// Three numbers of one shape, each its own.
const std::vector<Question>& gtNumbers() {
    static const std::vector<Question> q = [] {
        const auto number = [](const char* name, quint16 offset, const char* digits) {
            QByteArray value = QByteArray(digits).leftJustified(14, ' ');
            return replyOf(name, gtCodingReadRequest(offset, 14, {}), acknowledgement(kGt, value));
        };
        return std::vector<Question>{
            number("SMSC", 0x10, "+491721234567"),
            number("SMS number", 0x30, "+4917012345"),
            number("hotline", 0x50, "08001234567"),
        };
    }();
    return q;
}

// A hands-free unit acknowledges a write with the bytes written, after the value's id, and a read-back of the
// value gets the very same frame: one question, asked once each.
const std::vector<Question>& ulfWritesReadBack() {
    static const std::vector<Question> q = [] {
        const auto ask = [](const char* data, const char* valueId, int replyLength) {
            BusRequest r = acknowledgedRequest(kUlf, hexBytes(data), {});
            r.replyData = hexBytes(valueId);
            r.replyLength = replyLength;
            return r;
        };
        const QByteArray passkey = acknowledgement(kUlf, hexBytes("86 12 34 FF FF"));
        const QByteArray emergency = acknowledgement(kUlf, hexBytes("85 31 31 32"));
        return std::vector<Question>{
            replyOf("passkey write", ask("1C 86 12 34 FF FF", "86", 10), passkey),
            replyOf("passkey read-back", ask("1B 86", "86", 10), passkey),
            replyOf("emergency number write", ask("1C 85 31 31 32", "85", 9), emergency),
            replyOf("emergency number read-back", ask("1B 85", "85", 0), emergency),
        };
    }();
    return q;
}

enum Protocol { IK, DBus, Auto };

using ReplyWhen = PtyBus::ReplyWhen;
using RepeatWhen = PtyBus::RepeatWhen;

bool named(const char* name, const Question& q) { return name && QLatin1String(name) == QLatin1String(q.name); }

struct Behaviour {
    const char* id;
    const char* name;
    const std::vector<Question>& (*questions)() = gtQuestions;
    int replyWaitMs = 300;  // "ComTimeout": a repeat or a late reply within one wait is the hard case
    int retries = 1;        // "ComRetries"
    Protocol protocol = IK;
    // A reply that comes on the line's next frame answers each attempt, right after the echo of the frame after it.
    ReplyWhen when = ReplyWhen::AfterMs;
    int delayMs = 20;
    RepeatWhen repeat = RepeatWhen::Never;
    int repeatAfterMs = 0;
    const char* skips = nullptr;          // the question not answered
    const char* skipsOnce = nullptr;      // the question not answered the first time it is asked
    const char* otherShapeFor = nullptr;  // the question answered with the screen mode's reply
    // The first `strayTimes` times `strayBefore` is asked, a copy of `strayOf`'s reply comes right after its echo,
    // before its own reply.
    const char* strayBefore = nullptr;
    const char* strayOf = nullptr;
    int strayTimes = 1;
    const char* noise = "";  // bytes before every reply
    int busyMs = 0;          // the program's main thread is blocked this long right after every frame it writes
    // The question the line cannot decide: it may end without an answer, in a box that says the device answered.
    const char* mayGoUnanswered = nullptr;
};

constexpr auto kAfterMs = RepeatWhen::AfterMs;

const Behaviour kBehaviours[] = {
    // The same reply once more, on the line's events and on the clock.
    {.id = "RepeatBeforeNextRequest", .name = "repeats each reply right before the program's next request",
     .repeat = RepeatWhen::BeforeNextEcho},
    {.id = "RepeatAfterNextEcho", .name = "repeats each reply right after the echo of the program's next request",
     .repeat = RepeatWhen::AfterNextEcho},
    {.id = "Twice20", .name = "answers twice, 20 ms apart", .repeat = kAfterMs, .repeatAfterMs = 20},
    {.id = "Twice80", .name = "answers twice, 80 ms apart", .repeat = kAfterMs, .repeatAfterMs = 80},
    {.id = "Twice150", .name = "answers twice, 150 ms apart", .repeat = kAfterMs,
     .repeatAfterMs = 150},
    {.id = "Twice280", .name = "answers twice, 280 ms apart", .repeat = kAfterMs,
     .repeatAfterMs = 280},
    {.id = "Twice300", .name = "answers twice, 300 ms apart", .repeat = kAfterMs,
     .repeatAfterMs = 300},
    {.id = "Twice450", .name = "answers twice, 450 ms apart", .repeat = kAfterMs,
     .repeatAfterMs = 450},
    {.id = "Twice600", .name = "answers twice, 600 ms apart", .repeat = kAfterMs,
     .repeatAfterMs = 600},
    // Two questions, one answer. Each reply comes right after its request's echo on the line, however slowly the
    // device's thread runs: the counts are what the program makes of the line's order alone.
    {.id = "BlankGtNumbersNoRetries", .name = "answers the blank SMS number and hotline alike, no retries",
     .questions = blankGtNumbers, .retries = 0, .when = ReplyWhen::RightAfterEcho},
    {.id = "BlankGtNumbersTwoRetries", .name = "answers the blank SMS number and hotline alike, two retries",
     .questions = blankGtNumbers, .retries = 2, .when = ReplyWhen::RightAfterEcho},
    {.id = "UlfReadBackNoRetries", .name = "answers a read-back as it acknowledged the write, no retries",
     .questions = ulfWritesReadBack, .retries = 0, .when = ReplyWhen::RightAfterEcho},
    {.id = "UlfReadBackTwoRetries", .name = "answers a read-back as it acknowledged the write, two retries",
     .questions = ulfWritesReadBack, .retries = 2, .when = ReplyWhen::RightAfterEcho},
    // A request not answered, and the one after it. The other replies come right after their echoes, however slowly
    // the device's thread runs.
    {.id = "SkipsIdentity", .name = "skips the identity", .replyWaitMs = 150, .when = ReplyWhen::RightAfterEcho,
     .skips = "identity"},
    {.id = "SkipsScreenMode", .name = "skips the screen mode", .replyWaitMs = 150, .when = ReplyWhen::RightAfterEcho,
     .skips = "screen mode"},
    {.id = "SkipsManufacturerData", .name = "skips the manufacturer data", .replyWaitMs = 150,
     .when = ReplyWhen::RightAfterEcho, .skips = "manufacturer data"},
    {.id = "SkipsCommandFiltered", .name = "skips the request with a command filter", .replyWaitMs = 150,
     .when = ReplyWhen::RightAfterEcho, .skips = "command filter"},
    // Late, on the clock and on the line.
    {.id = "Late250", .name = "answers 250 ms late", .delayMs = 250},
    // Every attempt is answered after its wait, the first in the retry's wait: the device answers in order, so the
    // late answer to one request's retry, right after the next request's echo, is still that request's. Each reply
    // is its own question's: every question is answered.
    {.id = "Late400", .name = "answers 400 ms late", .delayMs = 400},
    {.id = "Late550", .name = "answers 550 ms late", .delayMs = 550},
    {.id = "Late450TwoRetries", .name = "answers 450 ms late, two retries", .retries = 2, .delayMs = 450},
    // Every attempt is answered right after the echo of the program's next frame: the first in the retry's wait, the
    // retry right after the next request's echo, where it is still the earlier request's by the device's order.
    {.id = "LateAfterRetryEcho", .name = "answers each attempt right after the echo of the program's next frame",
     .replyWaitMs = 150, .when = ReplyWhen::AfterNextEcho},
    {.id = "OtherShape", .name = "answers the manufacturer data with another reply's shape", .replyWaitMs = 150,
     .when = ReplyWhen::RightAfterEcho, .otherShapeFor = "manufacturer data"},
    {.id = "NoiseByteDBus", .name = "sends a noise byte before each reply on the D-Bus", .protocol = DBus,
     .noise = "55"},
    {.id = "NoiseBytesDBus", .name = "sends noise bytes before each reply on the D-Bus", .protocol = DBus,
     .noise = "55 AA"},
    {.id = "NoiseByteAuto", .name = "sends a noise byte before each reply on Auto", .protocol = Auto,
     .noise = "55"},
    {.id = "BusyProgram", .name = "answers twice while the program is busy elsewhere",
     .repeat = kAfterMs, .repeatAfterMs = 150, .busyMs = 600},
    // Copies of other questions' replies where the line cannot tell them from an answer.
    // Each wait of the hotline read holds two blanks, its own and the copy of the blank before it, which equals the
    // SMS number's: either may be a copy, so no two frames agree into its answer, and the line cannot tell it.
    {.id = "SkipsOnceCopyAfterEchoNoRetries",
     .name = "skips the SMS number once and repeats each reply right after the next echo, no retries",
     .questions = blankGtNumbers, .retries = 0, .repeat = RepeatWhen::AfterNextEcho, .skipsOnce = "SMS number",
     .mayGoUnanswered = "hotline"},
    {.id = "SkipsOnceCopyAfterEchoTwoRetries",
     .name = "skips the SMS number once and repeats each reply right after the next echo, two retries",
     .questions = blankGtNumbers, .retries = 2, .repeat = RepeatWhen::AfterNextEcho, .skipsOnce = "SMS number",
     .mayGoUnanswered = "hotline"},
    {.id = "SkipsOnceCopy150NoRetries",
     .name = "skips the SMS number once and repeats each reply 150 ms later, no retries",
     .questions = blankGtNumbers, .retries = 0, .repeat = kAfterMs, .repeatAfterMs = 150, .skipsOnce = "SMS number",
     .mayGoUnanswered = "hotline"},
    {.id = "SkipsOnceCopy150TwoRetries",
     .name = "skips the SMS number once and repeats each reply 150 ms later, two retries",
     .questions = blankGtNumbers, .retries = 2, .repeat = kAfterMs, .repeatAfterMs = 150, .skipsOnce = "SMS number",
     .mayGoUnanswered = "hotline"},
    {.id = "StrayCopyBeforeBlankNoRetries",
     .name = "sends one copy of the SMSC right after the hotline read's echo, before the blank, no retries",
     .questions = blankGtNumbers, .retries = 0, .strayBefore = "hotline", .strayOf = "SMSC"},
    {.id = "StrayCopyBeforeBlankTwoRetries",
     .name = "sends one copy of the SMSC right after the hotline read's echo, before the blank, two retries",
     .questions = blankGtNumbers, .retries = 2, .strayBefore = "hotline", .strayOf = "SMSC"},
    // The copy comes again right after the echo of the request sent to confirm: in each wait it and the own answer
    // differ, and the request asks once more when the device is quiet, which is answered alone.
    {.id = "StrayCopyAfterEachEchoNoRetries",
     .name = "sends a copy of the SMSC right after each echo of the hotline read, before its own reply, no retries",
     .questions = gtNumbers, .retries = 0, .strayBefore = "hotline", .strayOf = "SMSC", .strayTimes = 2},
    {.id = "StrayCopyAfterEachEchoTwoRetries",
     .name = "sends a copy of the SMSC right after each echo of the hotline read, before its own reply, two retries",
     .questions = gtNumbers, .retries = 2, .strayBefore = "hotline", .strayOf = "SMSC", .strayTimes = 2},
    // Without retries, the first question's answer comes after its wait, before the device's pace is known: its
    // box says the device answered late.
    {.id = "LateRepeatBusyNoRetries",
     .name = "answers 450 ms late and repeats right before the next request, the program busy after each write, "
             "no retries",
     .questions = gtNumbers, .retries = 0, .delayMs = 450, .repeat = RepeatWhen::BeforeNextEcho, .busyMs = 200,
     .mayGoUnanswered = "SMSC"},
    {.id = "LateRepeatBusyTwoRetries",
     .name = "answers 450 ms late and repeats right before the next request, the program busy after each write, "
             "two retries",
     .questions = gtNumbers, .retries = 2, .delayMs = 450, .repeat = RepeatWhen::BeforeNextEcho, .busyMs = 200},
    // Every other reply right after its echo, however slowly the device's thread runs.
    {.id = "SkipsOnceRetryAnswered", .name = "skips the screen mode once and answers its retry", .retries = 2,
     .when = ReplyWhen::RightAfterEcho, .skipsOnce = "screen mode"},
    // No copies: the SMS number's retry is answered, and the hotline's blank is confirmed by asking again.
    {.id = "SkipsSmsNumberOnceTwoRetries",
     .name = "skips the SMS number once and answers its retry, the blank SMS number and hotline alike, two retries",
     .questions = blankGtNumbers, .retries = 2, .when = ReplyWhen::RightAfterEcho, .skipsOnce = "SMS number"},
};

void PrintTo(const Behaviour& b, std::ostream* os) { *os << b.name; }

class DeviceBehaviours : public LinkTest, public ::testing::WithParamInterface<Behaviour> {
protected:
    // The request as it goes on the line.
    static QByteArray onLine(const Question& q, int form) {
        return buildSerialPacket(dev::kTester, q.device, q.data, form);
    }

    static int lineForm(const Behaviour& b) { return b.protocol == IK ? app::ProtocolIK : app::ProtocolDBus; }

    PtyBus& deviceFor(const Behaviour& b) {
        app::BusProtocol = b.protocol == IK ? app::ProtocolIK : b.protocol == DBus ? app::ProtocolDBus
                                                                                   : app::ProtocolAuto;
        PtyBus& bus = openBus();
        engine().startBusTimers();
        engine().BusIdleTime = 1000;
        const int form = lineForm(b);
        const auto replyOnLine = [&](const QByteArray& ik) {
            return hexBytes(b.noise) + (form == app::ProtocolDBus ? convertFrameForm(ik, FormDBus) : ik);
        };
        for (const Question& q : b.questions()) {
            if (named(b.skips, q)) continue;
            if (named(b.skipsOnce, q)) bus.answer(onLine(q, form), PtyBus::Reply{.times = 1});
            if (named(b.strayBefore, q)) {
                const auto stray = std::find_if(b.questions().begin(), b.questions().end(),
                                                [&](const Question& o) { return named(b.strayOf, o); });
                bus.answer(onLine(q, form), {.bytes = replyOnLine(stray->reply) + replyOnLine(q.reply),
                                             .delayMs = 0, .times = b.strayTimes});
            }
            const QByteArray reply = named(b.otherShapeFor, q) ? gtQuestions()[1].reply : q.reply;
            bus.answer(onLine(q, form), {.bytes = replyOnLine(reply),
                                         .when = b.when,
                                         .delayMs = b.delayMs,
                                         .times = -1,
                                         .repeat = b.repeat,
                                         .repeatAfterMs = b.repeatAfterMs});
        }
        // Other work of the program right after a write: the device's bytes reach the port while nothing reads it.
        if (b.busyMs > 0) engine().setAfterWrite([ms = b.busyMs](const QByteArray&) { QThread::msleep(ms); });
        // Auto finds the protocol by asking the light module for the VIN, on the D-Bus first.
        if (b.protocol == Auto)
            bus.answer(buildSerialPacket(dev::kTester, dev::kLightModule, hexBytes("02 02"), app::ProtocolDBus),
                       replyOnLine(frameOf("D0 09 3F A0 02 4A 4E 03 85 00")), b.delayMs);
        return bus;
    }

    // The device answers the question right after its echo, or well within the reply wait. A reply due close to
    // the deadline may reach the line after it on a loaded machine, and then a retry is right.
    static bool answeredInTime(const Behaviour& b, const Question& q) {
        const bool inTime = b.when == ReplyWhen::RightAfterEcho ||
                            (b.when == ReplyWhen::AfterMs && b.replyWaitMs - b.delayMs >= 250);
        return !named(b.skips, q) && !named(b.skipsOnce, q) && !named(b.otherShapeFor, q) && inTime &&
               b.busyMs == 0;
    }
    // Every question is answered, the ones skipped once at a retry.
    static bool allAnswered(const Behaviour& b) {
        return !b.skips && !b.otherShapeFor && !b.mayGoUnanswered && b.delayMs < b.replyWaitMs;
    }
    // An earlier question with the same reply was skipped once: its unanswered attempt is owed that reply, and this
    // question's first frame may be taken for it, which costs one more send.
    static bool afterASkippedTwin(const Behaviour& b, const Question& q) {
        for (const Question& o : b.questions()) {
            if (&o == &q) return false;
            if (named(b.skipsOnce, o) && o.reply == q.reply) return true;
        }
        return false;
    }
};

}  // namespace

TEST_P(DeviceBehaviours, EveryRequestGetsItsOwnReplyOrNone) {
    const Behaviour& b = GetParam();
    app::VerboseDebugMode = true;  // the trace tells whether a request waited for an owed reply
    SaveSetting(QStringLiteral("ComTimeout"), b.replyWaitMs);
    SaveSetting(QStringLiteral("ComRetries"), b.retries);
    PtyBus& bus = deviceFor(b);
    const bool copies = b.repeat != RepeatWhen::Never || b.strayBefore;
    for (const Question& q : b.questions()) {
        const QString value = q.ask(engine());
        if (named(b.skips, q) || named(b.otherShapeFor, q)) {
            EXPECT_EQ(value, QString()) << q.name;
        } else if (named(b.skipsOnce, q) && b.retries == 0 && value.isEmpty()) {
            // The device did not answer the only send: no answer is the truth. It is asked once more only where a
            // copy came after the echo, and a copy on the device's own clock may come before it.
        } else if (named(b.mayGoUnanswered, q) && value.isEmpty()) {
            // Where the line cannot tell, the box says the device answered.
            EXPECT_FALSE(noResponseText().startsWith(LoadResString(10001, 1))) << q.name;
        } else {
            EXPECT_EQ(value, q.value) << q.name;
        }
    }
    if (b.protocol == Auto) {
        EXPECT_EQ(app::BusProtocol, app::ProtocolDBus);
    }
    // An answer taken is not asked again, unless it could be another question's reply: then once, to confirm it.
    // Where the device sends copies of its replies, a copy right after the echo costs that confirmation too, and
    // an answer that cannot be confirmed is asked as often as the retries allow, and once more to confirm. Where
    // the device's frames could not be told apart (a copy and the own answer differ in the confirmation's wait as
    // well), the request waits until the device is quiet and asks once more, and confirms that.
    for (const Question& q : b.questions()) {
        const int sends = bus.timesWritten(onLine(q, lineForm(b)));
        if (answeredInTime(b, q) || named(b.strayBefore, q)) {
            EXPECT_GE(sends, q.confirmed && !copies ? 2 : 1) << q.name;
            int most = q.confirmed && copies ? b.retries + 2 : q.confirmed || copies ? 2 : 1;
            if (!copies && afterASkippedTwin(b, q)) most = std::max(most, b.retries + 2);
            const bool mayAskAgain = (q.confirmed && (copies || afterASkippedTwin(b, q))) ||
                                     (named(b.strayBefore, q) && b.strayTimes > 1);
            EXPECT_LE(sends, most + (mayAskAgain ? 2 : 0)) << q.name;
        }
    }
    // An answered request owes nothing: the next one never waits for a late reply.
    if (allAnswered(b)) {
        EXPECT_EQ(linesWith(QStringLiteral("! Waiting for the late reply device")), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceBehaviours, ::testing::ValuesIn(kBehaviours),
                         [](const ::testing::TestParamInfo<Behaviour>& info) { return std::string(info.param.id); });
