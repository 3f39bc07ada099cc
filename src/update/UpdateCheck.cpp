/*
 * Asks a server for the latest version and, if the user agrees, downloads the package and saves it
 * where the user chooses. CheckForUpdatesIfDue decides by date whether to call
 * menuHelpCheckUpdates_Click, which admits one check at a time and handles the errors that leave
 * check(). check() uses one HttpTransfer twice, first for the version file and then for the
 * package. The shared flag app::SilentUpdate decides whether progress and failures go to the
 * status bar and the log or to a window and boxes, so it has to be set before a check begins.
 */
#include "update/UpdateCheck.h"

#include "frame/core/AppVersion.h"
#include "frame/core/ByteText.h"
#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/core/LogSink.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/core/QmError.h"
#include "frame/core/Rounding.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "frame/core/StartupLog.h"
#include "update/UpdateFormats.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QScopedValueRollback>
#include <QTemporaryDir>

#include <optional>

namespace qm {

namespace {

void startupTrace(const QString& line) {
    if (app::StartupLogging) WriteStartupLog(line);
}
// The first decimal digit decides: 200 and 206 pass, while 18 (cancelled), 404, 12399 and 15001 do
// not.
bool isSuccess(qint32 status) { return QString::number(status).startsWith(QLatin1Char('2')); }

// Errors the check meets in normal use rather than faults of the program: a file that cannot be written or read
// (a full disk) and version numbers of the server's beyond 32 bits.
bool isConditionOfUse(const QmError& e) { return e.number() == err::FileNotFound || e.number() == err::Overflow; }

// The version-file error: text 2202, then what went wrong.
QString versionFileError(const QString& detail) { return LoadResString(2202) + QLatin1Char(':') + kCrLf + kCrLf + detail; }

// How far a download has come, in the status bar and in the progress window alike: the prefix, the percentage
// (none while the size is unknown) and the transfer's text.
QString progressLine(const QString& prefix, int percent, const QString& text) {
    // With 42 the line reads prefix, "42% ", then the text in brackets; a negative percentage
    // leaves only the prefix and the brackets.
    const QString share = percent < 0 ? QString() : QString::number(percent) + QStringLiteral("% ");
    return prefix + share + QLatin1Char('(') + text + QLatin1Char(')');
}

// Progress in status-bar panel 1: the first line only, and no Cancel.
class PanelProgress final : public JobProgress {
public:
    explicit PanelProgress(const UpdateUi& ui) : ui_(ui) {}
    void start(const QString&, const QString&, Cancel) override {}
    // The percentage can be ignored because DownloadLine has already written it into the text.
    void advance(int, const QString& firstLine) override {
        if (ui_.setPanel1) ui_.setPanel1(firstLine);
    }
    bool cancelled() const override { return false; }
    void close() override {}

private:
    // A reference to the callbacks held by UpdateCheck, so this object must not outlive it;
    // check() keeps it as a local.
    const UpdateUi& ui_;
};

// A download's lines on `shown`: `lineStart`, the percentage and the transfer's text. Only the progress window
// tells the start (0%); the panel keeps its text until the first bytes.
class DownloadLine final : public JobProgress {
public:
    DownloadLine(JobProgress& shown, QString lineStart, bool showsStart)
        : shown_(shown), lineStart_(std::move(lineStart)), showsStart_(showsStart) {}
    void start(const QString& caption, const QString& firstLine, Cancel cancel) override {
        shown_.start(caption, firstLine, cancel);
    }
    // The transfer's start comes without text.
    void advance(int percent, const QString& text) override {
        // An empty text marks the start. It does not go through progressLine, which would add an
        // empty pair of brackets.
        if (!text.isEmpty()) shown_.advance(percent, progressLine(lineStart_, percent, text));
        else if (showsStart_) shown_.advance(percent, lineStart_ + QStringLiteral("0%"));
    }
    bool cancelled() const override { return shown_.cancelled(); }
    void close() override { shown_.close(); }

private:
    JobProgress& shown_;
    QString lineStart_;
    bool showsStart_;
};

// Does nothing when no progress window is loaded, so a silent check can't bring one up by this
// route.
void setSecondLine(const QString& text) {
    if (ProgressBarWindow* w = ProgressBarWindow::loaded()) w->label[1]->setText(text);
}
}  // namespace

UpdateCheck::UpdateCheck(UpdateUi ui)
    : ownVersion(kAppVersionNumber), ui_(std::move(ui)), transfer_(std::make_unique<HttpTransfer>()) {
    // The lambda uses `this`, so this object must stay where it is while the transfer lives. With
    // the transfer as context object the connection ends together with it.
    QObject::connect(transfer_.get(), &HttpTransfer::StateChanged, transfer_.get(),
                     [this](int state) { Inet1_StateChanged(state); });
}

// Called while RetrieveFile lets events run. Error (11) and ResponseCompleted (12) lie outside the
// range 1 to 10 that stateText covers, so they leave the line as it is.
void UpdateCheck::Inet1_StateChanged(int state) {
    // The error text and its clearing are kept by the transfer itself.
    if (state < transfer::ResolvingHost || state > transfer::Disconnected) return;
    ProgressBarWindow* window = ProgressBarWindow::loaded();
    // A silent check starts no progress window. The one loaded here for the state text is noted in
    // the flag, so that closeCheckWindow knows it may close it.
    if (!window && app::SilentUpdate) {
        window = ProgressBarWindow::instance();
        loadedHiddenWindow_ = true;
    }
    if (window) window->label[1]->setText(transfer::stateText(state));
}

UpdateCheck::~UpdateCheck() = default;

QString UpdateCheck::title() const { return RemoveMenuControlChars(ui_.menuCaption ? ui_.menuCaption() : QString()); }

void UpdateCheck::menuHelpCheckUpdates_Click() {
    // One check at a time: a second would spoil the transfer of the first.
    if (running_) {
        debugTrace(QStringLiteral("! Update check already running; the new request is ignored"));
        return;
    }
    // Downloads and boxes let events run, so the menu can be clicked again during a check. The
    // guard puts running_ back on every way out, an exception included.
    const QScopedValueRollback guard(running_, true);
    try {
        check();
    } catch (const QmError& e) {
        const bool expected = isConditionOfUse(e);
        closeCheckWindow();  // before the box that says why the check ended
        // In a silent check an expected error goes to the log only, with its description cut at
        // the first tab. Any other error gets its box even then.
        if (expected && app::SilentUpdate)
            reportFailure(e.description().section(QLatin1Char('\t'), 0, 0));
        else
            ShowErrorMsg(ui_.owner ? ui_.owner() : nullptr, e, title(), u"menuHelpCheckUpdates", {}, expected);
        // The error may have left check() with a progress text still in the panel.
        if (app::SilentUpdate && ui_.setPanel1) ui_.setPanel1(QString());
    }
}

// progress_ is first filled by check() after its server and connection tests. Until then a loaded
// window is closed directly.
void UpdateCheck::closeProgressWindow() {
    if (progress_) progress_->close();
    else ProgressBarWindow::closeIfLoaded();
}

void UpdateCheck::closeCheckWindow() {
    // The silent check closes only the window it loaded unseen: a shown one belongs to a job the user started.
    if (!app::SilentUpdate || (loadedHiddenWindow_ && !ProgressBarWindow::isShown())) closeProgressWindow();
    // Cleared even when the window was left open, so that a later check does not take it for one
    // it loaded itself.
    loadedHiddenWindow_ = false;
}

// `cancelled` only adds the log line. check() also passes true after a failure, and when a silent
// check finds nothing newer.
void UpdateCheck::cleanUp(bool cancelled) {
    if (cancelled) debugTrace(QStringLiteral("! Update cancelled"));
    closeCheckWindow();
    if (app::SilentUpdate && ui_.setPanel1) ui_.setPanel1(QString());
}

QString UpdateCheck::transferErrorText(bool package, qint32 status, const QString& header) const {
    const bool debug = app::DebugMode || app::VerboseDebugMode;
    // Outside the debug modes only the first line is shown, such as "HTTP/1.1 404 Not Found".
    const QString headerShown = debug ? header : firstHeaderLine(header);
    const QString tagShown = transfer_->Tag.isEmpty() ? QString() : QLatin1Char('(') + transfer_->Tag + QLatin1Char(')');
    if (!package) {
        // The ranges overlap, so the order of these tests matters: 15001 is also above 12001, and
        // 12399 is also a transport error number. Thus 404 reaches the last line and shows the
        // header, 12399 shows header and Tag, and 12003 shows the Tag alone.
        if (status >= transfer::NoConnection) return versionFileError(LoadResString(2243) + kCrLf);
        // The server answered, with something that is no version file.
        if (status == transfer::UnusableAnswer)
            return versionFileError(LoadResString(2203) + kCrLf + kCrLf + headerShown + kCrLf + kCrLf + tagShown);
        if (status >= transfer::NetworkErrorBase + 1) return versionFileError(LoadResString(2239) + kCrLf + kCrLf + tagShown);
        return versionFileError(LoadResString(2203) + kCrLf + kCrLf + headerShown);
    }
    QString text = LoadResString(2213) + QLatin1Char(':') + kCrLf + kCrLf;
    // Numbers below 12001 are the HTTP codes, told by their header. 12399 has to be caught before
    // the last branch, which puts the remaining numbers down to the connection.
    if (status < transfer::NetworkErrorBase + 1)
        text += headerShown;
    else if (status == transfer::UnusableAnswer)
        text += headerShown + kCrLf + kCrLf + tagShown;
    else
        text += QStringLiteral("Check Internet connection") + kCrLf + kCrLf + QLatin1Char('(') + transfer_->Tag +
                QLatin1Char(')');
    if (status > 35749 && status < 35805) text += kCrLf + kCrLf + QStringLiteral("HTTP Header: ") + header;
    return text;
}

void UpdateCheck::reportFailure(const QString& text) {
    if (app::SilentUpdate) {
        // Nothing shown at start-up: the line says what went wrong, for whoever reads the log.
        QStringList parts = textLines(text);
        // The error texts set their parts apart with blank lines; without these empty entries the
        // joined log line has single spaces between the parts.
        parts.removeAll(QString());
        WriteLogFile(QStringLiteral("! WARNING: ") + title() + QStringLiteral(" - ") +
                     singleLineText(parts.join(QLatin1Char(' '))));
        return;
    }
    // The failure ends the check: its progress window goes before the box.
    closeProgressWindow();
    bool expected = true;  // no error report: the server, the connection or the disk failed, not the program
    ShowErrorMsg(ui_.owner ? ui_.owner() : nullptr, 0, text, title(), QString(), expected);
}

void UpdateCheck::check() {
    QWidget* owner = ui_.owner ? ui_.owner() : nullptr;
    // Keeps the mode the check began in. app::SilentUpdate itself is cleared before the package
    // download, and from there on reportFailure and cleanUp, which read the flag, act as in a
    // check started by hand.
    const bool silent = app::SilentUpdate;
    QString why;
    const QString serverSetting = GetSetting(kUpdateServerKey, QString());
    const QUrl server = usableServerUrl(serverSetting, &why);
    if (!server.isValid()) {
        debugTrace(QStringLiteral("! Update check: ") + why);
        if (!silent)
            MsgBoxApi(owner,
                      serverSetting.trimmed().isEmpty() ? LoadResString(2244)
                                                        : LoadResString(2245).replace(QStringLiteral("%%"), serverSetting),
                      box::Information, title());
        return;
    }
    debugTrace(QStringLiteral("! Update check started"));
    // RetrieveFile tests the connection too. Testing here ends a silent check before a temporary
    // folder is made or the panel changes, and tells the start-up log why. An empty function
    // counts as connected.
    if (silent && !(transfer_->isInternetConnected ? transfer_->isInternetConnected() : true)) {
        startupTrace(QStringLiteral("Error: No Internet connection"));
        debugTrace(QStringLiteral("! Error: No Internet connection"));
        reportFailure(transferErrorText(false, transfer::NoConnection, QString()));
        cleanUp(true);
        return;
    }
    // Downloads go into a folder of this check's own, removed when it ends.
    QTemporaryDir folder;
    if (!folder.isValid()) raiseError(err::FileNotFound, QStringLiteral("No temporary folder: ") + folder.errorString());

    // A member and not a local, so that the handler in menuHelpCheckUpdates_Click can still close
    // the window after an error has left check().
    progress_ = newJobProgress(owner, ui_.icon);
    PanelProgress panel(ui_);
    // Holds a reference to `panel` or to *progress_. Declared after `panel`, it is destroyed
    // before it.
    std::optional<DownloadLine> progress;
    if (silent) {
        if (ui_.setPanel1) ui_.setPanel1(LoadResString(2200) + kEllipsis);
        // Behind the text the panel has.
        progress.emplace(panel, ui_.panel1 ? ui_.panel1() : QString(), false);
    } else {
        progress_->start(LoadResString(2200) + kEllipsis, LoadResString(2201) + kEllipsis);
        progress.emplace(*progress_, LoadResString(2201) + kEllipsis, true);
    }
    const QString versionFile = app::AppTitle + QStringLiteral("LatestVersion.txt");
    const QUrl versionUrl = serverFileUrl(server, QStringLiteral("versioncheck"), versionFile);
    debugTrace(QStringLiteral("! Retrieving Version Info file: ") + versionFile);
    debugTrace(QStringLiteral("! File URL: ") + versionUrl.toDisplayString());
    QString header;
    // The file is stored under the last part of the address's path and read below as
    // `versionFile`, so the address must end in that name.
    const qint32 status = transfer_->RetrieveFile(versionUrl, folder.path(), header, &*progress, kMaxVersionFileBytes);
    if (!isSuccess(status)) {
        if (!header.isEmpty()) debugTrace(QStringLiteral("! Error: ") + header);
        // A cancelled download is no success either, but the user knows about it and gets no
        // message.
        if (status != transfer::Cancelled) reportFailure(transferErrorText(false, status, header));
        cleanUp(true);
        return;
    }
    debugTrace(QStringLiteral("! Version File successfully downloaded"));
    const QStringList fields = readVersionInfo(folder.path() + QLatin1Char('/') + versionFile, app::AppTitle);
    if (fields.isEmpty()) {
        // Another program's record is no answer for this one.
        debugTrace(QStringLiteral("! Version file holds no record of ") + app::AppTitle);
        reportFailure(versionFileError(LoadResString(2246).replace(QStringLiteral("%%"), app::AppTitle)));
        cleanUp(true);
        return;
    }
    if (!silent) {
        setSecondLine(QString());
        if (progress_->cancelled()) return cleanUp(true);
    }
    // The beta's values stand five fields behind the release's. `offset` (0 or 5) later picks the
    // version digits and the package name, which is field 4 or field 9.
    const qint32 release = offeredVersionNumber(fields, 0);
    const qint32 beta = offeredVersionNumber(fields, 5);
    debugTrace(QStringLiteral("! Evaluating available versions: CurrentApp: %1, LatestRelease: %2, LatestBeta: %3")
              .arg(ownVersion)
              .arg(release)
              .arg(beta));
    int offset = 0;
    // The beta must be strictly higher: with release 120 and beta 120 the offset stays 0 and the
    // release is offered.
    if (app::UseBetaRelease && beta > release) {
        debugTrace(QStringLiteral("! Beta version is newer than Release version"));
        offset = 5;
    }
    const qint32 offered = offset ? beta : release;
    // Saved only after a usable version record was read, whichever version is newer. A failed or
    // cancelled attempt keeps the old day, so the check stays due, and CheckForUpdatesIfDue sees
    // the difference when it reads the day again.
    SaveSetting(keys::AppLastUpdateCheck.key(), QString::number(dayNumber(now().date())));

    QString first;
    if (ownVersion < offered) {
        first = LoadResString(2205);
        debugTrace(QStringLiteral("! Server version newer than current app"));
    } else if (ownVersion == offered) {
        debugTrace(QStringLiteral("! Server version same as current app"));
        // A silent check speaks up only for a higher server version; here and in the branch below
        // it ends without a box.
        if (silent) return cleanUp(true);
        first = LoadResString(2206);
    } else {
        debugTrace(QStringLiteral("! Current app newer than server version"));
        if (silent) return cleanUp(true);
        first = LoadResString(2207);
    }
    const QString message = first + kCrLf + kCrLf + LoadResString(2208).replace(QStringLiteral("%%"), fields.at(0)) +
                            QStringLiteral(" = v") + offeredVersionDigits(fields, offset) + kCrLf + kCrLf +
                            LoadResString(2209) + QStringLiteral(" = v") + app::AppVersionText + kCrLf + kCrLf;
    if (silent) {
        if (ui_.setPanel1) ui_.setPanel1(QString());
    } else {
        closeProgressWindow();
    }
    if (ownVersion == offered) {
        MsgBoxApi(owner, message, box::Information | box::OkOnly, title());
        debugTrace(QStringLiteral("! App is up to date, exiting cleanly..."));
        return cleanUp(false);
    }
    // 2210 goes with a newer server version, 2211 with an older one. The second comes up only in a
    // check by hand, since a silent one has returned above.
    const int question = ownVersion < offered ? 2210 : 2211;
    // Anything but Yes, closing the box included, ends the check with nothing downloaded.
    if (MsgBoxApi(owner, message + LoadResString(question), box::Exclamation | box::YesNoCancel, title()) != ResultYes)
        return cleanUp(true);

    // The package: always with the progress window.
    app::SilentUpdate = false;
    // After a check by hand this starts the same object a second time, closeProgressWindow having
    // ended the first; after a silent check it is the first start.
    progress_->start(LoadResString(2212) + kEllipsis, QString());
    if (progress_->cancelled()) return cleanUp(true);
    const QString package = fields.at(4 + offset);
    if (!isPlainPackageName(package)) {
        // A name with folders or odd characters could land anywhere: nothing is downloaded.
        debugTrace(QStringLiteral("! Package name refused: ") + package);
        reportFailure(versionFileError(LoadResString(2203) + kCrLf + kCrLf + QStringLiteral("Package name refused: ") +
                                       singleLineText(package)));
        return cleanUp(true);
    }
    const QUrl packageUrl = serverFileUrl(server, QStringLiteral("downloads"), package);
    debugTrace(QStringLiteral("! Retrieving update file: ") + package);
    debugTrace(QStringLiteral("! File URL: ") + packageUrl.toDisplayString());
    DownloadLine packageProgress(*progress_, LoadResString(2229), true);
    const qint32 packageStatus =
        transfer_->RetrieveFile(packageUrl, folder.path(), header, &packageProgress, kMaxPackageBytes);
    if (!isSuccess(packageStatus)) {
        if (packageStatus != transfer::Cancelled) reportFailure(transferErrorText(true, packageStatus, header));
        return cleanUp(true);
    }
    // RetrieveFile asks for a Cancel only while it waits for data, so one pressed during its last
    // steps is noticed here.
    if (progress_->cancelled()) return cleanUp(true);
    progress_->advance(JobProgress::kGaugeAsIs, LoadResString(2215) + kEllipsis);
    setSecondLine(QString());
    if (progress_->cancelled()) return cleanUp(true);
    progress_->advance(JobProgress::kGaugeAsIs, LoadResString(2218));
    closeProgressWindow();

    // Whatever kind of file it is, it is only saved where the user says; the program never runs it.
    const QString downloaded = folder.path() + QLatin1Char('/') + package;
    // For a package "setup.zip" the name proposed is "Update_setup.zip". Without a callback or a
    // choice the method returns, and the temporary folder goes with the download in it.
    const QString chosen = ui_.choosePackagePath ? ui_.choosePackagePath(QStringLiteral("Update_") + package) : QString();
    if (chosen.isEmpty()) return cleanUp(true);
    // A file of the chosen name is replaced only once the package is wholly in its place.
    try {
        QFile source(downloaded);
        if (!source.open(QIODevice::ReadOnly)) raiseFileError(source);
        WholeFileWriter target(chosen);
        // Copied in pieces of 1 << 20 bytes (1 MiB), so a large package is never held in memory
        // whole.
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(1 << 20);
            // An empty piece before the end means the read failed; without this test the loop
            // could go on forever.
            if (chunk.isEmpty()) raiseFileError(source);
            target.write(chunk);
        }
        target.commit();
    } catch (const QmError&) {
        // The folder holds the only copy of the download, so it must outlive this method; the
        // message names the path. FileNotFound makes isConditionOfUse count this as an expected
        // error.
        folder.setAutoRemove(false);
        raiseError(err::FileNotFound, QStringLiteral("The update could not be saved as %1. It stays in %2.")
                                          .arg(chosen, downloaded));
    }
    debugTrace(QStringLiteral("! Update package saved: ") + chosen);
    MsgBoxApi(owner,
              LoadResString(2219) + kCrLf + kCrLf + LoadResString(2220) + kCrLf + kCrLf + chosen + kCrLf + kCrLf +
                  LoadResString(2221) + kCrLf + kCrLf + LoadResString(2222),
              box::Information | box::OkOnly, title());
}

