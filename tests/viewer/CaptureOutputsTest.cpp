// What the real captures become, pinned: each capture replayed into a shown live viewer with the bus log on, then
// the log indexed for a log viewer and read back in every export mode. Time stamps, the program's own header lines
// and temporary paths are made fixed first; what is left is compared with digests taken from the outputs as they
// were, so a faster path that changes one line, its order or a byte of an export fails here.
#include "ViewerTestSupport.h"
#include "support/RecordingLoggingView.h"
#include "support/RecordingShell.h"
#include "support/EventWait.h"
#include "support/TestData.h"

#include "bus/Frame.h"
#include "frame/ByteText.h"
#include "frame/Cp1252.h"
#include "frame/LogSink.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"
#include "viewer/BusLog.h"
#include "viewer/CaptureReplay.h"
#include "viewer/LogExport.h"
#include "viewer/LogIndex.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace qm;
using qmtest::RecordingShell;
using qmtest::ViewerTest;

namespace {

const QRegularExpression kStamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}:  "),
                                QRegularExpression::MultilineOption);
const QString kFixedStamp = QStringLiteral("2012-09-15 08:00:00.123:  ");

QString digest(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
}
QString digest(const QString& text) { return digest(text.toUtf8()); }

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Outputs {
    QString liveGrid, liveText, log, index, reparsed, delimited, binary;
    qint32 liveRows = 0;
    qint64 logLines = 0;
};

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
        out.liveGrid = digest(grid);
        // The text view's first line may be cut in the middle (its cap), stamp and all.
        const QString text = live->Text1->toPlainText();
        out.liveText = digest(text.mid(text.indexOf(QLatin1Char('\n')) + 1).replace(kStamp, kFixedStamp));

        // The log without its header (program version, system) and with fixed stamps and paths.
        QString log = fromCp1252(fileBytes(logPath));
        log = log.mid(log.indexOf(QLatin1Char('\n'), log.indexOf(QStringLiteral("[Procotol"))) + 1);
        log.replace(kStamp, kFixedStamp).replace(qmtest::testDataPath(capture), QStringLiteral("<capture>"));
        out.logLines = log.count(QStringLiteral("\r\n"));
        out.log = digest(log);
        const QString fixedLog = dir.filePath(QStringLiteral("fixed.log"));
        QFile f(fixedLog);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(toCp1252(log));
        f.close();

        const LogFileIndex index = loadFileIndex(fixedLog);
        QFile file(fixedLog);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString cells;
        for (qint32 n = 1; n <= index.totalRecords(); ++n)
            cells += QString::number(index.typeOf(n)) + QLatin1Char('\t') +
                     formatLogFileLine(readLogLine(file, index.offsetOf(n)), index.typeOf(n)) + QLatin1Char('\n');
        out.index = digest(cells);

        readLogFile(nullptr, fixedLog, LogReadReparse);
        QList<QByteArray> reparsed = fileBytes(reparsedLogName(fixedLog)).split('\n');
        // Without the five header lines and the closing line, which carry today's date.
        out.reparsed = digest(reparsed.mid(5, reparsed.size() - 7).join('\n'));
        const QString csv = dir.filePath(QStringLiteral("out.csv"));
        readLogFile(nullptr, fixedLog, LogReadDelimited, nullptr, csv);
        out.delimited = digest(fileBytes(csv));
        const QString bin = dir.filePath(QStringLiteral("out.bin"));
        readLogFile(nullptr, fixedLog, LogReadBinary, nullptr, bin);
        out.binary = digest(fileBytes(bin));
        return out;
    }

    QTemporaryDir dir;
    QByteArray previousData;
};

TEST_F(CaptureOutputsTest, RealCapturesGiveTheSameLiveViewLogIndexAndExports) {
    const struct {
        const char* capture;
        qint32 liveRows;
        qint64 logLines;
        const char *liveGrid, *liveText, *log, *index, *reparsed, *delimited, *binary;
    } cases[] = {
        {"ibus/BMW_IBUS_1.bin", 229, 459, "aa189d2f7a69f100", "2be3550379d3fdab", "9bcdaf8effcca99d",
         "47287a2d0f895ee7", "988c9be6a3f85603", "0207abaac1c12d24", "ca85d997eaab3c93"},
        {"ibus/BMW_IBUS_3.bin", 748, 1497, "35b377813bf16f87", "6033074fd598fef2", "97936bc2a43282c3",
         "3e4a661d8a3d4d00", "ee0a64fea5b29078", "be8b4c5657e6cad6", "d008c4e327d3d1f3"},
        // The same frames with stray bytes among them: the same exports, other live rows and log lines.
        {"ibus/BMW_IBUS_MESSY.bin", 791, 1583, "2d3407dbc1a0f0c8", "e6bbb003ae06c038", "09d91c861938deac",
         "79c30590641bd590", "b8bcaa3e7bde526c", "be8b4c5657e6cad6", "d008c4e327d3d1f3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capture);
        const Outputs out = outputsOf(QString::fromLatin1(c.capture));
        EXPECT_EQ(out.liveRows, c.liveRows);
        EXPECT_EQ(out.logLines, c.logLines);
        EXPECT_EQ(out.liveGrid, QLatin1String(c.liveGrid));
        EXPECT_EQ(out.liveText, QLatin1String(c.liveText));
        EXPECT_EQ(out.log, QLatin1String(c.log));
        EXPECT_EQ(out.index, QLatin1String(c.index));
        EXPECT_EQ(out.reparsed, QLatin1String(c.reparsed));
        EXPECT_EQ(out.delimited, QLatin1String(c.delimited));
        EXPECT_EQ(out.binary, QLatin1String(c.binary));
    }
    // Only "Action complete." boxes.
    for (const auto& m : dialogs.messages) EXPECT_TRUE(m.text.startsWith(QStringLiteral("Action complete."))) << m.text;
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
            EXPECT_TRUE(fileBytes(bin) == capture) << "the binary export is the capture";
        }
    }
}
