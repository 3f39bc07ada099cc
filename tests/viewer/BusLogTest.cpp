/*
 * Runs the bus log against real files in a temporary data folder and reads them back line by line.
 * Two ways lead into a file: direct calls on a BusLog, and qm::WriteLogFile, which passes lines to
 * the installed log sink and may hold them in a batch. Switching logging also moves the view's
 * check, button and panel and a stored setting, so the tests compare these with the file. The data
 * folder variable, the program's mode flags and the sink are shared by the process; a test that
 * installs a sink must put the previous one back while its log still exists.
 */
#include "viewer/BusLog.h"

#include "ViewerTestSupport.h"

#include "bus/Decoder.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/LogSink.h"
#include "link/LinkEngine.h"
#include "link/LinkState.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "support/ErrorMatchers.h"
#include "support/FileBytes.h"
#include "support/FullDisk.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingLoggingView.h"
#include "support/RecordingShell.h"
#include "support/SettingsSandbox.h"
#include "support/TempProgramDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Each test logs into its own data folder.
class BusLogTest : public ::testing::Test {
protected:
    // The variable's old value is read before the body overwrites it. The members, state_ among
    // them, are constructed before the body too, so they exist before any program flag changes.
    BusLogTest() : previousData_(qgetenv("QUILLMAR_DATA_DIR")) {
        qputenv("QUILLMAR_DATA_DIR", data_.path().toLocal8Bit());
        qm::app::AppTitle = QStringLiteral("Quillmar");
        qm::app::AppVersionText = QStringLiteral("2.9.183");
        qm::app::DebugMode = qm::app::VerboseDebugMode = qm::app::SimulationMode = qm::app::E31Mode = false;
        qm::app::BusProtocol = qm::app::ProtocolAuto;
        qm::app::CurrentLanguage = QStringLiteral("EN");
        // Entry 34 supplies the text that the switch tests expect in the view's third panel.
        program_.writeLngFile(QStringLiteral("QuillmarEN.lng"), {"0;Quillmar", "1;English", "34;Logging"});
    }
    // The body runs before the members are destroyed, so the variable stops naming the temporary
    // folder before data_ goes away.
    ~BusLogTest() override { qputenv("QUILLMAR_DATA_DIR", previousData_); }

    // Gives bare names in name order, so callers must put the data folder in front. Files without
    // the .log ending, such as a blocking file made by a test, are not counted.
    QStringList logFiles() const {
        return QDir(data_.path()).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    }
    static QByteArray content(const QString& path) { return qmtest::readFileBytes(path); }
    // The texts of a log file's lines, after the stamp; each line is checked for its stamp and CR LF.
    static QStringList texts(const QString& path) {
        // A log cut off inside a line fails here at once, which is why tests of a full disk can
        // use this helper to prove that whole lines were kept.
        const QByteArray raw = content(path);
        EXPECT_TRUE(raw.endsWith("\r\n"));
        QStringList out;
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}:  "));
        for (const QString& line : qm::fromCp1252(raw).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
            // After the split at CR LF, a CR or LF left inside a piece means that a logged text
            // broke its own line.
            EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')));
            // The stamp has 23 characters, such as "2024-01-01 00:00:00.000", and the separator ":
            // " has 3, so the text starts at 26.
            out << line.mid(26);
        }
        return out;
    }

    qmtest::ProgramStateGuard state_;
    qmtest::SettingsSandbox settings_;
    qmtest::TempProgramDir program_;
    QTemporaryDir data_;
    QByteArray previousData_;
    qmtest::RecordingLoggingView view_;
};

