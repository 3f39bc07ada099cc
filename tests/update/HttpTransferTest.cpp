// One file over HTTP from a server on this machine: statuses, the file written or left alone, cancelling,
// bodies cut short or larger than allowed, and the progress shown.
#include "update/HttpTransfer.h"

#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "support/ErrorMatchers.h"
#include "support/FullDisk.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempProgramDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

using namespace qm;

namespace {

// The transfer's reports: its start (the gauge at 0, no text yet) and the text after each chunk.
class RecordingProgress : public JobProgress {
public:
    void start(const QString&, const QString&, Cancel) override {}
    // At its default of -1 cancelAfterShows never cancels. With 2 the answer turns true once a
    // third text has been recorded, since 3 > 2; empty texts are not counted.
    bool cancelled() const override { return cancelAfterShows >= 0 && int(shown.size()) > cancelAfterShows; }
    // A call with an empty text only raises starts, so shown holds the reports that carry a text.
    // The percentage is -1 while the size of the body is not known.
    void advance(int percent, const QString& text) override {
        if (text.isEmpty()) ++starts;
        else shown.append({percent, text});
    }
    void close() override {}

    int starts = 0;
    int cancelAfterShows = -1;
    QList<std::pair<int, QString>> shown;
};

// Each test gets a server, an empty target folder and a transfer of its own. As members go in
// reverse order, the transfer ends before the server it may still be connected to.
class HttpTransferTest : public ::testing::Test {
protected:
    // The connection check is replaced by one that says yes, so a result does not depend on the
    // network of the machine the tests run on. The English texts are needed because the tests
    // compare the words shown.
    HttpTransferTest() {
        QFile::copy(QStringLiteral(QUILLMAR_SOURCE_DIR "/lng/QuillmarEN.lng"), program.lngDir() + "/QuillmarEN.lng");
        app::CurrentLanguage = QStringLiteral("EN");
        transfer.isInternetConnected = [] { return true; };
    }

