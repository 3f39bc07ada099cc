// Tools > Scripting: the start-up script, loading and editing script files, the scripting switch, and the
// viewers that list the loaded script.
#include "mainwindow/MainWindow.h"

#include "mainwindow/FileFilters.h"

#include "frame/core/Language.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Settings.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptLoader.h"
#include "viewer/FileViewer.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

namespace qm {

namespace {
// Part 2 of this text is the script filter list (part 1 titles the log-reading error box).
constexpr int kScriptFilterText = 1102;
constexpr int kLoadedScriptCaptionText = 3082;
// Index values of the mnuTSLoadScript menu array. Index 1 has no command here and ends in the
// default branch of the click handler.
enum ScriptItem : int { ViewLoadedScript = 0, LoadScriptFile = 2, EditScriptFile = 3 };

// Returns a finished list, so a caller can close the viewers it walks through without disturbing
// the walk.
QList<FileViewer*> loadedScriptViewers(QMdiArea* area) {
    QList<FileViewer*> out;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        auto* viewer = qobject_cast<FileViewer*>(sub->widget());
        // A viewer being closed has left the list of windows the user sees.
        if (viewer && viewer->viewerMode == qmLoadedScript && !viewer->IsUnloading && !sub->isHidden())
            out.append(viewer);
    }
    return out;
}
}  // namespace

void QuillmarMainForm::registerScriptCommands() {
    setCommand(QStringLiteral("mnuTSEnableScript"), [this] { mnuTSEnableScript_Click(); });
    setArrayCommand(QStringLiteral("mnuTSLoadScript"), [this](int i) { mnuTSLoadScript_Click(i); });
}

// An error stops here: it is shown, what was loaded is dropped, and the caller carries on as if
// there were no start-up script.
void QuillmarMainForm::loadStartupScript() {
    try {
        qm::loadStartupScript(scriptEngine(), commandLine_);
    } catch (const QmError& e) {
        ShowErrorMsg(this, e, app::AppTitle, {});
        dropLoadedScript();
    }
}

// Switches scripting off, then closes the viewers that list the script, and clears the engine
// last. Only QmError is swallowed between the steps; any other exception still leaves the method.
void QuillmarMainForm::dropLoadedScript() {
    // Each step runs whatever the one before did.
    const auto quietly = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const QmError&) {
        }
    };
    quietly([this] { setScriptingState(false); });
    quietly([this] { unloadAllLoadedScriptForms(); });
    quietly([this] { scriptEngine().clearAndUnloadScripting(); });
}

void QuillmarMainForm::loadScriptFile(QString& ScriptFilename, bool SilentMode) {
    scriptEngine().loadScriptFile(ScriptFilename, SilentMode);
}

// Asks for the opposite of the present tick, then reads the tick again for the setting. What is
// saved is therefore the state actually reached, not the one asked for.
void QuillmarMainForm::mnuTSEnableScript_Click() {
    setScriptingState(!menuItem(QStringLiteral("mnuTSEnableScript"))->isChecked());
    SaveSetting(QStringLiteral("AppScriptingEnabled"),
                menuItem(QStringLiteral("mnuTSEnableScript"))->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    MDIForm_Resize();
}

// Items 2 and 3 ask for a file first, item 0 needs none. A QmError from any of the three commands,
// viewing and editing included, is shown and then drops the loaded script.
void QuillmarMainForm::mnuTSLoadScript_Click(int Index) {
    QString chosen;
    try {
        if (Index == LoadScriptFile || Index == EditScriptFile) {
            const QString filter = openDialogFilter(LoadResString(kScriptFilterText, 2));
            // Scripts live in the program's Scripting folder: both dialogs start there.
            chosen = showOpenFileDialog(programPath(QStringLiteral("Scripting")), filter,
                                        filterIndexForName(filter, QStringLiteral(".qsc")));
            // Cancelling the dialog returns before anything is changed, so a script already loaded
            // stays in use.
            if (chosen.isEmpty()) return;
        }
        switch (Index) {
        case ViewLoadedScript: showLoadedScript(); break;
        case LoadScriptFile: {
            // The loader takes the name by non-const reference and so can change it. Passing a
            // copy keeps `chosen` as the picked path for the error text below.
            QString name = chosen;
            loadScriptFile(name, false);
            break;
        }
        case EditScriptFile:
            // The result is tested because there may be no window to work on; Text1 is made
            // writable only for this command, not for viewing the loaded script.
            if (FileViewer* editor = openViewerWindow(mdiArea_, &viewerHost(), qmTextEditor, chosen, windowIcon()))
                editor->Text1->setReadOnly(false);
            break;
        default: break;
        }
    } catch (const QmError& e) {
        ShowErrorMsg(this, withFileInFront(e, chosen), app::AppTitle, u"mnuTSLoadScript_Click");
        dropLoadedScript();
    }
}

// Looks for an open viewer by its full caption, which contains the script's file name, so a window
// listing a script of another name is not reused. Hidden windows are passed over, since a closing
// viewer is hidden before it is gone. Without a match a new viewer is opened.
void QuillmarMainForm::showLoadedScript() {
    const QString caption = LoadResString(kLoadedScriptCaptionText) + QStringLiteral(" - ") +
                            scriptEngine().state().ScriptFileName();
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        const QWidget* window = sub->widget();
        if (window && !sub->isHidden() && window->windowTitle() == caption) {
            mdiArea_->setActiveSubWindow(sub);
            sub->widget()->setFocus();
            return;
        }
    }
    openViewerWindow(mdiArea_, &viewerHost(), qmLoadedScript, QString(), windowIcon());
}

void QuillmarMainForm::unloadAllLoadedScriptForms() {
    chain(u"unloadAllLoadedScriptForms", [&] {
        for (FileViewer* viewer : loadedScriptViewers(mdiArea_)) viewer->closeWindow();
    });
}

// Refills the viewers that are already open and opens none; with no such viewer the loop does
// nothing.
void QuillmarMainForm::reloadLoadedScriptForm() {
    chain(u"reloadLoadedScriptForm", [&] {
        for (FileViewer* viewer : loadedScriptViewers(mdiArea_)) viewer->loadScriptDetails(viewer->RichTextBox1);
    });
}

}  // namespace qm
