// Re-reading a bus log: the frame lines picked out of a log with comments, warnings and decoded lines, written as
// delimited text, raw bytes or a re-parsed log; the refusals and errors; Cancel.
#include "link/LinkState.h"
#include "LogReaderFixtures.h"
#include "ViewerTestSupport.h"

#include "bus/Decoder.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "support/FileBytes.h"
#include "support/Frames.h"
#include "support/FullDisk.h"
#include "support/ProgressWatch.h"
#include "support/TestData.h"
#include "viewer/FileProgress.h"
#include "viewer/LogExport.h"
#include "viewer/LogIndex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

using namespace qm;
using qmtest::ViewerTest;

namespace {

// Gives a log time stamp in the fixed minute 10:20, so stamp(5) is "2026-03-01 10:20:05.125". The
// second is padded to two digits and not wrapped, so callers with long logs pass i % 60 to stay a
// valid time.
QString stamp(int second) { return QStringLiteral("2026-03-01 10:20:%1.125").arg(second, 2, 10, QLatin1Char('0')); }

using qmtest::readFileBytes;

// The lines of an 8-bit text file with CR LF line ends; fails the test on a bare LF.
QStringList crlfLines(const QString& path) {
    const QByteArray bytes = readFileBytes(path);
    // An empty file passes and gives no lines. The two counts below together pair each CR with an
    // LF: a bare LF breaks the first, a bare CR the second.
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
    QStringList lines = fromCp1252(bytes).split(QStringLiteral("\r\n"));
    // Splitting "a\r\nb\r\n" leaves an empty piece after the last line end. Just that one piece is
    // dropped, so a blank line that really ends the file still counts, and an empty file ends up
    // as an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Gives each test a temporary folder, a log written into it and the frames that log holds. A test
// runs readLogFile on the log and compares the output with values worked out again from frames and
// stamp(), while the dialogs of ViewerTest record the boxes shown. Inside tests a local string
// named log often hides the inherited log member.
class LogExportTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        // A fatal failure here keeps the test body from running, so no test writes to paths in a
        // folder that was never made.
        ASSERT_TRUE(dir.isValid());
        // Title and version go into expected texts, such as the file name "bus(reparsed by
        // Quillmar v1.2.3).log" and the first header line of a re-parsed log. They are set after
        // the base class's SetUp so that nothing done there replaces them.
        app::AppTitle = QStringLiteral("Quillmar");
        app::AppVersionText = QStringLiteral("1.2.3");
        app::BusProtocol = app::ProtocolIK;
    }
    void TearDown() override {
        // A progress window still loaded when a test ends early is cancelled here, so that the
        // next test does not start with it.
        if (ProgressBarWindow* w = ProgressBarWindow::loaded()) w->Cmd_Cancel_Click();
    }

    QString pathOf(const QString& name) const { return dir.filePath(name); }