TEST_F(BusLogTest, SwitchingOnMakesANamedFileWithTheHeaderOfTheRunsModes) {
    struct Case {
        bool debug, verbose, simulation, e31, multi;
        int protocol;
        QStringList expected;
    };
    // The rest of this line depends on the machine, so this prefix serves as a marker in the
    // expected lists: where it stands, the loop checks the form of the line instead of its full
    // text.
    const QString os = QStringLiteral("! Running on ");
    // Each mode adds its own line, in a fixed order. Without multi-protocol the bracket in the
    // start line names the protocol itself and the multi-protocol line is left out. Protocol 7 has
    // no name, so its header ends without a protocol line.
    const Case cases[] = {
        {false, false, false, false, true, 0,
         {"!", "! Quillmar v2.9.183 [EN] [Multi-protocol] logging started", os, "! [Multi-procotol enabled]",
          "! [Procotol = Auto]"}},
        {true, true, true, true, true, 2,
         {"!", "! Quillmar v2.9.183 [EN] [Multi-protocol] logging started", os, "! [Debug Mode]",
          "! [Verbose Debug Mode]", "! [Simulation Mode]", "! [E31 Mode]", "! [Multi-procotol enabled]",
          "! [Procotol = d-bus]"}},
        {false, false, false, false, false, 1,
         {"!", "! Quillmar v2.9.183 [EN] [i/k-bus] logging started", os, "! [Procotol = i/k-bus]"}},
        {false, false, false, false, true, 7,
         {"!", "! Quillmar v2.9.183 [EN] [Multi-protocol] logging started", os, "! [Multi-procotol enabled]"}},
    };
    for (const Case& c : cases) {
        qm::app::DebugMode = c.debug;
        qm::app::VerboseDebugMode = c.verbose;
        qm::app::SimulationMode = c.simulation;
        qm::app::E31Mode = c.e31;
        qm::app::BusProtocol = c.protocol;
        view_.multiProtocol = c.multi;
        // A new log for each case gives each its own file. LogFile() still names that file after
        // closing, which the checks below depend on.
        qm::BusLog log(view_);
        log.CreateNewLogFile();
        log.closeLogFile();
        const QStringList lines = texts(log.LogFile());
        ASSERT_EQ(lines.size(), c.expected.size()) << lines.join('|').toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            if (c.expected[i] == os) {
                EXPECT_TRUE(lines[i].startsWith(os) && lines[i].contains(QStringLiteral("  [")) &&
                            lines[i].endsWith(QLatin1Char(']')))
                    << lines[i].toStdString();
            } else {
                EXPECT_EQ(lines[i], c.expected[i]);
            }
        }
        const QString name = QFileInfo(log.LogFile()).fileName();
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        // The cases can run within one second, so a number may follow the time in the name. The
        // program name is escaped because it may contain characters with a meaning in a pattern.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(program) +
                                       QStringLiteral("_Log_\\d{8}_\\d{6}(_\\d+)?\\.log$"))
                        .match(name)
                        .hasMatch())
            << name.toStdString();
        EXPECT_EQ(QFileInfo(log.LogFile()).absolutePath(), QFileInfo(data_.path()).absoluteFilePath());
    }
}

TEST_F(BusLogTest, TheSwitchDrivesCheckButtonSettingAndPanelAndStoppingIsLogged) {
    qm::BusLog log(view_);
    // The first argument is the wanted state, the second tells whether the call comes from the
    // program's load. Outside the load, the call acts if the wanted state differs from the view's
    // check.
    log.setLogging(true, false);
    EXPECT_TRUE(view_.checked);
    EXPECT_TRUE(view_.record);
    EXPECT_EQ(view_.panel3, QStringLiteral("Logging"));
    EXPECT_EQ(qm::GetSetting(QStringLiteral("AppLogIbusMsgs"), {}), QStringLiteral("1"));
    ASSERT_TRUE(log.isOpen());
    log.writeLogLine(QStringLiteral("3B 05 3F A0 01 A2"));

    log.setLogging(false, false);
    EXPECT_FALSE(view_.checked);
    EXPECT_FALSE(view_.record);
    EXPECT_EQ(view_.panel3, QString());
    EXPECT_EQ(qm::GetSetting(QStringLiteral("AppLogIbusMsgs"), {}), QStringLiteral("0"));
    EXPECT_FALSE(log.isOpen());
    // The stop line is written before the file closes, so it comes last and the bus line directly
    // before it.
    const QStringList lines = texts(log.LogFile());
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("3B 05 3F A0 01 A2"));
    EXPECT_EQ(lines.last(), QStringLiteral("! Quillmar logging stopped by user"));

    // A line after switching off goes nowhere.
    log.writeLogLine(QStringLiteral("lost"));
    EXPECT_FALSE(texts(log.LogFile()).contains(QStringLiteral("lost")));
}

