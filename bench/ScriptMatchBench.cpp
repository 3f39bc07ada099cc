// How fast the script engine finds the events a received frame fires: a script of 1,000 message events (a few
// triggered by frames of the capture, the rest by frames that never come) fed every frame of a real capture.
// Each event sends one frame, so the frames queued count the events fired; a wrong count fails the run.
#include "BenchSupport.h"

#include "frame/core/ByteText.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptParser.h"
#include "scripting/ShellHost.h"

#include <QCoreApplication>
#include <QSet>

namespace {

constexpr int kEvents = 1000;
constexpr int kTriggersFromCapture = 40;

class CountingHost : public qm::ScriptEngineHost {
public:
    void queueScriptFrame(const QByteArray&) override { ++queued; }
    int queuedScriptFrames() const override { return 0; }
    void setBusLogging(bool) override {}
    void showScriptingState(bool, bool) override {}
    bool scriptingEnabled() const override { return true; }
    QString mainCaption() const override { return {}; }
    qint64 queued = 0;
};

class NoShell : public qm::ShellHost {
public:
    void run(const QString&) override {}
    void sendKeys(const QString&) override {}
    void appActivate(const QString&) override {}
    void popup(const QString&, int, const QString&, int) override {}
    void beep() override {}
};

void BM_MatchCaptureFrames(benchmark::State& state) {
    const QList<QByteArray> frames = qmbench::captureFramesOrFail(state, QStringLiteral("ibus/BMW_IBUS_3.bin"));
    if (frames.isEmpty()) return;
    // Triggers: distinct frames of the capture, then frames of a sender no capture holds.
    QList<QByteArray> triggers;
    QSet<QByteArray> seen;
    for (const QByteArray& f : frames) {
        if (triggers.size() == kTriggersFromCapture) break;
        if (seen.contains(f)) continue;
        triggers.append(f);
        seen.insert(f);
    }
    for (int n = 0; triggers.size() < kEvents; ++n)
        triggers.append(QByteArray::fromHex(QByteArray::number(0xEE050000 + n, 16)));
    QStringList lines;
    for (const QByteArray& t : triggers) {
        lines << QStringLiteral("ONCOMEVENT(MSG=\"%1\")").arg(qm::BytesToHex(t)) << QStringLiteral("SEND(\"01 01\")");
    }
    // The events each frame fires, counted the slow and obvious way.
    qint64 expected = 0;
    for (const QByteArray& f : frames)
        for (const QByteArray& t : triggers) expected += (f == t) ? 1 : 0;

    CountingHost host;
    NoShell shell;
    qm::ScriptEngine engine(host, shell);
    qm::ScriptParser(engine.state()).readLines(lines, false);
    if (!qmbench::expectCount(state, "events read", engine.state().EventCount(), kEvents)) return;
    for (auto _ : state) {
        host.queued = 0;
        for (const QByteArray& f : frames) engine.executeOnEvent(qm::script::OnComEvent, f);
        if (!qmbench::expectCount(state, "events fired", host.queued, expected)) break;
    }
    state.counters["events_fired"] = double(expected);
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()) * double(frames.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MatchCaptureFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return qmbench::runBenchmarks(argc, argv);
}