    QString writeLog(const QString& name, const QStringList& lines) const {
        QFile f(pathOf(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Every line gets its CR LF, the last one too. An empty list therefore gives a file of
        // zero bytes, which the empty-log test relies on. The file is flushed and closed when f
        // goes out of scope on return, before the caller can read it.
        for (const QString& line : lines) f.write(toCp1252(line) + "\r\n");
        return f.fileName();
    }

    // A log as logging writes it: header, every frame as raw line and decoded line, comments, a warning, trace
    // lines and odd lines between them.
    QString writeFixtureLog(const QString& name = QStringLiteral("bus.log")) {
        // Eight frames come from the recorded capture and two are made below, so frames holds ten.
        // The tests use it as the expected content, with frames[i] stamped stamp(i + 1); a change
        // of order or number shifts the indexes 8 and 9 and the line counts they use.
        frames = qmtest::captureFrames(qmtest::readTestData(QStringLiteral("ibus/BMW_IBUS_1.bin"))).mid(0, 8);
        EXPECT_EQ(frames.size(), 8);
        frames.append(qmtest::frameOf("68 09 3B A5 62 01 41 41 42 43"));  // a screen text: decoded with quotes
        frames.append(qmtest::frameOf("12 04 00"));                        // the shortest D-Bus frame
        QStringList lines{stamp(0) + QStringLiteral(":  !"),
                          stamp(0) + QStringLiteral(":  ! Quillmar v1.2.3 [EN] [Multi-protocol] logging started"),
                          stamp(0) + QStringLiteral(":  ! [Procotol = Auto]")};
        for (int i = 0; i < frames.size(); ++i) {
            lines << stamp(i + 1) + QStringLiteral(":  ") + BytesToHex(frames[i])
                  << stamp(i + 1) + QStringLiteral(":  ") + describeMessage(frames[i], qm::currentBusOptions());
            // The extra lines are put between frames, not just at the ends, so that a reader which
            // loses its place after one of them also loses a later frame. Several hold hex pairs
            // that must not be taken for a frame: the discarded bytes in the warning, the two
            // trace lines, and a row of hex that lacks a time stamp.
            switch (i) {
            case 2: lines << stamp(i + 1) + QStringLiteral(":  ! A comment of the user"); break;
            case 4: lines << stamp(i + 1) + QStringLiteral(":  ! WARNING: Discarded 2 bytes: [12 34]"); break;
            case 5:
                lines << stamp(i + 1) + QStringLiteral(":  ' 3B 05 3F A0 88 88")
                      << stamp(i + 1) + QStringLiteral(":  / 3B 05 3F") << stamp(i + 1) + QStringLiteral(":    ")
                      << QStringLiteral("3B 05 3F A0 88 88 without a time stamp");
                break;
            default: break;
            }
        }
        lines << stamp(20) + QStringLiteral(":  ! Quillmar logging stopped by user");
        return writeLog(name, lines);
    }

    // The titles of the boxes shown so far, in the order they came up.
    QStringList titles() const {
        QStringList t;
        for (const auto& m : dialogs.messages) t << m.title;
        return t;
    }
    bool actionCompleteShown() const {
        // The text must match exactly. A closing message that goes on to count skipped lines does
        // not pass, so a test that expects true also says that none were counted.
        for (const auto& m : dialogs.messages)
            if (m.text == QLatin1String("Action complete.") && m.title == app::AppTitle) return true;
        return false;
    }

    QTemporaryDir dir;
    // Empty until writeFixtureLog fills it; tests that write their own log do not use it.
    QList<QByteArray> frames;
};

TEST_F(LogExportTest, DelimitedExportWritesOneQuotedLinePerFrameAndSkipsEverythingElse) {
    const QString log = writeFixtureLog();
    const QString out = pathOf(QStringLiteral("bus.csv"));
    readLogFile(nullptr, log, LogReadDelimited, nullptr, out);

    const QString sep = GetListSeparator();
    const QStringList lines = crlfLines(out);
    // One header line and ten frames. The other lines of the fixture log add nothing.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], QStringList({"Timestamp", "Sender", "Length", "Receiver", "Data", "Checksum", "Translation"})
                            .join(sep));
    for (int i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        // ByteHexAt counts bytes from 1, so this is the sender, the first byte of the frame. The
        // time stamp stands without quotes, as it holds neither a separator nor a quote.
        EXPECT_TRUE(lines[i + 1].startsWith(stamp(i + 1) + sep + QLatin1Char('"') + ByteHexAt(frames[i], 1) + '"'));
        EXPECT_TRUE(lines[i + 1].endsWith(QLatin1Char('"')));
    }
    // Quotes of the decoded text are doubled, so the field stays one CSV field.
    const QString decoded = describeMessage(frames[8], qm::currentBusOptions());
    // Makes sure the screen text frame still decodes to something with quotes in it; without them
    // the check of the doubling would pass while testing nothing.
    ASSERT_TRUE(decoded.contains(QLatin1Char('"')));
    const QString doubled = QString(decoded).replace(QStringLiteral("\""), QStringLiteral("\"\""));
    EXPECT_TRUE(lines[9].endsWith(sep + '"' + doubled + '"'));
    // A frame of four bytes has no data bytes.
    EXPECT_TRUE(lines[10].startsWith(stamp(10) + sep + "\"12\"" + sep + "\"04\"" + sep + "\"00\"" + sep + "\"\"" + sep +
                                     "\"16\"" + sep));
    EXPECT_TRUE(actionCompleteShown());
    EXPECT_EQ(dialogs.messages.size(), 1);
}

// Calls the line builder directly with a fixed separator, so the result does not hang on the list
// separator of the system. The frame is 50 04 68 32 11 1F: the two data bytes share one field, "32
// 11", and byte 6 is the checksum, 1F.
TEST_F(LogExportTest, DelimitedLineOfASixByteFrameHasSevenFields) {
    const QByteArray frame = qmtest::frameOf("50 04 68 32 11");
    ASSERT_EQ(frame.size(), 6);
    EXPECT_EQ(delimitedExportLine(stamp(1), frame, QStringLiteral(";")),
              stamp(1) + QStringLiteral(";\"50\";\"04\";\"68\";\"32 11\";\"%1\";\"%2\"")
                             .arg(ByteHexAt(frame, 6), describeMessage(frame, qm::currentBusOptions())));
}

TEST_F(LogExportTest, BinaryExportWritesTheFramesBackToBackOverALongerFile) {
    const QString log = writeFixtureLog();
    const QString out = pathOf(QStringLiteral("bus.bin"));
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The earlier content is longer than the export. If the old file were written over without
        // being replaced or cut, its x bytes would follow the last frame and the exact comparison
        // below would fail.
        old.write(QByteArray(4096, 'x'));
    }
    readLogFile(nullptr, log, LogReadBinary, nullptr, out);

    QByteArray expected;
    for (const QByteArray& f : frames) expected += f;
    EXPECT_EQ(readFileBytes(out), expected);
    EXPECT_TRUE(actionCompleteShown());
}

