// The File menu: opening files by their type through the one Open dialog, saving and exporting the active
// viewer's file, the save dialog other windows use, and the recent-files list with its shortened captions.
#include "mainwindow/MainWindow.h"

#include "mainwindow/FileFilters.h"
#include "mainwindow/MenuTable.h"
#include "mainwindow/Services.h"

#include "frame/core/ByteText.h"
#include "frame/core/DialogPresenter.h"
#include "frame/core/FileHelpers.h"
#include "frame/core/Language.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "link/LinkEngine.h"
#include "viewer/CaptureReplay.h"
#include "viewer/FileViewer.h"
#include "viewer/KeptEdits.h"
#include "viewer/LogExport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cmath>

namespace qm {

namespace {
constexpr int kRecentFileCaptionTwips = 3800;
constexpr int kOpenDialogFilterText = 1101;
// Items of the array are looked up as this name with a number from 1, such as mnuFMRUOpen(1);
// entry 1 is the newest file.
const QString kMruArray = QStringLiteral("mnuFMRUOpen");

enum class OpenAction { Replay, TextEditor, LogViewer };

// Maps the last four characters of a file name to the way it is opened. openFile compares them in
// upper case, so an entry must be four characters, the dot included, in capitals.
struct FileType {
    const char* lastFour;
    OpenAction action;
};
constexpr FileType kFileTypes[] = {
    {".BIN", OpenAction::Replay},     {".HEX", OpenAction::Replay},     {".TXT", OpenAction::TextEditor},
    {".QSC", OpenAction::TextEditor}, {".SIM", OpenAction::TextEditor}, {".LOG", OpenAction::LogViewer},
};

// The order counts: mnuFSave_Click derives the export mode from the position of the chosen pair,
// and menuFileExportLog_Click skips the first pair to offer binary only.
const FilterPair kLogExportPairs[] = {{QStringLiteral("CSV File"), QStringLiteral("csv")},
                                      {QStringLiteral("Binary File"), QStringLiteral("bin")}};
const FilterPair kTextSavePairs[] = {{QStringLiteral("All Files"), QStringLiteral("*")},
                                     {QStringLiteral("Plain Text"), QStringLiteral("txt")},
                                     {QStringLiteral("Quillmar Script File"), QStringLiteral("qsc")},
                                     {QStringLiteral("Quillmar Script File"), QStringLiteral("scr")}};

QString recentSettingKey(int index) { return QStringLiteral("AppMRU%1").arg(index); }
}  // namespace

void QuillmarMainForm::registerFileCommands() {
    setCommand(QStringLiteral("mnuFOpen"), [this] { mnuFOpen_Click(); });
    setCommand(QStringLiteral("mnuFClose"), [this] { mnuFClose_Click(); });
    setArrayCommand(QStringLiteral("mnuFSave"), [this](int i) { mnuFSave_Click(i); });
    setCommand(QStringLiteral("menuFileReParse"), [this] { menuFileReParse_Click(); });
    setCommand(QStringLiteral("menuFileExportLog"), [this] { menuFileExportLog_Click(); });
    setArrayCommand(kMruArray, [this](int i) { mnuFMRUOpen_Click(i); });
    setCommand(QStringLiteral("menuFileClose"), [this] { MenuFileClose_Click(); });
    setCommand(QStringLiteral("menuToolsViewLog"), [this] { menuToolsViewLog_Click(); });
}

// Null when no child window is open or the current one holds something other than a FileViewer, so
// callers test the result. currentSubWindow still names the window while another window, such as a
// dialog, is the active one.
FileViewer* QuillmarMainForm::activeViewer() const {
    const QMdiSubWindow* sub = mdiArea_->currentSubWindow();
    return sub ? qobject_cast<FileViewer*>(sub->widget()) : nullptr;
}

// ---- Opening files ----

void QuillmarMainForm::openFile(QString& FileName) {
    // FileName goes in and out: an empty one opens the dialog, and the path chosen is written back
    // to the caller. A cancelled dialog leaves it empty and opens nothing. A QmError raised on the
    // way is shown here and does not reach the caller.
    try {
        if (FileName.isEmpty()) {
            const QString chosen = showOpenFileDialog(QString(), QString(), 0);
            if (chosen.isEmpty()) return;
            FileName = chosen;
        }
        // Listed before the test, so a file that has gone stays in the list.
        addToMRU(FileName);
        // A folder fails this test too. The error leaves for the handler below, which adds the
        // path to the message.
        if (!QFileInfo(FileName).isFile()) raiseError(err::FileNotFound);
        // "trace.log" gives ".LOG" and is found; "trace.json" gives "JSON", which matches no
        // entry.
        const QString lastFour = FileName.right(4).toUpper();
        const auto type = std::find_if(std::begin(kFileTypes), std::end(kFileTypes),
                                       [&](const FileType& t) { return lastFour == QLatin1String(t.lastFour); });
        // A copy of edits kept at a stop is a text, whatever the file it was kept of; it opens under its own name.
        const bool keptCopy = isKeptEditsCopy(FileName);
        if (type == std::end(kFileTypes) && !keptCopy) {
            MsgBoxApi(this, QStringLiteral("File type not supported"), box::OkOnly, app::AppTitle);
            return;
        }
        // keptCopy has to be tested first: for a kept copy, type may be the end of the table and
        // must not be read. It also makes the copy of a log or binary file open as text.
        switch (keptCopy ? OpenAction::TextEditor : type->action) {
        case OpenAction::Replay:
            mainServices().readBinFile(*this, FileName);
            break;
        case OpenAction::TextEditor:
            openViewerWindow(mdiArea_, &viewerHost(), qmTextEditor, FileName, windowIcon());
            break;
        case OpenAction::LogViewer:
            openViewerWindow(mdiArea_, &viewerHost(), qmLogFile, FileName, windowIcon());
            break;
        }
    } catch (const QmError& e) {
        ShowErrorMsg(this, e, app::AppTitle, u"openFile", QStringLiteral("\r\n\r\n") + FileName,
                     e.number() == err::FileNotFound);
    }
}

QString QuillmarMainForm::showOpenFileDialog(const QString& SeedFilename, const QString& FilenameFilter,
                                             int FilterIndex) {
    // FilterIndex counts from 1, and 0 leaves the choice of filter to this method. The result is
    // empty when the user cancels, and then neither folder nor filter is remembered.
    FileDialogRequest request;
    request.title = RemoveMenuControlChars(menuItem(QStringLiteral("mnuFOpen"))->text());
    request.fileName = SeedFilename;
    // Until a file was chosen, the dialog starts where the program writes its logs, so the log just written
    // is there to pick; a seed with its own folder starts in that, a seed that is a folder in it.
    if (IsFolder(SeedFilename)) {
        request.folder = SeedFilename;
        request.fileName.clear();
    } else if (!QFileInfo(SeedFilename).isAbsolute()) {
        // An empty seed is not absolute either, so a plain Open comes here: first the data folder,
        // later the folder of the last file chosen.
        request.folder = openDialogFolder_.isEmpty() ? dataDir() : openDialogFolder_;
    }
    const QString filter =
        FilenameFilter.isEmpty() ? openDialogFilter(LoadResString(kOpenDialogFilterText, 1)) : FilenameFilter;
    request.filters = dialogFilters(filter);
    // With no filter remembered yet, the log filter.
    const int logFilter = qMax(1, filterIndexForName(filter, QStringLiteral(".log")));
    const qint64 remembered = keys::AppOpenFileDialogFilterIndex.read();
    // The caller's filter wins, then the one remembered in the settings, then the log filter.
    const int index = FilterIndex > 0 ? FilterIndex : remembered > 0 ? int(remembered) : logFilter;
    // The dialog counts filters from 0, while the settings and commonDialogFilterIndex_ count from
    // 1, so that 0 can mean none. A remembered 3 is requested as 2, and a returned 2 is stored as
    // 3.
    request.filterIndex = index - 1;
    const FileDialogResult result = dialogs().openFileName(this, request);
    if (result.path.isEmpty()) return QString();
    openDialogFolder_ = QFileInfo(result.path).absolutePath();
    // A negative index means that no filter was reported; the remembered one then stays.
    if (result.filterIndex >= 0) {
        // The save dialog shares this member and falls back on it when its caller names no filter.
        commonDialogFilterIndex_ = result.filterIndex + 1;
        SaveSetting(keys::AppOpenFileDialogFilterIndex.key(), qint64(commonDialogFilterIndex_));
    }
    return result.path;
}

void QuillmarMainForm::mnuFOpen_Click() {
    // Left empty so that openFile asks for the file; it takes a reference it can write to, hence
    // the variable.
    QString fileName;
    openFile(fileName);
}

void QuillmarMainForm::mnuFMRUOpen_Click(int Index) {
    QAction* entry = menuItem(QStringLiteral("%1(%2)").arg(kMruArray).arg(Index));
    if (!entry) return;
    // The full path is kept in the item's data, because its text may be a shortened caption that
    // opens nothing.
    QString fileName = entry->data().toString();
    openFile(fileName);
}

// The path chosen is dropped, but the dialog still remembers its folder and filter for the next
// Open.
void QuillmarMainForm::menuFileReParse_Click() {
    // Only the choice: re-parsing a log into a new one is not offered from the menu.
    showOpenFileDialog(QString(), QString(), 0);
}

void QuillmarMainForm::menuToolsViewLog_Click() {
    // Declared outside the try so that the handler can name the file; still empty there, it means
    // the error came before a choice was made.
    QString chosen;
    try {
        // The current log's path is the seed, so an absolute one opens the dialog in that log's
        // own folder.
        chosen = showOpenFileDialog(busLog_->LogFile(), QString(), 0);
        if (chosen.isEmpty()) return;
        // The plain-text viewer: a log is read here, never edited.
        ViewTextFile(menuItem(QStringLiteral("menuToolsViewLog"))->text(), chosen);
    } catch (const QmError& e) {
        // The file chosen goes before the error's text.
        const QmError shown =
            chosen.isEmpty()
                ? e
                : QmError(e.number(), chosen + QStringLiteral("\r\n\r\n") + e.description(), e.source(), e.helpRef());
        ShowErrorMsg(this, shown, QString(), u"MenuToolsViewLog_Click");
    }
}

// ---- Recent files ----

QString QuillmarMainForm::recentFileCaption(int index, const QString& path) {
    // The ampersand makes the first digit the menu's access key: entry 2 starts with "&2 ". The
    // width limit covers the path alone, not this prefix.
    return QStringLiteral("&%1 ").arg(index) + makeShortFilename(path, kRecentFileCaptionTwips);
}

void QuillmarMainForm::addToMRU(const QString& path) {
    // Puts a path at the top of the list and moves the others down, in the menu and in the
    // settings alike. With the list switched off nothing is recorded. A path already listed
    // returns early and keeps its place: it does not move to the top.
    if (!keys::AppMRUenabled.isOn()) return;
    int upper = menuArrayUpperBound(kMruArray);
    for (int i = 1; i <= upper; ++i)
        if (const QAction* entry = menuItem(QStringLiteral("%1(%2)").arg(kMruArray).arg(i)))
            if (entry->data().toString() == path) return;
    // The minimum is taken in 64 bits, before the narrowing to int, so a huge setting ends at
    // kMaxRecentFiles.
    const int maxEntries = int(std::min<qint64>(keys::AppMRUmaxEntries.read(), menus::kMaxRecentFiles));
    QAction* first = ensureMenuArrayItem(kMruArray, 1);
    // A hidden first entry is the mark of an empty list. It is then shown with its separator, and
    // the list does not grow, since that entry takes the new path.
    if (!first->isVisible()) {
        menuItem(QStringLiteral("sepMRU"))->setVisible(true);
        first->setVisible(true);
    } else if (upper < maxEntries) {
        // Below the limit the list gains an entry at its end. At the limit it does not, and the
        // shift below overwrites the oldest path.
        ensureMenuArrayItem(kMruArray, ++upper)->setVisible(true);
    }
    // Runs from the end upwards so that a path is read before it is overwritten. With A and B
    // listed and C new, entry 3 takes B, entry 2 takes A, and entry 1 is left for C.
    for (int i = upper; i >= 2; --i) {
        QAction* entry = ensureMenuArrayItem(kMruArray, i);
        const QString moved = ensureMenuArrayItem(kMruArray, i - 1)->data().toString();
        entry->setData(moved);
        entry->setText(recentFileCaption(i, moved));
        SaveSetting(recentSettingKey(i), moved);
    }
    first->setData(path);
    first->setText(recentFileCaption(1, path));
    SaveSetting(recentSettingKey(1), path);
}

void QuillmarMainForm::updatedMRUsize() {
    const qint64 maxEntries = keys::AppMRUmaxEntries.read();
    // Drops the oldest entries first, so the numbers left run on from 1: with five entries and a
    // limit of 3, entries 5 and 4 go. A limit above the present count changes nothing.
    for (int i = menuArrayUpperBound(kMruArray); i >= 1 && i > maxEntries; --i) {
        // Reached only with a limit below 1. The first entry is hidden, not removed, because
        // addToMRU reads its visibility as the sign of an empty list.
        if (i == 1) {
            QAction* first = menuItem(QStringLiteral("%1(1)").arg(kMruArray));
            first->setVisible(false);
            first->setData(QString());  // an empty list: opening that file again lists it again
            menuItem(QStringLiteral("sepMRU"))->setVisible(false);
        } else {
            removeMenuArrayItem(kMruArray, i);
        }
        // The stored path goes with the menu entry, so settings and menu hold the same list.
        DeleteSetting(recentSettingKey(i));
    }
}

// Shortens a path to maxLength twips by keeping as many leading folders as fit, then an ellipsis,
// then the file name. A path that already fits comes back unchanged.
QString QuillmarMainForm::makeShortFilename(const QString& FullFileName, int maxLength) {
    return chain(u"makeShortFilename", [&]() -> QString {
        // Without a control, myTextWidth measures in the font the hidden label has at the time,
        // which is the one set by the last call that did name a control.
        const auto width = [this](const QString& text) { return myTextWidth(text, nullptr); };
        if (width(FullFileName) <= maxLength) return FullFileName;
        const QChar separator = QLatin1Char('/');
        const qsizetype lastSeparator = FullFileName.lastIndexOf(separator);
        // The file part keeps its leading separator, as in "/run.log".
        const QString file = lastSeparator < 0 ? FullFileName : FullFileName.mid(lastSeparator);
        // For "/data/car/logs/run.log" these are 1, 6, 10 and 15, so candidate(1) is "/data/", the
        // ellipsis and "/run.log".
        QList<qsizetype> ends;  // the length of the name up to and including each separator
        for (qsizetype i = 0; i < FullFileName.size(); ++i)
            if (FullFileName[i] == separator) ends.append(i + 1);
        if (ends.isEmpty()) return QString();
        const auto candidate = [&](qsizetype k) { return FullFileName.left(ends[k]) + kEllipsis + file; };
        const QString first = candidate(0);
        if (width(first) > maxLength) {
            // Even the shortest form with a whole file name is too wide, so it is cut from its
            // end, one character at a time, until it fits with an ellipsis of its own.
            for (qsizetype length = first.size(); length >= 1; --length) {
                const QString cut = first.left(length) + kEllipsis;
                if (width(cut) <= maxLength) return cut;
            }
            return ends.size() >= 2 ? first : QString();
        }
        // Candidates grow with k, so the first one too wide ends the search. The one before it is
        // known to fit: candidate(0) was measured above, the later ones in this loop.
        for (qsizetype k = 1; k < ends.size(); ++k)
            if (width(candidate(k)) > maxLength) return candidate(k - 1);
        return candidate(ends.size() - 1);
    });
}

// ---- Saving ----

FileDialogResult QuillmarMainForm::showSaveDialog(const QString& seed, const QString& filter, int filterIndex,
                                                  const QString& title, bool askOverwrite) {
    FileDialogRequest request;
    request.title = title;
    request.askOverwrite = askOverwrite;
    request.fileName = seed;
    request.filters = dialogFilters(filter);
    // The shared dialog keeps the filter of its last use when the caller names none.
    request.filterIndex = (filterIndex > 0 ? filterIndex : commonDialogFilterIndex_) - 1;
    FileDialogResult result = dialogs().saveFileName(this, request);
    // Kept for the next dialog in this run only; unlike the open dialog, this one does not write
    // the filter to the settings. A cancelled dialog leaves it as it was.
    if (!result.path.isEmpty() && result.filterIndex >= 0) commonDialogFilterIndex_ = result.filterIndex + 1;
    return result;
}

// For callers that need the path but not which filter was chosen; empty when cancelled.
QString QuillmarMainForm::SaveFileDialog(const QString& SeedFilename, const QString& FilenameFilter, int FilterIndex,
                                         const QString& DialogTitle, bool askOverwrite) {
    return showSaveDialog(SeedFilename, FilenameFilter, FilterIndex, DialogTitle, askOverwrite).path;
}

void QuillmarMainForm::exportLog(const QString& logFilename, qint16 mode, const QString& outputFilename) {
    // The export itself refuses an output that is the log it reads.
    mainServices().readLogFile(*this, logFilename, mode, outputFilename);
}

// Index 1 is Save As; any other index is a plain Save. A log can only be exported through Save As,
// so a plain Save does nothing in a log viewer, and viewers of other modes are passed over.
void QuillmarMainForm::mnuFSave_Click(int Index) {
    FileViewer* viewer = activeViewer();
    if (!viewer) return;
    const bool saveAs = Index == 1;
    const QString title = RemoveMenuControlChars(menuItem(QStringLiteral("mnuFSave(1)"))->text());
    if (viewer->viewerMode == qmLogFile && saveAs) {
        const QString log = viewer->CurrentFileName;
        const QString filter = buildFileFilter(kLogExportPairs);
        const FileDialogResult chosen = showSaveDialog(log, filter, filterIndexForName(filter, log), title);
        if (chosen.path.isEmpty()) return;
        // What is exported is what the viewer shows: a log changed since it was opened is shown anew first.
        if (!viewer->checkLogFile()) return;
        // filterIndex counts from 0 in the order of kLogExportPairs, so CSV gives mode 2 and
        // binary mode 3.
        exportLog(log, qint16(chosen.filterIndex + 2), chosen.path);
    } else if (viewer->viewerMode == qmTextEditor && !saveAs) {
        // A text opened to be read is not written back; the status bar says how to edit it.
        if (viewer->isReadOnlyText()) viewer->showReadOnlyNote();
        else viewer->writeEditorText(viewer->CurrentFileName);
    } else if (viewer->viewerMode == qmTextEditor) {
        const QString filter = buildFileFilter(kTextSavePairs);
        const QString seed = viewer->CurrentFileName;
        const FileDialogResult chosen = showSaveDialog(seed, filter, filterIndexForName(filter, seed), title);
        if (chosen.path.isEmpty()) return;
        // Written before the viewer takes the new name, so an error thrown by the write leaves the
        // viewer under its old one.
        viewer->writeEditorText(chosen.path);
        viewer->changeFilename(chosen.path);
    }
}

void QuillmarMainForm::menuFileExportLog_Click() {
    // The log is picked in the dialog, whatever the active viewer shows.
    const QString log = showOpenFileDialog(QString(), QString(), 0);
    if (log.isEmpty()) return;
    // The output is named by the user, proposed beside the log with the binary extension.
    const QFileInfo info(log);
    // completeBaseName drops only the last extension: "run.1.log" is proposed as "run.1.bin".
    const QString proposed = info.dir().filePath(info.completeBaseName() + QStringLiteral(".bin"));
    // Without the CSV pair the binary filter is number 1, which is the index passed on below and
    // why the mode can be fixed.
    const QString filter = buildFileFilter(std::span(kLogExportPairs).subspan(1));
    const QString output = SaveFileDialog(proposed, filter, 1,
                                          RemoveMenuControlChars(menuItem(QStringLiteral("menuFileExportLog"))->text()));
    if (output.isEmpty()) return;
    exportLog(log, LogReadBinary, output);
}

void QuillmarMainForm::mnuFClose_Click() {
    if (FileViewer* viewer = activeViewer()) viewer->closeWindow();
}

// Closes the main window, where mnuFClose closes just the active viewer. close() sends a close
// event first, which can still be refused.
void QuillmarMainForm::MenuFileClose_Click() { close(); }

}  // namespace qm
