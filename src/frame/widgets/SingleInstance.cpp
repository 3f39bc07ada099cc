#include "frame/widgets/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>
#include <unistd.h>

namespace qm {

namespace {
const QByteArray kActivate = QByteArrayLiteral("activate\n");
constexpr int kPeerTimeoutMs = 1000;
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

void SingleInstance::stopAnswering() { server_->close(); }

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

void ActivateWindow(QWidget* window) {
    if (!window) return;
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace qm
