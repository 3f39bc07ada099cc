// Each emulator window open on the real link, a pseudo-terminal as the bus: frames written to the port at once are
// all logged, in order, for about the cost they have with no emulator open, and nothing is left held afterwards.
#include "link/LinkFixture.h"
#include "ObmFixture.h"

#include "emulators/CheckControlWindow.h"
#include "emulators/K1200Window.h"
#include "emulators/MflWindow.h"
#include "emulators/MidWindow.h"
#include "support/TestData.h"

#include <ctime>
#include <functional>
#include <span>
#include <utility>
#include <vector>

using namespace qm;
using namespace qmtest;

namespace {

// The processor time of this thread, where the program does all its work: a loaded machine stretches the
// wall-clock time of a run, not this.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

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

    struct Run {
        double cpuSeconds = 0;
        QStringList logged;
    };
    // A fresh link and bus with the emulator open; the backlog goes to the port in one write.
    Run handleBacklog(const Emulator& e, const QByteArray& backlog, qsizetype frames) {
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
        const double start = threadCpuSeconds();
        bus.sendLater(backlog, 0);
        EXPECT_TRUE(waitUntil([&] { return engine().framesCut() - cutBefore >= frames; }, 120000))
            << e.name << ": " << engine().framesCut() - cutBefore << " of " << frames;
        Run run{threadCpuSeconds() - start, rawLines()};
        EXPECT_EQ(engine().DataBuffer().size(), 0) << e.name;
        EXPECT_EQ(engine().MSComm1().bytesAvailable(), 0) << e.name;
        e.close();
        return run;
    }

    TempProgramDir dir;
};

// The sanitizer build is about thirty times slower than the optimised one; the benchmark writes 300,000 frames.
TEST_F(EmulatorBacklog, EveryFrameIsLoggedAtAboutTheCostWithoutTheEmulator) {
    const QByteArray capture = readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin"));
    constexpr int kTimes = 20;
    const QByteArray backlog = capture.repeated(kTimes);
    QStringList expected;
    for (const QByteArray& f : captureFrames(backlog)) expected.append(BytesToHex(f));
    ASSERT_EQ(expected.size(), 748 * kTimes);

    // The base is taken before and after the emulators, so a change in the machine's load meanwhile evens out.
    const Run before = handleBacklog(kEmulators[0], backlog, expected.size());
    EXPECT_EQ(before.logged, expected);
    std::vector<std::pair<const char*, double>> costs;
    for (const Emulator& e : std::span(kEmulators).subspan(1)) {
        const Run run = handleBacklog(e, backlog, expected.size());
        EXPECT_EQ(run.logged, expected) << e.name << ": every frame once, in order";
        costs.emplace_back(e.name, run.cpuSeconds);
    }
    const double base = (before.cpuSeconds + handleBacklog(kEmulators[0], backlog, expected.size()).cpuSeconds) / 2;
    for (const auto& [name, seconds] : costs)
        EXPECT_LE(seconds, 2 * base) << name << ": " << seconds << " s against " << base << " s with none open";
}

}  // namespace