// An empty log is no error: both exports end with their one message box under the program's title,
// in contrast to a log that is missing.
TEST_F(LogExportTest, EmptyLogGivesHeaderOnlyOrEmptyFile) {
    const QString log = writeLog(QStringLiteral("empty.log"), {});
    readLogFile(nullptr, log, LogReadDelimited, nullptr, pathOf(QStringLiteral("empty.csv")));
    readLogFile(nullptr, log, LogReadBinary, nullptr, pathOf(QStringLiteral("empty.bin")));

    EXPECT_EQ(crlfLines(pathOf(QStringLiteral("empty.csv"))).size(), 1);
    // Checked apart from the size, so that a size of 0 speaks of an empty file and not of an
    // absent one.
    EXPECT_TRUE(QFile::exists(pathOf(QStringLiteral("empty.bin"))));
    EXPECT_EQ(readFileBytes(pathOf(QStringLiteral("empty.bin"))).size(), 0);
    EXPECT_EQ(titles(), QStringList({app::AppTitle, app::AppTitle}));
    EXPECT_FALSE(ProgressBarWindow::isShown());
}

// Each mode has its own title for the error box. Mode 7 is none of the four named modes and falls
// back to the general title.
TEST_F(LogExportTest, MissingLogShowsFileNotFoundUnderTheModesTitleAndWritesNothing) {
    const struct {
        qint16 mode;
        QString title;
    } cases[] = {{LogReadCount, LoadResString(1102)},
                 {LogReadReparse, LoadResString(1111)},
                 {LogReadDelimited, QStringLiteral("Cannot export as hex")},
                 {LogReadBinary, LoadResString(1121)},
                 {7, QStringLiteral("Error in readLogFile function")}};
    const QString missing = pathOf(QStringLiteral("missing.log"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        dialogs.messages.clear();
        // Here log is the member inherited from ViewerTest, since this test has no local of that
        // name. It is cleared in each round so that the error line looked for below comes from
        // this mode.
        log.lines.clear();
        const QString out = pathOf(QStringLiteral("out%1").arg(c.mode));
        dialogs.answers.enqueue(ResultNo);  // no error report
        readLogFile(nullptr, missing, c.mode, nullptr, out);

        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].title, c.title + QStringLiteral(" - ") + LoadResString(50));
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("File not found: ") + missing));
        EXPECT_TRUE(log.lines.filter(QStringLiteral("! ERROR: ")).join(u'\n').contains(QLatin1String("readLogFile")));
        // The output must not be created before the log is known to be there, or a failed export
        // would leave an empty file behind. The re-parse chooses its own name, so that one is
        // checked as well.
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_FALSE(QFile::exists(reparsedLogName(missing)));
        EXPECT_FALSE(ProgressBarWindow::isShown());
    }
}

// A null output name ends in the error box of the binary export, and the closing message must not
// follow it.
TEST_F(LogExportTest, BinaryExportWithoutAnOutputNameFailsUnderItsTitle) {
    const QString log = writeFixtureLog();
    readLogFile(nullptr, log, LogReadBinary, nullptr, QString());
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.messages[0].title, LoadResString(1121) + QStringLiteral(" - ") + LoadResString(50));
    EXPECT_FALSE(actionCompleteShown());
}

TEST_F(LogExportTest, AnOutputThatIsTheLogItselfIsRefusedAndTheLogStaysIntact) {
    const QString log = writeFixtureLog(QStringLiteral("self.log"));
    const QByteArray before = readFileBytes(log);
    ASSERT_TRUE(QFile::link(log, pathOf(QStringLiteral("link.log"))));
    // Two cases name the output relative to the current folder, so the test moves into its own
    // folder and goes back once the loop is done.
    const QString previousDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    // Four ways to name the same file: its full path, a relative name, a path with a detour
    // through a subfolder, and a link. Comparing the names as strings would catch only the first;
    // the rest need the paths resolved.
    const struct {
        qint16 mode;
        QString output;
        QString title;
    } cases[] = {{LogReadDelimited, log, QStringLiteral("Cannot export as hex")},
                 {LogReadBinary, QStringLiteral("self.log"), LoadResString(1121)},
                 {LogReadBinary, QStringLiteral("./sub/../self.log"), LoadResString(1121)},
                 {LogReadDelimited, pathOf(QStringLiteral("link.log")), QStringLiteral("Cannot export as hex")}};
    // The detour "./sub/../self.log" leads to the log only if the folder sub exists.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        dialogs.messages.clear();
        readLogFile(nullptr, log, c.mode, nullptr, c.output);
        ASSERT_EQ(dialogs.messages.size(), 1);
        // A refusal carries the bare title and an exclamation icon. It lacks the " - " and the
        // added text that the error boxes have.
        EXPECT_EQ(dialogs.messages[0].title, c.title);
        EXPECT_EQ(box::iconOf(dialogs.messages[0].style), box::Exclamation);
        EXPECT_TRUE(dialogs.messages[0].text.contains(QLatin1String("cannot be written over")));
        EXPECT_EQ(readFileBytes(log), before);
        EXPECT_FALSE(ProgressBarWindow::isShown());
    }
    QDir::setCurrent(previousDir);

    // The re-parsed log's name taken by a link to the log itself.
    ASSERT_TRUE(QFile::link(log, reparsedLogName(log)));
    dialogs.messages.clear();
    readLogFile(nullptr, log, LogReadReparse);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, LoadResString(1111));
    EXPECT_EQ(readFileBytes(log), before);
}