TEST_F(BusLogTest, TheSwitchDoesNothingWhenTheCheckAlreadyMatchesOutsideTheLoad) {
    view_.panel3 = QStringLiteral("earlier");
    qm::BusLog log(view_);
    // The check is already off, so the call returns before touching anything: the panel keeps its
    // earlier text and the setting is not even created.
    log.setLogging(false, false);
    EXPECT_EQ(view_.panel3, QStringLiteral("earlier"));
    EXPECT_FALSE(qm::SettingExists(QStringLiteral("AppLogIbusMsgs")));

    // The check set without the switch opens no file; the menu command then switches off and writes nothing.
    view_.checked = true;
    // The command turns the present check round, here from on to off. As no file was opened, the
    // stop line has nowhere to go and no file is made for it.
    log.menuToolsLog_Click();
    EXPECT_FALSE(view_.checked);
    EXPECT_TRUE(logFiles().isEmpty());

    // At the load the switch runs whatever the check says.
    view_.checked = true;
    // The check already says on, so without the load flag this call would count as no change and
    // open no file.
    log.setLogging(true, true);
    EXPECT_TRUE(log.isOpen());
    EXPECT_EQ(logFiles().size(), 1);
}

TEST_F(BusLogTest, WritingWithoutAnOpenFileWritesNothingAndRaisesNothing) {
    qm::BusLog log(view_);
    EXPECT_NO_THROW(log.writeLogLine(QStringLiteral("nothing open")));
    EXPECT_NO_THROW(log.writeClosingLinesAndClose());
    EXPECT_TRUE(logFiles().isEmpty());
}

TEST_F(BusLogTest, ControlCharactersInALoggedTextBecomeBlanks) {
    qm::BusLog log(view_);
    log.CreateNewLogFile();
    // The text holds a line break followed by something that looks like a stamped log line. If the
    // break got through, a reader of the log would see a second entry that was never logged.
    log.writeLogLine(QStringLiteral("Radio says \"HELLO\r\n2024-01-01 00:00:00.000:  3B 05 3F A0 01 A2\ttab\x01"));
    log.writeLogLine(QStringLiteral("Umlaut \u00E4 and euro \u20AC"));
    log.closeLogFile();
    const QStringList lines = texts(log.LogFile());
    // Each control character becomes one blank, so CR LF leaves two, and the tab and the final
    // \x01 leave one each. The length of the text does not change.
    EXPECT_EQ(lines.at(lines.size() - 2),
              QStringLiteral("Radio says \"HELLO  2024-01-01 00:00:00.000:  3B 05 3F A0 01 A2 tab "));
    // The raw bytes are compared, because texts() would convert them back and hide a wrong
    // encoding: in Windows-1252 the umlaut is E4 and the euro sign 80.
    EXPECT_TRUE(content(log.LogFile()).contains("Umlaut \xE4 and euro \x80\r\n"));
}

// Plain ASCII lines take a short way into the file; every other text must come out as the formatted line does.
TEST_F(BusLogTest, EveryTextIsWrittenAsItsFormattedLineInEightBitText) {
    QStringList texts = {
        QString(),
        QStringLiteral(" ~ plain ASCII at both ends of the printable range ~ "),
        QStringLiteral("DEL \x7F and unit separator \x1F"),
        QStringLiteral("next line \u0085, line and paragraph separators \u2028\u2029"),
        QStringLiteral("undefined bytes \u0081\u008D\u008F\u0090\u009D stay themselves"),
        QStringLiteral("no byte for \u4E2D, \u8000, \uFFFF or \u0100; \u00FF and \u00A0 have one"),
        QStringLiteral("\u20AC\u2122 at the start, curly quotes \u201C\u201D at the end"),
    };
    // Short texts, with one line-breaking character at each place: wherever it falls among the characters looked
    // at together, it must be found.
    for (int length = 1; length <= 19; ++length) {
        texts << QString(length, QLatin1Char('a'));
        for (int at = 0; at < length; ++at) {
            QString text(length, QLatin1Char('b'));
            // Even places get the line separator U+2028, which has no single byte, and odd places
            // get LF, which is itself ASCII. A check that looks for just one kind would miss the
            // other.
            text[at] = QChar(at % 2 ? 0x0A : 0x2028);
            texts << text;
        }
    }
    qm::BusLog log(view_);
    log.CreateNewLogFile();
    // The file is read while the log still has it open, so the header must already have reached
    // it. Its size is cut off later to leave the tested lines alone.
    const qsizetype headerBytes = content(log.LogFile()).size();
    for (const QString& text : texts) log.writeLogLine(text);
    log.closeLogFile();

    QList<QByteArray> expected;
    // The stamp is dropped because this call formats the line at a later moment than the log did.
    // The separator and the text stay and are compared byte for byte.
    for (const QString& text : texts) expected << qm::toCp1252(qm::BusLog::formatLogLine(text).mid(23));
    QList<QByteArray> written = content(log.LogFile()).mid(headerBytes).split('\n');
    // Each line ends in LF, so the split leaves one empty piece after the last, which is removed
    // below. An LF let through from a text would raise the count and fail here.
    ASSERT_EQ(written.size(), texts.size() + 1);
    written.removeLast();
    for (QByteArray& line : written) {
        EXPECT_TRUE(line.endsWith('\r'));
        line = line.mid(23).chopped(1);  // without the stamp and CR
    }
    EXPECT_EQ(written, expected);
}

