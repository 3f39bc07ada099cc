// A stop signal of the system (a session's end, `kill`, a service manager: SIGTERM; Ctrl+C: SIGINT; a terminal
// gone: SIGHUP) closes the program as its main window's close does, and waits for no user. The real executable runs
// on a pseudo-terminal, is stopped while the bus sends, and gets the signal with the bytes still held by the system,
// with a box open or while a Read waits for its answer; a second signal ends it at once; and the close waits for
// what would hold up the window's own close.
#include "MainFormFixture.h"

#include "mainwindow/StopSignalClose.h"

#include "coding/nav/NavCodingWindow.h"
#include "coding/nav/NavGtModel.h"
#include "coding/tv/TvCoding.h"
#include "frame/core/Language.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/widgets/ProgressLogWindow.h"
#include "frame/widgets/WindowJob.h"
#include "link/LinkEngine.h"
#include "platform/StopSignals.h"
#include "viewer/FileViewer.h"
#include "support/ErrorMatchers.h"
#include "support/EventWait.h"
#include "support/FileBytes.h"
#include "support/Frames.h"
#include "support/PtyBus.h"
#include "support/TestData.h"

#include <QDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtSerialPort/QSerialPort>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <string>

#include <signal.h>

namespace {

using qmtest::MainFormTest;
using qmtest::PtyBus;
using qmtest::waitUntil;

const QString kClosingLine = QStringLiteral("! Quillmar logging stopped, Quillmar closed");
const QString kNotShown = QStringLiteral("! Not shown, the program is closing: ");

QString stopLine(int signalNumber) {
    return QStringLiteral("! Stop signal %1 received, closing").arg(qm::StopSignals::name(signalNumber));
}

// The TV module: its identity, asked first by Read, and its coding read, the Read's last request, and the answer.
QByteArray toTv(const QByteArray& data) { return qmtest::withLengthAndChecksum(qmtest::hexBytes("3F 00 ED") + data); }
const QByteArray kTvIdentity = qmtest::hexBytes("ED 0F 3F A0 86 92 32 68 06 02 02 13 47 02 09 16 7C");
const QByteArray kTvCoding = qmtest::replyToTester(0xED, 0xA0, qmtest::hexBytes("5E A8"));

// The whole frames of a bus capture.
QList<QByteArray> capturedFrames() {
    return qmtest::captureFrames(qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin")).left(337));
}
QByteArray joined(const QList<QByteArray>& frames) {
    QByteArray bytes;
    for (const QByteArray& f : frames) bytes += f;
    return bytes;
}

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

    // The executable itself; with clicks, the program driven from outside, which clicks them once it is up.
    void start(const QString& clicks = {}, const QStringList& switches = {}) {
        const QString binary =
            clicks.isEmpty() ? binary_ : QFileInfo(binary_).path() + QStringLiteral("/QuillmarDriven");
        output_.clear();
        // "-m": another instance on the machine (a test beside this one) must not take this one over.
        launch(program_, binary, QStringList{QStringLiteral("-sd"), QStringLiteral("-m")} + switches, dataDir(),
               clicks);
    }

    // A start as a user makes it, beside the program in the same home: one instance at a time. Its files go to a
    // data folder of its own.
    void startAnother(QProcess& process, const QString& data) { launch(process, binary_, {QStringLiteral("-sd")}, data); }

    void launch(QProcess& process, const QString& binary, const QStringList& arguments, const QString& data,
                const QString& clicks = {}) {
        ASSERT_TRUE(QFileInfo(binary).isExecutable()) << binary.toStdString();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QUILLMAR_DATA_DIR"), data);
        env.remove(QStringLiteral("QUILLMAR_PROGRAM_DIR"));
        env.insert(QStringLiteral("QUILLMAR_TEST_CLICKS"), clicks);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // As a session starts it: the stop signals handled by default, whatever this test program was given.
        process.setChildProcessModifier([] {
            sigset_t stops;
            sigemptyset(&stops);
            for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
                ::signal(s, SIG_DFL);
                sigaddset(&stops, s);
            }
            ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
        });
        process.start(binary, arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    // Lines for the driven program's standard input: controls to click, text to type, boxes to answer.
    void tell(const QString& lines) {
        const QByteArray bytes = (lines + u'\n').toUtf8();
        ASSERT_EQ(program_.write(bytes), bytes.size());
    }

    // The driven program has announced the click: what it opens is up before the program reads its next events.
    bool clicked(const QString& name) {
        output_ += program_.readAllStandardOutput();
        return output_.contains((QStringLiteral("clicking ") + name + u'\n').toUtf8());
    }

    // What the driven program's status panel 1 said, in order, up to now.
    QStringList statusesShown() {
        output_ += program_.readAllStandardOutput();
        QStringList statuses;
        for (const QByteArray& line : output_.split('\n'))
            if (line.startsWith("status: ")) statuses.append(QString::fromUtf8(line.mid(8)));
        return statuses;
    }

    // The program stopped, `held` sent meanwhile and held by the system for it, then the signal.
    void stopWithBytesHeld(PtyBus& bus, const QByteArray& held, int stop) {
        sendSignal(SIGSTOP);
        ASSERT_TRUE(eventually([&] { return processState() == 'T'; }));
        bus.send(held);
        ASSERT_TRUE(eventually([&] { return bus.heldForTheProgram() == held.size(); }));
        sendSignal(stop);
        sendSignal(SIGCONT);
    }

    // The TV window's Read in the driven program, waiting for the answer to its last request, which the module
    // leaves to the test; its reply wait long enough never to end first. The request's echo is read (it is in
    // the log): the system holds nothing more for the program.
    void startReadingTv(PtyBus& bus) {
        bus.answer(toTv(qmtest::hexBytes("00")), kTvIdentity);
        writeSettings(
            QStringLiteral("ComPort=3\nComDevice3=%1\nComBusProtocol=1\nComTimeout=60000\n").arg(bus.portPath()));
        start(QStringLiteral("menuCodeTV,TV/Cmd_Read"));
        ASSERT_TRUE(eventually([&] { return loggedFrames().contains(toTv(qm::tvReadCommand())); }));
        EXPECT_EQ(bus.timesWritten(toTv(qm::tvReadCommand())), 1);
    }

    // A start as a user makes it came up with a window of its own, not handed to another instance; it is ended.
    void expectAWindowOfItsOwn(QProcess& later, const QString& data) {
        ASSERT_TRUE(eventually([&] {
            return startupLogHas(data, QStringLiteral("Showing GUI...")) || later.state() == QProcess::NotRunning;
        }));
        EXPECT_EQ(later.state(), QProcess::Running);
        EXPECT_FALSE(startupLogHas(data, QStringLiteral("Previous instance found")));
        later.kill();
        later.waitForFinished(10'000);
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

    bool startupLogHas(const QString& line) const { return startupLogHas(dataDir(), line); }
    static bool startupLogHas(const QString& data, const QString& line) {
        QFile log(data + QStringLiteral("/_StartupLog.log"));
        return log.open(QIODevice::ReadOnly) && QString::fromLatin1(log.readAll()).contains(line);
    }

    // The text of every line of the bus log, the time stamp taken off: the program's, or that of a start whose files
    // go to `data`.
    QStringList busLog() const { return busLog(dataDir()); }
    static QStringList busLog(const QString& data) {
        const QStringList files = QDir(data).entryList({QStringLiteral("*_Log_*.log")}, QDir::Files);
        if (files.size() != 1) return {};
        QFile log(QDir(data).filePath(files.first()));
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
    // The program has ended, or ends within `ms`. One whose end an earlier wait's events already took has ended:
    // waitForFinished says false for it. Its exit status and code stay to be read.
    bool programHasEnded(int ms) { return program_.state() == QProcess::NotRunning || program_.waitForFinished(ms); }

    QProcess program_;

private:
    QString binary_;
    QTemporaryDir home_;
    QByteArray output_;
};

// What the user met: the program stopped (a busy machine, a debugger), whole frames sent meanwhile and held by the
// system for the port, then the signal; and the same with a box open (Help > About), which waits for no one: it
// goes as Escape takes it down. Every whole frame is logged, the part of a frame after them is discarded as at any
// close, the log's closing line is its last, and the settings are saved as at a normal close.
TEST_F(ProgramOnABus, AStopSignalLogsWhatTheSystemHoldsAndClosesAsTheWindowDoes) {
    const QList<QByteArray> frames = capturedFrames();
    ASSERT_GT(frames.size(), 30);
    const QByteArray partial = qmtest::hexBytes("68 0A 18 38");
    const QByteArray held = joined(frames) + partial;
    const QByteArray first = qmtest::hexBytes("80 04 BF 02 00 39");

    struct Case {
        int stop;
        QString clicks;  // what is open when the signal comes
    };
    const Case cases[] = {{SIGTERM, {}}, {SIGINT, {}}, {SIGHUP, {}}, {SIGTERM, QStringLiteral("menuHelpAbout")}};
    for (const Case& c : cases) {
        SCOPED_TRACE((qm::StopSignals::name(c.stop) + u' ' + c.clicks).toStdString());
        endProgram();
        ASSERT_TRUE(QDir(dataDir()).removeRecursively());
        PtyBus bus;
        ASSERT_TRUE(bus.isOpen());
        writeSettings(QStringLiteral("ComPort=3\nComDevice3=%1\nComBusProtocol=1\n").arg(bus.portPath()));
        start(c.clicks);
        // Its port is open and logging once a frame on the bus reaches the log.
        ASSERT_TRUE(eventually([&] { return startupLogHas(QStringLiteral("Sub Main() finished.")); }));
        if (!c.clicks.isEmpty()) {
            ASSERT_TRUE(eventually([&] { return clicked(c.clicks); }));
        }
        bus.send(first);
        ASSERT_TRUE(eventually([&] { return loggedFrames().contains(first); }));

        ASSERT_NO_FATAL_FAILURE(stopWithBytesHeld(bus, held, c.stop));

        // The bound only ends a program that waits for someone.
        ASSERT_TRUE(programHasEnded(60'000));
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
        EXPECT_TRUE(log.contains(stopLine(c.stop)));
        EXPECT_TRUE(log.filter(QStringLiteral("left unread")).isEmpty());
        const QSettings saved(settingsFile(), QSettings::IniFormat);
        EXPECT_TRUE(saved.contains(QStringLiteral("Settings/AppStartUpMainWindowBounds")))
            << "the settings of a normal close";
    }
}

// A Read waits for the answer to its last request when the signal comes: the request finishes, the Read's box that
// follows is answered at once without being shown and goes to the log, no request follows, and the program closes
// with what the system held logged.
TEST_F(ProgramOnABus, AStopSignalDuringARequestLetsItFinishAndAnswersTheBoxThatFollows) {
    PtyBus bus;
    ASSERT_TRUE(bus.isOpen());
    ASSERT_NO_FATAL_FAILURE(startReadingTv(bus));
    const QList<QByteArray> frames = capturedFrames();
    ASSERT_NO_FATAL_FAILURE(stopWithBytesHeld(bus, joined(frames), SIGTERM));
    ASSERT_TRUE(eventually([&] { return busLog().contains(stopLine(SIGTERM)); }));
    bus.send(kTvCoding);

    ASSERT_TRUE(programHasEnded(60'000));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    const QList<QByteArray> logged = loggedFrames();
    const qsizetype from = logged.indexOf(frames.first());
    ASSERT_GE(from, 0);
    EXPECT_EQ(logged.mid(from, frames.size()), frames);
    EXPECT_TRUE(logged.contains(kTvCoding));
    const QStringList log = busLog();
    const qsizetype stopped = log.indexOf(stopLine(SIGTERM));
    const auto box =
        std::find_if(log.begin(), log.end(), [](const QString& line) { return line.startsWith(kNotShown); });
    EXPECT_GT(box - log.begin(), stopped) << "the Read's box, after the signal";
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{kClosingLine, QStringLiteral("!")}));
    EXPECT_EQ(bus.timesWritten(toTv(qm::tvReadCommand())), 1);
}

// The close waits for the answer to the request under way, which does not come: a second signal ends the program at
// once, by that signal, with nothing of a close done.
TEST_F(ProgramOnABus, ASecondSignalEndsTheProgramAtOnceWhileTheCloseWaits) {
    PtyBus bus;
    ASSERT_TRUE(bus.isOpen());
    ASSERT_NO_FATAL_FAILURE(startReadingTv(bus));
    sendSignal(SIGTERM);
    ASSERT_TRUE(eventually([&] { return busLog().contains(stopLine(SIGTERM)); }));
    EXPECT_EQ(program_.state(), QProcess::Running);

    sendSignal(SIGINT);
    ASSERT_TRUE(programHasEnded(60'000));
    EXPECT_EQ(program_.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(program_.exitCode(), SIGINT);
    EXPECT_FALSE(busLog().contains(kClosingLine));
    const QSettings saved(settingsFile(), QSettings::IniFormat);
    EXPECT_FALSE(saved.contains(QStringLiteral("Settings/AppStartUpMainWindowBounds")));
}

// A stop while Read Nav waits for the answer to its first request from a GT that never answers: the close waits
// out that one reply time-out and sends nothing more, while the status bar names the unit waited for and, counting
// down, how long at most; then the program closes as at any stop, with the frames the bus sent meanwhile logged.
TEST_F(ProgramOnABus, AStopDuringARequestToASilentUnitSaysWhatTheCloseWaitsForAndHowLong) {
    PtyBus bus;
    ASSERT_TRUE(bus.isOpen());
    constexpr int kReplyTimeoutS = 4;
    writeSettings(QStringLiteral("ComPort=3\nComDevice3=%1\nComBusProtocol=1\nComTimeout=%2\nComRetries=2\n")
                      .arg(bus.portPath())
                      .arg(kReplyTimeoutS * 1000));
    const QByteArray identity = qmtest::withLengthAndChecksum(qmtest::hexBytes("3F 00 3B 00"));
    start(QStringLiteral("menuCodeNav,NAVE/Cmd_ReadNav"));
    // Its echo read: the request waits for its answer.
    ASSERT_TRUE(eventually([&] { return loggedFrames().contains(identity); }));
    sendSignal(SIGTERM);
    ASSERT_TRUE(eventually([&] { return busLog().contains(stopLine(SIGTERM)); }));
    const QList<QByteArray> meanwhile = capturedFrames().mid(0, 5);
    bus.send(joined(meanwhile));

    ASSERT_TRUE(program_.waitForFinished(60'000));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    const QStringList statuses = statusesShown();
    static const QRegularExpression waiting(
        QStringLiteral("^Closing: waiting for a reply from GT, at most (\\d+) s$"));
    QList<int> secondsShown;
    for (const QString& status : statuses)
        if (const QRegularExpressionMatch m = waiting.match(status); m.hasMatch())
            secondsShown.append(m.captured(1).toInt());
    ASSERT_FALSE(secondsShown.isEmpty()) << statuses.join(u'\n').toStdString();
    EXPECT_LE(secondsShown.first(), kReplyTimeoutS);
    EXPECT_GE(secondsShown.last(), 1);
    EXPECT_TRUE(std::is_sorted(secondsShown.rbegin(), secondsShown.rend())) << "counting down";
    EXPECT_EQ(bus.timesWritten(identity), 1) << "not sent again";
    const QList<QByteArray> logged = loggedFrames();
    const qsizetype from = logged.indexOf(meanwhile.first());
    ASSERT_GE(from, 0);
    EXPECT_EQ(logged.mid(from, meanwhile.size()), meanwhile);
    const QStringList log = busLog();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{kClosingLine, QStringLiteral("!")}));
}

// A message list's pause (W60000) or a status readout's poll (every 60 s, a silent port) under way when the program
// is closed, by a stop signal or by File > Exit: the pause ends with the close and the process right after its
// closing line, nothing of the list after it is sent and no poll follows. A start made after the signal opens a
// window of its own.
TEST_F(ProgramOnABus, APauseEndsWithTheCloseAndALaterStartOpensAWindowOfItsOwn) {
    const QByteArray listFirst = qmtest::hexBytes("80 04 BF 11 01 2B");
    const QByteArray listNext = qmtest::hexBytes("80 04 BF 11 02 28");
    const QByteArray navStatus = qmtest::withLengthAndChecksum(qmtest::hexBytes("3F 00 7F 0B"));
    // Half the pause's 60 s; far above what the close and the exit (with its leak check) take on a loaded machine.
    constexpr int kGoneAfterTheClosingLineMs = 30'000;
    // The list's pause follows its first frame; the readout's, the end of its status request, traced in the log
    // (verbose debug mode, "-dd") with no event run between them.
    const auto listPausing = [&](const PtyBus& bus) { return bus.timesWritten(listFirst) == 1; };
    const auto readoutPausing = [&](const PtyBus&) {
        const QStringList log = busLog();
        const qsizetype asked = log.indexOf(QStringLiteral("! Entered comSendTxGetRx with msg to send: [") +
                                            qm::BytesToHex(navStatus) + u']');
        return asked >= 0 && log.indexOf(QStringLiteral("! Exiting comSendTxGetRx with no data..."), asked) > asked;
    };
    struct Case {
        const char* name;
        QString clicks;
        QString settings;
        std::function<bool(const PtyBus&)> pausing;
        QByteArray sentOnce;  // the last frame sent before the pause
        bool fileExit;        // File > Exit, else SIGTERM
    };
    const QString list = QStringLiteral("AppIbusTestMsg=\"80 04 BF 11 01 CK, W60000, 80 04 BF 11 02 CK\"\n");
    const QString poll = QStringLiteral("AppStatusPollingIntervalms=60000\nComTimeout=100\nComRetries=0\n");
    const QString editor = QStringLiteral("mnuMsgEditor,MsgEditer/Cmd_TransmitMsg");
    const Case cases[] = {
        {"message list, SIGTERM", editor, list, listPausing, listFirst, false},
        {"message list, File > Exit", editor, list, listPausing, listFirst, true},
        {"status readout, SIGTERM", QStringLiteral("mnuSNav"), poll, readoutPausing, navStatus, false},
        {"status readout, File > Exit", QStringLiteral("mnuSNav"), poll, readoutPausing, navStatus, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endProgram();
        ASSERT_TRUE(QDir(dataDir()).removeRecursively());
        PtyBus bus;
        ASSERT_TRUE(bus.isOpen());
        writeSettings(QStringLiteral("ComPort=3\nComDevice3=%1\nComBusProtocol=1\n").arg(bus.portPath()) + c.settings);
        start(c.clicks, {QStringLiteral("-dd")});
        ASSERT_TRUE(eventually([&] { return c.pausing(bus); }));

        if (c.fileExit) {
            const QByteArray exit("menuFileClose\n");
            ASSERT_EQ(program_.write(exit), exit.size());
        } else {
            sendSignal(SIGTERM);
        }
        ASSERT_TRUE(eventually([&] { return busLog().contains(kClosingLine); }));
        EXPECT_TRUE(programHasEnded(kGoneAfterTheClosingLineMs)) << "gone right after its closing line";
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program_.exitCode(), 0);
        const QStringList log = busLog();
        ASSERT_GE(log.size(), 2);
        EXPECT_EQ(log.mid(log.size() - 2), (QStringList{kClosingLine, QStringLiteral("!")}));
        EXPECT_EQ(log.contains(stopLine(SIGTERM)), !c.fileExit);
        EXPECT_EQ(bus.timesWritten(listNext), 0);
        EXPECT_EQ(bus.timesWritten(c.sentOnce), 1) << "nothing sent after the close";

        // A start once it has gone (one during the close: AStartWhileTheProgramClosesOpensAWindowOfItsOwn).
        const QTemporaryDir laterData;
        QProcess later;
        ASSERT_NO_FATAL_FAILURE(startAnother(later, laterData.path()));
        expectAWindowOfItsOwn(later, laterData.path());
    }
}

// The close waits for the answer to a Read's request under way: a start meanwhile is not handed to the closing
// program, which would never show it; it opens a window of its own, and the first still closes as it would.
TEST_F(ProgramOnABus, AStartWhileTheProgramClosesOpensAWindowOfItsOwn) {
    PtyBus bus;
    ASSERT_TRUE(bus.isOpen());
    ASSERT_NO_FATAL_FAILURE(startReadingTv(bus));
    sendSignal(SIGTERM);
    ASSERT_TRUE(eventually([&] { return busLog().contains(stopLine(SIGTERM)); }));

    const QTemporaryDir laterData;
    QProcess later;
    ASSERT_NO_FATAL_FAILURE(startAnother(later, laterData.path()));
    expectAWindowOfItsOwn(later, laterData.path());
    EXPECT_EQ(program_.state(), QProcess::Running) << "still closing";

    bus.send(kTvCoding);
    ASSERT_TRUE(programHasEnded(60'000));
    EXPECT_EQ(program_.exitCode(), 0);
    EXPECT_TRUE(busLog().contains(kClosingLine));
}

// In this test program: the signal raised here, the close wired as start-up wires it, and a note once the close
// has had the signal.
class WiredStop {
public:
    explicit WiredStop(qm::QuillmarMainForm& form) {
        qm::dismissDialogsOnStopSignals(stops);
        qm::closeOnStopSignals(stops, form);
        QObject::connect(&stops, &qm::StopSignals::stopRequested, [this] { taken = true; });
    }
    qm::StopSignals stops;
    bool taken = false;
};

// The lines of the one bus log in `folder`.
QStringList logLines(const QString& folder) {
    const QStringList files = QDir(folder).entryList({QStringLiteral("*_Log_*.log")}, QDir::Files);
    if (files.size() != 1) return {};
    QFile log(QDir(folder).filePath(files.first()));
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The one bus log in `folder` ends with its closing lines.
bool logClosed(const QString& folder) {
    const QStringList lines = logLines(folder);
    return lines.size() >= 2 && lines[lines.size() - 2].endsWith(QStringLiteral(":  ") + kClosingLine) &&
           lines.last().endsWith(QStringLiteral(":  !"));
}

// The window opens `bus` as COM1 at its load.
void storeAsCom1(const PtyBus& bus) {
    qm::SaveSetting(QStringLiteral("ComDevice1"), bus.portPath());
    qm::SaveSetting(QStringLiteral("ComPort"), 1);
    qm::SaveSetting(QStringLiteral("ComBusProtocol"), 1);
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

// A window's job is never cut short by the window's close: nor by a stop signal, which ends a bus job at its next
// request and lets none start. Meanwhile the status bar says that the program is closing, whatever the bus does.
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
    EXPECT_EQ(form->panelText(1), QStringLiteral("Closing") + QChar(0x2026));
    EXPECT_QM_ERROR(form->link().beginBusJob(), qm::err::UserInterrupt);
    form->StatusReady();
    form->setPanelText(1, form->txtWaitingForReply);
    EXPECT_EQ(form->panelText(1), QStringLiteral("Closing") + QChar(0x2026));

    job.reset();
    ASSERT_TRUE(waitUntil([&] { return programEnds == 1; }));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(logClosed(data_.path()));
}

// A script edited and not saved: its save question has no answer that is harmless to give unseen (Escape would
// keep the program open), so the close keeps the edits beside the file, writes where to the log before its closing
// line, and goes on; the file itself is left as it was.
TEST_F(MainFormTest, AStopSignalKeepsUnsavedTextBesideItsFileAndCloses) {
    loadForm();
    WiredStop stop(*form);
    ASSERT_TRUE(stop.stops.installed());
    QTemporaryDir folder;
    const QString script = folder.filePath(QStringLiteral("door.qsc"));
    const QByteArray saved("ONLOADEVENT()\r\nBEEP\r\n");
    qmtest::writeFileBytes(script, saved);
    dialogs.openAnswers.enqueue(script);
    form->runCommand(QStringLiteral("mnuTSLoadScript(3)"));  // Edit Script
    const QList<QMdiSubWindow*> windows = form->mdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    auto* editor = qobject_cast<qm::FileViewer*>(windows.first()->widget());
    ASSERT_TRUE(editor);
    editor->Text1->moveCursor(QTextCursor::End);
    editor->Text1->insertPlainText(QStringLiteral("BEEP"));

    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(waitUntil([&] { return programEnds == 1; }));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(qmtest::readFileBytes(script), saved);
    EXPECT_EQ(qmtest::readFileBytes(script + QStringLiteral(".unsaved")), saved + "BEEP");
    EXPECT_TRUE(logClosed(data_.path()));
    const QStringList log = logLines(data_.path());
    const auto at = [&](const QString& text) {
        return std::find_if(log.begin(), log.end(), [&](const QString& line) { return line.endsWith(text); }) -
               log.begin();
    };
    const qsizetype kept = at(QStringLiteral(":  ! Unsaved edits of %1 kept in %1.unsaved").arg(script));
    EXPECT_LT(at(stopLine(SIGTERM)), kept);
    EXPECT_LT(kept, at(kClosingLine)) << log.join(u'\n');
}

// A script loaded from the menu whose load event sends a frame, and a stop right after: while its box is up (the
// box goes as Escape takes it down and the load event runs in the close), or once the box is answered, before the
// tick that sends the frame has come. The frame never reaches the port, and the log says so after the line that
// says the event sends it, before the closing line.
class AStopRightAfterAScriptLoad : public MainFormTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AStopRightAfterAScriptLoad, KeepsItsLoadEventsFrameFromThePortAndTheLogSaysSo) {
    const bool whileTheBoxIsUp = GetParam();
    writeTexts(qmtest::mainWindowTexts() << QStringLiteral("3085;script event was loaded."));
    PtyBus bus;
    ASSERT_TRUE(bus.isOpen());
    storeAsCom1(bus);
    qm::app::DebugMode = true;  // the line that says the load event sends the frame
    loadForm();
    ASSERT_TRUE(form->link().portOpen());
    WiredStop stop(*form);
    ASSERT_TRUE(stop.stops.installed());
    QTemporaryDir folder;
    const QString script = folder.filePath(QStringLiteral("answer.qsc"));
    qmtest::writeFileBytes(script, "ONLOADEVENT()\r\nSEND(\"3F 03 68 00 54\")\r\n");

    dialogs.onMessage = [&](const qmtest::RecordingDialogs::Message& m) {
        if (!whileTheBoxIsUp || m.text != QStringLiteral("1 script event was loaded.")) return;
        // The box, modal, until the stop takes it down.
        QDialog box(form.get());
        box.setWindowModality(Qt::ApplicationModal);
        QObject::connect(&stop.stops, &qm::StopSignals::stopRequested, &box,
                         [&box] { QTimer::singleShot(0, &box, [&box] { box.reject(); }); });
        QTimer::singleShot(0, &box, [] { ::raise(SIGTERM); });
        box.exec();
    };
    if (!whileTheBoxIsUp) form->link().Tmr(qm::LinkEngine::TmrIdleAndScript).setEnabled(false);
    dialogs.openAnswers.enqueue(script);
    form->runCommand(QStringLiteral("mnuTSLoadScript(2)"));  // Load Script File
    dialogs.onMessage = nullptr;
    ASSERT_EQ(dialogs.messages.value(0).text, QStringLiteral("1 script event was loaded."));
    if (!whileTheBoxIsUp) {
        ASSERT_EQ(::raise(SIGTERM), 0);
    }
    ASSERT_TRUE(waitUntil([&] { return programEnds == 1; }));

    EXPECT_EQ(bus.timesWritten(qmtest::hexBytes("3F 03 68 00 54")), 0);
    EXPECT_TRUE(logClosed(data_.path()));
    const QStringList log = logLines(data_.path());
    const auto at = [&](const QString& text) {
        return std::find_if(log.begin(), log.end(), [&](const QString& line) { return line.endsWith(text); }) -
               log.begin();
    };
    const qsizetype sends = at(QStringLiteral(":  ! Script: Executing Line 1 Keyword 2: Send(\"3F 03 68 00 54\")"));
    const qsizetype notSent = at(QStringLiteral(":  ! Frame not sent, the program is closing: [3F 03 68 00 54]"));
    EXPECT_LT(sends, notSent) << log.join(u'\n').toStdString();
    EXPECT_LT(at(stopLine(SIGTERM)), notSent);
    EXPECT_LT(notSent, at(kClosingLine));
    EXPECT_EQ(log.filter(QStringLiteral("not sent")).size(), 1) << log.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stop, AStopRightAfterAScriptLoad, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WhileItsBoxIsUp" : "OnceItsBoxIsAnswered";
                         });

// A graphics driver of coding index 8: its navigation block and three numbers are the navigation coding's four
// areas.
qmtest::NavGtModel gtWithNumbers() {
    qmtest::NavGtModel gt;
    gt.identity = qmtest::withFreshChecksum(qmtest::hexBytes(
        "3B 22 3F A0 36 39 34 32 39 30 38 31 30 30 38 30 36 31 34 31 38 30 34 30 31 34 35 30 36 37 2E 31 30 30 30 00"));
    gt.memory.replace(0, 0x20, QByteArray(0x20, char(0x5A)));
    const QByteArray block = qmtest::hexBytes("03 FF FF FF 57 42 41 31 32 33 34 23 FF 03");
    gt.memory.replace(0, int(block.size()), block);
    gt.memory.replace(0x10, 14, QByteArray("+491721234567\0", 14));
    gt.memory.replace(0x30, 14, QByteArray("+491760000000\0", 14));
    gt.memory.replace(0x50, 14, QByteArray("0800123456    ", 14));
    return gt;
}

// A stop at a coding's first write, to a unit that answers late (ms): the coding is finished, never left
// half-written, while the status bar says that the program is closing once the coding is done, and how far it has
// come; then the program closes as at any stop.
class AStopDuringACoding : public MainFormTest, public ::testing::WithParamInterface<int> {
protected:
    ~AStopDuringACoding() override {
        qmtest::processDeletes();
        delete qm::NavCodingWindow::loaded();
        delete qm::ProgressBarWindow::loaded();
        delete qm::ProgressLogWindow::loaded();
    }
};

TEST_P(AStopDuringACoding, FinishesItWholeAndTheStatusBarSaysHowFarItHasCome) {
    writeTexts(qmtest::mainWindowTexts() << QStringLiteral("36;Closing: finishing the coding, %%step of %%steps"));
    PtyBus bus;
    ASSERT_TRUE(bus.isOpen());
    storeAsCom1(bus);
    const qmtest::PtyGt gt(bus, gtWithNumbers(), GetParam());
    loadForm();
    ASSERT_TRUE(form->link().portOpen());
    WiredStop stop(*form);
    ASSERT_TRUE(stop.stops.installed());

    // The first Read may meet the unit's lateness only after its wait and say so; the next is paced to it.
    qm::NavCodingWindow& w = *qm::NavCodingWindow::instance();
    const auto readDone = [&] {
        return !dialogs.messages.isEmpty() && dialogs.messages.last().text.startsWith(qm::LoadResString(1447));
    };
    for (int read = 0; read < 2 && !readDone(); ++read) w.Cmd_ReadNav_Click();
    ASSERT_TRUE(readDone()) << dialogs.messages.value(dialogs.messages.size() - 1).text.toStdString();
    w.Txt_Hotline->setText(QStringLiteral("112"));
    QByteArray expected = gt.model().memory;
    expected.replace(0x50, 14, QByteArray("112           ", 14));

    // Status panel 1 as each frame after the first write goes out.
    QStringList shownAtWrites;
    bool stopped = false;
    form->link().setAfterWrite([&](const QByteArray& frame) {
        if (stopped) {
            shownAtWrites.append(form->panelText(1));
        } else if (frame.size() > 4 && quint8(frame[2]) == 0x3B && quint8(frame[3]) == 0x09) {
            stopped = true;
            ::raise(SIGTERM);
        }
    });
    dialogs.answers.enqueue(qm::ResultOk);  // the warning before the coding
    w.Cmd_CodeNav_Click();
    ASSERT_TRUE(waitUntil([&] { return programEnds == 1; }, 60'000));
    form->link().setAfterWrite({});

    EXPECT_TRUE(stop.taken);
    EXPECT_EQ(qm::BytesToHex(gt.model().memory), qm::BytesToHex(expected)) << "the whole new coding";
    QStringList steps = shownAtWrites;
    steps.removeDuplicates();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("Closing: finishing the coding, 1 of 4"),
                                  QStringLiteral("Closing: finishing the coding, 2 of 4"),
                                  QStringLiteral("Closing: finishing the coding, 3 of 4"),
                                  QStringLiteral("Closing: finishing the coding, 4 of 4")}))
        << shownAtWrites.join(u'\n').toStdString();
    EXPECT_EQ(form->panelText(1), QStringLiteral("Closing") + QChar(0x2026)) << "once the coding is done";
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(logClosed(data_.path()));
    const QStringList log = logLines(data_.path());
    EXPECT_EQ(log.filter(kNotShown).filter(qm::LoadResString(1461)).size(), 1) << "the coding's success";
}

INSTANTIATE_TEST_SUITE_P(UnitLate, AStopDuringACoding, ::testing::Values(450, 1600),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "ms";
                         });

// The program started again with the same settings while an earlier start finishes a coding after a stop: the GT
// keeps its answer to the coding's first write until the later start is up, so the port is still held then. The
// later start never tells its user to close the program that writes the coding (that would leave the GT
// half-coded): a notice says that the port opens once that program has closed, and it opens in the later start's
// window once the first has gone, with the whole coding in the GT.
TEST_F(ProgramOnABus, AStartDuringACodingsCloseOpensThePortOnceTheCodingIsDoneAndItsProgramHasGone) {
    PtyBus bus;
    ASSERT_TRUE(bus.isOpen());
    const qmtest::PtyGt gt(bus, gtWithNumbers(), qmtest::GtHabits{.holdsFirstReplyTo = 0x09});
    writeSettings(
        QStringLiteral("ComPort=1\nComDevice1=%1\nComBusProtocol=1\nComTimeout=60000\n").arg(bus.portPath()));
    const auto text = [](int id, int part = 1) { return qm::LoadResString(QStringLiteral("EN"), id, part); };
    start(QStringLiteral("menuCodeNav,NAVE/Cmd_ReadNav"));
    tell(QStringLiteral("box/Ok"));
    ASSERT_TRUE(eventually([&] { return !busLog().filter(text(1447)).isEmpty(); }));
    tell(QStringLiteral("NAVE/Txt_Hotline=112\nNAVE/Cmd_CodeNav\nbox/Ok"));
    ASSERT_TRUE(eventually([&] { return !gt.heldReply().isEmpty(); })) << "the coding's first write";
    sendSignal(SIGTERM);
    ASSERT_TRUE(eventually([&] { return busLog().contains(stopLine(SIGTERM)); }));

    const QTemporaryDir laterData;
    QProcess later;
    ASSERT_NO_FATAL_FAILURE(startAnother(later, laterData.path()));
    const QString told = QStringLiteral("! Quillmar - Quillmar, closing in another window, is still finishing a coding "
                                        "on COM1; the port opens here once it has closed.");
    const QString cannotOpen = text(10007).replace(QStringLiteral("%%"), QStringLiteral("1"));
    ASSERT_TRUE(eventually([&] {
        const QStringList log = busLog(laterData.path());
        return log.contains(told) || !log.filter(cannotOpen).isEmpty() || later.state() == QProcess::NotRunning;
    }));
    EXPECT_TRUE(busLog(laterData.path()).contains(told)) << busLog(laterData.path()).join(u'\n').toStdString();
    EXPECT_EQ(later.state(), QProcess::Running);
    EXPECT_TRUE(busLog(laterData.path()).filter(QStringLiteral("Close that program")).isEmpty());
    EXPECT_FALSE(busLog(laterData.path()).contains(QStringLiteral("! COM1 opened")));
    EXPECT_EQ(program_.state(), QProcess::Running) << "still finishing the coding";

    bus.send(gt.heldReply());
    ASSERT_TRUE(eventually([&] { return busLog(laterData.path()).contains(QStringLiteral("! COM1 opened")); }));
    EXPECT_TRUE(busLog().contains(kClosingLine)) << "opened once the first had closed";
    ASSERT_TRUE(programHasEnded(60'000));
    EXPECT_EQ(program_.exitCode(), 0);
    QByteArray expected = gtWithNumbers().memory;
    expected.replace(0x50, 14, QByteArray("112           ", 14));
    EXPECT_EQ(qm::BytesToHex(gt.model().memory), qm::BytesToHex(expected)) << "the whole new coding";
    EXPECT_EQ(gt.model().writes.size(), 4);
    EXPECT_EQ(busLog().filter(kNotShown).filter(text(1461)).size(), 1) << "the coding's success";
    EXPECT_EQ(later.state(), QProcess::Running);
    EXPECT_TRUE(busLog(laterData.path()).filter(QStringLiteral("Close that program")).isEmpty());
    later.kill();
    later.waitForFinished(10'000);
}

}  // namespace
