#include "frame/widgets/SingleInstance.h"

#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qm;

namespace {
class SingleInstanceTest : public ::testing::Test {
protected:
    QString name() const { return dir.path() + QStringLiteral("/Quillmar-test"); }
    QTemporaryDir dir;
};

// Counts the activate requests a running instance receives.
struct ActivateCounter {
    explicit ActivateCounter(SingleInstance& instance) {
        QObject::connect(&instance, &SingleInstance::activateRequested, [this] { ++count; });
    }
    // Lets events run until a request has come or the time is up.
    bool wait(int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        const int before = count;
        while (count == before && timer.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return count > before;
    }
    int count = 0;
};

// Sends raw bytes to the server as an outside process could.
void sendRaw(const QString& server, const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(server);
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write(bytes);
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
}
}  // namespace

TEST_F(SingleInstanceTest, DefaultNameIsPerUserInTheRuntimeFolder) {
    const QString name = SingleInstance::defaultServerName();
    EXPECT_TRUE(name.endsWith(QStringLiteral("/Quillmar-%1").arg(::getuid()))) << name.toStdString();
    EXPECT_TRUE(name.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR"))) << name.toStdString();
}

TEST_F(SingleInstanceTest, ActivateReachesTheRunningInstance) {
    SingleInstance first(name());
    ASSERT_TRUE(first.listen());
    ActivateCounter activated(first);

    SingleInstance second(name());
    EXPECT_FALSE(second.listen());  // the first one answers
    EXPECT_TRUE(second.activateRunningInstance());
    EXPECT_TRUE(activated.wait(2000));
    EXPECT_EQ(activated.count, 1);

    // Only the owner may connect.
    const QFileInfo socket(first.serverName());
    EXPECT_FALSE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

// A closing instance takes no later start: that start finds none running and answers later starts itself.
TEST_F(SingleInstanceTest, AClosingInstanceTakesNoLaterStart) {
    SingleInstance closing(name());
    ASSERT_TRUE(closing.listen());
    ActivateCounter activated(closing);
    closing.stopAnswering();
    EXPECT_FALSE(closing.isListening());

    SingleInstance next(name());
    EXPECT_FALSE(next.activateRunningInstance(200));
    EXPECT_TRUE(next.listen());
    SingleInstance third(name());
    EXPECT_TRUE(third.activateRunningInstance());
    QCoreApplication::processEvents();
    EXPECT_EQ(activated.count, 0);
}

namespace {
// A path for a socket: a fresh Unix socket's address.
sockaddr_un socketAddress(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), sizeof(address.sun_path) - 1), address.sun_path);
    return address;
}

// How long a start waits for a closing instance's answer where the test needs that answer: only a guard, on a loaded
// machine too.
constexpr int kAnswerGuardMs = 30'000;

// The name of the socket on which a closing instance of process `pid` says what it holds.
QString closingSocket(const QString& instanceName, qint64 pid) {
    return instanceName + QStringLiteral(".closing.%1").arg(pid);
}

// An instance that closes in a thread of its own, answering while the test waits, as another process would. A start
// never asks its own process, so its socket is also put under another process's number (a link to it).
class ClosingElsewhere {
public:
    ClosingElsewhere(const QString& name, const ClosingHold& hold)
        : instance_(new SingleInstance(name)), link_(closingSocket(name, ::getppid())) {
        instance_->setClosingHold([hold] { return hold; });
        instance_->moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(instance_, &SingleInstance::stopAnswering, Qt::BlockingQueuedConnection);
        QFile::link(closingSocket(name, QCoreApplication::applicationPid()), link_);
    }
    ~ClosingElsewhere() { end(); }
    // The instance ends, and its connections with it, as at the end of its process.
    void end() {
        if (!thread_.isRunning()) return;
        instance_->deleteLater();
        thread_.quit();
        thread_.wait();
        QFile::remove(link_);
    }

private:
    QThread thread_;
    SingleInstance* instance_;
    QString link_;
};

// A peer on a closing socket's name that says `answer` to the first start that asks, and keeps the connection until
// that start lets it go.
class PeerElsewhere {
public:
    PeerElsewhere(const QString& path, const QByteArray& answer) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        QFile::remove(path);  // an earlier peer's
        const sockaddr_un address = socketAddress(path);
        listening_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 && ::listen(fd_, 4) == 0;
        thread_ = std::thread([this, answer] {
            const int peer = ::accept(fd_, nullptr, nullptr);
            if (peer < 0) return;
            [[maybe_unused]] const ssize_t written = ::write(peer, answer.constData(), size_t(answer.size()));
            char byte = 0;
            [[maybe_unused]] const ssize_t read = ::read(peer, &byte, 1);  // until the start lets it go
            ::close(peer);
        });
    }
    ~PeerElsewhere() {
        ::shutdown(fd_, SHUT_RDWR);  // an accept still waiting returns
        thread_.join();
        ::close(fd_);
    }
    bool listening() const { return listening_; }

private:
    int fd_;
    bool listening_ = false;
    std::thread thread_;
};
}  // namespace