TEST_F(LogExportTest, ReparseWritesTheRawLinesWithTheCurrentDecodersLinesBesideTheLog) {
    const QString log = writeFixtureLog();
    const QString out = reparsedLogName(log);
    // The suffix goes between the base name and the extension, so the result lies in the log's
    // folder and keeps its .log ending.
    EXPECT_EQ(out, pathOf(QStringLiteral("bus(reparsed by Quillmar v1.2.3).log")));
    {
        QFile old(out);  // an earlier re-parse is overwritten
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(20000, 'x'));
    }
    readLogFile(nullptr, log, LogReadReparse);

    const QStringList lines = crlfLines(out);
    // Five header lines, a raw and a decoded line for each of the ten frames, and one end line: 26
    // lines. Comments, the warning and the trace lines of the source are not carried over.
    ASSERT_EQ(lines.size(), 5 + 2 * frames.size() + 1);
    const QStringList header{QStringLiteral("Quillmar v1.2.3 log file re-parsed"),
                             QStringLiteral("Date and time of original ibus data are unchanged"),
                             QStringLiteral("Raw ibus data is unchanged"),
                             QStringLiteral("Only plain-text translation has been updated"),
                             QStringLiteral("Newly parsed log follows:")};
    for (int i = 0; i < header.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral(":  ") + header[i])) << lines[i];
    for (int i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[5 + 2 * i], stamp(i + 1) + QStringLiteral(":  ") + BytesToHex(frames[i]));
        EXPECT_EQ(lines[6 + 2 * i], stamp(i + 1) + QStringLiteral(":  ") + describeMessage(frames[i], qm::currentBusOptions()));
    }
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(":  End of log file")));
    // A re-parse that succeeds shows no box, unlike the two exports.
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// An output on a disk that is full from the start or fills up during the export, in place of an earlier file or as a
// new one: one error box under the mode's title naming the file and saying what became of it, never "Action
// complete."; the earlier file holds its bytes, a new one is not there.
TEST_F(LogExportTest, AnOutputThatCannotAllBeWrittenIsOneErrorAndNeverComplete) {
    const QString log = writeFixtureLog();
    const struct {
        qint16 mode;
        QString title;
    } modes[] = {{LogReadReparse, LoadResString(1111)},
                 {LogReadDelimited, QStringLiteral("Cannot export as hex")},
                 {LogReadBinary, LoadResString(1121)}};
    const QByteArray earlier("an earlier export\r\n");
    for (const auto& m : modes) {
        const QString out = pathOf(QStringLiteral("out%1").arg(m.mode));
        // The re-parse writes to its derived name whatever out says, so the checks must look
        // there.
        const QString written = m.mode == LogReadReparse ? reparsedLogName(log) : out;
        // A first run with enough room measures the whole output. It has to be longer than 10
        // bytes, or the case with room for 10 would not run out of space.
        readLogFile(nullptr, log, m.mode, nullptr, out);
        const qint64 whole = readFileBytes(written).size();
        ASSERT_GT(whole, 10);
        QFile::remove(written);
        for (const bool replacing : {false, true}) {
            // Full at the first byte, part way, and at the last byte.
            for (const qint64 room : {qint64(0), qint64(10), whole - 1}) {
                SCOPED_TRACE(testing::Message() << "mode " << m.mode << ", replacing " << replacing << ", room " << room);
                dialogs.messages.clear();
                // An answer that an earlier round did not use would otherwise be waiting for this
                // round's box.
                dialogs.answers.clear();
                if (replacing) qmtest::writeFileBytes(written, earlier);
                {
                    // The limit holds only inside this block. The checks and the clean-up that
                    // follow work on the ordinary disk again.
                    const qmtest::FullDisk disk(room);
                    dialogs.answers.enqueue(ResultNo);  // no error report
                    // A failed export returns -1, which cannot be confused with a count of frames,
                    // as an empty log gives 0 at the least.
                    EXPECT_EQ(readLogFile(nullptr, log, m.mode, nullptr, out), -1);
                }
                ASSERT_EQ(dialogs.messages.size(), 1);
                const QString& text = dialogs.messages[0].text;
                EXPECT_TRUE(dialogs.messages[0].title.startsWith(m.title));
                EXPECT_TRUE(text.contains(written)) << text;
                // Text 3110 belongs to an earlier file that was kept and 3111 to a new file that
                // is not there. In both, %% marks the place of the file name.
                EXPECT_TRUE(text.contains(LoadResString(replacing ? 3110 : 3111).replace(QStringLiteral("%%"), written)))
                    << text;
                EXPECT_FALSE(actionCompleteShown());
                if (replacing) {
                    EXPECT_EQ(readFileBytes(written), earlier);
                } else {
                    EXPECT_FALSE(QFile::exists(written));
                }
                EXPECT_FALSE(ProgressBarWindow::isShown());
                QFile::remove(written);
                // Hidden files are listed too, so a temporary file left behind by the failed write
                // would be found. The output itself was removed just above, which leaves the log
                // alone.
                EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("bus.log")})
                    << "nothing is left beside the output";
            }
        }
    }
    // A real device that takes nothing.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        dialogs.messages.clear();
        dialogs.answers.clear();
        dialogs.answers.enqueue(ResultNo);
        EXPECT_EQ(readLogFile(nullptr, log, LogReadBinary, nullptr, QStringLiteral("/dev/full")), -1);
        EXPECT_EQ(dialogs.messages.size(), 1);
        EXPECT_FALSE(actionCompleteShown());
    }
}

