#pragma once
// A small HTTP server on 127.0.0.1 for the tests of the update check: each request (method and path) gets the
// answer the test scripted, or 404. Answers can leave out Content-Length, come in chunks, come compressed, cut
// the body short, or send it slowly. It records every request. Nothing leaves this machine.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <optional>

class QTcpSocket;

namespace qmtest {

struct HttpAnswer {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    // The Content-Length sent; the body's size when not set. Ignored with omitContentLength.
    std::optional<qint64> contentLength;
    bool omitContentLength = false;
    // The connection closes after this many bytes of the body (a body cut short); -1 sends it all.
    qint64 cutAfter = -1;
    // Sends the body in pieces of this size, one every `pieceDelayMs`; 0 sends it at once.
    qint64 pieceBytes = 0;
    int pieceDelayMs = 0;
    // Sends the body with Transfer-Encoding: chunked, and so without a size.
    bool chunked = false;
    // Compresses the body ("Content-Encoding: deflate", chunked) when the request accepts that, as web servers
    // do; `compressAlways` even when it does not.
    bool compressWhenAccepted = false;
    bool compressAlways = false;
};

class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    // http://127.0.0.1:<port>
    QUrl base() const;
    // The answer to `method` ("HEAD", "GET") on `path` (as sent, percent-encoding included).
    void answer(const QByteArray& method, const QByteArray& path, const HttpAnswer& answer);
    // The same body to HEAD and GET (206 to a GET with a range, as servers do).
    void serveFile(const QByteArray& path, const QByteArray& body);

    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray range;           // the Range header's value
        QByteArray acceptEncoding;  // the Accept-Encoding header's value
    };
    QList<Request> requests;

    // A port on 127.0.0.1 where nothing listens (a refused connection).
    static quint16 closedPort();

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Request& request);

    QTcpServer server_;
    QHash<QByteArray, HttpAnswer> answers_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

}  // namespace qmtest