    // path is joined to the server's address as text and so must begin with a slash. The default
    // limit is 1 << 20, that is 1048576 bytes; tests about the limit pass 1000 instead. The header
    // and the progress land in the fixture's members.
    qint32 fetch(const QByteArray& path, qint64 maxBytes = 1 << 20) {
        return transfer.RetrieveFile(QUrl(server.base().toString() + QString::fromLatin1(path)), dir.path(), header,
                                     &progress, maxBytes);
    }
    QString file(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QByteArray contents(const QString& name) const {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // The 41 bytes are more than the 23 of the version record fetched over them, so a write
    // without truncation would leave a visible tail. ASSERT_TRUE returns from this function alone;
    // the calling test goes on.
    void writeOld(const QString& name) const {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older and longer file of the same name");
    }
    QStringList methods() const {
        QStringList out;
        for (const auto& r : server.requests) out << QString::fromLatin1(r.method + ' ' + r.path);
        return out;
    }

    qmtest::TempProgramDir program;  // the shipped texts for the remaining time
    qmtest::LoopbackHttpServer server;
    HttpTransfer transfer;
    QTemporaryDir dir;
    RecordingProgress progress;
    QString header;
};

TEST_F(HttpTransferTest, AWholeFileIsWrittenFromTheStartAndReplacesAnOldOne) {
    const QByteArray body = "Quillmar,2,10,0,Q.zip\r\n";
    server.serveFile("/versioncheck/v.txt", body);
    writeOld("v.txt");
    EXPECT_EQ(fetch("/versioncheck/v.txt"), 200);
    EXPECT_EQ(contents("v.txt"), body);
    EXPECT_EQ(methods(), (QStringList{"HEAD /versioncheck/v.txt", "GET /versioncheck/v.txt"}));
    // Request 1 is the GET. Its open range from byte 0 asks for the whole file, and the server
    // answers it with 206; fetch still returns 200, so a caller has one success value to test for.
    EXPECT_EQ(server.requests.at(1).range, "bytes=0-");
    EXPECT_TRUE(header.startsWith("HTTP/1.1 206")) << header.toStdString();
    EXPECT_EQ(progress.starts, 1);
    ASSERT_FALSE(progress.shown.isEmpty());
    EXPECT_EQ(progress.shown.last().first, 100);
    EXPECT_TRUE(transfer.Tag.isEmpty());
}

TEST_F(HttpTransferTest, FailuresLeaveNoFileAndAnOldOneAsItWas) {
    qmtest::HttpAnswer cut;
    cut.body = QByteArray(100, 'x');
    cut.cutAfter = 40;
    // The HEAD gets a default answer, which is 200 OK, so that the failure falls on the GET.
    server.answer("HEAD", "/cut", {});
    server.answer("GET", "/cut", cut);
    qmtest::HttpAnswer getMissing;
    getMissing.status = 404;
    getMissing.reason = "Not Found";
    server.answer("HEAD", "/gone", {});
    server.answer("GET", "/gone", getMissing);
    const struct Case {
        const char* path;
        const char* name;
        qint32 status;
        QStringList requests;
    } cases[] = {
        {"/missing", "missing", 404, {"HEAD /missing"}},
        {"/gone", "gone", 404, {"HEAD /gone", "GET /gone"}},
        // A body that ends before its announced size is no success, whatever the status said.
        {"/cut", "cut", 12000 + int(QNetworkReply::RemoteHostClosedError), {"HEAD /cut", "GET /cut"}},
    };
    QStringList names;
    for (const Case& c : cases) {
        server.requests.clear();
        writeOld(c.name);
        names << c.name;
        EXPECT_EQ(fetch(c.path), c.status) << c.path;
        EXPECT_EQ(methods(), c.requests) << c.path;
        EXPECT_EQ(contents(c.name), "an older and longer file of the same name") << c.path;
        // No partial file beside it.
        QStringList expected = names;
        // names is in the order of the cases while entryList sorts by name. Hidden files are
        // listed too, so a partial file under a dotted name would be found.
        expected.sort();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected) << c.path;
    }
}

TEST_F(HttpTransferTest, NoConnectionOrARefusedOneGivesItsStatus) {
    transfer.isInternetConnected = [] { return false; };
    EXPECT_EQ(fetch("/x"), 15001);
    EXPECT_TRUE(server.requests.isEmpty());

    transfer.isInternetConnected = [] { return true; };
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/x").arg(qmtest::LoopbackHttpServer::closedPort()));
    // Qt's error code is added to 12000: ConnectionRefusedError is 1, so the status is 12001, and
    // Tag starts with "12001: ".
    EXPECT_EQ(transfer.RetrieveFile(refused, dir.path(), header, &progress, 100),
              12000 + int(QNetworkReply::ConnectionRefusedError));
    EXPECT_TRUE(header.isEmpty());
    EXPECT_TRUE(transfer.Tag.startsWith(QString::number(12000 + int(QNetworkReply::ConnectionRefusedError)) + ": "))
        << transfer.Tag.toStdString();
}

TEST_F(HttpTransferTest, EachRequestReportsTheStatesItsReplyKnowsInOrder) {
    QList<int> states;
    // The handler writes into a local list and stays connected as long as transfer lives, so
    // nothing may be fetched after this test's body has ended.
    QObject::connect(&transfer, &HttpTransfer::StateChanged, [&](int s) { states << s; });
    server.serveFile("/v.txt", "Quillmar,2,10,0,Q.zip\r\n");
    ASSERT_EQ(fetch("/v.txt"), 200);
    // The GET may go out on the HEAD's connection: only the first request is sure to connect.
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.first(), transfer::Connecting);
    states.removeAll(int(transfer::Connecting));
    const QList<int> perRequest{transfer::RequestSent, transfer::ReceivingResponse, transfer::ResponseReceived,
                                transfer::ResponseCompleted};
    // The HEAD and the GET each go through the four states, which makes eight entries once the
    // connecting ones are taken out.
    EXPECT_EQ(states, perRequest + perRequest);

