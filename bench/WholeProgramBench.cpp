// The program's own cost as a user runs it: the optimised executable starts (offscreen) in an empty home, its COM
// port pointed at a pseudo-terminal, and the bus at the far end carries 80 frames a second (the capture's six-byte
// frames, in their order) for long enough to be steady, or nothing at all. The port is named through the bus's link
// in a folder of its own, as in the tests: the port's lock file is named after the path opened, and a terminal of
// the same number may be held by another program on the machine. The figure is the share of one core the process
// used over a window after it settled, from its own CPU time in /proc/<pid>/stat. The live view opens with the main
// window; the on-board monitor is opened through its menu item by QuillmarOpening, which is the same program with a
// harness that clicks menu items once the main window is up. Beside them, program/BareLoop.cpp, a bare event loop
// with the program's periodic ticks that reads the same port, is measured the same way: what the machine charges
// for the wake-ups alone, the floor that bench/run judges the program's cost against.
#include "BenchSupport.h"

#include "frame/core/SettingsKeys.h"
#include "support/PtyBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

namespace {

const QString kCapture = QStringLiteral("ibus/BMW_IBUS_3.bin");
constexpr int kFramesPerSecond = 80;
constexpr int kFrameBytes = 6;
constexpr int kComPort = 3;
// The window measured and the time the program is given to settle first: the live view filled up to its cap, where
// it stays for the hours a user leaves it running (from then on each record in takes one out), and the first
// timers' ticks; a short run for a quick look: QUILLMAR_BENCH_SECONDS.
const int kMeasureSeconds =
    qEnvironmentVariableIsSet("QUILLMAR_BENCH_SECONDS") ? qEnvironmentVariableIntValue("QUILLMAR_BENCH_SECONDS") : 20;
constexpr int kSettleSeconds = int(qm::keys::ComMaxLiveDataRecords.defaultValue / kFramesPerSecond) + 3;
constexpr int kStartTimeoutMs = 30'000;

struct Setup {
    const char* label;
    bool busTalks;
    const char* openMenuItems;  // clicked once the main window is up; empty: the real executable alone
    bool bareLoop = false;      // program/BareLoop.cpp in place of the program: the floor under its cost
};

const Setup kSetups[] = {
    {"port open, bus quiet", false, ""},
    {"80 frames/s, live view", true, ""},
    {"80 frames/s, live view and on-board monitor", true, "menuBMBT"},
    {"bare event loop with the same ticks, bus quiet", false, "", true},
    {"bare event loop with the same ticks, 80 frames/s read", true, "", true},
};

// The process's user and system time, in seconds; none once it has gone.
std::optional<double> processCpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = stat.readAll();
    // The fields after the command's name, which is in parentheses and may hold blanks; utime and stime are the
    // 14th and 15th fields of the line.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 13) return std::nullopt;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The raw lines of the bus logs in `folder`, named after the executable: every frame's first line (every other
// line begins with "!").
qint64 framesLogged(const QString& folder) {
    qint64 frames = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*_Log_*.log")}, QDir::Files)) {
        QFile log(dir.filePath(name));
        if (!log.open(QIODevice::ReadOnly)) continue;
        while (!log.atEnd()) {
            const QByteArray line = log.readLine();
            const qsizetype text = line.indexOf(":  ");
            if (text > 0 && text + 3 < line.size() && line[text + 3] != '!' && line[text + 3] != '\r' &&
                line[text + 3] != '\n')
                ++frames;
        }
    }
    return frames;
}

// The end of the program's own logs, for a failed run.
void printLogTails(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile log(dir.filePath(name));
        if (!log.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> lines = log.readAll().split('\n');
        std::fprintf(stderr, "--- %s\n", qPrintable(name));
        for (qsizetype i = std::max<qsizetype>(0, lines.size() - 15); i < lines.size(); ++i)
            std::fprintf(stderr, "%s\n", lines[i].constData());
    }
}

// A program that had to be killed leaves its port's lock file behind, named after the path it opened: the
// system's lock folder, or the temporary folder where that cannot be written. Nothing would ever take the file
// over (the bus's link is new each run), so it goes once the process has.
void removeLockFileLeftFor(const QString& portPath) {
    const QString name = QStringLiteral("LCK..") + QString(portPath).replace(u'/', u'_');
    for (const QString& folder : {QStringLiteral("/var/lock"), QStringLiteral("/run/lock"), QDir::tempPath()}) {
        QLockFile left(QDir(folder).filePath(name));
        left.removeStaleLockFile();  // only a file no process holds
    }
}

bool writeSettings(const QString& path, const QString& device) {
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    QFile ini(path);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray text = QStringLiteral("[Settings]\nComPort=%1\nComDevice%1=%2\n").arg(kComPort).arg(device).toUtf8();
    return ini.write(text) == text.size();
}

// Runs the event loop of this process for `ms` (the bus thread runs on its own).
void pause(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(ms)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(timeoutMs)) return false;
        pause(50);
    }
    return true;
}

