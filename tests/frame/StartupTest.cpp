#include "frame/core/AppVersion.h"
#include "frame/core/ByteText.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Settings.h"
#include "frame/widgets/SingleInstance.h"
#include "frame/widgets/Startup.h"
#include "frame/core/StartupLog.h"

#include "support/ProgramStateGuard.h"
#include "support/RecordingDialogs.h"
#include "support/SettingsSandbox.h"
#include "support/RecordingShellHooks.h"
#include "support/TempProgramDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using qmtest::ProgramEnded;

namespace {
using qm::kCrLf;

// Member order matters. The socket folder must exist before the instance that takes its path, and
// events is a reference into hooks, so hooks must be declared first. Destruction runs in reverse:
// the window goes first and the state guard last.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        // logLines reads the whole file, so lines from an earlier test would otherwise be counted
        // as this test's own.
        QFile::remove(startupLogPath());
        program.writeLanguage(QStringLiteral("EN"), QStringLiteral("English"));
        // These globals outlive a test. Clearing them here means that a value found later was set
        // by the start under test.
        app::StartupLogging = false;
        app::DebugMode = false;
        app::VerboseDebugMode = false;
        app::AppVersionText.clear();
    }

    // The start-up log's lines without their time stamps; empty when no log was written.
    static QStringList logLines() {
        QFile f(startupLogPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        // The text ends with CR LF, so a plain split would leave an empty last piece and
        // lines.last() would not be the last logged line.
        QStringList lines = QString::fromLatin1(f.readAll()).split(kCrLf, Qt::SkipEmptyParts);
        static const QRegularExpression stamp(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}:  "));
        for (QString& line : lines) {
            // A line without a valid stamp fails the test but stays in the list whole, so the
            // later comparison shows it too.
            EXPECT_TRUE(stamp.match(line).hasMatch()) << line;
            line.remove(stamp);
        }
        return lines;
    }

    // Runs Main with a window factory that records the main window's load.
    std::optional<int> runMain(const QString& commandLine, std::function<void()> load = {}) {
        // The event is recorded before load runs and the widget is made after it. If load throws,
        // "main window" is in events but window stays null. Main gets a plain pointer; the fixture
        // keeps ownership.
        return Main(commandLine, instance, [this, load] {
            events.append(QStringLiteral("main window"));
            if (load) load();
            window = std::make_unique<QWidget>();
            window->show();
            return window.get();
        });
    }

    qmtest::ProgramStateGuard state;
    qmtest::RecordingShellHooks hooks;
    qmtest::SettingsSandbox settings;
    qmtest::RecordingDialogs dialogs;
    qmtest::TempProgramDir program;
    QTemporaryDir socketDir;
    // A socket in a folder of its own keeps the test from meeting an instance of the program that
    // is really running, or one from another test.
    SingleInstance instance{socketDir.path() + QStringLiteral("/instance")};
    std::unique_ptr<QWidget> window;
    QStringList& events = hooks.events;
};
}  // namespace

TEST(StartupLog, LineFormat) {
    // Day 5, month 3 and millisecond 7 show the padding: they must come out as 05, 03 and 007.
    const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9, 7));
    EXPECT_EQ(StartupLogLine(at, QStringLiteral("Showing GUI...")),
              QStringLiteral("05.03.2024 14:07:09.007:  Showing GUI...\r\n"));
    // Text from outside cannot start a line of its own.
    EXPECT_EQ(StartupLogLine(at, QStringLiteral("a\r\nb\tc")), QStringLiteral("05.03.2024 14:07:09.007:  a  b c\r\n"));
}

TEST(StartupSwitches, CommandLineAndSecondInstance) {
    // The first argument is the program's own name and is dropped. An argument with a space gets
    // quotes, so it can still be told from two arguments once all are joined.
    EXPECT_EQ(CommandLineFromArguments({"Quillmar", "-sd", "-SF", "my script.qsc"}),
              QStringLiteral("-sd -SF \"my script.qsc\""));
    EXPECT_EQ(CommandLineFromArguments({"Quillmar"}), QString());
    struct Case { const char* line; bool allowed; };
    for (const Case& c : {Case{"-m", true}, Case{"-M", true}, Case{"-min", true}, Case{"-max", true},
                          Case{"-sd -dd", false}, Case{"", false}, Case{"-e31", false}})
        EXPECT_EQ(AllowsSecondInstance(QString::fromLatin1(c.line)), c.allowed) << c.line;
}

