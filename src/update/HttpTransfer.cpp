#include "update/HttpTransfer.h"

#include "frame/Language.h"
#include "frame/LogSink.h"
#include "frame/ProgramState.h"
#include "frame/QmError.h"
#include "frame/Rounding.h"
#include "update/UpdateFormats.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <memory>

namespace qm {

namespace {
constexpr int kTurnMs = 50;

void trace(const QString& line) {
    if (app::DebugMode) WriteLogFile(line);
}

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (!reply) return;
        reply->abort();
        reply->deleteLater();
    }
};
using ReplyHandle = std::unique_ptr<QNetworkReply, ReplyDeleter>;

QString headerText(QNetworkReply* reply) {
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid()) return {};
    QString text = QStringLiteral("HTTP/1.1 %1 %2")
                       .arg(code.toInt())
                       .arg(QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()));
    for (const auto& [name, value] : reply->rawHeaderPairs())
        text += QStringLiteral("\r\n") + QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLatin1(value);
    return text;
}
}  // namespace

bool IsInternetConnected() {
    if (!QNetworkInformation::instance()) QNetworkInformation::loadDefaultBackend();
    const QNetworkInformation* info = QNetworkInformation::instance();
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

HttpTransfer::HttpTransfer(QObject* parent)
    : QObject(parent), isInternetConnected(&IsInternetConnected), network_(new QNetworkAccessManager(this)) {
    // A redirect may not leave the server that was asked.
    network_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

HttpTransfer::~HttpTransfer() = default;

QNetworkReply* HttpTransfer::send(const QUrl& address, bool head) {
    QNetworkRequest request(address);
    request.setTransferTimeout(30000);
    if (head) return network_->head(request);
    request.setRawHeader("Range", "bytes=0-");
    return network_->get(request);
}

bool HttpTransfer::waitTurn(QNetworkReply* reply, TransferProgress* progress) {
    QEventLoop loop;
    QTimer::singleShot(kTurnMs, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::metaDataChanged, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return !(progress && progress->cancelled());
}

qint32 HttpTransfer::statusOf(QNetworkReply* reply, QString& header) {
    header = headerText(reply);
    if (reply->error() != QNetworkReply::NoError && header.isEmpty())
        Tag = QStringLiteral("%1: %2").arg(transfer::NetworkErrorBase + int(reply->error())).arg(reply->errorString());
    const QString first = firstHeaderLine(header);
    if (!first.isEmpty()) trace(QStringLiteral("! Got header, first line is: ") + first);
    if (first.size() <= 1) {
        trace(QStringLiteral("! Error getting header: ") + Tag);
        return statusFromTag(Tag);
    }
    return qint32(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
}

qint32 HttpTransfer::RetrieveFile(const QUrl& address, const QString& folder, QString& header,
                                  TransferProgress* progress, qint64 maxBytes) {
    if (!(isInternetConnected ? isInternetConnected() : true)) {
        trace(QStringLiteral("No Internet connection"));
        return transfer::NoConnection;
    }
    const QString target = folder + QLatin1Char('/') + GetFileName(address.path());
    QSaveFile file(target);
    try {
        if (progress) progress->start();
        // The status first.
        trace(QStringLiteral("! Getting header..."));
        trace(QStringLiteral("! URL: ") + address.toDisplayString());
        ReplyHandle head(send(address, true));
        while (!head->isFinished())
            if (!waitTurn(head.get(), progress)) return transfer::Cancelled;
        const qint32 headStatus = statusOf(head.get(), header);
        if (header.isEmpty() || !QString::number(headStatus).startsWith(QLatin1Char('2'))) return headStatus;

        // Then the body.
        trace(QStringLiteral("! Getting file size..."));
        ReplyHandle get(send(address, false));
        while (!get->isFinished() && !get->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            if (!waitTurn(get.get(), progress)) return transfer::Cancelled;
        bool numeric = false;
        const qint64 size = get->rawHeader("Content-Length").trimmed().toLongLong(&numeric);
        trace(QStringLiteral("! Got file size: %1 bytes").arg(size));
        const qint32 getStatus = statusOf(get.get(), header);
        if (header.isEmpty() || !QString::number(getStatus).startsWith(QLatin1Char('2'))) return getStatus;
        if (!numeric || size <= 0)
            raiseError(err::InvalidPropertyValue, QStringLiteral("The server announced no size for ") +
                                                      address.toDisplayString());
        if (size > maxBytes)
            raiseError(err::InvalidPropertyValue, QStringLiteral("The file announced is larger than allowed (%1 bytes).").arg(size));
        if (!file.open(QIODevice::WriteOnly))
            raiseError(err::FileNotFound, QStringLiteral("The file cannot be written: ") + target);
        trace(QStringLiteral("! Downloading and saving to: ") + target);

        const QString hoursTemplate;
        const QString minutesTemplate = LoadResString(2240);
        const QString secondsTemplate = LoadResString(2241);
        QElapsedTimer clock;
        clock.start();
        qint64 received = 0;
        for (;;) {
            if (!waitTurn(get.get(), progress)) {
                file.cancelWriting();
                return transfer::Cancelled;
            }
            bool wrote = false;
            while (get->bytesAvailable() > 0) {
                const QByteArray chunk = get->read(ChunkBytes);
                if (chunk.isEmpty()) break;
                received += chunk.size();
                if (received > size) {
                    // More than announced: the server is not to be trusted with the disk.
                    file.cancelWriting();
                    return transfer::NetworkErrorBase + int(QNetworkReply::ProtocolFailure);
                }
                if (file.write(chunk) != chunk.size())
                    raiseError(err::FileNotFound, QStringLiteral("The file cannot be written: ") + target);
                wrote = true;
                const int percent = roundToInt32(double(received) / double(size) * 100.0);
                const qint64 elapsed = roundHalfEven(clock.elapsed() / 1000.0);
                QString text = FormatDataSize(received) + QStringLiteral(" / ") + FormatDataSize(size);
                if (elapsed > 0) {
                    const qint64 speed = roundHalfEven(double(received) / double(elapsed));
                    // A speed that rounds to 0 leaves the remaining time unknown.
                    const QString remaining =
                        speed > 0 ? FormatRemainingTime(roundHalfEven(double(size - received) / double(speed)),
                                                        hoursTemplate, minutesTemplate, secondsTemplate)
                                  : QString();
                    if (app::VerboseDebugMode)
                        WriteLogFile(QStringLiteral("! Received: %1 bytes, Download speed: %2 bytes/sec, Remaining time: %3 secs")
                                         .arg(received)
                                         .arg(speed)
                                         .arg(speed > 0 ? QString::number(roundHalfEven(double(size - received) / double(speed))) : QString()));
                    text = remaining + QStringLiteral(" - ") + text + QStringLiteral("  (") + FormatDataSize(speed) +
                           QStringLiteral("/sec)");
                }
                if (progress) progress->show(percent, text);
            }
            if (get->isFinished() && get->bytesAvailable() == 0 && !wrote) break;
        }
        // Only a whole body counts: a connection that ended early is a failure, whatever the server said.
        if (get->error() != QNetworkReply::NoError || received != size) {
            file.cancelWriting();
            const int error = get->error() != QNetworkReply::NoError ? int(get->error())
                                                                       : int(QNetworkReply::RemoteHostClosedError);
            Tag = QStringLiteral("%1: %2").arg(transfer::NetworkErrorBase + error).arg(get->errorString());
            trace(QStringLiteral("! Download failed: ") + Tag);
            return transfer::NetworkErrorBase + error;
        }
        if (!file.commit()) raiseError(err::FileNotFound, QStringLiteral("The file cannot be written: ") + target);
        Tag.clear();
        trace(QStringLiteral("! Download complete OK"));
        return transfer::Ok;
    } catch (const QmError& e) {
        trace(QStringLiteral("! Error captured in ErrorTrap: %1 - %2").arg(e.number()).arg(e.description()));
        file.cancelWriting();
        throw e.passedOnBy(u"RetrieveFile");
    }
}

}  // namespace qm