QList<QByteArray> sixByteFrames(benchmark::State& state) {
    QList<QByteArray> frames;
    for (const QByteArray& f : qmbench::captureFramesOrFail(state, kCapture))
        if (f.size() == kFrameBytes) frames.append(f);
    if (frames.isEmpty() && !qmbench::anyFailed()) qmbench::fail(state, "the capture holds no six-byte frame");
    return frames;
}

void BM_WholeProgram(benchmark::State& state) {
    const Setup& setup = kSetups[state.range(0)];
    state.SetLabel(setup.label);
    const QList<QByteArray> frames = sixByteFrames(state);
    if (frames.isEmpty()) return;
    double coreShare = 0;
    qint64 logged = 0;
    for (auto _ : state) {
        QTemporaryDir home;
        qmtest::PtyBus bus;
        if (!home.isValid() || !bus.isOpen() ||
            !writeSettings(home.filePath(QStringLiteral("config/Quillmar/Quillmar.ini")), bus.portPath())) {
            qmbench::fail(state, "cannot set up the program's home and bus");
            break;
        }
        const QString data = home.filePath(QStringLiteral("data"));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("QUILLMAR_DATA_DIR"), data);
        env.remove(QStringLiteral("QUILLMAR_PROGRAM_DIR"));
        const bool harness = *setup.openMenuItems != '\0';
        if (harness) env.insert(QStringLiteral("QUILLMAR_OPEN_MENU_ITEMS"), QString::fromLatin1(setup.openMenuItems));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!setup.bareLoop) program.setStandardOutputFile(QProcess::nullDevice());
        const QString dir = QCoreApplication::applicationDirPath();
        if (setup.bareLoop) {
            program.start(dir + QStringLiteral("/BareLoop"), {bus.portPath()});
        } else {
            // "-m": another instance running on the machine (another build's benchmark) must not take this one
            // over.
            program.start(dir + (harness ? QStringLiteral("/QuillmarOpening") : QStringLiteral("/Quillmar")),
                          {QStringLiteral("-sd"), QStringLiteral("-m")});
        }
        if (!program.waitForStarted()) {
            qmbench::fail(state, "the program did not start");
            break;
        }
        const auto stop = qScopeGuard([&] {
            program.terminate();
            if (!program.waitForFinished(10'000)) program.kill();
            program.waitForFinished();
            removeLockFileLeftFor(bus.portPath());
        });
        if (setup.bareLoop) {
            // Its port is open once it says so.
            if (!waitFor([&] { return program.canReadLine() || program.waitForReadyRead(0); }, kStartTimeoutMs) ||
                !program.readLine().startsWith("ready")) {
                qmbench::fail(state, "the bare event loop did not open its port");
                break;
            }
        } else {
            // Started when the start-up log says so and the port is open: a frame on the bus reaches the log.
            const auto startupEnded = [&] {
                QFile log(data + QStringLiteral("/_StartupLog.log"));
                return log.open(QIODevice::ReadOnly) && log.readAll().contains("Sub Main() finished.");
            };
            if (!waitFor(startupEnded, kStartTimeoutMs)) {
                qmbench::fail(state, "the program's start-up did not end");
                break;
            }
            bus.send(frames.first());
            if (!waitFor([&] { return framesLogged(data) >= 1; }, kStartTimeoutMs)) {
                printLogTails(data);
                qmbench::fail(state, "no frame reached the program's log: is its COM port open?");
                break;
            }
        }
        // Every frame goes out on the bus thread's clock, 12.5 ms apart, whatever this process does.
        const qint64 total = qint64(kFramesPerSecond) * (kSettleSeconds + kMeasureSeconds + 1);
        if (setup.busTalks)
            for (qint64 n = 0; n < total; ++n)
                bus.sendLater(frames[n % frames.size()], int(n * 1000 / kFramesPerSecond));
        pause(kSettleSeconds * 1000);
        const qint64 pid = program.processId();
        const std::optional<double> cpuStart = processCpuSeconds(pid);
        QElapsedTimer clock;
        clock.start();
        pause(kMeasureSeconds * 1000);
        const std::optional<double> cpuEnd = processCpuSeconds(pid);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (!cpuStart || !cpuEnd || program.state() != QProcess::Running) {
            qmbench::fail(state, "the program ended during the measurement");
            break;
        }
        coreShare = (*cpuEnd - *cpuStart) / seconds;
        if (!setup.bareLoop) {
            logged = framesLogged(data) - 1;
            // The frames sent so far, less those the last batch may still hold.
            const qint64 sent = setup.busTalks ? qint64(kFramesPerSecond) * (kSettleSeconds + kMeasureSeconds) : 0;
            if (logged < sent * 9 / 10) {
                qmbench::fail(state, "frames logged: " + std::to_string(logged) + ", sent: " + std::to_string(sent));
                break;
            }
        }
    }
    state.counters["core_share"] = coreShare;
    state.counters["frames_logged"] = double(logged);
}
BENCHMARK(BM_WholeProgram)->DenseRange(0, int(std::size(kSetups)) - 1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return qmbench::runInScratch<QCoreApplication>(argc, argv); }
