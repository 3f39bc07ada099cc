// The update check against a server on this machine: what the user is told, what is recorded, the package
// saved where the user chooses, the refusals, and the start-up schedule with its reminder.
#include "update/UpdateCheck.h"

#include "frame/core/DialogPresenter.h"
#include "frame/core/Language.h"
#include "frame/core/ProgramState.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/core/Settings.h"
#include "support/CancelAtFirstAdvance.h"
#include "support/FullDisk.h"
#include "support/LoopbackHttpServer.h"
#include "support/ProgressWatch.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/SettingsSandbox.h"
#include "support/TempProgramDir.h"
#include "update/UpdateFormats.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

using namespace qm;

namespace {

const QByteArray kVersionPath = "/versioncheck/QuillmarLatestVersion.txt";
// The day the fixture's clock shows. Days since the last check are counted back from it, so the
// results do not depend on the date of the run.
const QDate kToday(2026, 12, 14);

qmtest::HttpAnswer failing(int status, const char* reason) {
    qmtest::HttpAnswer a;
    a.status = status;
    a.reason = reason;
    a.body = "no";
    return a;
}

// The members are public because the lambdas in the case tables reach them through an
// UpdateCheckTest&, which C++ does not allow a derived test class to do with protected ones. Menu,
// panel and Save dialog are replaced by the callbacks in ui, which record what the check does with
// them.
class UpdateCheckTest : public ::testing::Test {
public:
    // The callbacks are in ui before the check is made from it, and the server's address is in the
    // settings before the first click.
    UpdateCheckTest() {
        QFile::copy(QStringLiteral(QUILLMAR_SOURCE_DIR "/lng/QuillmarEN.lng"), program.lngDir() + "/QuillmarEN.lng");
        app::CurrentLanguage = QStringLiteral("EN");
        app::AppTitle = QStringLiteral("Quillmar");
        app::AppVersionText = QStringLiteral("2.9.183.Beta");
        app::SilentUpdate = false;
        app::UseBetaRelease = false;
        app::DebugMode = app::VerboseDebugMode = false;
        ui.owner = [] { return static_cast<QWidget*>(nullptr); };
        ui.panel1 = [this] { return panel1; };
        // panel1 keeps the text now shown and panelTexts the whole sequence, since a silent
        // check's progress is gone again by the time it returns.
        ui.setPanel1 = [this](const QString& t) {
            panel1 = t;
            panelTexts << t;
        };
        ui.menuCaption = [] { return QStringLiteral("Check for &Updates"); };
        ui.helpMenuCaption = [] { return QStringLiteral("&Help"); };
        // Stands for the Save dialog: it notes the name proposed and returns chosenPath, where an
        // empty path means that the user cancelled.
        ui.choosePackagePath = [this](const QString& proposed) {
            proposedNames << proposed;
            return chosenPath;
        };
        check = std::make_unique<UpdateCheck>(ui);
        // 2.9.183 as one number: 2 * 10000000 + 9 * 10000 + 183 = 20090183. It must agree with
        // AppVersionText above, as the record Quillmar,2,9,183 counts as the same version.
        check->ownVersion = 20090183;
        check->transfer().isInternetConnected = [] { return true; };
        check->now = [] { return QDateTime(kToday, QTime(10, 0)); };
        // The address is read at each check, so a test can change it between two clicks.
        SaveSetting(kUpdateServerKey, server.base().toString());
        // The answer to a question when nothing is queued: a Yes in dialogs.answers is used first.
        dialogs.questionsAnswerNo = true;
    }
    ~UpdateCheckTest() override {
        app::SilentUpdate = false;
        if (ProgressBarWindow* w = ProgressBarWindow::loaded()) w->Cmd_Cancel_Click();
    }