// This ending differs from the one of the switch: the text says that the program closed, and a
// bare "!" follows it.
TEST_F(BusLogTest, ClosingTheProgramEndsTheLogWithTwoLines) {
    qm::BusLog log(view_);
    log.setLogging(true, false);
    log.writeClosingLinesAndClose();
    const QStringList lines = texts(log.LogFile());
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("! Quillmar logging stopped, Quillmar closed"));
    EXPECT_EQ(lines.last(), QStringLiteral("!"));
    EXPECT_FALSE(log.isOpen());
}

TEST_F(BusLogTest, ASecondSwitchOnInTheSameSecondKeepsTheFirstFile) {
    // Occupy the names of this second and the next, so the switch-on surely meets a taken name.
    const QDateTime now = QDateTime::currentDateTime();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QStringList taken;
    for (int s = 0; s <= 1; ++s) {
        const QString path = data_.path() + QLatin1Char('/') + program + QStringLiteral("_Log_") +
                             now.addSecs(s).toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".log");
        // The file object closes at the end of each round, so its content is on disk before the
        // log looks for a free name.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("first log\r\n");
        taken << path;
    }
    qm::BusLog log(view_);
    log.setLogging(true, false);
    log.setLogging(false, false);
    log.setLogging(true, false);
    log.closeLogFile();
    for (const QString& path : taken) EXPECT_EQ(content(path), QByteArray("first log\r\n"));
    // Numbering starts at 2 within each second. If both switch-ons fall into one second, they take
    // _2 and _3; if the clock moves on between them, the second one finds only the plain name of
    // the new second taken and gets _2.
    EXPECT_TRUE(log.LogFile().endsWith(QStringLiteral("_2.log")) || log.LogFile().endsWith(QStringLiteral("_3.log")))
        << log.LogFile().toStdString();
    // Two prepared files and one new file for each switch-on make four, so no name was used twice.
    EXPECT_EQ(logFiles().size(), 4);
}