// Does not set app::SilentUpdate itself: the caller does so for a silent check. Both returns clear
// it, so that later checks from the menu show their window and boxes.
void UpdateCheck::CheckForUpdatesIfDue() {
    startupTrace(QStringLiteral("Checking for Updates..."));
    if (!usableServerUrl(GetSetting(kUpdateServerKey, QString())).isValid()) {
        // Nothing to ask and nothing to remind of.
        startupTrace(QStringLiteral("No update server set."));
        app::SilentUpdate = false;
        startupTrace(QStringLiteral("Update check done."));
        return;
    }
    const qint64 interval = keys::AppUpdateCheckEveryxDays.read();
    // A lambda because the day is read twice, before and after the check. The saved day counts
    // from its midnight.
    const auto lastCheck = [] {
        const qint64 day = keys::AppLastUpdateCheck.read();
        return std::pair{day, QDateTime(dateOfDayNumber(day), QTime(0, 0))};
    };
    auto [lastDay, last] = lastCheck();
    // Last checked on 1 March with an interval of 7, the check is due from 8 March, 00:00.
    const QDateTime due = last.addDays(interval);
    startupTrace(QStringLiteral("Last update check was on: ") + last.toString(QStringLiteral("dd/MM/yyyy")));
    startupTrace(QStringLiteral("Next update check due on: ") + due.toString(QStringLiteral("dd/MM/yyyy")));
    if (now() >= due) {
        startupTrace(QStringLiteral("Update check is due, running menuHelpCheckUpdates_Click..."));
        menuHelpCheckUpdates_Click();
    }
    // A check that got its answer has saved today's day, which moves the reminder into the future.
    // After a failed one the old day still counts.
    std::tie(lastDay, last) = lastCheck();
    const QDateTime current = now();
    const double daysSince = double(last.secsTo(current)) / 86400.0;
    // With an interval of 7 the reminder comes from day 35 after the last check, and only if a day
    // was ever saved. With an interval of 0 the first test adds no wait, and the 30 days decide.
    const bool reminder = current >= last.addDays(5 * interval) &&
                          ((interval == 0 && daysSince >= 30) || (interval > 0 && lastDay > 0));
    if (reminder) {
        // Without a saved day the count would run from whatever date day 0 stands for, so 0 is
        // shown and the line with the last date is left out below. Otherwise the fraction is
        // rounded: 36.4 days become 36.
        const qint64 days = lastDay > 0 ? roundHalfEven(daysSince) : 0;
        const QString menuPath = QLatin1Char('"') + RemoveMenuControlChars(ui_.helpMenuCaption ? ui_.helpMenuCaption() : QString()) +
                                 QStringLiteral(" - ") + title() + QLatin1Char('"');
        QString text = LoadResString(2235).replace(QStringLiteral("\u00A7\u00A7"), QString::number(days)) + kCrLf;
        if (lastDay > 0)
            text += LoadResString(2236).replace(QStringLiteral("%%"), QLocale().toString(last.date(), QLocale::LongFormat)) +
                    kCrLf;
        text += kCrLf + LoadResString(2237).replace(QStringLiteral("\u00A7\u00A7"), menuPath) + kCrLf;
        startupTrace(QStringLiteral("Showing user warning; no Update Checks for %1 days!").arg(days));
        MsgBoxApi(ui_.owner ? ui_.owner() : nullptr, text, box::OkOnly, app::AppTitle);
    }
    app::SilentUpdate = false;
    startupTrace(QStringLiteral("Update check done."));
}

}  // namespace qm
