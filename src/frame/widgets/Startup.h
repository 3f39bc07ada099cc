#pragma once
// The start of the program: switches, the single-instance rule, version and debug flags, the check of the
// runtime files, the settings clean-up and the choice of language, up to showing the main window. Every
// step is its own function so it can be run alone.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace qm {

class SingleInstance;

// The arguments after the program's name as one command line; an argument holding a blank is quoted.
QString CommandLineFromArguments(const QStringList& arguments);

// A switch such as "-sd", "-dd" or "-d" anywhere in the command line, case-sensitive.
bool HasSwitch(const QString& commandLine, QStringView switchText);
// "-m" anywhere in the lower-cased command line ("-M", "-min" and "-max" count too).
bool AllowsSecondInstance(const QString& commandLine);

// "-sd" switches the start-up log on; the version text is formed and the log's header written.
void BeginStartupLog(const QString& commandLine);
// The beta build: beta releases offered ("AppUseBetaRelease" = 1), ".Beta" after the version, debug tracing on.
void ApplyBetaBuild();
// "-dd" switches both debug flags on; otherwise "-d" turns debug tracing over.
void ApplyDebugSwitches(const QString& commandLine);
// UseBetaRelease from its setting.
void ReadBetaReleaseSetting();

// A file the program loads at run time, and the Debian package that brings it.
struct RuntimeComponent {
    QString path;
    QString package;
};
// The Qt libraries and the platform plugin in use, in Qt's own folders.
QList<RuntimeComponent> RuntimeComponents();
// Ends the program with the fatal box when one of the files is missing.
void CheckOCXDependencies(const QList<RuntimeComponent>& components = RuntimeComponents());
// The fatal text that names the missing files, their folders and the packages to install.
QString MissingComponentsText(const QList<RuntimeComponent>& missing);

// Ends the program with the fatal box when AvailableLanguages is empty.
void CheckLanguageFilesPresent();
// CurrentLanguage: the best available fit for "AppLanguage", or for the user's language when that is not set.
void ChooseLanguage();

// The fatal box: "Fatal Error - " + text, titled AppTitle + " " + AppVersionText + " - Fatal Error"; then the
// program ends at once.
[[noreturn]] void ShowFatalError(const QString& text);

// Runs the start of the program; `showMainWindow` creates and shows the main window, whose load runs there.
// Returns the exit code when the program must end now (another instance took over); nothing when the event
// loop is to run. A fatal error ends the program inside.
std::optional<int> Main(const QString& commandLine, SingleInstance& instance,
                        const std::function<QWidget*()>& showMainWindow);

}  // namespace qm