    // The record follows a line starting with "!" and both end in CR LF. A later call replaces the
    // earlier file, so tests with several cases call it once per pass.
    void offer(const QByteArray& record) { server.serveFile(kVersionPath, "! versions\r\n" + record + "\r\n"); }
    // The second box says the package could not be saved at the chosen place and where it stays, with the whole
    // package there; that place is cleared.
    void expectPackageKeptAfterAFailedSave(const QByteArray& package) {
        // ASSERT_EQ leaves only this function, not the test that called it. Box 0 is the offer of
        // the new version and box 1 the failure.
        ASSERT_EQ(dialogs.messages.size(), 2);
        const QString failure = box(1);
        EXPECT_TRUE(failure.startsWith("The update could not be saved as " + chosenPath + ". It stays in "))
            << failure.toStdString();
        // Takes what follows " It stays in " up to the first CR and drops the full stop at its
        // end: " It stays in /tmp/a/Q.exe.\r\n" gives /tmp/a/Q.exe.
        const QString kept = failure.section(" It stays in ", 1).section(QLatin1Char('\r'), 0, 0).chopped(1);
        EXPECT_EQ(QFile(kept).size(), package.size()) << kept.toStdString();
        // The check leaves the package in place, so the test clears it. The whole folder around
        // the file goes, not the file alone.
        QDir(QFileInfo(kept).absolutePath()).removeRecursively();
    }
    // Version 2.10.0 offered with its package, and a file "old" where the user will save it; gives the package.
    QByteArray offerPackageOverAnOldFile(const QTemporaryDir& target) {
        offer("Quillmar,2,10,0,Quillmar-2.10.0.exe");
        // 70000 bytes are more than the 65536 allowed for the version file, so the package passes
        // only under a limit of its own.
        const QByteArray package(70000, 'P');
        server.serveFile("/downloads/Quillmar-2.10.0.exe", package);
        chosenPath = target.path() + "/Update.exe";
        QFile old(chosenPath);
        EXPECT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        return package;
    }
    QStringList paths() const {
        QStringList out;
        for (const auto& r : server.requests) out << QString::fromLatin1(r.method + ' ' + r.path);
        return out;
    }
    // The default "none" means that the setting has never been written, as opposed to the "0" some
    // tests put there first.
    QString lastCheck() const { return GetSetting(QStringLiteral("AppLastUpdateCheck"), QStringLiteral("none")); }
    // value() gives an empty message when there is no box i, so box(0) can stand in the failure
    // text of a check that expects no boxes.
    QString box(int i) const { return dialogs.messages.value(i).text; }

    qmtest::ProgramStateGuard state;
    qmtest::SettingsSandbox settings;
    qmtest::TempProgramDir program;
    qmtest::RecordingDialogs dialogs;
    qmtest::RecordingLogSink log;
    qmtest::LoopbackHttpServer server;
    UpdateUi ui;
    // Made in the constructor's body, once ui is filled. Being declared after the server and the
    // dialogs, it is destroyed before them.
    std::unique_ptr<UpdateCheck> check;
    QString panel1 = QStringLiteral("Ready");
    QStringList panelTexts;
    QStringList proposedNames;
    QString chosenPath;
};

TEST_F(UpdateCheckTest, TheProgressWindowsSecondLineNamesEachStateOfTheTransfer) {
    offer("Quillmar,2,9,183,Q.zip");
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "shown");
        app::SilentUpdate = silent;
        QStringList lines;
        bool everShown = false;
        // Connected after the check's own handler, so the line is already set when this one reads it.
        const auto watch = QObject::connect(&check->transfer(), &HttpTransfer::StateChanged, [&](int) {
            ProgressBarWindow* w = ProgressBarWindow::loaded();
            ASSERT_NE(w, nullptr);
            everShown = everShown || w->isVisible();
            if (lines.isEmpty() || lines.last() != w->label[1]->text()) lines << w->label[1]->text();
        });
        check->menuHelpCheckUpdates_Click();
        // The handler refers to lines and everShown of this pass, so it has to be disconnected
        // before they go out of scope.
        QObject::disconnect(watch);
        // Whether the GET connects anew is not certain, so this line is taken out; the three
        // compared below are then those of the HEAD.
        lines.removeAll(QStringLiteral("Connecting"));
        EXPECT_EQ(lines.mid(0, 3), (QStringList{"Request sent", "Receiving", "Response received"}));
        // The silent check loads the window for the line but never shows it, and closes it at its end.
        EXPECT_EQ(everShown, !silent);
        EXPECT_EQ(ProgressBarWindow::loaded(), nullptr);
    }
}