TEST_F(Startup, FullStartWithTheStartupLog) {
    // Stored under the old key; the start must carry the value over to ComTimeout, which is
    // checked at the end of this test.
    SaveSetting(QStringLiteral("Timeout (ms):"), QStringLiteral("450"));
    // Cleared first, so a sender found after the start can only have been set during it.
    setErrorReportSender(nullptr);
    // No value means that Main gave no exit code to end with: the start went through and the
    // window is up.
    ASSERT_EQ(runMain(QStringLiteral("-sd -m")), std::nullopt);
    EXPECT_NE(errorReportSender(), nullptr) << "the error box's Yes reaches the error report";

    const QStringList lines = logLines();
    // The three header lines are read by index below, so the test must stop here if they are not
    // there.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QString(60, QLatin1Char('-')));
    EXPECT_EQ(lines[1], QStringLiteral("Quillmar v2.9.183 started with -sd switch"));
    EXPECT_EQ(lines[2], QStringLiteral("Command Switches: -sd -m"));
    const QStringList inOrder{"Checking OCX dependencies...", "Creating Scripting.FileSystemObject object",
                              "Checking OCX dependencies done.", "Updating registry...", "Updating registry done.",
                              "Finding available languages...", "Valid lng file found: QuillmarEN.lng",
                              "Finding available languages done.", "Best lng fit found, app lng set to: EN",
                              "Showing GUI...", "Sub Main() finished.", "Deactivating Startup Logging"};
    // Each search begins just after the previous hit, so other lines may stand between the
    // expected ones but the order must hold. A missing line leaves the position unchanged, so one
    // gap does not make the lines after it fail as well.
    qsizetype at = 0;
    for (const QString& expected : inOrder) {
        const qsizetype found = lines.indexOf(expected, at);
        EXPECT_GE(found, 0) << expected << " missing or out of order in " << lines;
        if (found >= 0) at = found + 1;
    }
    EXPECT_EQ(lines.last(), QStringLiteral("Deactivating Startup Logging"));

    EXPECT_EQ(app::AppVersionText, QStringLiteral("2.9.183.Beta"));
    EXPECT_EQ(app::AppTitle, QStringLiteral("Quillmar"));
    EXPECT_EQ(app::CommandLine, QStringLiteral("-sd -m"));
    EXPECT_TRUE(app::BetaBuild);
    EXPECT_TRUE(app::UseBetaRelease);
    EXPECT_EQ(GetSetting(QStringLiteral("AppUseBetaRelease"), QString()), QStringLiteral("1"));
    EXPECT_TRUE(app::DebugMode);
    EXPECT_FALSE(app::StartupLogging);
    EXPECT_EQ(app::AvailableLanguages, QStringList{"EN"});
    EXPECT_EQ(app::CurrentLanguage, QStringLiteral("EN"));
    EXPECT_EQ(GetSetting(QStringLiteral("ComTimeout"), QString()), QStringLiteral("450"));
    // The number is built from version 2.9.183: 2 x 10000000 + 9 x 10000 + 183 = 20090183.
    EXPECT_EQ(GetSettingInt(QStringLiteral("AppWindowBoundsTELoldValueDeletedByVersion"), 0), 20090183);
    // The factory and the hooks write to the same list, so this also proves that the window was
    // made before the status was reported ready.
    EXPECT_EQ(events, (QStringList{"main window", "status ready"}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Startup, CapitalSwitchWritesNoLog) {
    // The log switch is case-sensitive, unlike the switches that allow a second instance, where -M
    // counts as -m.
    ASSERT_EQ(runMain(QStringLiteral("-SD -m")), std::nullopt);
    EXPECT_FALSE(QFile::exists(startupLogPath()));
}

TEST_F(Startup, DebugSwitches) {
    // A lone -d leaves debug mode off, but -dd wins over it. With neither, debug mode comes on
    // without a log line, so the last case expects true and an empty list.
    struct Case { const char* line; bool debug; bool verbose; QStringList lines; };
    for (const Case& c : {Case{"-sd -dd", true, true, {"Debug Mode is on", "Verbose Debug Mode is on"}},
                          Case{"-sd -dd -d", true, true, {"Debug Mode is on", "Verbose Debug Mode is on"}},
                          Case{"-sd -d", false, false, {}}, Case{"-sd", true, false, {}}}) {
        // The cases run in one test, so the log and both flags must be reset or a case would see
        // the result of the one before.
        QFile::remove(startupLogPath());
        app::DebugMode = false;
        app::VerboseDebugMode = false;
        const QString line = QString::fromLatin1(c.line);
        BeginStartupLog(line);
        ApplyBetaBuild();
        ApplyDebugSwitches(line);
        EXPECT_EQ(app::DebugMode, c.debug) << c.line;
        EXPECT_EQ(app::VerboseDebugMode, c.verbose) << c.line;
        // The first three lines are the header: the dashes, the version line and the command
        // switches. Each case has -sd because without it there would be no log to compare.
        EXPECT_EQ(logLines().mid(3), c.lines) << c.line;
    }
}

TEST_F(Startup, BetaReleaseSetting) {
    SaveSetting(QStringLiteral("AppUseBetaRelease"), QStringLiteral("0"));
    ReadBetaReleaseSetting();
    EXPECT_FALSE(app::UseBetaRelease);
    // Its leading number is what counts: on exactly when it is 1; no number reads as 0.
    for (const char* stored : {"1x", "2", "x"}) {
        // "1x" reads as 1 and turns the flag on; "2" and "x" (read as 0) must then turn it off
        // again, so a function that left the old value alone would fail.
        SaveSetting(QStringLiteral("AppUseBetaRelease"), QString::fromLatin1(stored));
        ReadBetaReleaseSetting();
        EXPECT_EQ(app::UseBetaRelease, qstrcmp(stored, "1x") == 0) << stored;
    }
}

TEST_F(Startup, ComponentCheck) {
    const QString present = program.path() + QStringLiteral("/libQt6Core.so.6");
    // Creates an empty file, which is closed at the end of the statement. The check looks for the
    // file and not at its content.
    QFile(present).open(QIODevice::WriteOnly);
    const QString missingLib = program.path() + QStringLiteral("/libQt6Svg.so.6");
    const QString missingPlugin = program.path() + QStringLiteral("/platforms/libqxcb.so");
    // The check is called without BeginStartupLog, so logging is switched on by hand and the log
    // has no header lines.
    app::StartupLogging = true;
    app::AppVersionText = QStringLiteral("2.9.183.Beta");

    CheckOCXDependencies({{present, QStringLiteral("libqt6core6")}});
    EXPECT_EQ(logLines(), (QStringList{"Checking OCX dependencies...", "Creating Scripting.FileSystemObject object",
                                       QStringLiteral("Checking ") + present, "Checking OCX dependencies done."}));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    QFile::remove(startupLogPath());
    try {
        CheckOCXDependencies({{missingLib, QStringLiteral("libqt6svg6")},
                              {present, QStringLiteral("libqt6core6")},
                              {missingPlugin, QStringLiteral("libqt6gui6")}});
        // Reached only if the check returns, which it must not do with a file missing.
        FAIL() << "the program did not end";
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.exitCode, 1);
    }
    // The check does not stop at the first missing file: the present one and the second missing
    // one are still logged. The closing "done" line is absent because the program ends first.
    EXPECT_EQ(logLines(), (QStringList{"Checking OCX dependencies...", "Creating Scripting.FileSystemObject object",
                                       QStringLiteral("Checking ") + missingLib,
                                       QStringLiteral("Fatal error - File not found: ") + missingLib,
                                       QStringLiteral("Checking ") + present, QStringLiteral("Checking ") + missingPlugin,
                                       QStringLiteral("Fatal error - File not found: ") + missingPlugin}));
    ASSERT_EQ(dialogs.messages.size(), 1);
    // One box covers both missing files. Each appears three times, in the order checked: as a bare
    // name, as its folder and as its package. The present component appears nowhere.
    const QString expected =
        QStringLiteral("Fatal Error - Runtime file(s) missing.\r\n\r\n"
                       "Quillmar requires the following runtime file(s) to be installed:\r\n\r\n"
                       "libQt6Svg.so.6\r\nlibqxcb.so\r\n\r\n"
                       "These files need to be present in:\r\n\r\n") +
        program.path() + QStringLiteral("/\r\n") + program.path() +
        QStringLiteral("/platforms/\r\n\r\n"
                       "Log on as an administrator and install the missing package(s) using:\r\n\r\n"
                       "apt-get install libqt6svg6\r\napt-get install libqt6gui6\r\n");
    EXPECT_EQ(dialogs.messages[0].text, expected);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Quillmar 2.9.183.Beta - Fatal Error"));
    EXPECT_EQ(dialogs.messages[0].style, box::Critical | box::OkOnly);
}

TEST_F(Startup, TheRealComponentsArePresent) {
    const QList<RuntimeComponent> components = RuntimeComponents();
    EXPECT_GE(components.size(), 7);
    // If a component were missing here, the check would end the program, and the uncaught
    // ProgramEnded would fail the test.
    CheckOCXDependencies(components);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Startup, NoLanguageFileIsFatal) {
    // Takes away the English file that SetUp wrote, so the search finds an empty folder tree.
    QDir(program.lngDir()).removeRecursively();
    try {
        runMain(QStringLiteral("-sd -m"));
        FAIL() << "the program did not end";
    } catch (const ProgramEnded&) {
    }
    EXPECT_FALSE(events.contains(QStringLiteral("main window")));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("Fatal Error - No language files found.\r\n\r\n"
                             "Quillmar requires at least one language file before it can start up.\r\n\r\n"
                             "Required file format: QuillmarXX.lng      (XX = ISO language code)\r\n\r\n"
                             "The *.lng files must be located in the \\lng\\ sub-directory, underneath the directory "
                             "where Quillmar.exe is located."));
    // The version is in the title, so it must be set before the languages are looked for.
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Quillmar 2.9.183.Beta - Fatal Error"));
    // The heading is logged even when the list is empty. Its trailing space is part of the text,
    // as logLines does not trim.
    EXPECT_TRUE(logLines().contains(QStringLiteral("List of available lng files created: ")));
}