// The viewer is the fourth argument of readLogFile; the other tests pass none. After a count its
// grid must be visible again, with no box shown and no file written.
TEST_F(LogExportTest, CountAndReparseShowTheViewersGridAgain) {
    const QString log = writeFixtureLog();
    FileViewer* v = shownLiveViewer();
    readLogFile(nullptr, log, LogReadCount, v);
    EXPECT_TRUE(v->MSFlexGrid1->isVisible());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(reparsedLogName(log)));
}

// How an export ends, told as it is, and what it leaves on disk: the whole export; after Cancel the earlier file as
// it was or no file, and a message that says so (a file cut at some line would pass for the whole log); an output
// that cannot be created, an error box and nothing. The progress window is gone before any box.
TEST_F(LogExportTest, AnExportSaysHowItEndedAndLeavesOnlyAWholeFile) {
    // Long enough that the export writes part of its output before its end.
    QStringList lines;
    // All lines hold the same six-byte frame, so the sizes expected below follow from the number
    // of lines: 60,000 frames make 360,000 bytes of binary output.
    for (int i = 0; i < 60'000; ++i) lines << stamp(i % 60) + QStringLiteral(":  50 04 68 32 11 1F");
    const QString log = writeLog(QStringLiteral("long.log"), lines);
    const QString folderAsOutput = pathOf(QStringLiteral("a folder"));
    ASSERT_TRUE(QDir().mkpath(folderAsOutput));
    const QByteArray earlier("an earlier export that Cancel must leave as it is\r\n");
    enum class Cancel { Never, AtOnce, AtFirstWrite };
    const struct {
        const char* name;
        QString out;
        Cancel cancel;
        bool replacing;  // an earlier file of the name is there
        bool created;    // the output can be made
    } cases[] = {
        {"finished", pathOf(QStringLiteral("done.csv")), Cancel::Never, false, true},
        {"finished over an earlier file", pathOf(QStringLiteral("done.csv")), Cancel::Never, true, true},
        {"cancelled at once", pathOf(QStringLiteral("at-once.csv")), Cancel::AtOnce, false, true},
        {"cancelled at once over an earlier file", pathOf(QStringLiteral("at-once.csv")), Cancel::AtOnce, true, true},
        {"cancelled midway", pathOf(QStringLiteral("midway.csv")), Cancel::AtFirstWrite, false, true},
        {"cancelled midway over an earlier file", pathOf(QStringLiteral("midway.csv")), Cancel::AtFirstWrite, true,
         true},
        {"in a folder that does not exist", pathOf(QStringLiteral("missing/out.csv")), Cancel::Never, false, false},
        {"a folder's name", folderAsOutput, Cancel::Never, false, false},
    };
    QList<bool> progressUnderBox;
    // Runs as each box comes up and notes whether the progress window is still shown. The list
    // gathers all cases and modes and is checked once at the end.
    dialogs.onMessage = [&](const auto&) { progressUnderBox << ProgressBarWindow::isShown(); };
    // Does nothing while no progress window is visible, so the repeating timer may call it before
    // the window appears or after it has gone.
    const auto pressCancel = [] {
        ProgressBarWindow* w = ProgressBarWindow::loaded();
        if (w && w->isVisible()) w->Cmd_Cancel->click();
    };
    for (const auto& c : cases) {
        for (const qint16 mode : {LogReadDelimited, LogReadBinary}) {
            SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode);
            dialogs.messages.clear();
            if (c.replacing) qmtest::writeFileBytes(c.out, earlier);
            // At once: in the first turn of events the reading lets happen. Midway: when the output takes its first
            // bytes, with the reading well under way.
            QTimer atOnce;
            QObject::connect(&atOnce, &QTimer::timeout, pressCancel);
            if (c.cancel == Cancel::AtOnce) atOnce.start(0);
            qint64 writtenWhenCancelled = -1;
            // The call returns the maker in force before, which is put back right after the read.
            // That must happen in every round, because the maker set here refers to locals of this
            // round. The cases without a midway Cancel pass an empty maker and write ordinary
            // files.
            const WriteFileMaker plainFiles = setWriteFileMaker(
                c.cancel == Cancel::AtFirstWrite
                    ? WriteFileMaker([&](const QString& path) {
                          return std::make_unique<qmtest::FileThatActsOnItsFirstWrite>(path, [&](qint64 done) {
                              writtenWhenCancelled = done;
                              pressCancel();
                          });
                      })
                    : WriteFileMaker());
            const qint64 taken = readLogFile(nullptr, log, mode, nullptr, c.out);
            setWriteFileMaker(plainFiles);
            atOnce.stop();

            ASSERT_EQ(dialogs.messages.size(), 1);
            const QString& text = dialogs.messages[0].text;
            if (!c.created) {
                EXPECT_EQ(taken, -1);
                // An equality of two truths: the hex title must appear for the delimited mode and
                // must not appear for the binary one.
                EXPECT_EQ(dialogs.messages[0].title.startsWith(QStringLiteral("Cannot export as hex")),
                          mode == LogReadDelimited);
                EXPECT_TRUE(text.contains(c.out)) << text.toStdString();
                // The failed export leaves the folder a folder, and makes no file under the path
                // whose folder is missing.
                EXPECT_TRUE(c.out == folderAsOutput ? QFileInfo(c.out).isDir() : !QFile::exists(c.out));
            } else if (c.cancel == Cancel::Never) {
                EXPECT_EQ(text, QStringLiteral("Action complete."));
                // The return value counts the frames taken, here one for each line of the log.
                EXPECT_EQ(taken, lines.size());
                if (mode == LogReadDelimited) {
                    EXPECT_EQ(crlfLines(c.out).size(), 1 + lines.size());
                } else {
                    EXPECT_EQ(readFileBytes(c.out).size(), 6 * lines.size());
                }
            } else {
                EXPECT_EQ(text, LoadResString(3068) + QLatin1Char(' ') +
                                    LoadResString(c.replacing ? 3110 : 3111)
                                        .replace(QStringLiteral("%%"), QDir::toNativeSeparators(c.out)));
                if (c.replacing) {
                    EXPECT_EQ(readFileBytes(c.out), earlier);
                } else {
                    EXPECT_FALSE(QFile::exists(c.out));
                }
                // After Cancel the count is what had been taken by then. At once it may be 0, so
                // only the midway case below asks for more than that.
                EXPECT_LT(taken, lines.size());
                if (c.cancel == Cancel::AtFirstWrite) {
                    // The value starts at -1, so this also proves that the first write happened
                    // and that Cancel was pressed from within it.
                    EXPECT_GT(writtenWhenCancelled, 0) << "part of the export was written, and has gone";
                    EXPECT_GT(taken, 0);
                }
            }
            // Cases share output names, and one that is not replacing must find its name free. The
            // folder is not removed by this call, and the listing below does not show it, as it
            // asks for files only.
            QFile::remove(c.out);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("long.log")})
                << "nothing is left beside the output";
        }
    }
    EXPECT_FALSE(progressUnderBox.contains(true));
}