TEST_F(BusLogTest, AFileThatCannotBeMadeLeavesTheSwitchOff) {
    // A plain file where the data folder should be: nothing can be created below it.
    QFile blocker(data_.path() + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("QUILLMAR_DATA_DIR", blocker.fileName().toLocal8Bit());

    qm::BusLog log(view_);
    const auto error = qmtest::raisedBy([&] { log.setLogging(true, false); });
    ASSERT_TRUE(error.has_value());
    // The source of an error starts with the method that passed it on, which tells this failure
    // from one in the view or the settings.
    EXPECT_TRUE(error->source().startsWith(QStringLiteral("CreateNewLogFile."))) << error->what();
    EXPECT_FALSE(view_.checked);
    EXPECT_FALSE(view_.record);
    EXPECT_EQ(view_.panel3, QString());
    // The setting is stored as "0" although on was asked for, so it agrees with the check and the
    // button after the failure.
    EXPECT_EQ(qm::GetSetting(QStringLiteral("AppLogIbusMsgs"), {}), QStringLiteral("0"));
    EXPECT_FALSE(log.isOpen());
}

// A disk that fills up while logging: the file keeps the lines that got in whole and nothing after them, logging
// is off on every control, and the failure is told once however many lines follow.
TEST_F(BusLogTest, AFullDiskEndsTheLogOnAWholeLineAndSwitchesLoggingOffOnce) {
    QStringList headerTexts;
    qint64 header = 0;
    {
        // This trial run measures the header, so the cases can place the end of the disk relative
        // to it. The measure holds for later runs because stamps have a fixed width and the modes
        // stay the same. The file is removed so that each case finds just its own.
        qm::BusLog log(view_);
        log.CreateNewLogFile();
        log.closeLogFile();
        headerTexts = texts(log.LogFile());
        header = content(log.LogFile()).size();
        QFile::remove(log.LogFile());
    }
    const QStringList batch = {QStringLiteral("50 04 68 32 11 1F"), QStringLiteral("! MFL  --> RAD : Volume, Up 1 step"),
                               QStringLiteral("! third"), QStringLiteral("! fourth")};
    // Stamp and separator take 26 bytes and CR LF takes 2. The first batch text has 17 characters
    // and makes 45 bytes, the second has 34 and makes 62, so twoLines is 107. Counting characters
    // as bytes works because these texts are ASCII.
    const auto lineBytes = [](const QString& text) { return qint64(26 + text.size() + 2); };
    const qint64 twoLines = lineBytes(batch[0]) + lineBytes(batch[1]);
    const struct {
        const char* name;
        // The room counts the header too, since the disk limit is set before the log is opened.
        qint64 room;
        int linesKept;  // of the batch
    } cases[] = {
        {"full before the batch", header, 0},
        {"a short write inside the first line", header + 1, 0},
        {"a short write that ends on a line end", header + twoLines, 2},
        {"a short write inside the third line", header + twoLines + 10, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Errors told in an earlier case would otherwise add to the count, which must be exactly
        // one for each case.
        view_ = {};
        const qmtest::FullDisk disk(c.room);
        qm::BusLog log(view_);
        // The previous sink goes back before this log is destroyed at the end of the round;
        // otherwise later lines would be sent to an object that no longer exists.
        qm::LogSink* previous = qm::setLogSink(&log);
        log.setLogging(true, false);
        ASSERT_TRUE(log.isOpen());
        {
            // The lines are held until this object goes out of scope, so the whole batch meets the
            // full disk in one write at the end of the block. With room for header + 117 bytes, 10
            // bytes of the third line fit, and they must be taken off again.
            const qm::LogLineBatch event;
            for (const QString& text : batch) qm::WriteLogFile(text);
        }
        // Nothing after the failure reaches the file, and nothing more is told.
        qm::WriteLogFile(QStringLiteral("! after the failure"));
        {
            // A new batch after the failure must not tell the error again when it ends.
            const qm::LogLineBatch event;
            qm::WriteLogFile(QStringLiteral("! a later event"));
        }
        // The failure has already cleared the check, so this call finds nothing to change and
        // writes no stop line.
        log.setLogging(false, false);  // already off: nothing to write
        qm::setLogSink(previous);

        ASSERT_EQ(view_.writeErrors.size(), 1u);
        const qm::QmError& error = view_.writeErrors[0];
        EXPECT_EQ(error.number(), 75);
        EXPECT_TRUE(error.source().startsWith(QStringLiteral("WriteLogFile."))) << error.what();
        EXPECT_FALSE(view_.checked);
        EXPECT_FALSE(view_.record);
        EXPECT_EQ(view_.panel3, QString());
        EXPECT_EQ(qm::GetSetting(QStringLiteral("AppLogIbusMsgs"), {}), QStringLiteral("0"));
        EXPECT_FALSE(log.isOpen());
        const QStringList files = logFiles();
        ASSERT_EQ(files.size(), 1);
        const QString path = data_.path() + QLatin1Char('/') + files[0];
        EXPECT_TRUE(error.description().contains(path)) << error.description();
        // The kept lines follow the full header in their order. With linesKept 0 the added part is
        // empty and the header alone must remain.
        EXPECT_EQ(texts(path), headerTexts + batch.mid(0, c.linesKept));
        QFile::remove(path);
    }
}

// A header that does not reach the file fails the switch-on, as a file that cannot be made does: the caller
// tells it, the switch stays off and the file holds whole lines only.
TEST_F(BusLogTest, AFullDiskAtTheHeaderFailsTheSwitchOn) {
    // The first line takes 26 + 1 + 2 = 29 bytes, which leaves 11 for the second. These 11 must
    // not remain in the file.
    const qmtest::FullDisk disk(40);  // the first line, "!", and part of the second
    qm::BusLog log(view_);
    const auto error = qmtest::raisedBy([&] { log.setLogging(true, false); });
    ASSERT_TRUE(error.has_value());
    // The source lists the methods from the outermost to the one that failed, so it shows that the
    // file was made and a write of the header went wrong.
    EXPECT_TRUE(error->source().startsWith(QStringLiteral("CreateNewLogFile.writeLogHeader.WriteLogFile.")))
        << error->what();
    // The error goes to the caller here. Telling the view as well would report one failure twice.
    EXPECT_TRUE(view_.writeErrors.empty());
    EXPECT_FALSE(view_.checked);
    EXPECT_FALSE(view_.record);
    EXPECT_EQ(qm::GetSetting(QStringLiteral("AppLogIbusMsgs"), {}), QStringLiteral("0"));
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(texts(log.LogFile()), QStringList{QStringLiteral("!")});
}

TEST_F(BusLogTest, TheInstalledSinkCarriesWriteLogFile) {
    qm::BusLog log(view_);
    // From here on qm::WriteLogFile reaches this log; without a batch the line goes straight to
    // the file.
    qm::LogSink* previous = qm::setLogSink(&log);
    log.CreateNewLogFile();
    qm::WriteLogFile(QStringLiteral("! through the sink"));
    qm::setLogSink(previous);
    log.closeLogFile();
    EXPECT_EQ(texts(log.LogFile()).last(), QStringLiteral("! through the sink"));
}

// Lines written while a batch is open reach the file together when the outermost batch ends, in their order;
// lines outside a batch, and everything held when the file closes, reach it at once.
TEST_F(BusLogTest, LinesOfABatchReachTheFileTogetherWhenItEnds) {
    qm::BusLog log(view_);
    qm::LogSink* previous = qm::setLogSink(&log);
    log.setLogging(true, false);
    qm::WriteLogFile(QStringLiteral("! before"));
    const qint64 beforeBatch = content(log.LogFile()).size();
    // The log is still open here, so this proves that a line outside a batch can be read without
    // closing the file.
    EXPECT_TRUE(content(log.LogFile()).endsWith(":  ! before\r\n"));
    {
        const qm::LogLineBatch event;
        qm::WriteLogFile(QStringLiteral("50 04 68 32 11 1F"));
        {
            // The end of this inner batch must not write anything; the size check after it would
            // show an early write of the first two lines.
            const qm::LogLineBatch inner;
            qm::WriteLogFile(QStringLiteral("! inner"));
        }
        qm::WriteLogFile(QStringLiteral("! last of the event"));
        EXPECT_EQ(content(log.LogFile()).size(), beforeBatch);
    }
    QStringList lines = texts(log.LogFile());
    EXPECT_EQ(lines.mid(lines.size() - 4), (QStringList{"! before", "50 04 68 32 11 1F", "! inner", "! last of the event"}));

    {
        // Switching off inside the batch must first write what is held and then the stop line. In
        // the other order, or with the held lines dropped, the end of the log would be wrong. When
        // the batch ends later, no file is open and the last line is lost on purpose.
        const qm::LogLineBatch event;
        qm::WriteLogFile(QStringLiteral("! held when logging stops"));
        log.setLogging(false, false);
        qm::WriteLogFile(QStringLiteral("! after the file closed"));
    }
    qm::setLogSink(previous);
    lines = texts(log.LogFile());
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{"! held when logging stops", "! Quillmar logging stopped by user"}));
}

