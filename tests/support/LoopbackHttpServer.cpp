/*
 * Answers HTTP requests on the loopback interface from a table of prepared replies and keeps a
 * record of what was asked. Replies are stored under method and path; a connection's bytes gather
 * in a buffer for that socket until the header is complete, then the request is logged and its
 * reply is looked up and written. Everything after construction is driven by Qt signals, so an
 * event loop has to run for a client to get an answer.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace qmtest {

LoopbackHttpServer::LoopbackHttpServer() {
    // Port 0 lets the system pick a free port, which base() reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() { server_.close(); }

QUrl LoopbackHttpServer::base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }

void LoopbackHttpServer::answer(const QByteArray& method, const QByteArray& path, const HttpAnswer& a) {
    answers_.insert(method + ' ' + path, a);
}

void LoopbackHttpServer::serveFile(const QByteArray& path, const QByteArray& body) {
    HttpAnswer head;
    // The HEAD answer keeps the body because respond() takes Content-Length from it, though it
    // sends none of the bytes.
    head.body = body;
    answer("HEAD", path, head);
    HttpAnswer get = head;
    get.status = 206;
    get.reason = "Partial Content";
    answer("GET", path, get);
}

quint16 LoopbackHttpServer::closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LoopbackHttpServer::onConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Drops the buffer with its socket, since a later socket could be allocated at the same
        // address and inherit stale bytes.
        connect(socket, &QObject::destroyed, this, [this, socket] { pending_.remove(socket); });
    }
}

void LoopbackHttpServer::onReadable(QTcpSocket* socket) {
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // A header may arrive over several reads; the partial text stays in pending_ until the blank
    // line comes.
    if (end < 0) return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.clear();
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Request request{first.value(0), first.value(1), {}, {}};
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        if (name == "range") request.range = line.mid(colon + 1).trimmed();
        if (name == "accept-encoding") request.acceptEncoding = line.mid(colon + 1).trimmed();
    }
    requests.append(request);
    respond(socket, request);
}

void LoopbackHttpServer::respond(QTcpSocket* socket, const Request& request) {
    HttpAnswer a;
    if (const auto it = answers_.constFind(request.method + ' ' + request.path); it != answers_.cend()) {
        a = it.value();
    } else {
        a.status = 404;
        a.reason = "Not Found";
        a.body = "not here";
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + a.reason + "\r\n";
    QByteArray body = request.method == "HEAD" ? QByteArray() : a.body;
    // Only the bytes sent are cut, not the declared length: a plain 10-byte body with cutAfter 4
    // announces 10 and delivers 4.
    if (a.cutAfter >= 0) body = body.left(a.cutAfter);
    const bool compressed = a.compressAlways || (a.compressWhenAccepted && request.acceptEncoding.contains("deflate"));
    if (compressed) {
        head += "Content-Encoding: deflate\r\n";
        body = qCompress(body).mid(4);  // the zlib stream without Qt's length in front
    }
    if (a.chunked || compressed) {
        head += "Transfer-Encoding: chunked\r\n";
        if (request.method != "HEAD") {
            const QByteArray data = body;
            // A chunk is its size in hex, then the data: 26 bytes go out after "1a". Empty data
            // gets no chunk, as a zero size already marks the end.
            body = data.isEmpty() ? QByteArray() : QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
            body += "0\r\n\r\n";
        }
    } else if (!a.omitContentLength) {
        head += "Content-Length: " + QByteArray::number(a.contentLength.value_or(a.body.size())) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (a.pieceBytes <= 0 || body.isEmpty()) {
        socket->write(body);
        socket->disconnectFromHost();
        return;
    }
    // A slow body: one piece per tick, until it is sent or the client has gone.
    auto* timer = new QTimer(socket);
    auto rest = std::make_shared<QByteArray>(body);
    // With 10 bytes and pieces of 4, the ticks send 4, 4 and 2, then close. The timer is the
    // socket's child, so it dies with it.
    connect(timer, &QTimer::timeout, socket, [socket, timer, rest, size = a.pieceBytes] {
        socket->write(rest->left(size));
        rest->remove(0, size);
        if (rest->isEmpty()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(a.pieceDelayMs);
}

}  // namespace qmtest