// The progress window of an export says what is made of which file, not that the file is being opened.
TEST_F(LogExportTest, TheExportsProgressWindowNamesTheExport) {
    QStringList lines;
    for (int i = 0; i < 2'000; ++i) lines << stamp(i % 60) + QStringLiteral(":  50 04 68 32 11 1F");
    const QString log = writeLog(QStringLiteral("captioned.log"), lines);
    const struct {
        qint16 mode;
        QString caption;
    } cases[] = {
        {LogReadDelimited, QStringLiteral("Export Log - captioned.log")},
        {LogReadBinary, LoadResString(1121) + QStringLiteral(" - captioned.log")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        QStringList captions;
        QTimer look;
        // The timer fires whenever the export lets events run, and so samples the caption from
        // inside the read. A window that is shown is also loaded, so the pointer can be used.
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (ProgressBarWindow::isShown()) captions << ProgressBarWindow::loaded()->windowTitle();
        });
        look.start(0);
        readLogFile(nullptr, log, c.mode, nullptr, pathOf(QStringLiteral("captioned.out")));
        look.stop();
        // Without a single sample there is no first caption to compare, so the test stops here.
        ASSERT_FALSE(captions.isEmpty());
        // The caption has the file's name without its folder. The first sample is the one that
        // counts: a window that opened with another caption and changed it later would fail.
        EXPECT_EQ(captions.first(), c.caption);
        QFile::remove(pathOf(QStringLiteral("captioned.out")));
    }
}

