#pragma once
// What every benchmark shares: a check that fails the run (the benchmark is marked and the executable exits with 1),
// the real captures, and the capture repeated to a stream of a given number of frames.
#include "frame/core/ProgramState.h"
#include "link/LinkState.h"
#include "support/TestData.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace qmbench {

inline bool& anyFailed() {
    static bool failed = false;
    return failed;
}

// Marks the benchmark as failed; the caller leaves its loop.
inline void fail(benchmark::State& state, const std::string& why) {
    anyFailed() = true;
    std::fprintf(stderr, "%s\n", why.c_str());
    state.SkipWithError(why.c_str());
}

// False (and the benchmark failed) unless `got` equals `expected`.
inline bool expectCount(benchmark::State& state, const char* what, long long got, long long expected) {
    if (got == expected) return true;
    fail(state, std::string(what) + ": " + std::to_string(got) + ", expected " + std::to_string(expected));
    return false;
}

// The frames of a clean capture; empty (and the benchmark failed) when the file is missing or empty.
inline QList<QByteArray> captureFramesOrFail(benchmark::State& state, const QString& name) {
    const QList<QByteArray> frames = qmtest::captureFrames(qmtest::readTestData(name));
    if (frames.isEmpty()) fail(state, "capture " + name.toStdString() + " not found or empty");
    return frames;
}

// The frames repeated, in their order, until there are `count` of them.
inline QList<QByteArray> repeatedFrames(const QList<QByteArray>& frames, qsizetype count) {
    QList<QByteArray> out;
    out.reserve(count);
    for (qsizetype n = 0; !frames.isEmpty() && n < count; ++n) out.append(frames[n % frames.size()]);
    return out;
}

// Runs the benchmarks the command line selects; 1 when one of them failed its check.
inline int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return anyFailed() ? 1 : 0;
}

// The scratch folder of the running benchmarks (settings, logs and files they write).
inline QTemporaryDir*& scratchDir() {
    static QTemporaryDir* dir = nullptr;
    return dir;
}

// Runs the benchmarks inside application `App` with settings, logs and the language file as in the tests, never
// the user's own folders; 1 when the scratch folder cannot be made or a benchmark failed its check.
template <class App>
int runInScratch(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 1;
    scratchDir() = &scratch;
    qputenv("QUILLMAR_DATA_DIR", scratch.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("QUILLMAR_PROGRAM_DIR", QUILLMAR_SOURCE_DIR);
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, scratch.filePath(QStringLiteral("config")));
    App app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    qm::app::AppTitle = QStringLiteral("Quillmar");
    qm::app::CurrentLanguage = QStringLiteral("EN");
    qm::app::BusProtocol = qm::app::ProtocolIK;
    const int result = runBenchmarks(argc, argv);
    scratchDir() = nullptr;
    return result;
}

}  // namespace qmbench
