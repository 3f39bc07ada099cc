#include "frame/widgets/SingleInstance.h"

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