    // A refused connection ends in the error state with the error text kept.
    states.clear();
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/x").arg(qmtest::LoopbackHttpServer::closedPort()));
    transfer.RetrieveFile(refused, dir.path(), header, &progress, 100);
    // The list ends with the first request's error: after a refused HEAD no GET is tried.
    EXPECT_EQ(states, (QList<int>{transfer::Connecting, transfer::Error}));
    EXPECT_FALSE(transfer.Tag.isEmpty());

    // What the second line says: the texts of the states, the receiving one without the prefix's colon.
    EXPECT_EQ(transfer::stateText(transfer::Connecting), "Connecting");
    EXPECT_EQ(transfer::stateText(transfer::ReceivingResponse), "Receiving");
    EXPECT_EQ(transfer::stateText(transfer::ResponseReceived), "Response received");
}

TEST_F(HttpTransferTest, TheFileIsAskedForUncompressedAndABodyWithoutASizeIsReadUpToTheLimit) {
    const QByteArray body = "Quillmar,2,10,0,Q.zip\r\n" + QByteArray(300, ';');
    qmtest::HttpAnswer compressing;  // a web server that compresses whatever the client accepts
    compressing.body = body;
    compressing.compressWhenAccepted = true;
    qmtest::HttpAnswer chunked;
    chunked.body = body;
    chunked.chunked = true;
    qmtest::HttpAnswer closing;  // no size: the body ends when the connection closes
    closing.body = body;
    closing.omitContentLength = true;
    for (const auto& [path, answer] : {std::pair{"/compressing", compressing}, std::pair{"/chunked", chunked},
                                       std::pair{"/closing", closing}}) {
        SCOPED_TRACE(path);
        server.requests.clear();
        progress.shown.clear();
        // The HEAD is answered alike in each pass, so the differences in the progress come from
        // the GET's answer.
        server.answer("HEAD", path, compressing);
        server.answer("GET", path, answer);
        // The body is 23 + 300 = 323 bytes, well under the limit of 1000; the file is named by the
        // path without its slash.
        EXPECT_EQ(fetch(path, 1000), 200);
        EXPECT_EQ(contents(QString::fromLatin1(path).mid(1)), body);
        // Qt may ask again when the server closes the connection as it answers; every request asks alike.
        EXPECT_GE(server.requests.size(), 2) << methods().join('|').toStdString();
        for (const auto& r : server.requests) EXPECT_EQ(r.acceptEncoding, "identity") << r.method.toStdString();
        ASSERT_FALSE(progress.shown.isEmpty());
        // The size is known only where the server announced it.
        EXPECT_EQ(progress.shown.last().first, QString::fromLatin1(path) == "/compressing" ? 100 : -1);
    }
    // shown still holds the last pass, /closing. Without a known size the text is the bytes
    // received alone, here "323 B".
    EXPECT_EQ(progress.shown.last().second, QStringLiteral("%1 B").arg(body.size()));
}

TEST_F(HttpTransferTest, AnswersThatCannotBeUsedAreToldAndWriteNothing) {
    // ProtocolFailure is 399 in Qt, so answers that arrive but cannot be used share the status
    // 12399 and are told apart by the text in Tag.
    const qint32 unusable = 12000 + int(QNetworkReply::ProtocolFailure);
    ASSERT_EQ(transfer::UnusableAnswer, unusable);
    qmtest::HttpAnswer compressed;  // compressed although asked for as it is
    compressed.body = "abc";
    compressed.compressAlways = true;
    qmtest::HttpAnswer zero;
    zero.contentLength = 0;
    qmtest::HttpAnswer emptyChunked;
    emptyChunked.chunked = true;
    qmtest::HttpAnswer big;
    big.body = QByteArray(2000, 'b');
    // The same 2000 bytes meet the limit of 1000 in two ways: announced, they are refused by their
    // size, and the text names 2000; chunked, they are counted as they arrive, and the text names
    // the limit.
    qmtest::HttpAnswer bigWithoutSize = big;
    bigWithoutSize.chunked = true;
    const struct Case {
        const char* path;
        qmtest::HttpAnswer answer;
        const char* tag;
    } cases[] = {
        {"/compressed", compressed, "The file was sent compressed (deflate)"},
        {"/zero", zero, "The server sent an empty file."},
        {"/emptychunked", emptyChunked, "The server sent an empty file."},
        {"/big", big, "The file announced is larger than allowed (2000 bytes)."},
        {"/bigwithoutsize", bigWithoutSize, "The file is larger than allowed (1000 bytes)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.answer("HEAD", c.path, {});
        server.answer("GET", c.path, c.answer);
        EXPECT_EQ(fetch(c.path, 1000), unusable);
        EXPECT_TRUE(transfer.Tag.startsWith(QString::number(unusable) + ": " + c.tag)) << transfer.Tag.toStdString();
        // The header stays the server's own 200 OK, so only the returned status and Tag tell the
        // caller of the failure.
        EXPECT_TRUE(header.startsWith("HTTP/1.1 200 OK")) << header.toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// A file that cannot be made, or a disk that fills up while it is written: raised, and a file of the same name
// stays as it was.
TEST_F(HttpTransferTest, AFileThatCannotBeWrittenIsRaised) {
    // The body's 3 bytes exceed the 1 byte the full disk takes, so in that case the writing starts
    // and then fails.
    server.serveFile("/v.txt", "abc");
    writeOld("v.txt");
    const struct {
        const char* name;
        QString folder;
        qint64 room;  // the bytes the disk takes; -1: no limit
    } cases[] = {{"no such folder", dir.path() + "/no such folder", -1}, {"a full disk", dir.path(), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<qmtest::FullDisk> disk;
        if (c.room >= 0) disk.emplace(c.room);
        const auto raised = qmtest::raisedBy([&] {
            transfer.RetrieveFile(QUrl(server.base().toString() + "/v.txt"), c.folder, header, &progress, 100);
        });
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->number(), err::FileNotFound);
        EXPECT_EQ(raised->description(), "The file cannot be written: " + c.folder + "/v.txt");
        EXPECT_TRUE(raised->source().startsWith("RetrieveFile.")) << raised->source().toStdString();
        EXPECT_EQ(contents("v.txt"), "an older and longer file of the same name");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"v.txt"});
    }
}

TEST_F(HttpTransferTest, ClosingTheProgressCancelsAndDeletesThePartialFile) {
    qmtest::HttpAnswer slow;
    slow.body = QByteArray(400, 's');
    // 400 bytes in pieces of 10 make 40 pieces, 20 ms apart, so the transfer is still running when
    // the third text makes cancelled() true. It then returns 18.
    slow.pieceBytes = 10;
    slow.pieceDelayMs = 20;
    server.answer("HEAD", "/slow", {});
    server.answer("GET", "/slow", slow);
    progress.cancelAfterShows = 2;
    EXPECT_EQ(fetch("/slow"), 18);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(HttpTransferTest, OneByteChunksGoOnAndTheProgressShowsTimeSizesAndSpeed) {
    qmtest::HttpAnswer trickle;
    trickle.body = QByteArray("0123456789ABCDE");
    trickle.pieceBytes = 1;
    // 15 pieces 80 ms apart take more than a second, which the speed and the remaining time need
    // before they are shown.
    trickle.pieceDelayMs = 80;
    server.answer("HEAD", "/trickle", {});
    server.answer("GET", "/trickle", trickle);
    EXPECT_EQ(fetch("/trickle"), 200);
    EXPECT_EQ(contents("trickle"), trickle.body);
    ASSERT_GE(progress.shown.size(), 10);
    EXPECT_EQ(progress.shown.first().second, "1 B / 15 B");  // no time has passed yet
    // After a second: the remaining time, the sizes and the speed.
    static const QRegularExpression later(QStringLiteral("^\\d+ s - 15 B / 15 B  \\(\\d+ B/sec\\)$"));
    EXPECT_TRUE(later.match(progress.shown.last().second).hasMatch()) << progress.shown.last().second.toStdString();
}

}  // namespace