// The export's gauge and its line tell one figure: whenever either is painted, the gauge's value, the gauge's own
// text and the line's percentage are the same. (A moving gauge repaints itself at once, its line only when events
// run, unless the line was set first.)
TEST_F(LogExportTest, TheGaugeAndItsLineShowOnePercentageAtEveryStep) {
    QStringList lines;
    for (int i = 0; i < 3'000; ++i) lines << stamp(i % 60) + QStringLiteral(":  50 04 68 32 11 1F");
    const QString log = writeLog(QStringLiteral("steps.log"), lines);
    for (const qint16 mode : {LogReadDelimited, LogReadBinary}) {
        SCOPED_TRACE(mode);
        // Must be there before the read starts, as it collects what the progress window shows each
        // time it is painted.
        qmtest::ProgressWatch watch;
        readLogFile(nullptr, log, mode, nullptr, pathOf(QStringLiteral("steps.out")));
        ASSERT_FALSE(watch.seen.isEmpty());
        QList<int> steps;
        for (const qmtest::ProgressWatch::Seen& seen : watch.seen) {
            SCOPED_TRACE(seen.firstLine.toStdString());
            EXPECT_EQ(qmtest::ProgressWatch::percentIn(seen.gaugeText), seen.value);
            EXPECT_EQ(qmtest::ProgressWatch::percentIn(seen.firstLine), seen.value);
            if (steps.isEmpty() || steps.last() != seen.value) steps << seen.value;
        }
        // The percentage may jump ahead, say from 3 to 7, but must not go back.
        EXPECT_TRUE(std::is_sorted(steps.cbegin(), steps.cend()));
        QFile::remove(pathOf(QStringLiteral("steps.out")));
    }
}

TEST_F(LogExportTest, EveryModeTakesTheRealFramesOfLogsThatMisledIt) {
    const QString sep = GetListSeparator();
    for (const qmtest::LogReaderCase& c : qmtest::logReaderCases()) {
        SCOPED_TRACE(c.name);
        const QString log = pathOf(QStringLiteral("case.log"));
        qmtest::writeFileBytes(log, c.log);
        dialogs.messages.clear();

        readLogFile(nullptr, log, LogReadCount);
        EXPECT_TRUE(dialogs.messages.isEmpty());

        readLogFile(nullptr, log, LogReadReparse);
        const QStringList reparsed = crlfLines(reparsedLogName(log));
        // The same frame around the body as in the re-parse test: five header lines before it and
        // the end line after it.
        ASSERT_EQ(reparsed.size(), 5 + c.reparsedBody.size() + 1);
        EXPECT_EQ(reparsed.mid(5, c.reparsedBody.size()), c.reparsedBody);
        // Read back, the re-parsed log holds the frames and nothing that passes for one.
        std::vector<quint8> types = loadFileIndex(reparsedLogName(log)).recordTypes;
        // The index gives the type MessageRecord to the c.notFrames lines as well, though the
        // exports skip them, so they are added to the number of real frames.
        EXPECT_EQ(std::count(types.begin(), types.end(), MessageRecord), c.frames.size() + c.notFrames);

        const QString csv = pathOf(QStringLiteral("case.csv"));
        readLogFile(nullptr, log, LogReadDelimited, nullptr, csv);
        QStringList expectedCsv;
        for (const QByteArray& frame : c.frames) {
            // The time comes from the first body line that contains the frame's hex. A case in
            // which one frame occurs twice with different time stamps would get the first stamp
            // for both.
            const QString rawLine = c.reparsedBody.filter(BytesToHex(frame)).first();
            expectedCsv << delimitedExportLine(splitLogLine(rawLine).time, frame, sep);
        }
        EXPECT_EQ(crlfLines(csv).mid(1), expectedCsv);

        const QString bin = pathOf(QStringLiteral("case.bin"));
        readLogFile(nullptr, log, LogReadBinary, nullptr, bin);
        EXPECT_EQ(readFileBytes(bin), c.frames.join());

        // The delimited and binary exports end with their closing message, which counts the lines they skipped.
        QString closing = QStringLiteral("Action complete.");
        if (c.notFrames > 0)
            closing += QStringLiteral("\r\n\r\n") +
                       LoadResString(3065).replace(QStringLiteral("%%"), QString::number(c.notFrames));
        // The boxes were cleared at the start of the case and neither the count nor the re-parse
        // adds one, so these two belong to the delimited and the binary export, in that order.
        ASSERT_EQ(dialogs.messages.size(), 2);
        EXPECT_EQ(dialogs.messages[0].text, closing);
        EXPECT_EQ(dialogs.messages[1].text, closing);
    }
}

TEST_F(LogExportTest, ForgedLineAttemptStaysInsideItsLineAndItsCsvField) {
    const QByteArray forged = qmtest::forgingFrame();
    const QString decoded = describeMessage(forged, currentBusOptions());
    // The decoded text must really hold a line break followed by something shaped like a log line,
    // or the checks below would prove nothing.
    ASSERT_TRUE(decoded.contains(QStringLiteral("\nx:  80 04 BF 11 00 2A")));
    // A time stamp that holds the separator or a quote cannot move the fields after it either.
    const QString line = delimitedExportLine(QStringLiteral("10:20;\"x\r"), forged, QStringLiteral(";"));
    // A stamp with the separator or a quote in it is quoted like the other fields: the quote is
    // doubled and the CR becomes a blank, which turns 10:20;"x and CR into "10:20;""x ". An
    // ordinary stamp stays unquoted.
    EXPECT_TRUE(line.startsWith(QStringLiteral("\"10:20;\"\"x \";\"68\";\"1B\";\"3B\";"))) << line;
    // The line breaks of the decoded text are taken out by singleLineText, and its quotes are then
    // doubled as in any other field.
    EXPECT_TRUE(line.endsWith(QStringLiteral(";\"") + singleLineText(decoded).replace(u'"', QStringLiteral("\"\"")) +
                              QLatin1Char('"')));
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
    EXPECT_FALSE(line.contains(QLatin1Char('\r')));
}

TEST_F(LogExportTest, AVeryLongLineIsSkippedWithoutLosingTheFrameAfterIt) {
    const QString log = writeLog(QStringLiteral("long.log"),
                                 {stamp(1) + QStringLiteral(":  ! ") + QString(200000, QLatin1Char('A')),
                                  stamp(2) + QStringLiteral(":  50 04 68 32 11 1F")});
    const QString out = pathOf(QStringLiteral("long.bin"));
    readLogFile(nullptr, log, LogReadBinary, nullptr, out);
    // The output is compared whole: the letters of the long line, though A is also a hex digit,
    // must add no bytes before the frame.
    EXPECT_EQ(readFileBytes(out), qmtest::frameOf("50 04 68 32 11"));
    EXPECT_TRUE(actionCompleteShown());
}

TEST_F(LogExportTest, HexInOtherFormsIsStillAFrameAndBrokenHexIsNone) {
    const QByteArray frame = qmtest::frameOf("50 04 68 32 11");
    const QString log = writeLog(QStringLiteral("forms.log"),
                                 {stamp(1) + QStringLiteral(":  50 04 68 32 11 1f"),    // lower case
                                  stamp(2) + QStringLiteral(":  50 04 68 32 011 1F "),  // three digits, a blank after
                                  stamp(3) + QStringLiteral(":  50 04 68 32  11 1F"),   // an empty piece
                                  stamp(4) + QStringLiteral(":  50 04 68 3G 11 1F"),    // not a digit
                                  stamp(5) + QStringLiteral(":  50 04 68 32 11 100")}); // above a byte
    const QString out = pathOf(QStringLiteral("forms.bin"));
    // The first two lines give the same frame, since 1f equals 1F and 011 is still hex 11. The
    // other three are dropped whole, the last because hex 100 is 256 and does not fit a byte.
    EXPECT_EQ(readLogFile(nullptr, log, LogReadBinary, nullptr, out), 2);
    EXPECT_EQ(readFileBytes(out), frame + frame);
}

TEST(FileProgressText, LabelShowsPositionPercentageAndRate) {
    const QLocale previous;
    // The thousands separators in the expected texts depend on the default locale, so it is fixed
    // here and put back at the end for the tests that follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    qmtest::ProgramStateGuard state;
    app::CurrentLanguage = QStringLiteral("EN");
    // The total is formatted once into the template. The %% stays in it as the place where
    // progressLabel puts the current position.
    const QString tmpl = progressTemplate(1234567);
    EXPECT_EQ(tmpl, QStringLiteral("%% of 1,234,567 bytes read"));
    EXPECT_EQ(progressLabel(tmpl, 4321, 0, u"%;  ", 1500),
              QStringLiteral("4,321 of 1,234,567 bytes read   (0%;  1,500 msgs/s)"));
    EXPECT_EQ(progressLabel(tmpl, 0, 0, u"%  ", 0), QStringLiteral("0 of 1,234,567 bytes read   (0%  0 msgs/s)"));
    EXPECT_EQ(framesPerSecond(10, 0), 0);
    EXPECT_EQ(framesPerSecond(10, 4), 3);
    EXPECT_EQ(readPercent(5, 0), 0);
    EXPECT_EQ(readPercent(995, 1000), 100);
    QLocale::setDefault(previous);
}

}  // namespace

