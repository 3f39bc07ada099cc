#include "update/HttpTransfer.h"

#include "frame/core/ByteText.h"
#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/core/LogSink.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Rounding.h"
#include "update/UpdateFormats.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

namespace qm {

namespace {
constexpr int kTurnMs = 50;

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (!reply) return;
        reply->abort();
        reply->deleteLater();
    }
};
using ReplyHandle = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// A step of writing the downloaded file; its failure is told as the download's own.
template <class Step>
void writeStep(const QString& target, Step&& step) {
    try {
        std::forward<Step>(step)();
    } catch (const QmError&) {
        raiseError(err::FileNotFound, QStringLiteral("The file cannot be written: ") + target);
    }
}

// The transfer's error text: its number, ": " and what went wrong.
QString errorTag(QNetworkReply* reply, int error) {
    return QStringLiteral("%1: %2").arg(transfer::NetworkErrorBase + error).arg(reply->errorString());
}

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

// The remaining-time templates: none for hours, texts 2240 and 2241 for minutes and seconds.
struct TimeTemplates {
    QString minutes = LoadResString(2240);
    QString seconds = LoadResString(2241);
};

// The sizes, and once a second has passed the remaining time (when the size is known) and the speed.
QString progressText(qint64 received, qint64 size, qint64 elapsedMs, const TimeTemplates& templates) {
    QString text = FormatDataSize(received);
    if (size > 0) text += QStringLiteral(" / ") + FormatDataSize(size);
    const qint64 elapsed = roundHalfEven(double(elapsedMs) / 1000.0);
    if (elapsed <= 0) return text;
    const qint64 speed = roundHalfEven(double(received) / double(elapsed));
    // A speed that rounds to 0 leaves the remaining time unknown, as does an unknown size.
    const bool known = speed > 0 && size > 0;
    const qint64 remaining = known ? roundHalfEven(double(size - received) / double(speed)) : 0;
    if (app::VerboseDebugMode)
        WriteLogFile(QStringLiteral("! Received: %1 bytes, Download speed: %2 bytes/sec, Remaining time: %3 secs")
                         .arg(received)
                         .arg(speed)
                         .arg(known ? QString::number(remaining) : QString()));
    const QString remainingText =
        known ? FormatRemainingTime(remaining, QString(), templates.minutes, templates.seconds) : QString();
    return remainingText + QStringLiteral(" - ") + text + QStringLiteral("  (") + FormatDataSize(speed) +
           QStringLiteral("/sec)");
}
}  // namespace

QString transfer::stateText(int state) {
    // Text 2229 is also the first line's "Downloaded" prefix: shown as a state without its trailing colon.
    QString text = LoadResString(2222 + state).trimmed();
    if (text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text;
}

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

static_assert(transfer::UnusableAnswer == transfer::NetworkErrorBase + int(QNetworkReply::ProtocolFailure));

QNetworkReply* HttpTransfer::send(const QUrl& address, bool head) {
    QNetworkRequest request(address);
    request.setTransferTimeout(30000);
    // The file as it is stored: a compressed answer announces the size of what is sent, not of the file, and is
    // often sent without any size at all.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = nullptr;
    if (head) {
        reply = network_->head(request);
    } else {
        request.setRawHeader("Range", "bytes=0-");
        reply = network_->get(request);
    }
    reportStates(reply);
    return reply;
}

void HttpTransfer::reportStates(QNetworkReply* reply) {
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] { emit StateChanged(transfer::Connecting); });
    connect(reply, &QNetworkReply::requestSent, this, [this] { emit StateChanged(transfer::RequestSent); });
    // The header is in: the response is arriving (told once, although a redirect may change the header again).
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, told = false]() mutable {
        if (std::exchange(told, true)) return;
        emit StateChanged(transfer::ReceivingResponse);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // An aborted reply (Cancel, or the end of a download that was judged already) reports nothing more.
        if (reply->error() == QNetworkReply::OperationCanceledError) return;
        if (reply->error() != QNetworkReply::NoError && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            Tag = errorTag(reply, reply->error());
            emit StateChanged(transfer::Error);
            return;
        }
        emit StateChanged(transfer::ResponseReceived);
        Tag.clear();
        emit StateChanged(transfer::ResponseCompleted);
    });
}

