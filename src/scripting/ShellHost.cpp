/*
 * Carries out a script's shell commands with Qt and KeySender. Processes start detached, pop-up
 * boxes go through the dialog presenter, and activating a window hands the title to KeySender only
 * when none of the program's own windows fits.
 */
#include "scripting/ShellHost.h"

#include "frame/core/DialogPresenter.h"
#include "frame/core/Language.h"
#include "frame/core/QmError.h"
#include "platform/KeySender.h"

#include <QApplication>
#include <QProcess>
#include <QWidget>

namespace qm {

void QtShellHost::run(const QString& commandLine) {
    QStringList arguments = QProcess::splitCommand(commandLine);
    // A blank command line splits into no parts, and takeFirst below needs at least one.
    if (arguments.isEmpty()) raiseError(err::InvalidPropertyValue, QString(), QStringLiteral("Run"));
    const QString program = arguments.takeFirst();
    if (!QProcess::startDetached(program, arguments))
        raiseError(err::FileNotFound, LoadResString(3093).replace(QStringLiteral("%%"), program), QStringLiteral("Run"));
}

void QtShellHost::sendKeys(const QString& keys) { KeySender().sendKeys(keys); }

QWidget* findOwnWindow(const QString& title) {
    const QString wanted = title.trimmed();
    // A blank title would fit every window, since any text begins with the empty one.
    if (wanted.isEmpty()) return nullptr;
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->windowTitle().isEmpty()) windows.append(w);
    const auto first = [&](auto matches) -> QWidget* {
        for (QWidget* w : windows)
            if (matches(w->windowTitle())) return w;
        return nullptr;
    };
    // Each pass runs over all windows, so for "Log" a later window "Log" wins over an earlier "Log
    // viewer".
    if (QWidget* w = first([&](const QString& t) { return t.compare(wanted, Qt::CaseInsensitive) == 0; })) return w;
    if (QWidget* w = first([&](const QString& t) { return t.startsWith(wanted, Qt::CaseInsensitive); })) return w;
    return first([&](const QString& t) { return t.endsWith(wanted, Qt::CaseInsensitive); });
}

void QtShellHost::appActivate(const QString& title) {
    if (QWidget* own = findOwnWindow(title)) {
        // Raising alone does not restore a minimized window.
        if (own->isMinimized()) own->showNormal();
        own->raise();
        own->activateWindow();
        return;
    }
    KeySender().activateWindow(title);
}

void QtShellHost::popup(const QString& text, int seconds, const QString& title, int style) {
    dialogs().timedMessage(owner_, text, style, title, seconds);
}

void QtShellHost::beep() { QApplication::beep(); }

}  // namespace qm