namespace {

// A long job lets events run on its first turn and then only once the interval has passed, so the views are not
// repainted after every line while Cancel still comes through in time.
TEST_F(ViewerTest, ProgressLetsEventsRunAtFirstThenOncePerInterval) {
    // A timer of interval 0 fires each time events are processed, so turns shows whether a call of
    // cancelled() let them run.
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start(0);
    FileReadProgress progress(QStringLiteral("job.log"), u"%;  ");
    progress.start(100);

    QElapsedTimer clock;
    // Started before the first call of cancelled(), so the clock reads at least the time since
    // events last ran. While it is below the interval, no further turn is due.
    clock.start();
    EXPECT_FALSE(progress.cancelled());
    const int afterFirst = turns;
    EXPECT_GE(afterFirst, 1);
    while (!clock.hasExpired(FileReadProgress::kEventIntervalMs / 2)) EXPECT_FALSE(progress.cancelled());
    if (!clock.hasExpired(FileReadProgress::kEventIntervalMs - 5)) {  // a loaded machine may have passed it
        EXPECT_EQ(turns, afterFirst);
    }

    // The click is only queued here. It is delivered when cancelled() next lets events run, so the
    // loop below ends only if that happens again after the interval; the limit of 5000 ms turns a
    // hang into a failure.
    QTimer::singleShot(0, [] {
        if (ProgressBarWindow* w = ProgressBarWindow::loaded()) w->Cmd_Cancel->click();
    });
    QElapsedTimer untilCancel;
    untilCancel.start();
    while (!progress.cancelled()) ASSERT_LT(untilCancel.elapsed(), 5000);
    EXPECT_GT(turns, afterFirst);
}

}  // namespace