TEST_F(Startup, AnErrorThatEscapesIsTrappedInMain) {
    try {
        // Throws from inside the window factory, the last stage at which Main still has to catch
        // an error itself.
        runMain(QStringLiteral("-sd -m"), [] {
            throw QmError(err::InvalidCall, QStringLiteral("Bad\r\nthing"), QStringLiteral("MDIForm_Load.Quillmar"));
        });
        FAIL() << "the program did not end";
    } catch (const ProgramEnded&) {
    }
    const QStringList lines = logLines();
    // The line break becomes three spaces in the log, where StartupLogLine alone would make two,
    // while the box below keeps the break. The source is turned round, outermost part first, with
    // Main put in between. Nothing may be logged after these three lines.
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"Fatal Error trapped in Main", "Error msg: Bad   thing",
                                                         "Error source: Quillmar.Main.MDIForm_Load"}));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("Fatal Error - Bad\r\nthing\r\n\r\nError trapped in:\r\nQuillmar.Main.MDIForm_Load\r\n"));
}

TEST_F(Startup, LanguageChoice) {
    program.writeLanguage(QStringLiteral("DE"), QStringLiteral("Deutsch"));
    struct Case { const char* stored; const char* chosen; };
    // A stored "de" matches DE and keeps its own case, "DE-AT" falls back to its main language,
    // and values that match nothing, a path among them, come out as EN.
    for (const Case& c : {Case{"de", "de"}, Case{"DE-AT", "DE"}, Case{"FR", "EN"}, Case{"../../etc/x", "EN"}}) {
        app::AvailableLanguages = {QStringLiteral("DE"), QStringLiteral("EN")};
        SaveSetting(QStringLiteral("AppLanguage"), QString::fromLatin1(c.stored));
        ChooseLanguage();
        EXPECT_EQ(app::CurrentLanguage, QString::fromLatin1(c.chosen)) << c.stored;
    }
    // Without a stored choice, or with an empty one, the user's language decides.
    for (bool stored : {false, true}) {
        if (stored) SaveSetting(QStringLiteral("AppLanguage"), QString());
        else DeleteSetting(QStringLiteral("AppLanguage"));
        // The result depends on the language of the machine running the test, so the check below
        // asks just for some choice.
        ChooseLanguage();
        EXPECT_FALSE(app::CurrentLanguage.isEmpty());
    }
}

