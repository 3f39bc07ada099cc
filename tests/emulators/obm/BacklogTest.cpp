// Each emulator window open on the real link, a pseudo-terminal as the bus: frames written to the port at once are
// all logged, once each and in order, and nothing is left held afterwards. What they cost against no emulator open
// is measured by the benchmarks' backlog rows.
#include "link/LinkFixture.h"
#include "ObmFixture.h"

#include "emulators/CheckControlWindow.h"
#include "emulators/K1200Window.h"
#include "emulators/MflWindow.h"
#include "emulators/MidWindow.h"
#include "support/TestData.h"

#include <functional>

using namespace qm;
using namespace qmtest;

namespace {

struct Emulator {
    const char* name;
    std::function<void()> open;
    std::function<void()> close;
};

template <class W>
Emulator emulator(const char* name) {
    return {name, [] { W::instance()->show(); }, [] { delete W::loaded(); }};
}

const Emulator kEmulators[] = {
    {"none", [] {}, [] {}},
    emulator<BmbtWindow>("on-board monitor"),
    emulator<K1200Window>("K1200"),
    emulator<CheckControlWindow>("check control"),
    emulator<MflWindow>("steering-wheel buttons"),
    {"MID", [] { MidWindow::instance(QStringLiteral("F"))->show(); }, [] { delete MidWindow::loaded(); }},
};

class EmulatorBacklog : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        writeEmulatorLng(dir, QStringLiteral("Lng_English.txt"), kFixtureLanguage);
    }
    void TearDown() override {
        for (const Emulator& e : kEmulators) e.close();
        setWindowRequester(nullptr);
        LinkTest::TearDown();
    }

    // A fresh link and bus with the emulator open; the backlog goes to the port in one write. The lines logged.
    QStringList handleBacklog(const Emulator& e, const QByteArray& backlog, qsizetype frames) {
        engine_.reset();
        buses_.clear();
        PtyBus& bus = idleBus();
        // What the windows send does not come back: every frame logged is one of the backlog.
        bus.setEcho(false);
        setWindowRequester(&engine());
        e.open();
        pumpFor(50);
        log.lines.clear();
        const qint64 cutBefore = engine().framesCut();
        bus.sendLater(backlog, 0);
        EXPECT_TRUE(waitUntil([&] { return engine().framesCut() - cutBefore >= frames; }, 120000))
            << e.name << ": " << engine().framesCut() - cutBefore << " of " << frames;
        const QStringList logged = rawLines();
        EXPECT_EQ(engine().DataBuffer().size(), 0) << e.name;
        EXPECT_EQ(engine().MSComm1().bytesAvailable(), 0) << e.name;
        e.close();
        return logged;
    }

    TempProgramDir dir;
};

TEST_F(EmulatorBacklog, EveryFrameIsLoggedOnceInOrderWhicheverEmulatorIsOpen) {
    const QByteArray capture = readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin"));
    constexpr int kTimes = 20;
    const QByteArray backlog = capture.repeated(kTimes);
    QStringList expected;
    for (const QByteArray& f : captureFrames(backlog)) expected.append(BytesToHex(f));
    ASSERT_EQ(expected.size(), 748 * kTimes);

    for (const Emulator& e : kEmulators)
        EXPECT_EQ(handleBacklog(e, backlog, expected.size()), expected) << e.name << ": every frame once, in order";
}

}  // namespace