bool HttpTransfer::waitTurn(QNetworkReply* reply, const JobProgress* progress) {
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
    if (reply->error() != QNetworkReply::NoError && header.isEmpty()) Tag = errorTag(reply, reply->error());
    const QString first = firstHeaderLine(header);
    if (!first.isEmpty()) debugTrace(QStringLiteral("! Got header, first line is: ") + first);
    if (first.size() <= 1) {
        debugTrace(QStringLiteral("! Error getting header: ") + Tag);
        return statusFromTag(Tag);
    }
    return qint32(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
}

qint32 HttpTransfer::unusable(const QString& reason) {
    Tag = QStringLiteral("%1: %2").arg(transfer::UnusableAnswer).arg(reason);
    debugTrace(QStringLiteral("! Download failed: ") + Tag);
    return transfer::UnusableAnswer;
}

qint32 HttpTransfer::RetrieveFile(const QUrl& address, const QString& folder, QString& header,
                                  JobProgress* progress, qint64 maxBytes) {
    if (!(isInternetConnected ? isInternetConnected() : true)) {
        debugTrace(QStringLiteral("No Internet connection"));
        return transfer::NoConnection;
    }
    const QString target = folder + QLatin1Char('/') + GetFileName(address.path());
    try {
        // Left unfinished (Cancel, a failure, a body not whole), the file is removed.
        std::optional<WholeFileWriter> file;
        if (progress) progress->advance(0, QString());
        // Stopped before the first request: nothing is asked.
        if (progress && progress->cancelled()) return transfer::Cancelled;
        // The status first.
        debugTrace(QStringLiteral("! Getting header..."));
        debugTrace(QStringLiteral("! URL: ") + address.toDisplayString());
        ReplyHandle head(send(address, true));
        while (!head->isFinished())
            if (!waitTurn(head.get(), progress)) return transfer::Cancelled;
        const qint32 headStatus = statusOf(head.get(), header);
        if (header.isEmpty() || !QString::number(headStatus).startsWith(QLatin1Char('2'))) return headStatus;

        // Then the body.
        debugTrace(QStringLiteral("! Getting file size..."));
        ReplyHandle get(send(address, false));
        while (!get->isFinished() && !get->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            if (!waitTurn(get.get(), progress)) return transfer::Cancelled;
        // Without a size (a chunked answer) the body is read up to the limit.
        const QByteArray sizeText = get->rawHeader("Content-Length").trimmed();
        bool numeric = true;
        const qint64 size = sizeText.isEmpty() ? -1 : sizeText.toLongLong(&numeric);
        debugTrace(sizeText.isEmpty() ? QStringLiteral("! Got no file size")
                                 : QStringLiteral("! Got file size: %1 bytes").arg(size));
        const qint32 getStatus = statusOf(get.get(), header);
        if (header.isEmpty() || !QString::number(getStatus).startsWith(QLatin1Char('2'))) return getStatus;
        const QByteArray encoding = get->rawHeader("Content-Encoding").trimmed().toLower();
        if (!encoding.isEmpty() && encoding != "identity")
            return unusable(QStringLiteral("The file was sent compressed (%1) although it was asked for as it is.")
                                .arg(singleLineText(QString::fromLatin1(encoding.left(40)))));
        if (!numeric || size < -1)
            return unusable(QStringLiteral("The size announced cannot be used: ") +
                            singleLineText(QString::fromLatin1(sizeText.left(40))));
        if (size == 0) return unusable(QStringLiteral("The server sent an empty file."));
        if (size > maxBytes)
            return unusable(QStringLiteral("The file announced is larger than allowed (%1 bytes).").arg(size));
        const qint64 limit = size > 0 ? size : maxBytes;
        writeStep(target, [&] { file.emplace(target); });
        debugTrace(QStringLiteral("! Downloading and saving to: ") + target);

        const TimeTemplates templates;
        QElapsedTimer clock;
        clock.start();
        qint64 received = 0;
        for (;;) {
            if (!waitTurn(get.get(), progress)) return transfer::Cancelled;
            bool wrote = false;
            while (get->bytesAvailable() > 0) {
                const QByteArray chunk = get->read(ChunkBytes);
                if (chunk.isEmpty()) break;
                received += chunk.size();
                if (received > limit) {
                    // More than announced or allowed: the server is not to be trusted with the disk.
                    return unusable(size > 0 ? QStringLiteral("The server sent more than the %1 bytes it announced.").arg(size)
                                             : QStringLiteral("The file is larger than allowed (%1 bytes).").arg(maxBytes));
                }
                writeStep(target, [&] { file->write(chunk); });
                wrote = true;
                if (progress)
                    progress->advance(size > 0 ? roundToInt32(double(received) / double(size) * 100.0)
                                               : JobProgress::kGaugeAsIs,
                                      progressText(received, size, clock.elapsed(), templates));
            }
            if (get->isFinished() && get->bytesAvailable() == 0 && !wrote) break;
        }
        // Only a whole body counts: a connection that ended early is a failure, whatever the server said.
        if (get->error() != QNetworkReply::NoError || (size > 0 && received != size)) {
            const int error = get->error() != QNetworkReply::NoError ? int(get->error())
                                                                       : int(QNetworkReply::RemoteHostClosedError);
            Tag = errorTag(get.get(), error);
            debugTrace(QStringLiteral("! Download failed: ") + Tag);
            return transfer::NetworkErrorBase + error;
        }
        if (received == 0) return unusable(QStringLiteral("The server sent an empty file."));
        writeStep(target, [&] { file->commit(); });
        Tag.clear();
        debugTrace(QStringLiteral("! Download complete OK"));
        return transfer::Ok;
    } catch (const QmError& e) {
        debugTrace(QStringLiteral("! Error captured in ErrorTrap: %1 - %2").arg(e.number()).arg(e.description()));
        throw e.passedOnBy(u"RetrieveFile");
    }
}

}  // namespace qm