TEST(Paths, WrittenFilesGoWhereTheUserMayWrite) {
    const QByteArray savedData = qgetenv("QUILLMAR_DATA_DIR");
    const QByteArray savedHome = qgetenv("HOME");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());  // the per-user folder, away from the real home
    qmtest::TempProgramDir program;

    // The override must be out of the way, as it wins over the program folder; the last check
    // relies on that.
    qunsetenv("QUILLMAR_DATA_DIR");
    EXPECT_EQ(dataDir(), program.path());  // a writable program folder

    // A program folder that does not exist cannot be written to, so the data must go below the
    // home folder.
    qputenv("QUILLMAR_PROGRAM_DIR", (program.path() + QStringLiteral("/not-there")).toLocal8Bit());
    EXPECT_TRUE(dataDir().startsWith(home.path())) << dataDir();
    EXPECT_NE(dataDir(), programDir());

    if (::geteuid() != 0) {  // root may write anywhere
        // Mode 0555 takes write permission from the owner as well. It is given back afterwards, or
        // the folder's contents could not be deleted.
        qputenv("QUILLMAR_PROGRAM_DIR", program.path().toLocal8Bit());
        ::chmod(QFile::encodeName(program.path()).constData(), 0555);
        EXPECT_TRUE(dataDir().startsWith(home.path())) << dataDir();
        ::chmod(QFile::encodeName(program.path()).constData(), 0755);
    }

    qputenv("QUILLMAR_DATA_DIR", (home.path() + QStringLiteral("/override")).toLocal8Bit());
    EXPECT_EQ(dataDir(), home.path() + QStringLiteral("/override"));
    // The test never creates this folder, so dataDir must have done so.
    EXPECT_TRUE(QDir(dataDir()).exists());

    qputenv("QUILLMAR_DATA_DIR", savedData);
    qputenv("HOME", savedHome);
}
