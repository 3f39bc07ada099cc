// What the real captures become, pinned: each capture replayed into a shown live viewer with the bus log on, then
// the log indexed for a log viewer and read back in every export mode. Time stamps, the program's own header lines
// and temporary paths are made fixed first; what is left is compared with the digests in fixtures/capture_digests.txt,
// taken from the outputs as they were, so a faster path that changes one line, its order or a byte of an export
// fails here. Each output is kept by its digest in the test's own temporary folder, which stays when the test
// fails, and a failure names the file; with QUILLMAR_CAPTURE_OUTPUTS naming a folder, the outputs are kept there
// across runs, and a failure names the first line that differs from the output once kept under the expected
// digest. After a deliberate change of an output, QUILLMAR_WRITE_CAPTURE_DIGESTS=1 writes the digests anew.
#include "ViewerTestSupport.h"
#include "support/FileBytes.h"
#include "support/RecordingLoggingView.h"
#include "support/RecordingShell.h"
#include "support/EventWait.h"
#include "support/TestData.h"

#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/LogSink.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"
#include "viewer/BusLog.h"
#include "viewer/CaptureReplay.h"
#include "viewer/LogExport.h"
#include "viewer/LogIndex.h"
#include "viewer/LogRecordLines.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <array>
#include <optional>

using namespace qm;
using qmtest::RecordingShell;
using qmtest::ViewerTest;

namespace {

const QString kDigestsFile = QStringLiteral(QUILLMAR_SOURCE_DIR "/tests/viewer/fixtures/capture_digests.txt");

const QRegularExpression kStamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}:  "),
                                QRegularExpression::MultilineOption);
const QString kFixedStamp = QStringLiteral("2012-09-15 08:00:00.123:  ");

QString digest(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
}

using qmtest::readFileBytes;

// The outputs in the order of their digests in the fixture file.
constexpr std::array<const char*, 7> kOutputNames = {"liveGrid", "liveText", "log", "index", "reparsed", "delimited",
                                                     "binary"};
constexpr size_t kBinaryOutput = 6;

struct Outputs {
    qint32 liveRows = 0;
    qint64 logLines = 0;
    std::array<QByteArray, kOutputNames.size()> bytes;
};

// A capture's line in the fixture file: its name, the live rows, the log lines and the digest of each output.
struct Pinned {
    QString capture;
    qint32 liveRows = 0;
    qint64 logLines = 0;
    std::array<QString, kOutputNames.size()> digests;

    static std::optional<Pinned> parse(const QString& line) {
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        if (line.startsWith(u'#') || fields.size() != 3 + qsizetype(kOutputNames.size())) return std::nullopt;
        Pinned p{fields[0], fields[1].toInt(), fields[2].toLongLong(), {}};
        for (size_t i = 0; i < kOutputNames.size(); ++i) p.digests[i] = fields[3 + qsizetype(i)];
        return p;
    }
    QString line() const {
        QStringList fields{capture, QString::number(liveRows), QString::number(logLines)};
        for (const QString& d : digests) fields << d;
        return fields.join(u' ');
    }
};

// The outputs kept by their digests in `folder`, so that a failure can show where its output differs.
QString keptOutputPath(const QString& folder, const QString& outputDigest) {
    return folder + QLatin1Char('/') + outputDigest;
}
void keepOutput(const QString& folder, const QByteArray& bytes) {
    const QString path = keptOutputPath(folder, digest(bytes));
    if (QFile::exists(path)) return;
    // Only an aid to reading a failure: a folder that cannot be written keeps nothing, and the test goes on.
    QSaveFile f(path);
    if (QDir().mkpath(QFileInfo(path).path()) && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size())
        f.commit();
}

// An output's lines as they are compared: the text's lines, or the binary export's bytes in hex, 16 a line.
QList<QByteArray> linesOf(const QByteArray& bytes, bool binary) {
    if (!binary) return bytes.split('\n');
    QList<QByteArray> lines;
    for (qsizetype at = 0; at < bytes.size(); at += 16) lines << bytes.mid(at, 16).toHex(' ').toUpper();
    return lines;
}

// Where an output differs from the one kept under the digest expected.
std::string firstDifference(const QString& folder, const QByteArray& bytes, const QString& expected, bool binary) {
    const QFile kept(keptOutputPath(folder, expected));
    if (!kept.exists())
        return QStringLiteral("no output with digest %1 is kept in %2 to compare with "
                              "(QUILLMAR_CAPTURE_OUTPUTS keeps outputs across runs); this run's output is %3")
            .arg(expected, folder, keptOutputPath(folder, digest(bytes)))
            .toStdString();
    const QList<QByteArray> was = linesOf(readFileBytes(kept.fileName()), binary);
    const QList<QByteArray> is = linesOf(bytes, binary);
    for (qsizetype i = 0; i < std::max(was.size(), is.size()); ++i)
        if (i >= was.size() || i >= is.size() || was[i] != is[i])
            return QStringLiteral("line %1 differs\n  was: %2\n  is:  %3")
                .arg(i + 1)
                .arg(i < was.size() ? QString::fromUtf8(was[i].trimmed()) : QStringLiteral("(no line)"),
                     i < is.size() ? QString::fromUtf8(is[i].trimmed()) : QStringLiteral("(no line)"))
                .toStdString();
    return "no line differs from the output kept under that digest";
}

class CaptureOutputsTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        previousData = qgetenv("QUILLMAR_DATA_DIR");
        qputenv("QUILLMAR_DATA_DIR", dir.filePath(QStringLiteral("data")).toLocal8Bit());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        app::BusProtocol = app::ProtocolIK;
        app::SimulationMode = true;
        SaveSetting(QStringLiteral("ComMaxLiveDataRecords"), 1'000'000);
    }
    void TearDown() override {
        // The outputs kept stay for reading what failed.
        if (HasFailure()) dir.setAutoRemove(false);
        qputenv("QUILLMAR_DATA_DIR", previousData);
        QLocale::setDefault(QLocale::system());
    }

    Outputs outputsOf(const QString& capture) {
        Outputs out;
        RecordingShell shell;
        LinkEngine link(shell);
        host.frames = &link;
        FileViewer* live = shownLiveViewer();
        qmtest::RecordingLoggingView loggingView;
        QString logPath;
        {
            BusLog busLog(loggingView);
            LogSink* previousSink = setLogSink(&busLog);
            busLog.setLogging(true, true);
            readBinFile(link, qmtest::testDataPath(capture));
            logPath = busLog.LogFile();
            busLog.closeLogFile();
            setLogSink(previousSink);
        }

        const FlexGrid* g = live->MSFlexGrid1;
        out.liveRows = g->Rows() - 1;
        QString grid;
        for (int row = 1; row < g->Rows(); ++row) {
            QStringList cells;
            for (int col = 0; col < g->Cols(); ++col) cells << (col == 1 ? QString() : g->TextMatrix(row, col));
            grid += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
        out.bytes[0] = grid.toUtf8();
        // The text view's first line may be cut in the middle (its cap), stamp and all.
        const QString text = live->Text1->toPlainText();
        out.bytes[1] = text.mid(text.indexOf(QLatin1Char('\n')) + 1).replace(kStamp, kFixedStamp).toUtf8();

        // The log without its header (program version, system) and with fixed stamps and paths.
        QString log = fromCp1252(readFileBytes(logPath));
        log = log.mid(log.indexOf(QLatin1Char('\n'), log.indexOf(QStringLiteral("[Procotol"))) + 1);
        log.replace(kStamp, kFixedStamp).replace(qmtest::testDataPath(capture), QStringLiteral("<capture>"));
        out.logLines = log.count(QStringLiteral("\r\n"));
        out.bytes[2] = log.toUtf8();
        const QString fixedLog = dir.filePath(QStringLiteral("fixed.log"));
        QFile f(fixedLog);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_TRUE(f.write(toCp1252(log)) >= 0);
        f.close();

        const LogFileIndex index = loadFileIndex(fixedLog);
        QFile file(fixedLog);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString cells;
        for (qint32 n = 1; n <= index.totalRecords(); ++n)
            cells += QString::number(index.typeOf(n)) + QLatin1Char('\t') +
                     qmtest::gridCells(qmtest::readLogLine(file, index.offsetOf(n)), index.typeOf(n)).join(u'\t') +
                     QLatin1Char('\n');
        out.bytes[3] = cells.toUtf8();

        readLogFile(nullptr, fixedLog, LogReadReparse);
        QList<QByteArray> reparsed = readFileBytes(reparsedLogName(fixedLog)).split('\n');
        // Without the five header lines and the closing line, which carry today's date.
        out.bytes[4] = reparsed.mid(5, reparsed.size() - 7).join('\n');
        const QString csv = dir.filePath(QStringLiteral("out.csv"));
        readLogFile(nullptr, fixedLog, LogReadDelimited, nullptr, csv);
        out.bytes[5] = readFileBytes(csv);
        const QString bin = dir.filePath(QStringLiteral("out.bin"));
        readLogFile(nullptr, fixedLog, LogReadBinary, nullptr, bin);
        out.bytes[kBinaryOutput] = readFileBytes(bin);
        return out;
    }

    QTemporaryDir dir;
    QByteArray previousData;
};