TEST_F(UpdateCheckTest, TheComparisonDecidesWhatTheUserIsToldAndTheCheckIsRecorded) {
    // Without silent each outcome gives one box. Silent, an equal or older version gives none, but
    // a newer one still asks. The style 48 + 3, which is 51, belongs to the boxes that ask about a
    // package; the plain result has 64. In the beta rows 3.0.1 beats 2.10.0, while a beta 2.10.0
    // equal to the release loses to it.
    const struct Case {
        const char* record;
        bool silent;
        bool useBeta;
        int boxes;
        const char* firstLine;  // of the first box
        int style;
        const char* offered;
    } cases[] = {
        {"Quillmar,2,9,183,Q.zip", false, false, 1, "You have the latest version.", 64, "= v2.9.183"},
        {"Quillmar,2,9,183,Q.zip", true, false, 0, "", 0, ""},
        {"Quillmar,2,9,100,Q.zip", false, false, 1, "Your version is newer than the one offered.", 48 + 3, "= v2.9.100"},
        {"Quillmar,2,9,100,Q.zip", true, false, 0, "", 0, ""},
        {"quillmar,2,10,0,Q.zip", false, false, 1, "A newer version is available.", 48 + 3, "= v2.10.0"},
        {"Quillmar,2,10,0,Q.zip", true, false, 1, "A newer version is available.", 48 + 3, "= v2.10.0"},
        // The beta only with UseBetaRelease, and only when it is newer than the release.
        {"Quillmar,2,10,0,Q.zip,,3,0,1,QB.zip,b2", false, true, 1, "A newer version is available.", 51, "= v3.0.1.b2"},
        {"Quillmar,2,10,0,Q.zip,,3,0,1,QB.zip,b2", false, false, 1, "A newer version is available.", 51, "= v2.10.0"},
        {"Quillmar,2,10,0,Q.zip,,2,10,0,QB.zip", false, true, 1, "A newer version is available.", 51, "= v2.10.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // A value other than today, so the comparison below shows that this pass wrote the
        // setting.
        SaveSetting(QStringLiteral("AppLastUpdateCheck"), QStringLiteral("0"));
        dialogs.messages.clear();
        server.requests.clear();
        offer(c.record);
        app::SilentUpdate = c.silent;
        app::UseBetaRelease = c.useBeta;
        check->menuHelpCheckUpdates_Click();
        // The day is recorded in every case, also when an older version is offered or the check is
        // silent.
        EXPECT_EQ(lastCheck(), QString::number(dayNumber(kToday)));
        ASSERT_EQ(dialogs.messages.size(), c.boxes);
        if (c.boxes) {
            EXPECT_TRUE(box(0).startsWith(QString::fromUtf8(c.firstLine) + "\r\n\r\n")) << box(0).toStdString();
            EXPECT_TRUE(box(0).contains(QString::fromUtf8(c.offered))) << box(0).toStdString();
            EXPECT_TRUE(box(0).contains("Your version = v2.9.183.Beta"));
            EXPECT_EQ(dialogs.messages.at(0).style, c.style);
            EXPECT_EQ(dialogs.messages.at(0).title, "Check for Updates");
        }
        // Answered No: no package.
        EXPECT_EQ(paths(), (QStringList{"HEAD " + QString::fromLatin1(kVersionPath), "GET " + QString::fromLatin1(kVersionPath)}));
        EXPECT_FALSE(ProgressBarWindow::isShown());
        if (c.silent) {
            // The progress in panel 1 behind its first text; empty again at the end.
            EXPECT_TRUE(std::any_of(panelTexts.cbegin(), panelTexts.cend(), [](const QString& t) {
                // The text changes with the bytes received, so the one at 100% is looked for among
                // all that were shown.
                return t.startsWith(QString::fromUtf8("Checking for updates\u2026100% ("));
            })) << panelTexts.join('|').toStdString();
            EXPECT_EQ(panel1, "");
        }
        panelTexts.clear();
    }
}

TEST_F(UpdateCheckTest, YesSavesThePackageWhereTheUserChoosesAndRunsNothing) {
    QTemporaryDir target;
    const QByteArray package = offerPackageOverAnOldFile(target);
    dialogs.questionsAnswerNo = false;
    dialogs.answers.enqueue(ResultYes);
    check->menuHelpCheckUpdates_Click();
    EXPECT_EQ(proposedNames, QStringList{"Update_Quillmar-2.10.0.exe"});
    QFile saved(chosenPath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), package);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages.at(1).style, 64);
    EXPECT_TRUE(box(1).contains("\r\n\r\n" + chosenPath + "\r\n\r\n")) << box(1).toStdString();
    EXPECT_FALSE(ProgressBarWindow::isShown());
    EXPECT_FALSE(app::SilentUpdate);

    // A place that cannot be written: the error says so and where the package stays; nothing is replaced.
    dialogs.messages.clear();
    dialogs.questionsAnswerNo = true;  // no error report
    dialogs.answers.enqueue(ResultYes);
    // The folder does not exist, so the save fails after the download has succeeded.
    chosenPath = target.path() + "/no such folder/Update.exe";
    check->menuHelpCheckUpdates_Click();
    expectPackageKeptAfterAFailedSave(package);

    // Cancelling the Save dialog keeps nothing.
    dialogs.messages.clear();
    dialogs.answers.enqueue(ResultYes);
    chosenPath.clear();
    check->menuHelpCheckUpdates_Click();
    EXPECT_EQ(dialogs.messages.size(), 1);
}

