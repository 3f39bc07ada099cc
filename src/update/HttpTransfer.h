#pragma once
// One file fetched over HTTP: a HEAD for the status, then a GET of the whole body (a range from 0), written
// chunk by chunk while events keep running, with the progress shown and a Cancel. The body is asked for as it is
// stored (no compression), so the size a server announces is the size of the file; a server that announces none
// (a chunked answer) is read up to the caller's limit. The file only replaces one of the same name once the whole
// body has arrived; a cancelled, short, oversized or failed download leaves none.
#include "frame/core/JobProgress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace qm {

// Status numbers of a transfer besides the HTTP codes.
namespace transfer {
constexpr qint32 Ok = 200;
constexpr qint32 Cancelled = 18;
constexpr qint32 NoConnection = 15001;
// Transport errors are this plus the Qt network error, so 12001 to 15000 keep meaning "connection failed".
constexpr qint32 NetworkErrorBase = 12000;
// The server answered, but not with a file that can be used: compressed although asked not to, empty, larger
// than allowed or than it announced. Tag says which.
constexpr qint32 UnusableAnswer = NetworkErrorBase + 399;  // QNetworkReply::ProtocolFailure

// The states a request reports by number. The reply tells only some of them: the program never shows a state it
// cannot know (the name look-up, the end of the connection).
enum State : int {
    ResolvingHost = 1,
    HostResolved = 2,
    Connecting = 3,
    Connected = 4,
    Requesting = 5,
    RequestSent = 6,
    ReceivingResponse = 7,
    ResponseReceived = 8,
    Disconnecting = 9,
    Disconnected = 10,
    Error = 11,
    ResponseCompleted = 12,
};
// The text shown for a state from 1 to 10: language text 2222 + the state.
QString stateText(int state);
}  // namespace transfer

class HttpTransfer : public QObject {
    Q_OBJECT
public:
    explicit HttpTransfer(QObject* parent = nullptr);
    ~HttpTransfer() override;

    // Whether the system reports a connection (it answers yes when the system cannot tell). Tests replace it.
    std::function<bool()> isInternetConnected;
    // The last transport error: its number, ": " and its text; emptied by a complete response.
    QString Tag;
    // Chunk size of the body's reads.
    static constexpr qint64 ChunkBytes = 50000;

    // Downloads `address` into `folder` under the name after its last "/". Returns 200 when the whole file was
    // written; the HTTP status of a HEAD or GET that did not succeed; 18 when cancelled; 15001 without a
    // connection; 12000 + the network error when the transfer failed or the body ended short; UnusableAnswer for
    // a body that is compressed, empty, above `maxBytes` or above its announced size. `header` receives the last
    // response header. A file that cannot be written is raised with "RetrieveFile." in front of the source.
    // `progress` (none: nothing shown, no Cancel) is advanced to 0 with no text before the download, then after
    // every chunk to the percentage (kGaugeAsIs while the size is unknown) with the transfer's text; its Cancel
    // stops the download.
    qint32 RetrieveFile(const QUrl& address, const QString& folder, QString& header, JobProgress* progress,
                        qint64 maxBytes);

signals:
    // Each state of a request as the reply reports it (transfer::State); Tag is already set for Error and
    // emptied for ResponseCompleted.
    void StateChanged(int state);

private:
    // Lets events run until `reply` has something to say; false when the user cancelled meanwhile.
    bool waitTurn(QNetworkReply* reply, const JobProgress* progress);
    QNetworkReply* send(const QUrl& address, bool head);
    // Passes the reply's own signals on as states.
    void reportStates(QNetworkReply* reply);
    // Status from a finished or answering reply: its HTTP code, or the number kept in Tag when none came.
    qint32 statusOf(QNetworkReply* reply, QString& header);
    // UnusableAnswer, with the reason in Tag.
    qint32 unusable(const QString& reason);

    QNetworkAccessManager* network_;
};

// The system's answer to whether it is online; true when it cannot tell.
bool IsInternetConnected();

}  // namespace qm
