// A stop signal of the system (a session's end, `kill`, a service manager: SIGTERM; Ctrl+C: SIGINT; a terminal
// gone: SIGHUP) closes the program as its main window's close does. The real executable runs on a pseudo-terminal,
// is stopped while the bus sends, and gets the signal with the bytes still held by the system; a second signal
// ends it at once; and the close waits for what would hold up the window's own close.
#include "MainFormFixture.h"

#include "mainwindow/StopSignalClose.h"

#include "frame/widgets/WindowJob.h"
#include "platform/StopSignals.h"
#include "support/EventWait.h"
#include "support/Frames.h"
#include "support/PtyBus.h"
#include "support/TestData.h"

#include <QDialog>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QtSerialPort/QSerialPort>

#include <csignal>
#include <functional>
#include <memory>

#include <signal.h>

namespace {

using qmtest::MainFormTest;
using qmtest::PtyBus;
using qmtest::waitUntil;

const QString kClosingLine = QStringLiteral("! Quillmar logging stopped, Quillmar closed");

// The real program in a home of its own (offscreen), its COM3 on the bus when there is one.
class ProgramOnABus : public ::testing::Test {
protected:
    void SetUp() override {
        binary_ = QCoreApplication::applicationDirPath() + QStringLiteral("/Quillmar");
        ASSERT_TRUE(QFileInfo(binary_).isExecutable()) << binary_.toStdString();
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(QDir().mkpath(home_.filePath(QStringLiteral("runtime"))));
        QFile::setPermissions(home_.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override { endProgram(); }

    void endProgram() {
        if (program_.state() == QProcess::NotRunning) return;
        program_.kill();
        program_.waitForFinished(10'000);
    }

    QString dataDir() const { return home_.filePath(QStringLiteral("data")); }
    QString settingsFile() const { return home_.filePath(QStringLiteral("config/Quillmar/Quillmar.ini")); }

    void writeSettings(const QString& lines) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile()).path()));
        QFile ini(settingsFile());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray text = (QStringLiteral("[Settings]\n") + lines).toUtf8();
        ASSERT_EQ(ini.write(text), text.size());
    }