// The download's gauge and first line follow the bytes received with one percentage, as the status bar does in a
// silent check: whenever either is painted, the gauge's value, its own text and the line's percentage agree, from
// the 0 the download starts at on.
TEST_F(UpdateCheckTest, TheDownloadsGaugeAndFirstLineShowOnePercentageAtEveryStep) {
    offer("Quillmar,2,10,0,Quillmar-2.10.0.exe");
    const QByteArray packagePath = "/downloads/Quillmar-2.10.0.exe";
    qmtest::HttpAnswer package;
    package.body = QByteArray(400'000, 'P');
    package.pieceBytes = 50'000;
    package.pieceDelayMs = 5;
    server.answer("HEAD", packagePath, {});
    // The 400000 bytes come in eight pieces of 50000, 5 ms apart, so the gauge can show values
    // between 0 and 100.
    server.answer("GET", packagePath, package);
    QTemporaryDir target;
    chosenPath = target.path() + "/Update.exe";
    dialogs.questionsAnswerNo = false;
    dialogs.answers.enqueue(ResultYes);

    qmtest::ProgressWatch watch;
    check->menuHelpCheckUpdates_Click();

    EXPECT_EQ(QFileInfo(chosenPath).size(), package.body.size());
    QList<int> packageSteps;
    for (const qmtest::ProgressWatch::Seen& seen : watch.seen) {
        SCOPED_TRACE(seen.firstLine.toStdString());
        EXPECT_EQ(qmtest::ProgressWatch::percentIn(seen.gaugeText), seen.value);
        EXPECT_EQ(qmtest::ProgressWatch::percentIn(seen.firstLine), seen.value);
        // The version file's progress is seen too. Only lines starting with text 2229 belong to
        // the package, and a value painted several times in a row is kept once.
        if (seen.firstLine.startsWith(LoadResString(2229)) && (packageSteps.isEmpty() || packageSteps.last() != seen.value))
            packageSteps << seen.value;
    }
    ASSERT_FALSE(packageSteps.isEmpty());
    EXPECT_EQ(packageSteps.first(), 0);
    // Equal neighbours are already gone, so sorted here means that the percentage only rises.
    EXPECT_TRUE(std::is_sorted(packageSteps.cbegin(), packageSteps.cend()));
}

TEST_F(UpdateCheckTest, BadAnswersAreReportedAndNothingIsRecordedOrDownloaded) {
    // Read after the fixture has set the language. The same head stands before the failures of all
    // three cases, also the refused package name.
    const QString versionError = LoadResString(2202) + ":\r\n\r\n";
    const struct Case {
        const char* record;  // nullptr: no version file on the server
        bool answerYes;
        const char* shows;   // after the version-file error's head
        // True when the version file was read and compared, even if the package then fails: the
        // refused name still leaves a recorded check.
        bool recorded;
        bool packageAsked;
    } cases[] = {
        {nullptr, false, "The update server answered\r\n\r\nHTTP/1.1 404 Not Found", false, false},
        // Another program's record is not taken for ours.
        {"Other,9,9,9,Other.zip", false, "It holds no entry for Quillmar.", false, false},
        // A package name that is not one plain file name is never asked for.
        {"Quillmar,2,10,0,../../evil.zip", true, "The update server answered\r\n\r\nPackage name refused: ../../evil.zip",
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record ? c.record : "none");
        SaveSetting(QStringLiteral("AppLastUpdateCheck"), QStringLiteral("0"));
        dialogs.messages.clear();
        server.requests.clear();
        if (c.record) offer(c.record);
        else server.answer("HEAD", kVersionPath, failing(404, "Not Found"));
        if (c.answerYes) {
            dialogs.questionsAnswerNo = false;
            dialogs.answers.enqueue(ResultYes);
        }
        check->menuHelpCheckUpdates_Click();
        dialogs.questionsAnswerNo = true;
        ASSERT_FALSE(dialogs.messages.isEmpty());
        // The refused package shows two boxes, first the offer and then the error, so the last one
        // is compared.
        const QString shown = dialogs.messages.last().text;
        EXPECT_TRUE(shown.startsWith(versionError + QString::fromUtf8(c.shows))) << shown.toStdString();
        EXPECT_EQ(lastCheck() != "0", c.recorded);
        // The refused name must not reach the server at all, not even in a HEAD, so every
        // request's path is searched.
        EXPECT_EQ(std::any_of(server.requests.cbegin(), server.requests.cend(),
                              [](const auto& r) { return r.path.startsWith("/downloads/"); }),
                  c.packageAsked);
    }
    // Silent, nothing of that is shown.
    dialogs.messages.clear();
    app::SilentUpdate = true;
    server.answer("HEAD", kVersionPath, failing(404, "Not Found"));
    check->menuHelpCheckUpdates_Click();
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(UpdateCheckTest, AVersionBeyond32BitsIsAnErrorAndNothingIsRecorded) {
    // By the weights that make 2.9.183 into 20090183, 300.0.0 would be 3000000000, above the
    // 2147483647 of a signed 32-bit number. The check reports an overflow instead of comparing a
    // wrapped value.
    offer("Quillmar,300,0,0,Q.zip");
    check->menuHelpCheckUpdates_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(box(0).startsWith("Overflow")) << box(0).toStdString();
    EXPECT_EQ(lastCheck(), "none");
    EXPECT_FALSE(ProgressBarWindow::isShown());
}

TEST_F(UpdateCheckTest, AServerThatIsNotSafeToAskIsNotAsked) {
    const struct Case {
        const char* setting;
        const char* box;
    } cases[] = {{"", "No update server is set."},
                 {"http://updates.example", "The update server address http://updates.example cannot be used."}};
    for (const Case& c : cases) {
        dialogs.messages.clear();
        SaveSetting(kUpdateServerKey, QString::fromUtf8(c.setting));
        check->menuHelpCheckUpdates_Click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(box(0).startsWith(QString::fromUtf8(c.box))) << box(0).toStdString();
        app::SilentUpdate = true;
        check->menuHelpCheckUpdates_Click();
        app::SilentUpdate = false;
        EXPECT_EQ(dialogs.messages.size(), 1);
    }
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(lastCheck(), "none");
}

TEST_F(UpdateCheckTest, ASecondCheckWhileOneRunsIsIgnored) {
    qmtest::HttpAnswer slow;
    slow.body = "Quillmar,2,9,183,Q.zip\r\n" + QByteArray(200, ' ');
    // 224 bytes in pieces of 20 make 12 pieces, 10 ms apart, so the check takes about 120 ms and
    // the timer at 30 ms falls within it.
    slow.pieceBytes = 20;
    slow.pieceDelayMs = 10;
    server.answer("HEAD", kVersionPath, {});
    server.answer("GET", kVersionPath, slow);
    int secondRan = 0;
    // The timer can fire only because the first click runs events while it waits for the transfer.
    // The second click is then made from inside the first.
    QTimer::singleShot(30, [&] {
        check->menuHelpCheckUpdates_Click();
        ++secondRan;
    });
    check->menuHelpCheckUpdates_Click();
    // Shows that the second click came during the first and returned; no events are run after it.
    EXPECT_EQ(secondRan, 1);
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(UpdateCheckTest, TheStartChecksWhenDueAndRemindsWhenOverdue) {
    const qint64 today = dayNumber(kToday);
    // Read the rows in pairs around a limit. At an interval of 14 days, 13 days are not due, 69
    // are due without a reminder and 70, five intervals, bring one. At an interval of 0 the
    // reminder starts at 30 days. A last check of 0 brings no reminder at 14, but at 0 it does,
    // with 0 days and without the line about the last check.
    const struct Case {
        const char* interval;
        qint64 last;  // day number; 0: none recorded
        bool serverAnswers;
        bool asked;
        const char* reminder;  // nullptr: none
    } cases[] = {
        {"14", today - 13, false, false, nullptr},
        {"14", today - 69, false, true, nullptr},
        {"14", today - 70, false, true, "No check for updates has succeeded for 70 days.\r\nThe last successful check was on"},
        {"14", 0, false, true, nullptr},
        {"0", today - 29, false, true, nullptr},
        {"0", today - 30, false, true, "No check for updates has succeeded for 30 days.\r\nThe last"},
        {"0", 0, false, true, "No check for updates has succeeded for 0 days.\r\n\r\nCheck"},
        // A negative interval checks at every start and never reminds.
        {"-3", today - 400, false, true, nullptr},
        {"-3", today, false, true, nullptr},
        // A check that succeeds records today: no reminder in the same start.
        {"14", today - 100, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.interval).arg(c.last).toStdString());
        dialogs.messages.clear();
        server.requests.clear();
        SaveSetting(QStringLiteral("AppUpdateCheckEveryxDays"), QString::fromUtf8(c.interval));
        SaveSetting(QStringLiteral("AppLastUpdateCheck"), QString::number(c.last));
        // A server that answers offers the version in use, so the check succeeds; otherwise a 500
        // to the HEAD makes it fail and leaves the old day in place.
        if (c.serverAnswers) offer("Quillmar,2,9,183,Q.zip");
        else server.answer("HEAD", kVersionPath, failing(500, "Server Error"));
        // The caller sets this flag before the call, and CheckForUpdatesIfDue clears it on its way
        // out, also when no check was due, as in the first row.
        app::SilentUpdate = true;
        check->CheckForUpdatesIfDue();
        EXPECT_FALSE(app::SilentUpdate);
        EXPECT_EQ(!server.requests.isEmpty(), c.asked);
        if (!c.reminder) {
            EXPECT_TRUE(dialogs.messages.isEmpty()) << box(0).toStdString();
            continue;
        }
        // A failed silent check shows no box of its own, so the single box is the reminder.
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(box(0).startsWith(QString::fromUtf8(c.reminder))) << box(0).toStdString();
        EXPECT_TRUE(box(0).endsWith("\"Help - Check for Updates\".\r\n")) << box(0).toStdString();
        EXPECT_EQ(dialogs.messages.at(0).title, "Quillmar");
    }
}

}  // namespace

namespace {

TEST_F(UpdateCheckTest, TransferFailuresAreToldByTheirKind) {
    const struct Case {
        const char* name;
        // Brings about the failure on the running fixture. What it changes must be undone after
        // the click, or the next case would inherit it.
        std::function<void(UpdateCheckTest&)> arrange;
        const char* shows;
    } cases[] = {
        {"no connection", [](UpdateCheckTest& t) { t.check->transfer().isInternetConnected = [] { return false; }; },
         "The version information could not be read:\r\n\r\nThere is no Internet connection.\r\n"},
        {"refused",
         [](UpdateCheckTest&) {
             // Nothing listens on this port, so Qt's ConnectionRefusedError, 1, gives 12000 + 1 =
             // 12001 in the box.
             SaveSetting(kUpdateServerKey,
                         QStringLiteral("http://127.0.0.1:%1").arg(qmtest::LoopbackHttpServer::closedPort()));
         },
         "The version information could not be read:\r\n\r\nThe connection to the update server failed.\r\n\r\n(12001: "},
        {"package missing",
         [](UpdateCheckTest& t) {
             // The server has no such package, so the version check succeeds and the download gets
             // 404.
             t.offer("Quillmar,2,10,0,Q.zip");
             t.dialogs.questionsAnswerNo = false;
             t.dialogs.answers.enqueue(ResultYes);
         },
         "The update could not be downloaded:\r\n\r\nHTTP/1.1 404 Not Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        c.arrange(*this);
        check->menuHelpCheckUpdates_Click();
        dialogs.questionsAnswerNo = true;
        check->transfer().isInternetConnected = [] { return true; };
        SaveSetting(kUpdateServerKey, server.base().toString());
        ASSERT_FALSE(dialogs.messages.isEmpty());
        EXPECT_TRUE(dialogs.messages.last().text.startsWith(QString::fromUtf8(c.shows)))
            << dialogs.messages.last().text.toStdString();
        EXPECT_EQ(dialogs.messages.last().title, "Check for Updates");  // error number 0: no report offered
    }
}

}  // namespace

namespace {

// What a user meets in normal use: a server that compresses, answers without a size, ends its lines with CR
// alone, cannot be reached, answers without this program's record or with something that is no version file.
// Each is a plain message (no report offered); in the silent check at start-up one log line and nothing else.
TEST_F(UpdateCheckTest, ExpectedConditionsGetAPlainMessageOrInTheSilentCheckALogLine) {
    const QString versionError = LoadResString(2202) + ":\r\n\r\n";
    // The text by which a box offers an error report; the boxes for expected conditions must not
    // contain it.
    const QString reportQuestion = LoadResString(9900);
    const auto version = [](const QByteArray& end) { return "! versions" + end + "Quillmar,2,9,183,Q.zip" + end; };
    // Takes the answer by value, as it sets the status to 206 on it. The boxes that quote the
    // header then show "HTTP/1.1 206 Partial Content".
    const auto serve = [](UpdateCheckTest& t, qmtest::HttpAnswer get) {
        t.server.answer("HEAD", kVersionPath, {});
        get.status = 206;
        get.reason = "Partial Content";
        t.server.answer("GET", kVersionPath, get);
    };
    const struct Case {
        const char* name;
        std::function<void(UpdateCheckTest&)> arrange;
        QString shows;  // empty: the check succeeds (the same version: "You have the latest version.")
    } cases[] = {
        {"a server that compresses what the client accepts",
         [&](UpdateCheckTest& t) {
             qmtest::HttpAnswer get;
             get.body = version("\r\n");
             get.compressWhenAccepted = true;
             serve(t, get);
         },
         {}},
        {"a body without a size",
         [&](UpdateCheckTest& t) {
             qmtest::HttpAnswer get;
             get.body = version("\r\n");
             get.chunked = true;
             serve(t, get);
         },
         {}},
        {"lines ending in CR alone", [&](UpdateCheckTest& t) { t.server.serveFile(kVersionPath, version("\r")); }, {}},
        {"an unreachable server",
         [](UpdateCheckTest&) {
             SaveSetting(kUpdateServerKey,
                         QStringLiteral("http://127.0.0.1:%1").arg(qmtest::LoopbackHttpServer::closedPort()));
         },
         versionError + "The connection to the update server failed.\r\n\r\n(12001: "},
        {"no Internet connection",
         [](UpdateCheckTest& t) { t.check->transfer().isInternetConnected = [] { return false; }; },
         versionError + "There is no Internet connection."},
        {"an answer 206 without this program's record",
         [](UpdateCheckTest& t) { t.offer("Other,9,9,9,Other.zip"); }, versionError + "It holds no entry for Quillmar."},
        {"a file compressed although asked for as it is",
         [&](UpdateCheckTest& t) {
             qmtest::HttpAnswer get;
             get.body = version("\r\n");
             get.compressAlways = true;
             serve(t, get);
         },
         versionError + "The update server answered\r\n\r\nHTTP/1.1 206 Partial Content\r\n\r\n(12399: The file was sent compressed"},
        {"a body without a size beyond the version file's limit",
         [&](UpdateCheckTest& t) {
             qmtest::HttpAnswer get;
             // The record itself is there, but the 70000 spaces take the body over 65536 bytes.
             // Chunked, it announces no size, so the limit is met only while reading.
             get.body = version("\r\n") + QByteArray(70000, ' ');
             get.chunked = true;
             serve(t, get);
         },
         versionError + "The update server answered\r\n\r\nHTTP/1.1 206 Partial Content\r\n\r\n"
                        "(12399: The file is larger than allowed (65536 bytes).)"},
        {"a version beyond 32 bits", [](UpdateCheckTest& t) { t.offer("Quillmar,300,0,0,Q.zip"); }, "Overflow"},
    };
    for (const Case& c : cases) {
        // Each case is arranged anew for both modes, as the settings and the connection check are
        // restored after each click.
        for (const bool silent : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (silent ? ", silent" : ""));
            dialogs.messages.clear();
            log.lines.clear();
            SaveSetting(QStringLiteral("AppLastUpdateCheck"), QStringLiteral("0"));
            c.arrange(*this);
            app::SilentUpdate = silent;
            check->menuHelpCheckUpdates_Click();
            app::SilentUpdate = false;
            check->transfer().isInternetConnected = [] { return true; };
            SaveSetting(kUpdateServerKey, server.base().toString());
            EXPECT_FALSE(ProgressBarWindow::isShown());

            QStringList warnings;
            // Errors are gathered with the warnings, so a condition logged as an error fails the
            // comparison with "! WARNING: " below.
            for (const QString& line : log.lines)
                if (line.startsWith("! WARNING: ") || line.startsWith("! ERROR: ")) warnings << line;
            if (c.shows.isEmpty()) {
                EXPECT_EQ(lastCheck(), QString::number(dayNumber(kToday)));
                EXPECT_TRUE(warnings.isEmpty()) << warnings.join('|').toStdString();
                EXPECT_EQ(dialogs.messages.size(), silent ? 0 : 1);
                if (!silent) {
                    EXPECT_TRUE(box(0).startsWith("You have the latest version.")) << box(0).toStdString();
                }
                continue;
            }
            EXPECT_EQ(lastCheck(), "0");
            const QString& expected = c.shows;
            if (silent) {
                EXPECT_TRUE(dialogs.messages.isEmpty()) << box(0).toStdString();
                ASSERT_EQ(warnings.size(), 1) << warnings.join('|').toStdString();
                // The message on one line.
                QString oneLine = expected;
                // The double line break goes first; the other way round it would become two
                // spaces. trimmed() takes off the blank after "(12001:" where the expected text
                // ends.
                oneLine.replace("\r\n\r\n", " ").replace("\r\n", " ");
                EXPECT_TRUE(warnings.at(0).startsWith("! WARNING: Check for Updates - " + oneLine.trimmed()))
                    << warnings.at(0).toStdString();
                continue;
            }
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_TRUE(box(0).startsWith(expected)) << box(0).toStdString();
            EXPECT_FALSE(box(0).contains(reportQuestion)) << box(0).toStdString();
            EXPECT_EQ(dialogs.messages.at(0).style, box::Exclamation | box::OkOnly);
            EXPECT_TRUE(dialogs.messages.at(0).title.startsWith("Check for Updates"));
        }
    }
}

// Every box of the check, result or question, opens after its progress window has gone: none opens under it.
TEST_F(UpdateCheckTest, NoBoxOpensWhileTheProgressWindowIsUp) {
    QList<bool> progressAtBox;
    // The callback notes for each box whether the progress window is shown at that moment; after
    // the click it would be too late to tell.
    dialogs.onMessage = [&](const qmtest::RecordingDialogs::Message&) {
        progressAtBox.append(ProgressBarWindow::isShown());
    };
    const struct Case {
        const char* name;
        std::function<void(UpdateCheckTest&)> arrange;
    } cases[] = {
        {"no version file", [](UpdateCheckTest& t) { t.server.answer("HEAD", kVersionPath, failing(404, "Not Found")); }},
        {"no record of this program", [](UpdateCheckTest& t) { t.offer("Other,9,9,9,Other.zip"); }},
        {"a version beyond 32 bits", [](UpdateCheckTest& t) { t.offer("Quillmar,300,0,0,Q.zip"); }},
        {"up to date", [](UpdateCheckTest& t) { t.offer("Quillmar,2,9,183,Q.zip"); }},
        {"a package name refused",
         [](UpdateCheckTest& t) {
             t.offer("Quillmar,2,10,0,../../evil.zip");
             t.dialogs.answers.enqueue(ResultYes);
         }},
        {"a package missing",
         [](UpdateCheckTest& t) {
             t.offer("Quillmar,2,10,0,Q.zip");
             t.dialogs.answers.enqueue(ResultYes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        progressAtBox.clear();
        dialogs.messages.clear();
        // An unused Yes from an earlier case must not answer a question in this one.
        dialogs.answers.clear();
        c.arrange(*this);
        check->menuHelpCheckUpdates_Click();
        ASSERT_FALSE(progressAtBox.isEmpty());
        EXPECT_FALSE(progressAtBox.contains(true));
    }
}

// A disk that fills up while the package is saved: the box of a place that cannot be written, the earlier file of
// the chosen name as it was, and the package kept where the box says.
TEST_F(UpdateCheckTest, AFullDiskAtTheSaveKeepsTheEarlierFileAndThePackage) {
    QTemporaryDir target;
    const QByteArray package = offerPackageOverAnOldFile(target);
    // Only the chosen folder's disk is full: the download goes through.
    struct Disks {
        // Holds the maker that was in force and puts it back at the end of the test, also when an
        // assertion returns early. setWriteFileMaker gives back the one it replaces.
        WriteFileMaker previous;
        ~Disks() { setWriteFileMaker(std::move(previous)); }
    } disks{setWriteFileMaker([full = target.path()](const QString& path) -> std::unique_ptr<QFile> {
        // Only the start of the path is compared, so a partial file in the chosen folder is
        // limited too. 1000 of the package's 70000 bytes fit.
        if (path.startsWith(full)) return std::make_unique<qmtest::FullDiskFile>(path, 1000);
        return std::make_unique<QFile>(path);
    })};
    // Only the offer gets this Yes; the fixture's No answers what the failure box asks.
    dialogs.answers.enqueue(ResultYes);
    check->menuHelpCheckUpdates_Click();

    expectPackageKeptAfterAFailedSave(package);
    QFile old(chosenPath);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Update.exe"});
}

// Cancel at the package download's first advance: nothing of the package is fetched, the file where the user
// would have saved it keeps what it held, and no box follows.
TEST_F(UpdateCheckTest, CancelAtTheDownloadsFirstAdvanceFetchesNothingMore) {
    QTemporaryDir target;
    offerPackageOverAnOldFile(target);
    dialogs.questionsAnswerNo = false;
    // run queues its Yes itself, so the offer is accepted whenever the helper starts the job. Its
    // two parameters are unused, as the check shows its progress in its own window.
    const qmtest::CancelAtFirstAdvance download{
        .job = "update download",
        .run = [&](qmtest::RecordingProgress&,
                   const std::function<void()>&) {
            dialogs.answers.enqueue(ResultYes);
            check->menuHelpCheckUpdates_Click();
        },
        .asked = [&] { return qint64(server.requests.size()); },
        .file = [&] {
            // A file that cannot be opened gives an empty array, which does not equal "old", so a
            // deleted file is noticed as well.
            QFile f(chosenPath);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        },
        .fileAfter = "old",
        .cancelInStart = 2};  // the version file's progress comes first
    expectCancelAtFirstAdvance(download, dialogs);
    // Not even the HEAD for the package has gone out, and with an empty proposedNames the Save
    // dialog was not reached.
    EXPECT_EQ(paths().filter("/downloads/"), QStringList());
    EXPECT_TRUE(proposedNames.isEmpty());
}

}  // namespace