TEST_F(CaptureOutputsTest, RealCapturesGiveTheSameLiveViewLogIndexAndExports) {
    QFile in(kDigestsFile);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << kDigestsFile.toStdString();
    QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
    in.close();
    const bool writeAnew = qEnvironmentVariableIntValue("QUILLMAR_WRITE_CAPTURE_DIGESTS") == 1;
    const QString keptAcrossRuns = qEnvironmentVariable("QUILLMAR_CAPTURE_OUTPUTS");
    const QString outputs = keptAcrossRuns.isEmpty() ? dir.filePath(QStringLiteral("capture-outputs")) : keptAcrossRuns;
    int captures = 0;
    for (QString& line : lines) {
        const std::optional<Pinned> pinned = Pinned::parse(line);
        if (!pinned) continue;
        ++captures;
        SCOPED_TRACE(pinned->capture.toStdString());
        const Outputs out = outputsOf(pinned->capture);
        for (const QByteArray& bytes : out.bytes) keepOutput(outputs, bytes);
        if (writeAnew) {
            Pinned now{pinned->capture, out.liveRows, out.logLines, {}};
            for (size_t i = 0; i < kOutputNames.size(); ++i) now.digests[i] = digest(out.bytes[i]);
            line = now.line();
            continue;
        }
        EXPECT_EQ(out.liveRows, pinned->liveRows);
        EXPECT_EQ(out.logLines, pinned->logLines);
        for (size_t i = 0; i < kOutputNames.size(); ++i)
            if (digest(out.bytes[i]) != pinned->digests[i])
                ADD_FAILURE() << kOutputNames[i] << ": "
                              << firstDifference(outputs, out.bytes[i], pinned->digests[i], i == kBinaryOutput);
    }
    EXPECT_GT(captures, 0);
    // Only "Action complete." boxes.
    for (const auto& m : dialogs.messages) EXPECT_TRUE(m.text.startsWith(QStringLiteral("Action complete."))) << m.text;
    if (writeAnew) {
        QSaveFile out(kDigestsFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const QByteArray text = lines.join(u'\n').toUtf8();
        ASSERT_EQ(out.write(text), text.size());
        ASSERT_TRUE(out.commit()) << kDigestsFile.toStdString();
        GTEST_SKIP() << "written anew: " << kDigestsFile.toStdString();
    }
}

}  // namespace

namespace {

class RecordingFrames : public FrameListener {
public:
    void takeFrame(const ReceivedFrame& f) override {
        if (f.kind & qmItemDiscarded) discarded += f.received;
        else frames.append(f.received);
    }
    QList<QByteArray> frames;
    QByteArray discarded;
};

// The capture's frames with the D-Bus length byte (the whole frame's length): the same traffic as a D-Bus capture.
QList<QByteArray> inDBusForm(const QList<QByteArray>& frames) {
    QList<QByteArray> dbus;
    for (const QByteArray& frame : frames) {
        QByteArray f = frame.chopped(1);
        f[1] = char(f.size() + 1);
        f.append(char(calcXorChecksum(f)));
        dbus.append(f);
    }
    return dbus;
}

}  // namespace

// A replayed capture gives exactly its own frames, whatever protocol is chosen and whether simulation was on
// before: nothing the program makes up in simulation (the protocol detector's request, a canned reply, a
// keep-alive) joins them, and the binary export of the log is the capture again.
TEST_F(CaptureOutputsTest, AReplayGivesExactlyItsOwnFramesAndItsBinaryExportIsTheCapture) {
    const QList<QByteArray> ikFrames = qmtest::captureFrames(qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_3.bin")));
    ASSERT_EQ(ikFrames.size(), 748);
    const QList<QByteArray> dbusFrames = inDBusForm(ikFrames);
    const struct {
        const char* name;
        int protocol;
        const QList<QByteArray>& frames;
    } cases[] = {{"Auto", app::ProtocolAuto, ikFrames},
                 {"I/K-Bus", app::ProtocolIK, ikFrames},
                 {"D-Bus", app::ProtocolDBus, dbusFrames}};
    for (const auto& c : cases) {
        const QByteArray capture = c.frames.join();
        const QString path = dir.filePath(QStringLiteral("capture.bin"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(capture), capture.size());
        file.close();
        for (const bool simulationBefore : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, simulation %2").arg(QLatin1String(c.name)).arg(simulationBefore).toStdString());
            app::SimulationMode = simulationBefore;
            RecordingShell shell;
            LinkEngine link(shell);
            link.setBusProtocol(c.protocol);
            link.BusIdleTime = 1000;
            link.startBusTimers();
            RecordingFrames live;
            const FrameRegistration registration = link.frameListeners().add(FrameSlot::LiveView, {}, live);
            qmtest::RecordingLoggingView loggingView;
            QString logPath;
            {
                BusLog busLog(loggingView);
                LogSink* previousSink = setLogSink(&busLog);
                busLog.setLogging(true, true);
                readBinFile(link, path);
                qmtest::waitUntil([] { return false; }, 200);  // anything the replay set off comes in meanwhile
                logPath = busLog.LogFile();
                busLog.closeLogFile();
                setLogSink(previousSink);
            }
            EXPECT_EQ(live.frames, c.frames);
            EXPECT_TRUE(live.discarded.isEmpty()) << BytesToHex(live.discarded).toStdString();
            EXPECT_EQ(shell.dbusMenusHidden, c.protocol == app::ProtocolDBus);
            const QString bin = dir.filePath(QStringLiteral("export.bin"));
            readLogFile(nullptr, logPath, LogReadBinary, nullptr, bin);
            EXPECT_TRUE(readFileBytes(bin) == capture) << "the binary export is the capture";
        }
    }
}
