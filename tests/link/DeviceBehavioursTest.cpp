// A device on a real bus does more than answer on time: it sends a reply twice, skips a request it does not know,
// answers late or with the shape of another request's reply, and noise may come before its reply. Whatever it
// does, each request gets its own reply or none, and no value of one request appears as another's.
#include "LinkFixture.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "support/Frames.h"

#include <functional>

using namespace qm;
using namespace qmtest;

namespace {

constexpr quint8 kGt = dev::kGt;

// One of the requests asked of the GT, as the program asks it, with the reply the GT gives and the value the
// program must make of it.
struct Question {
    const char* name;
    QByteArray data;  // the request's data, to know it on the line
    QByteArray reply;  // I/K form
    std::function<QString(LinkEngine&)> ask;
    QString value;
};

QByteArray acknowledgement(const char* data) { return replyToTester(kGt, 0xA0, hexBytes(data)); }

BusRequest commandFiltered() { return acknowledgedRequest(kGt, hexBytes("0B 01"), {}); }

const std::vector<Question>& questions() {
    static const std::vector<Question> q = [] {
        const QByteArray identity = acknowledgement("36 39 32 30 31 38 32 31 30 30 38 30");
        const QByteArray manufacturer = acknowledgement("50 01 17 08 64");
        const QByteArray filtered = acknowledgement("77 88");
        return std::vector<Question>{
            {"identity", hexBytes("00"), identity,
             [](LinkEngine& l) { return BytesToHex(requestIdentity(l, kGt)); }, BytesToHex(identity)},
            {"screen mode", hexBytes("11"), acknowledgement("42 4D 57 43 30 31 53 00 00"),
             [](LinkEngine& l) { return getNaviScreenMode(l); }, QStringLiteral("BMWC01S")},
            {"manufacturer data", hexBytes("53"), manufacturer,
             [](LinkEngine& l) { return BytesToHex(getMfrData(l, kGt)); }, BytesToHex(manufacturer)},
            {"command filter", commandFiltered().data, filtered,
             [](LinkEngine& l) { return BytesToHex(l.request(commandFiltered())); }, BytesToHex(filtered)},
            // Seven data bytes: the length of a short identity.
            {"VIN", hexBytes("08 00 04 07"), acknowledgement("4A 4E 30 33 38 35 30"),
             [](LinkEngine& l) { return getVINfmDevice(l, dev::kNavComputer); }, QStringLiteral("JN03850")},
        };
    }();
    return q;
}

enum Protocol { IK, DBus, Auto };

bool named(const char* name, const Question& q) { return name && QLatin1String(name) == QLatin1String(q.name); }

struct Behaviour {
    const char* id;
    const char* name;
    int replyWaitMs = 150;  // "ComTimeout": a repeat or a late reply within one wait is the hard case
    Protocol protocol = IK;
    int delayMs = 20;
    int repeatAfterMs = -1;
    const char* skips = nullptr;           // the question not answered
    const char* otherShapeFor = nullptr;   // the question answered with the screen mode's reply
    const char* noise = "";                // bytes before every reply
};

const Behaviour kBehaviours[] = {
    {.id = "Twice20", .name = "answers twice, 20 ms apart", .repeatAfterMs = 20},
    {.id = "Twice80", .name = "answers twice, 80 ms apart", .repeatAfterMs = 80},
    {.id = "Twice150", .name = "answers twice, 150 ms apart", .replyWaitMs = 300, .repeatAfterMs = 150},
    {.id = "Twice280", .name = "answers twice, 280 ms apart", .replyWaitMs = 300, .repeatAfterMs = 280},
    {.id = "SkipsIdentity", .name = "skips the identity", .skips = "identity"},
    {.id = "SkipsScreenMode", .name = "skips the screen mode", .skips = "screen mode"},
    {.id = "SkipsManufacturerData", .name = "skips the manufacturer data", .skips = "manufacturer data"},
    {.id = "SkipsCommandFiltered", .name = "skips the request with a command filter", .skips = "command filter"},
    {.id = "Late250", .name = "answers 250 ms late", .replyWaitMs = 300, .delayMs = 250},
    {.id = "Late400", .name = "answers 400 ms late", .replyWaitMs = 300, .delayMs = 400},
    {.id = "OtherShape", .name = "answers the manufacturer data with another reply's shape",
     .otherShapeFor = "manufacturer data"},
    {.id = "NoiseByteDBus", .name = "sends a noise byte before each reply on the D-Bus", .protocol = DBus,
     .noise = "55"},
    {.id = "NoiseBytesDBus", .name = "sends noise bytes before each reply on the D-Bus", .protocol = DBus,
     .noise = "55 AA"},
    {.id = "NoiseByteAuto", .name = "sends a noise byte before each reply on Auto", .protocol = Auto,
     .noise = "55"},
};

void PrintTo(const Behaviour& b, std::ostream* os) { *os << b.name; }

class DeviceBehaviours : public LinkTest, public ::testing::WithParamInterface<Behaviour> {
protected:
    PtyBus& deviceFor(const Behaviour& b) {
        app::BusProtocol = b.protocol == IK ? app::ProtocolIK : b.protocol == DBus ? app::ProtocolDBus
                                                                                   : app::ProtocolAuto;
        PtyBus& bus = openBus();
        engine().startBusTimers();
        engine().BusIdleTime = 1000;
        const int form = b.protocol == IK ? app::ProtocolIK : app::ProtocolDBus;
        const auto onLine = [&](const QByteArray& ik) {
            return hexBytes(b.noise) + (form == app::ProtocolDBus ? convertFrameForm(ik, FormDBus) : ik);
        };
        for (const Question& q : questions()) {
            if (named(b.skips, q)) continue;
            const bool other = named(b.otherShapeFor, q);
            const QByteArray reply = other ? questions()[1].reply : q.reply;
            bus.answer(buildSerialPacket(dev::kTester, kGt, q.data, form), onLine(reply), b.delayMs, -1, b.repeatAfterMs);
        }
        // Auto finds the protocol by asking the light module for the VIN, on the D-Bus first.
        if (b.protocol == Auto)
            bus.answer(buildSerialPacket(dev::kTester, dev::kLightModule, hexBytes("02 02"), app::ProtocolDBus),
                       onLine(frameOf("D0 09 3F A0 02 4A 4E 03 85 00")), b.delayMs);
        return bus;
    }
};

}  // namespace

TEST_P(DeviceBehaviours, EveryRequestGetsItsOwnReplyOrNone) {
    const Behaviour& b = GetParam();
    SaveSetting(QStringLiteral("ComTimeout"), b.replyWaitMs);
    SaveSetting(QStringLiteral("ComRetries"), 1);
    deviceFor(b);
    for (const Question& q : questions()) {
        const bool none = named(b.skips, q) || named(b.otherShapeFor, q);
        EXPECT_EQ(q.ask(engine()), none ? QString() : q.value) << q.name;
    }
    if (b.protocol == Auto) {
        EXPECT_EQ(app::BusProtocol, app::ProtocolDBus);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceBehaviours, ::testing::ValuesIn(kBehaviours),
                         [](const ::testing::TestParamInfo<Behaviour>& info) { return std::string(info.param.id); });
