#include "frame/widgets/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <memory>
#include <optional>
#include <utility>
#include <signal.h>
#include <unistd.h>

namespace qm {

namespace {
const QByteArray kActivate = QByteArrayLiteral("activate\n");
constexpr int kPeerTimeoutMs = 1000;

// A closing instance's socket is the instance socket's name, this, and its process number.
const QString kClosingInfix = QStringLiteral(".closing.");
// What a closing instance says, on one line: one of these words, then a blank and the device it holds, if any.
const QByteArray kFinishingCoding = QByteArrayLiteral("coding");
const QByteArray kClosing = QByteArrayLiteral("closing");
constexpr qint64 kLongestHoldLine = 4096;

QString closingServerName(const QString& serverName, qint64 pid) {
    return serverName + kClosingInfix + QString::number(pid);
}

// A device as the system finds it, whatever link names it.
QString canonicalDevice(const QString& device) {
    const QString canonical = QFileInfo(device).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(device) : canonical;
}

// The line a closing instance says on `socket`, read within `timeoutMs`; nothing for anything else.
std::optional<ClosingHold> readHold(QLocalSocket& socket, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > kLongestHoldLine || deadline.hasExpired() ||
            !socket.waitForReadyRead(int(deadline.remainingTime())))
            return std::nullopt;
    }
    QByteArray line = socket.readLine(kLongestHoldLine + 1);
    if (!line.endsWith('\n')) return std::nullopt;
    line.chop(1);
    const qsizetype blank = line.indexOf(' ');
    const QByteArray state = blank < 0 ? line : line.left(blank);
    if (state != kFinishingCoding && state != kClosing) return std::nullopt;
    return ClosingHold{blank < 0 ? QString() : QFile::decodeName(line.mid(blank + 1)), state == kFinishingCoding};
}
}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), name_(std::move(serverName)), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
    const QString name = QStringLiteral("Quillmar-%1").arg(::getuid());
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : runtime + QLatin1Char('/') + name;
}

bool SingleInstance::activateRunningInstance(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kActivate);
    if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(timeoutMs)) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::anotherInstanceAnswers(int timeoutMs) const {
    QLocalSocket probe;
    probe.connectToServer(name_);
    const bool answers = probe.waitForConnected(timeoutMs);
    probe.abort();
    return answers;
}

bool SingleInstance::listen() {
    if (server_->isListening()) return true;
    // Checked first: listening with access options would replace the running instance's socket.
    if (anotherInstanceAnswers(kPeerTimeoutMs)) return false;
    // A socket left behind by an instance that ended without clean-up.
    QLocalServer::removeServer(name_);
    return server_->listen(name_);
}

bool SingleInstance::isListening() const { return server_->isListening(); }

void SingleInstance::stopAnswering() {
    server_->close();
    if (closingServer_) return;
    closingServer_ = new QLocalServer(this);
    closingServer_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(closingServer_, &QLocalServer::newConnection, this, &SingleInstance::tellWhatIsHeld);
    const QString name = closingServerName(name_, QCoreApplication::applicationPid());
    QLocalServer::removeServer(name);  // left behind by an earlier process of the same number
    // If this fails, a later start only names the device as one another program holds.
    closingServer_->listen(name);
}

// Each later start that asks is told what is held now; its connection stays open until this instance has gone.
void SingleInstance::tellWhatIsHeld() {
    while (QLocalSocket* socket = closingServer_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->readAll(); });  // nothing is asked
        const ClosingHold hold = hold_ ? hold_() : ClosingHold{};
        QByteArray line = hold.finishingCoding ? kFinishingCoding : kClosing;
        if (!hold.device.isEmpty()) line += ' ' + QFile::encodeName(hold.device);
        socket->write(line + '\n');
    }
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that says nothing, or too little, is dropped.
        QTimer::singleShot(kPeerTimeoutMs, socket, [socket] { socket->abort(); socket->deleteLater(); });
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
            received->append(socket->read(kActivate.size() + 1 - received->size()));
            if (*received == kActivate) {
                socket->disconnectFromServer();
                emit activateRequested();
            } else if (!kActivate.startsWith(*received)) {
                socket->abort();
                socket->deleteLater();
            }
        });
    }
}

std::unique_ptr<ClosingInstanceWatch> ClosingInstanceWatch::find(const QString& serverName, const QString& device,
                                                                 int timeoutMs) {
    if (device.isEmpty()) return nullptr;
    const QString wanted = canonicalDevice(device);
    const QFileInfo server(serverName);
    const QDir folder(server.isAbsolute() ? server.absolutePath() : QDir::tempPath());  // where QLocalServer puts it
    const QString prefix = server.fileName() + kClosingInfix;
    const qint64 own = QCoreApplication::applicationPid();
    for (const QFileInfo& entry : folder.entryInfoList({prefix + u'*'}, QDir::System)) {
        bool isNumber = false;
        const qint64 pid = entry.fileName().mid(prefix.size()).toLongLong(&isNumber);
        // Only this user's own instances are asked.
        if (!isNumber || pid <= 0 || pid == own || entry.ownerId() != ::getuid()) continue;
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(entry.absoluteFilePath());
        if (!socket->waitForConnected(timeoutMs)) {
            // A socket left behind by an instance that ended without clean-up.
            if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) QFile::remove(entry.absoluteFilePath());
            continue;
        }
        const std::optional<ClosingHold> hold = readHold(*socket, timeoutMs);
        if (!hold || hold->device.isEmpty() || canonicalDevice(hold->device) != wanted) continue;
        std::unique_ptr<ClosingInstanceWatch> found(new ClosingInstanceWatch(hold->finishingCoding));
        found->watch(socket.release());
        return found;
    }
    return nullptr;
}

void ClosingInstanceWatch::watch(QLocalSocket* socket) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->readAll(); });
    // The system ends the connection when the instance's process ends, in whatever way.
    const auto went = [this] {
        if (std::exchange(gone_, true)) return;
        QTimer::singleShot(0, this, [this] { emit gone(); });
    };
    connect(socket, &QLocalSocket::disconnected, this, went);
    connect(socket, &QLocalSocket::errorOccurred, this, went);
    if (socket->state() != QLocalSocket::ConnectedState) went();
}

void ActivateWindow(QWidget* window) {
    if (!window) return;
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace qm