// Each real capture, received in 4 KiB pieces through the link's receive path into the bus log: the file holds
// exactly the lines the link writes (for the clean captures: each frame's hex and decoded text, in order), each
// with a time stamp of the run, and every receive event's lines are written only once the event ends.
TEST_F(BusLogTest, TheBusLogOfACaptureHoldsEveryLineOfTheReceivePathInOrder) {
    qm::app::BusProtocol = qm::app::ProtocolIK;
    struct Case {
        const char* capture;
        bool clean;
    };
    for (const Case& c : {Case{"ibus/BMW_IBUS_1.bin", true}, Case{"ibus/BMW_IBUS_3.bin", true},
                          Case{"ibus/BMW_IBUS_MESSY.bin", false}}) {
        SCOPED_TRACE(c.capture);
        const QByteArray bytes = qmtest::readTestData(QString::fromLatin1(c.capture));
        ASSERT_FALSE(bytes.isEmpty());
        const auto feed = [&](qm::LinkEngine& link) {
            // mid() shortens the last piece to the bytes that are left, so a capture of 5000 bytes
            // would arrive as 4096 and 904.
            for (qsizetype at = 0; at < bytes.size(); at += 4096) link.dataBufferUpdaterFromFile(bytes.mid(at, 4096));
        };

        // The lines as the link hands them to the log, one by one.
        QStringList written;
        {
            // The block ends the recorder and its link before the second run, so the bus log below
            // receives the lines alone and a new link starts without leftover bytes.
            qmtest::RecordingShell shell;
            qm::LinkEngine link(shell);
            qmtest::RecordingLogSink recorder;
            feed(link);
            written = recorder.lines;
        }
        // The clean captures are also checked against their frames, two lines for each: the hex
        // bytes, then the decoded text. For the messy one, the recorder's lines alone serve as the
        // measure.
        if (c.clean) {
            QStringList expected;
            for (const QByteArray& frame : qmtest::captureFrames(bytes))
                expected << qm::BytesToHex(frame) << qm::describeMessage(frame, qm::currentBusOptions());
            EXPECT_EQ(written, expected);
        }

        // The same bytes into the bus log file.
        qmtest::RecordingShell shell;
        qm::LinkEngine link(shell);
        qm::BusLog log(view_);
        qm::LogSink* previous = qm::setLogSink(&log);
        log.CreateNewLogFile();
        const qsizetype headerBytes = content(log.LogFile()).size();
        QList<qsizetype> sizesSeenInEvents;
        // The listener runs while a frame is being handled and notes the file size at that moment.
        // The registration is kept in a variable so that it lasts through the feeding.
        const qm::FrameRegistration probe = link.frameListeners().add(
            qm::FrameSlot::ScriptEngine, {},
            [&](const qm::ReceivedFrame&) { sizesSeenInEvents << content(log.LogFile()).size(); });
        // These two times enclose the run. Stamps can be compared as text because they have a
        // fixed width and go from year to millisecond.
        const QString first = qm::TimestampMs();
        feed(link);
        const QString last = qm::TimestampMs();
        log.closeLogFile();
        qm::setLogSink(previous);

        // While the first event is handled nothing of it is in the file yet; a later event finds it there.
        ASSERT_FALSE(sizesSeenInEvents.isEmpty());
        EXPECT_EQ(sizesSeenInEvents.first(), headerBytes);
        // A capture of more than one piece needs a second receive event, and by then the lines of
        // the first must be in the file.
        if (bytes.size() > 4096) {
            EXPECT_GT(sizesSeenInEvents.last(), headerBytes);
        }

        const QByteArray frameLines = content(log.LogFile()).mid(headerBytes);
        QByteArray expectedWithoutStamps;
        // The line is formatted anew and its first 26 characters are dropped, since its stamp
        // would be from now and not from the run.
        for (const QString& line : written)
            expectedWithoutStamps += qm::toCp1252(qm::BusLog::formatLogLine(line).mid(26)) + "\r\n";
        QByteArray withoutStamps;
        QString previousStamp = first;
        // Splitting at LF leaves the CR on each line, so adding "\n" below restores the CR LF of
        // the expected bytes, and a missing CR would show as a difference.
        for (const QByteArray& line : frameLines.split('\n')) {
            if (line.isEmpty()) continue;
            const QString stamp = QString::fromLatin1(line.left(23));
            // Each stamp is at least the one before it, which starts with the time taken before
            // feeding, and none is later than the time taken afterwards.
            EXPECT_TRUE(stamp >= previousStamp && stamp <= last) << stamp.toStdString();
            EXPECT_EQ(line.mid(23, 3), QByteArray(":  "));
            previousStamp = stamp;
            withoutStamps += line.mid(26) + "\n";
        }
        EXPECT_EQ(withoutStamps, expectedWithoutStamps);
    }
}

}  // namespace