// A closing instance tells a later start which device it still holds, whatever link either names it by, and whether
// it is finishing a coding there; the start learns that it has gone when its process ends. An instance that is not
// closing, or one that holds another device, holds nothing the start waits for.
TEST_F(SingleInstanceTest, AClosingInstanceTellsALaterStartWhatItHoldsUntilItHasGone) {
    const QString device = dir.filePath(QStringLiteral("ttyUSB0"));
    const QString byId = dir.filePath(QStringLiteral("usb-adapter"));  // as /dev/serial/by-id names it
    const QString other = dir.filePath(QStringLiteral("ttyUSB1"));
    for (const QString& path : {device, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(device, byId));
    SingleInstance running(name());
    ASSERT_TRUE(running.listen());
    EXPECT_FALSE(ClosingInstanceWatch::find(name(), device)) << "it answers later starts: it is not closing";

    ClosingElsewhere closing(name(), ClosingHold{byId, true});
    EXPECT_FALSE(ClosingInstanceWatch::find(name(), other));
    const std::unique_ptr<ClosingInstanceWatch> watch = ClosingInstanceWatch::find(name(), device, kAnswerGuardMs);
    ASSERT_TRUE(watch);
    EXPECT_TRUE(watch->finishingCoding());
    int gone = 0;
    QObject::connect(watch.get(), &ClosingInstanceWatch::gone, [&] { ++gone; });
    QCoreApplication::processEvents();
    EXPECT_EQ(gone, 0);

    closing.end();
    EXPECT_TRUE(qmtest::waitUntil([&] { return gone == 1; }, 10'000));
    QCoreApplication::processEvents();
    EXPECT_EQ(gone, 1) << "once";
    EXPECT_FALSE(ClosingInstanceWatch::find(name(), device));
}

// What a closing socket says is checked: only one of the instance's own lines naming the device counts. A socket
// left behind by a process that has ended is removed; one of a process still there is left alone.
TEST_F(SingleInstanceTest, ALaterStartTakesOnlyAClosingInstancesOwnWordForTheDevice) {
    const QString device = dir.filePath(QStringLiteral("ttyUSB0"));
    {
        QFile file(device);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        QByteArray answer;
        bool holds;
        bool finishingCoding;
    };
    const QByteArray path = QFile::encodeName(device);
    const Case cases[] = {
        {"closing " + path + "\n", true, false},
        {"coding " + path + "\n", true, true},
        {"coding " + path, false, false},  // no end of line: the answer never ends
        {"coding " + path + "X\n", false, false},
        {"coding\n", false, false},
        {"closing\n", false, false},
        {"holding " + path + "\n", false, false},
        {"CODING " + path + "\n", false, false},
        {QByteArray(5000, 'a') + "\n", false, false},
        {"\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.left(40).toStdString());
        const PeerElsewhere peer(closingSocket(name(), ::getppid()), c.answer);
        ASSERT_TRUE(peer.listening());
        // An answer that never ends its line is given up at the time limit; every other is decided by its line.
        const int limitMs = c.answer.endsWith('\n') ? kAnswerGuardMs : 500;
        const std::unique_ptr<ClosingInstanceWatch> watch = ClosingInstanceWatch::find(name(), device, limitMs);
        EXPECT_EQ(bool(watch), c.holds);
        if (watch) {
            EXPECT_EQ(watch->finishingCoding(), c.finishingCoding);
        }
    }

    // Sockets bound by processes that no longer listen: one ended, one still there.
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    for (const qint64 pid : {endedPid, qint64(::getppid())}) {
        const QString path = closingSocket(name(), pid);
        QFile::remove(path);  // the last peer's
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = socketAddress(path);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    EXPECT_FALSE(ClosingInstanceWatch::find(name(), device, 500));
    EXPECT_FALSE(QFileInfo::exists(closingSocket(name(), endedPid))) << "left behind: removed";
    EXPECT_TRUE(QFileInfo::exists(closingSocket(name(), ::getppid())));
}

TEST_F(SingleInstanceTest, NoRunningInstanceFound) {
    SingleInstance lone(name());
    EXPECT_FALSE(lone.activateRunningInstance(200));
}

TEST_F(SingleInstanceTest, AnythingButActivateIsIgnored) {
    SingleInstance first(name());
    ASSERT_TRUE(first.listen());
    ActivateCounter activated(first);
    for (const QByteArray& junk : {QByteArray("hello\n"), QByteArray("activate"), QByteArray("activate\nactivate\n"),
                                   QByteArray("ACTIVATE\n"), QByteArray(100000, 'a'), QByteArray("\0activate\n", 10)}) {
        sendRaw(first.serverName(), junk);
    }
    EXPECT_FALSE(activated.wait(300));
    EXPECT_EQ(activated.count, 0);
    // It still answers a proper request afterwards.
    sendRaw(first.serverName(), "activate\n");
    EXPECT_TRUE(activated.wait(2000));
}

TEST_F(SingleInstanceTest, ASocketLeftBehindIsTakenOver) {
    // A socket file that nobody listens on, as a crashed instance leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name());
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(name()));

    SingleInstance next(name());
    EXPECT_FALSE(next.activateRunningInstance(200));
    EXPECT_TRUE(next.listen());
}

TEST_F(SingleInstanceTest, ActivateWindowRestoresAndRaises) {
    QWidget window;
    window.showMinimized();
    ActivateWindow(&window);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    ActivateWindow(nullptr);
}

namespace {
// Two real starts of the program, each with its own data folder, sharing the settings and runtime folders.
class TwoInstances : public ::testing::Test {
protected:
    void SetUp() override {
        binary = QCoreApplication::applicationDirPath() + QStringLiteral("/Quillmar");
        ASSERT_TRUE(QFileInfo(binary).isExecutable()) << binary.toStdString();
        QDir().mkpath(runtime.path());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override {
        for (QProcess* p : processes) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }

    QProcess* start(const QStringList& arguments, const QString& dataDir) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("QUILLMAR_PROGRAM_DIR"), QStringLiteral(QUILLMAR_SOURCE_DIR));
        env.insert(QStringLiteral("QUILLMAR_DATA_DIR"), dataDir);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(binary, arguments);
        processes.append(p);
        return p;
    }

    // Waits, letting events run, until the start-up log in `dataDir` holds `line`.
    static bool waitForLogLine(const QString& dataDir, const QString& line, int timeoutMs = 20000) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            QFile log(dataDir + QStringLiteral("/_StartupLog.log"));
            if (log.open(QIODevice::ReadOnly) && log.readAll().contains(line.toLatin1())) return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        return false;
    }

    QString binary;
    QTemporaryDir scratch;
    QTemporaryDir runtime;
    QList<QProcess*> processes;
};
}  // namespace

TEST_F(TwoInstances, ASecondStartRaisesTheFirstUnlessItMayRunBeside) {
    const QString firstData = scratch.path() + QStringLiteral("/first");
    QProcess* first = start({QStringLiteral("-sd")}, firstData);
    // The instance listens before it shows its window; the window's load then waits on the missing-port box.
    ASSERT_TRUE(waitForLogLine(firstData, QStringLiteral("Showing GUI...")));

    const QString secondData = scratch.path() + QStringLiteral("/second");
    QProcess* second = start({QStringLiteral("-sd")}, secondData);
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(waitForLogLine(secondData, QStringLiteral("Previous instance found, activating..."), 1000));
    EXPECT_FALSE(waitForLogLine(secondData, QStringLiteral("Showing GUI..."), 0));
    EXPECT_EQ(first->state(), QProcess::Running);

    for (const char* allow : {"-m", "-M", "-min", "-max"}) {
        const QString data = scratch.path() + QStringLiteral("/") + QString::fromLatin1(allow);
        QProcess* beside = start({QStringLiteral("-sd"), QString::fromLatin1(allow)}, data);
        EXPECT_TRUE(waitForLogLine(data, QStringLiteral("Showing GUI..."))) << allow;
        EXPECT_EQ(beside->state(), QProcess::Running) << allow;
        beside->kill();
        beside->waitForFinished(5000);
    }
    // The instances beside it never took over: a plain start still finds the first.
    QProcess* third = start({}, scratch.path() + QStringLiteral("/third"));
    ASSERT_TRUE(third->waitForFinished(20000));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
}