    void start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QUILLMAR_DATA_DIR"), dataDir());
        env.remove(QStringLiteral("QUILLMAR_PROGRAM_DIR"));
        program_.setProcessEnvironment(env);
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.setStandardOutputFile(QProcess::nullDevice());
        // As a session starts it: the stop signals handled by default, whatever this test program was given.
        program_.setChildProcessModifier([] {
            sigset_t stops;
            sigemptyset(&stops);
            for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
                ::signal(s, SIG_DFL);
                sigaddset(&stops, s);
            }
            ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
        });
        // "-m": another instance on the machine (a test beside this one) must not take this one over.
        program_.start(binary_, {QStringLiteral("-sd"), QStringLiteral("-m")});
        ASSERT_TRUE(program_.waitForStarted());
    }

    void sendSignal(int signalNumber) { ASSERT_EQ(::kill(pid_t(program_.processId()), signalNumber), 0); }

    // The process's state letter in /proc ('T': stopped); 0 once it has gone.
    char processState() const {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(program_.processId()));
        if (!stat.open(QIODevice::ReadOnly)) return 0;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        return close >= 0 && close + 2 < text.size() ? text[close + 2] : 0;
    }

    bool startupLogHas(const QString& line) const {
        QFile log(dataDir() + QStringLiteral("/_StartupLog.log"));
        return log.open(QIODevice::ReadOnly) && QString::fromLatin1(log.readAll()).contains(line);
    }

    // The text of every line of the bus log, the time stamp taken off.
    QStringList busLog() const {
        const QStringList files = QDir(dataDir()).entryList({QStringLiteral("*_Log_*.log")}, QDir::Files);
        if (files.size() != 1) return {};
        QFile log(QDir(dataDir()).filePath(files.first()));
        if (!log.open(QIODevice::ReadOnly)) return {};
        static const QRegularExpression stamp(QStringLiteral("^\\S+ \\S+:  "));
        QStringList texts;
        for (const QString& line : QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            texts.append(QString(line).remove(stamp));
        return texts;
    }
    // The frames the log holds, as their lines give them (every other line begins with "!").
    QList<QByteArray> loggedFrames() const {
        QList<QByteArray> frames;
        for (const QString& text : busLog())
            if (!text.startsWith(u'!')) frames.append(qm::HexToBytes(text));
        return frames;
    }

    // The program does its part on its own clock; the bound only ends a test that has failed.
    static bool eventually(const std::function<bool()>& done) { return waitUntil(done, 60'000); }

    QProcess program_;

private:
    QString binary_;
    QTemporaryDir home_;
};

// What the user met: the program stopped (a busy machine, a debugger), whole frames sent meanwhile and held by the
// system for the port, then the signal. Every whole frame is logged, the part of a frame after them is discarded
// as at any close, the log's closing line is its last, and the settings are saved as at a normal close.
TEST_F(ProgramOnABus, AStopSignalLogsWhatTheSystemHoldsAndClosesAsTheWindowDoes) {
    const QList<QByteArray> frames = qmtest::captureFrames(qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin")).left(337));
    ASSERT_GT(frames.size(), 30);
    QByteArray held;
    for (const QByteArray& f : frames) held += f;
    const QByteArray partial = qmtest::hexBytes("68 0A 18 38");
    held += partial;
    const QByteArray first = qmtest::hexBytes("80 04 BF 02 00 39");

    for (const int stop : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(qm::StopSignals::name(stop).toStdString());
        endProgram();
        ASSERT_TRUE(QDir(dataDir()).removeRecursively());
        PtyBus bus;
        ASSERT_TRUE(bus.isOpen());
        writeSettings(QStringLiteral("ComPort=3\nComDevice3=%1\nComBusProtocol=1\n").arg(bus.portPath()));
        start();
        // Its port is open and logging once a frame on the bus reaches the log.
        ASSERT_TRUE(eventually([&] { return startupLogHas(QStringLiteral("Sub Main() finished.")); }));
        bus.send(first);
        ASSERT_TRUE(eventually([&] { return loggedFrames().contains(first); }));

        sendSignal(SIGSTOP);
        ASSERT_TRUE(eventually([&] { return processState() == 'T'; }));
        bus.send(held);
        ASSERT_TRUE(eventually([&] { return bus.heldForTheProgram() == held.size(); }));
        sendSignal(stop);
        sendSignal(SIGCONT);

        ASSERT_TRUE(program_.waitForFinished(60'000));
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program_.exitCode(), 0);
        QList<QByteArray> expected{first};
        expected += frames;
        expected.append(partial);
        EXPECT_EQ(loggedFrames(), expected);
        const QStringList log = busLog();
        ASSERT_GE(log.size(), 3);
        EXPECT_EQ(log.mid(log.size() - 3),
                  (QStringList{QStringLiteral("! WARNING: Discarded 4 bytes: [68 0A 18 38]"), kClosingLine,
                               QStringLiteral("!")}));
        EXPECT_TRUE(log.filter(QStringLiteral("left unread")).isEmpty());
        const QSettings saved(settingsFile(), QSettings::IniFormat);
        EXPECT_TRUE(saved.contains(QStringLiteral("Settings/AppStartUpMainWindowBounds")))
            << "the settings of a normal close";
    }
}

// Start-up waits on the box saying its stored port cannot be opened (this test holds it, as another program
// would), where nothing can close: the first signal is taken and waits, a second one ends the program at once, by
// that signal, with nothing of a close done.
TEST_F(ProgramOnABus, ASecondSignalEndsTheProgramAtOnceWhileTheCloseCannotGoOn) {
    PtyBus bus;
    ASSERT_TRUE(bus.isOpen());
    QSerialPort other(bus.portPath());
    ASSERT_TRUE(other.open(QIODevice::ReadWrite)) << other.errorString().toStdString();
    writeSettings(QStringLiteral("ComPort=3\nComDevice3=%1\n").arg(bus.portPath()));
    start();
    ASSERT_TRUE(eventually([&] { return startupLogHas(QStringLiteral("Setting iniital COM port...")); }));
    sendSignal(SIGTERM);
    // A first signal that ends the program shows at once, not at the bound.
    const QString taken = QStringLiteral("Stop signal SIGTERM received, closing...");
    ASSERT_TRUE(eventually([&] { return startupLogHas(taken) || program_.state() == QProcess::NotRunning; }));
    ASSERT_TRUE(startupLogHas(taken));
    EXPECT_EQ(program_.state(), QProcess::Running);

    sendSignal(SIGTERM);
    ASSERT_TRUE(program_.waitForFinished(60'000));
    EXPECT_EQ(program_.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(program_.exitCode(), SIGTERM);
    EXPECT_FALSE(startupLogHas(QStringLiteral("Sub Main() finished.")));
    const QSettings saved(settingsFile(), QSettings::IniFormat);
    EXPECT_FALSE(saved.contains(QStringLiteral("Settings/AppStartUpMainWindowBounds")));
}

// In this test program: the signal raised here, the close wired as start-up wires it, and a note once the close
// has had the signal.
class WiredStop {
public:
    explicit WiredStop(qm::QuillmarMainForm& form) {
        qm::closeOnStopSignals(stops, form);
        QObject::connect(&stops, &qm::StopSignals::stopRequested, [this] { taken = true; });
    }
    qm::StopSignals stops;
    bool taken = false;
};

// The one bus log in `folder` ends with its closing lines.
bool logClosed(const QString& folder) {
    const QStringList files = QDir(folder).entryList({QStringLiteral("*_Log_*.log")}, QDir::Files);
    if (files.size() != 1) return false;
    QFile log(QDir(folder).filePath(files.first()));
    if (!log.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return lines.size() >= 2 && lines[lines.size() - 2].endsWith(QStringLiteral(":  ") + kClosingLine) &&
           lines.last().endsWith(QStringLiteral(":  !"));
}

// A box's caller waits inside it: the close comes once the box is answered and its caller has run on, never
// under its feet.
TEST_F(MainFormTest, AStopSignalDuringAModalDialogClosesOnceTheDialogsCallerHasRunOn) {
    loadForm();
    WiredStop stop(*form);
    ASSERT_TRUE(stop.stops.installed());
    QDialog dialog(form.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    int endsWhileOpen = -1;
    bool shownWhileOpen = false;
    QObject::connect(&stop.stops, &qm::StopSignals::stopRequested, &dialog, [&] {
        QTimer::singleShot(0, &dialog, [&] {
            endsWhileOpen = programEnds;
            shownWhileOpen = form->isVisible();
            dialog.reject();
        });
    });
    QTimer::singleShot(0, &dialog, [] { ::raise(SIGTERM); });

    dialog.exec();
    EXPECT_TRUE(stop.taken);
    EXPECT_EQ(endsWhileOpen, 0);
    EXPECT_TRUE(shownWhileOpen);
    EXPECT_EQ(programEnds, 0) << "the dialog's caller runs on first";

    ASSERT_TRUE(waitUntil([&] { return programEnds == 1; }));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(logClosed(data_.path()));
}

// A bus job (a coding being written) is never cut short by the window's close: nor by a stop signal.
TEST_F(MainFormTest, AStopSignalDuringABusJobClosesOnceTheJobHasEnded) {
    loadForm();
    WiredStop stop(*form);
    ASSERT_TRUE(stop.stops.installed());
    auto job = std::make_unique<qm::detail::RunningWindowJob>();

    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(waitUntil([&] { return stop.taken; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(programEnds, 0);
    EXPECT_TRUE(form->isVisible());

    job.reset();
    ASSERT_TRUE(waitUntil([&] { return programEnds == 1; }));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(logClosed(data_.path()));
}

}  // namespace
