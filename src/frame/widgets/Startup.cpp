/*
 * Takes the program from its command line to a shown main window. Main runs the steps in a fixed
 * order: log, hand-over to a running instance, error report, switches and settings, file checks,
 * language, window. The steps pass their results on through the app:: variables, so a step must
 * come after those whose values it reads. Main gives 0 when a running instance took over and no
 * value when the start is complete; a fatal error leaves through ShowFatalError, which ends the
 * process.
 */
#include "frame/widgets/Startup.h"
#include "frame/core/ByteText.h"

#include "frame/core/AppVersion.h"
#include "frame/core/DialogPresenter.h"
#include "frame/widgets/ErrorReport.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "frame/core/ShellHooks.h"
#include "frame/widgets/SingleInstance.h"
#include "frame/core/StartupLog.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QWidget>

#include <cstdlib>

namespace qm {

namespace {

struct QtLibrary {
    const char* file;
    const char* package;
};

// The package name is what the user is told to install when the file beside it is missing.
constexpr QtLibrary kQtLibraries[] = {
    {"libQt6Core.so.6", "libqt6core6"},
    {"libQt6Gui.so.6", "libqt6gui6"},
    {"libQt6Widgets.so.6", "libqt6widgets6"},
    {"libQt6Network.so.6", "libqt6network6"},
    {"libQt6SerialPort.so.6", "libqt6serialport6"},
    {"libQt6Svg.so.6", "libqt6svg6"},
};

// The plugin of the platform in use ("xcb" is libqxcb.so, "wayland" libqwayland-generic.so).
std::optional<RuntimeComponent> platformPlugin() {
    const QString platform = QGuiApplication::platformName();
    // Qt has no platform name before the application object exists; there is then no plugin to
    // check.
    if (platform.isEmpty()) return std::nullopt;
    const QString folder = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    const QStringList found = QDir(folder).entryList({QStringLiteral("libq%1*.so").arg(platform)}, QDir::Files);
    // With no match the plain name is still returned, for "xcb" libqxcb.so, so that
    // CheckOCXDependencies finds it missing and reports it.
    const QString file = found.isEmpty() ? QStringLiteral("libq%1.so").arg(platform) : found.first();
    return RuntimeComponent{folder + QLatin1Char('/') + file, QStringLiteral("libqt6gui6")};
}

void appendOnce(QStringList& list, const QString& text) {
    if (!list.contains(text)) list.append(text);
}

[[noreturn]] void endProgram(int exitCode) {
    shellHooks().endProgram(exitCode);
    // Ends the process without running destructors or atexit handlers, which also makes
    // [[noreturn]] hold.
    std::_Exit(exitCode);  // a replacement that came back
}
}  // namespace

// Leaves out the first argument, the program itself, and quotes words with a blank: {"qm", "-sd",
// "my file"} becomes -sd "my file".
QString CommandLineFromArguments(const QStringList& arguments) {
    QStringList words;
    for (const QString& a : arguments.mid(1))
        words.append(a.contains(QLatin1Char(' ')) ? QLatin1Char('"') + a + QLatin1Char('"') : a);
    return words.join(QLatin1Char(' '));
}

// Looks for the switch anywhere in the line and minds upper and lower case, unlike
// AllowsSecondInstance, which takes -M as well as -m.
bool HasSwitch(const QString& commandLine, QStringView switchText) { return commandLine.contains(switchText); }

bool AllowsSecondInstance(const QString& commandLine) { return commandLine.toLower().contains(u"-m"); }

void BeginStartupLog(const QString& commandLine) {
    app::StartupLogging = HasSwitch(commandLine, u"-sd");
    // Set before the heading below uses it; ApplyBetaBuild adds its ending later, so the heading
    // shows the version without it.
    app::AppVersionText = BaseVersionText();
    WriteStartupLog(QString(60, QLatin1Char('-')));
    WriteStartupLog(app::AppTitle + QStringLiteral(" v") + app::AppVersionText +
                    QStringLiteral(" started with -sd switch"));
    WriteStartupLog(QStringLiteral("Command Switches: ") + commandLine);
}

void ApplyBetaBuild() {
    app::BetaBuild = kBetaBuild;
    if (!kBetaBuild) return;
    app::UseBetaRelease = true;
    // Saved as well as set, because Main calls ReadBetaReleaseSetting afterwards, which overwrites
    // the variable from the settings.
    SaveSetting(QStringLiteral("AppUseBetaRelease"), QStringLiteral("1"));
    app::AppVersionText += QStringLiteral(".Beta");
    app::DebugMode = true;
}

void ApplyDebugSwitches(const QString& commandLine) {
    // Asked first, because a line with -dd also contains -d. The startup log's -sd does not
    // contain it, so that switch alone leaves the debug mode as it is.
    if (HasSwitch(commandLine, u"-dd")) {
        app::DebugMode = true;
        app::VerboseDebugMode = true;
        WriteStartupLog(QStringLiteral("Debug Mode is on"));
        WriteStartupLog(QStringLiteral("Verbose Debug Mode is on"));
    } else if (HasSwitch(commandLine, u"-d")) {
        // Turns the mode round rather than on: in a beta build, where ApplyBetaBuild has just set
        // it, -d switches it off.
        app::DebugMode = !app::DebugMode;
        if (app::DebugMode) WriteStartupLog(QStringLiteral("Debug Mode is on"));
    }
}

void ReadBetaReleaseSetting() { app::UseBetaRelease = keys::AppUseBetaRelease.isOn(); }

QList<RuntimeComponent> RuntimeComponents() {
    const QString libraries = QLibraryInfo::path(QLibraryInfo::LibrariesPath);
    QList<RuntimeComponent> list;
    for (const QtLibrary& lib : kQtLibraries)
        list.append({libraries + QLatin1Char('/') + QString::fromLatin1(lib.file), QString::fromLatin1(lib.package)});
    if (const auto plugin = platformPlugin()) list.append(*plugin);
    return list;
}

QString MissingComponentsText(const QList<RuntimeComponent>& missing) {
    QStringList folders;
    QStringList packages;
    QString files;
    // Every file is listed, but a folder or package only once: if libQt6Gui.so.6 and the platform
    // plugin are both missing, the text has two files and a single apt-get line for libqt6gui6.
    for (const RuntimeComponent& c : missing) {
        const QFileInfo info(c.path);
        files += info.fileName() + kCrLf;
        appendOnce(folders, info.path() + QLatin1Char('/'));
        appendOnce(packages, c.package);
    }
    QString text = QStringLiteral("Runtime file(s) missing.") + kCrLf + kCrLf + kProductName +
                   QStringLiteral(" requires the following runtime file(s) to be installed:") + kCrLf + kCrLf + files +
                   kCrLf + QStringLiteral("These files need to be present in:") + kCrLf + kCrLf +
                   folders.join(kCrLf) + kCrLf + kCrLf +
                   QStringLiteral("Log on as an administrator and install the missing package(s) using:") + kCrLf + kCrLf;
    for (const QString& package : packages) text += QStringLiteral("apt-get install ") + package + kCrLf;
    return text;
}

void CheckOCXDependencies(const QList<RuntimeComponent>& components) {
    // Kept outside the chained block, so that all missing files are gathered first and reported in
    // one message.
    QList<RuntimeComponent> missing;
    chain(u"CheckOCXDependencies", [&] {
        WriteStartupLog(QStringLiteral("Checking OCX dependencies..."));
        WriteStartupLog(QStringLiteral("Creating Scripting.FileSystemObject object"));
        for (const RuntimeComponent& c : components) {
            WriteStartupLog(QStringLiteral("Checking ") + c.path);
            if (QFileInfo::exists(c.path)) continue;
            WriteStartupLog(QStringLiteral("Fatal error - File not found: ") + c.path);
            missing.append(c);
        }
    });
    // Does not come back, so the closing log line below is written only when nothing is missing.
    if (!missing.isEmpty()) ShowFatalError(MissingComponentsText(missing));
    WriteStartupLog(QStringLiteral("Checking OCX dependencies done."));
}

// Needs app::AvailableLanguages filled beforehand; Main does that with FindAvailableLanguages just
// before.
void CheckLanguageFilesPresent() {
    if (!app::AvailableLanguages.isEmpty()) return;
    ShowFatalError(QStringLiteral("No language files found.") + kCrLf + kCrLf + kProductName +
                   QStringLiteral(" requires at least one language file before it can start up.") + kCrLf + kCrLf +
                   QStringLiteral("Required file format: ") + app::AppTitle +
                   QStringLiteral("XX.lng      (XX = ISO language code)") + kCrLf + kCrLf +
                   QStringLiteral("The *.lng files must be located in the \\lng\\ sub-directory, underneath the "
                                  "directory where ") +
                   exeName() + QStringLiteral(".exe is located."));
}

void ChooseLanguage() {
    const QString userCode = GetUserLanguageCode().toUpper();
    QString wanted = GetSetting(QStringLiteral("AppLanguage"), userCode);
    // The default above serves when there is no setting; this serves when the setting is there but
    // empty.
    if (wanted.isEmpty()) wanted = userCode;
    app::CurrentLanguage = BestLanguageFit(wanted);
    WriteStartupLog(QStringLiteral("Best lng fit found, app lng set to: ") + app::CurrentLanguage);
}

// Never returns: once the message call is back, the process ends with exit code 1.
// CheckLanguageFilesPresent and the catch block of Main rely on this and have nothing after the
// call.
void ShowFatalError(const QString& text) {
    dialogs().message(nullptr, QStringLiteral("Fatal Error - ") + text, box::Critical | box::OkOnly,
                      app::AppTitle + QLatin1Char(' ') + app::AppVersionText + QStringLiteral(" - Fatal Error"));
    endProgram(1);
}

std::optional<int> Main(const QString& commandLine, SingleInstance& instance,
                        const std::function<QWidget*()>& showMainWindow) {
    try {
        app::CommandLine = commandLine;
        BeginStartupLog(commandLine);

        // With -m no running instance is asked at all. The return comes before any setting is read
        // or changed, so a start that only hands over leaves them alone.
        if (!AllowsSecondInstance(commandLine) && instance.activateRunningInstance()) {
            WriteStartupLog(QStringLiteral("Previous instance found, activating..."));
            return 0;
        }
        // The result is not needed: a second instance started with -m gets false while the first
        // one answers, and runs on without answering later starts.
        instance.listen();
        InstallErrorReport();

        ApplyBetaBuild();
        ApplyDebugSwitches(commandLine);
        ReadBetaReleaseSetting();
        // Set ahead of the checks, whose fatal messages carry the title.
        app::AppTitle = kProductName;
        CheckOCXDependencies();
        UpdateRegistry();
        CleanupWindowBoundsSettings();
        app::AvailableLanguages = FindAvailableLanguages();
        CheckLanguageFilesPresent();
        ChooseLanguage();

        WriteStartupLog(QStringLiteral("Showing GUI..."));
        // The window is also the context of the connection below, so a request that comes after it
        // is destroyed calls nothing.
        const QPointer<QWidget> mainWindow = showMainWindow ? showMainWindow() : nullptr;
        if (mainWindow)
            QObject::connect(&instance, &SingleInstance::activateRequested, mainWindow,
                             [mainWindow] { ActivateWindow(mainWindow); });
        StatusReady();

        WriteStartupLog(QStringLiteral("Sub Main() finished."));
        WriteStartupLog(QStringLiteral("Deactivating Startup Logging"));
        app::StartupLogging = false;
        return std::nullopt;
    } catch (const QmError& e) {
        // Only QmError is caught here; any other exception passes on to the caller.
        const QString source = TidyErrorSource(QStringLiteral("Main.") + e.source());
        WriteStartupLog(QStringLiteral("Fatal Error trapped in Main"));
        // Line breaks become blanks to keep the log entry on one line; the replacement works on a
        // copy, so the message box still shows the description with its breaks.
        WriteStartupLog(QStringLiteral("Error msg: ") + QString(e.description()).replace(kCrLf, QStringLiteral("   ")));
        WriteStartupLog(QStringLiteral("Error source: ") + source);
        ShowFatalError(e.description() + kCrLf + kCrLf + QStringLiteral("Error trapped in:") + kCrLf + source + kCrLf);
    }
}

}  // namespace qm
