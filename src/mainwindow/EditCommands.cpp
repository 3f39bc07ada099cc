// The Edit menu's commands, Go To, Find and Find Next, the main window's shortcut keys, and the state of the Edit
// and Go To items and their buttons by the focused control. The clipboard commands act on the program's focused
// control; the others on the focused control of the active viewer.
#include "mainwindow/EditTargets.h"
#include "frame/core/ByteText.h"
#include "mainwindow/MainWindow.h"

#include "frame/core/Language.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "frame/widgets/SearchRoutine.h"
#include "viewer/FileViewer.h"
#include "viewer/FindDialog.h"
#include "viewer/FlexGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>

#include <optional>

namespace qm {

namespace {

// Text leaving the program has CR LF between its lines, so it pastes into editors and spreadsheets alike.
QString withCrLf(QString text) { return text.replace(QLatin1Char('\n'), kCrLf); }
// Text coming in keeps Qt's one character per line break.
QString withLf(QString text) {
    text.replace(kCrLf, QStringLiteral("\n"));
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void setClipboardText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

bool isDataViewer(const QWidget* control) { return controlTag(control) == FileViewer::kDataViewerTag; }

// The focused control of the program, wherever it is.
QWidget* programFocus() { return QApplication::focusWidget(); }

constexpr int kGotoFirst = 0, kGotoPrev = 1, kGotoNext = 2, kGotoLast = 3;
}  // namespace

void QuillmarMainForm::registerEditCommands() {
    setCommand(QStringLiteral("mnuECut"), [this] { mnuECut_Click(); });
    setCommand(QStringLiteral("mnuECopy"), [this] { mnuECopy_Click(); });
    setCommand(QStringLiteral("mnuEPaste"), [this] { mnuEPaste_Click(); });
    setCommand(QStringLiteral("mnuEDelete"), [this] { mnuEDelete_Click(); });
    setCommand(QStringLiteral("mnuEClear"), [this] { mnuEClear_Click(); });
    setArrayCommand(QStringLiteral("mnuEFind"), [this](int i) { mnuEFind_Click(i); });
    setArrayCommand(QStringLiteral("mnuEGPos"), [this](int i) { mnuEGPos_Click(i); });
    setCommand(QStringLiteral("mnuESelectAll"), [this] { mnuESelectAll_Click(); });
    // The pop-up's items run the Edit menu's commands under their own names.
    setCommand(QStringLiteral("mnuPCut"), [this] { mnuECut_Click(); });
    setCommand(QStringLiteral("mnuPCopy"), [this] { mnuECopy_Click(); });
    setCommand(QStringLiteral("mnuPPaste"), [this] { mnuEPaste_Click(); });
    setCommand(QStringLiteral("mnuPSelectAll"), [this] { mnuESelectAll_Click(); });
}

// ---- Keys ----

void QuillmarMainForm::KeyDown(int KeyCode, int Shift) {
    try {
        if (KeyCode == keys::F4 && Shift == keys::ShiftMask) mnuEFind_Click(1);
        else if (KeyCode == keys::F5 && Shift == keys::ShiftMask) mnuEFind_Click(0);
        else if (KeyCode == keys::F12 && Shift == keys::CtrlMask) runCommandRaising(QStringLiteral("mnuFOpen"));
        else if (KeyCode == keys::Insert && Shift == keys::CtrlMask) mnuECopy_Click();
    } catch (const QmError& e) {
        const QString text = QStringLiteral("Error = [%1] %2").arg(e.number()).arg(e.description()) + kCrLf +
                             kCrLf + QStringLiteral("KeyCode=%1 Shift=%2").arg(KeyCode).arg(Shift) + kCrLf;
        ShowErrorMsg(this, QmError(e.number(), text, e.source(), e.helpRef()), QStringLiteral("Error trapped in KeyDown"),
                     u"KeyDown");
    }
}

// ---- Clipboard ----

void QuillmarMainForm::mnuECut_Click() {
    TextControl box = TextControl::of(programFocus());
    if (!box || box.locked()) return;
    setClipboardText(withCrLf(box.selectedText()));
    box.replaceSelection(QString());
}

void QuillmarMainForm::mnuECopy_Click() {
    QWidget* control = programFocus();
    if (const TextControl box = TextControl::of(control)) {
        if (box.selLength() > 0) setClipboardText(withCrLf(box.selectedText()));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        setClipboardText(combo->currentText());
    } else if (auto* grid = qobject_cast<FlexGrid*>(control)) {
        setClipboardText(grid->selectedText());
    }
}

void QuillmarMainForm::mnuEPaste_Click() {
    TextControl box = TextControl::of(programFocus());
    if (!box || box.locked()) return;
    box.replaceSelection(withLf(QGuiApplication::clipboard()->text()));
}

void QuillmarMainForm::mnuEDelete_Click() {
    TextControl box = TextControl::of(programFocus());
    if (!box || box.locked()) return;
    box.replaceSelection(QString());
}

void QuillmarMainForm::mnuEClear_Click() {
    FileViewer* viewer = activeViewer();
    if (!viewer) return;
    // A text opened to be read is never emptied: the window would show what its file does not hold. The message
    // editor's F11 comes here whatever the menu item's state.
    if (viewer->isReadOnlyText()) {
        viewer->showReadOnlyNote();
        return;
    }
    viewer->clearDataViewer();
}

void QuillmarMainForm::mnuESelectAll_Click() {
    FileViewer* viewer = activeViewer();
    if (!viewer) return;
    QWidget* control = viewer->focusWidget();
    if (auto* grid = qobject_cast<FlexGrid*>(control)) {
        grid->setRow(1);
        grid->setCol(1);
        grid->setRowSel(grid->Rows() - 1);
        grid->setColSel(grid->Cols() - 1);
    } else if (TextControl box = TextControl::of(control)) {
        box.setSelection(0, box.length());
    }
    EnableEditingControls();
}

// ---- Find ----

void QuillmarMainForm::mnuEFind_Click(int Index) {
    if (Index == 0 || lastSearch_.text.isEmpty()) {
        FindDialog::open(lastSearch_, [this](const QString& text, bool matchCase, bool reverse) {
            FindNext(text, matchCase, reverse);
        });
        return;
    }
    FindNext(lastSearch_.text, lastSearch_.matchCase, lastSearch_.reverse);
}

void QuillmarMainForm::FindNext(const QString& StringToFind, bool MatchCase, bool SearchDirectionReverse) {
    chain(u"FindNext", [&] {
        lastSearch_ = {StringToFind, MatchCase, SearchDirectionReverse};
        FileViewer* viewer = activeViewer();
        if (!viewer) return;
        QWidget* control = viewer->focusWidget();
        int startRow = 1, startCol = 1;
        bool reverse = false;
        bool searchable = true;
        std::optional<FileViewer::FindResult> inGrid;
        switch (controlKind(control)) {
        case ControlKind::Grid:
            // The viewer searches its grid itself: rows a filter hides are passed over, and a log's search goes on
            // through the whole file.
            inGrid = viewer->findInGrid(StringToFind, MatchCase, SearchDirectionReverse);
            break;
        case ControlKind::TextBox:
            if (SearchDirectionReverse) {
                // Upwards: only the text before the selection, so the selection itself is not found again.
                const TextControl box = TextControl::of(control);
                startRow = box.selStart();
                reverse = true;
                searchable = startRow > 0;
                break;
            }
            [[fallthrough]];
        case ControlKind::RichTextBox: {
            // Downwards from just after the selection; from the end of the text, from its start again.
            const TextControl box = TextControl::of(control);
            startRow = box.selStart() + box.selLength() + 1;
            if (startRow > box.length()) startRow = 1;
            break;
        }
        default:
            MsgBoxApi(this,
                      QStringLiteral("FindNext within control ") + (control ? control->objectName() : QString()) +
                          QStringLiteral(" not supported"),
                      box::OkOnly, app::AppTitle);
            return;
        }
        int found = -1;
        if (inGrid) found = *inGrid == FileViewer::FindResult::NotFound ? -1 : 1;  // a cancelled search says nothing
        else if (searchable) found = SearchRoutine(control, StringToFind, startRow, startCol, MatchCase, reverse);
        if (found == -1) {
            QString text = LoadResString(3078);
            text.replace(QStringLiteral("%%"), QLatin1Char('"') + StringToFind + QLatin1Char('"'));
            MsgBoxApi(this, text, box::Information | box::OkOnly, app::AppTitle);
        }
        // The dialog stays ready for the next press.
        if (FindDialog* dialog = FindDialog::loaded(); dialog && dialog->isVisible()) {
            dialog->raise();
            dialog->activateWindow();
        }
    });
}

// ---- Go To ----

void QuillmarMainForm::mnuEGPos_Click(int Index) {
    FileViewer* viewer = activeViewer();
    if (!viewer) return;
    QWidget* control = viewer->focusWidget();
    if (auto* grid = qobject_cast<FlexGrid*>(control)) {
        moveGridCursor(grid, Index);
        return;
    }
    TextControl box = TextControl::of(control);
    if (!box) return;
    const QString text = box.text();
    const int caret = box.selStart();
    int to = caret;
    switch (Index) {
    case kGotoFirst: to = 0; break;
    case kGotoPrev: {
        // The end of the line before the caret's line.
        const qsizetype lineBreak = caret > 0 ? text.lastIndexOf(QLatin1Char('\n'), caret - 1) : -1;
        to = lineBreak >= 0 ? int(lineBreak) : 0;
        break;
    }
    case kGotoNext: {
        // The end of the caret's line, or of the next one when the caret stands at its end.
        const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'), caret + 1);
        to = lineBreak >= 0 ? int(lineBreak) : int(text.size());
        break;
    }
    case kGotoLast: to = int(text.size()); break;
    default: return;
    }
    box.setSelection(to, 0);
    EnableCtrlNavigationControls(control, false);
    control->setFocus();
}

void QuillmarMainForm::moveGridCursor(FlexGrid* grid, int Index) {
    // The viewer moves its grid's cell itself: past the rows a filter hides, and through the whole file of a log.
    if (auto* viewer = qobject_cast<FileViewer*>(grid->parentWidget())) viewer->gridGoTo(Index);
}

// ---- Item state ----

void QuillmarMainForm::EnableEditingControls() {
    chain(u"EnableEditingControls", [&] {
        const FileViewer* viewer = activeViewer();
        if (!viewer) return;
        struct {
            bool cut = false, copy = false, paste = false, del = false, clear = false, find = false, selectAll = false;
        } on;
        QWidget* control = programFocus();
        const ControlKind kind = controlKind(control);
        if (kind == ControlKind::TextBox || kind == ControlKind::RichTextBox) {
            const TextControl box = TextControl::of(control);
            const bool rich = kind == ControlKind::RichTextBox;
            const int selected = box.selLength();
            const int length = box.length();
            on.cut = on.del = selected > 0 && !box.locked();
            on.copy = selected > 0;
            on.paste = !box.locked();
            on.clear = length > 0 && (rich ? !box.locked() : isDataViewer(control) || !box.locked());
            on.find = rich || length > 0;
            on.selectAll = length != selected;
        } else if (const auto* grid = qobject_cast<FlexGrid*>(control)) {
            on.copy = on.find = true;
            on.clear = isDataViewer(grid);
            on.selectAll = !(grid->Row() == 1 && grid->Col() == 1 && grid->ColSel() == grid->Cols() - 1 &&
                             grid->RowSel() == grid->Rows() - 1);
        }
        // Clear All empties the active viewer: never a text opened to be read.
        if (viewer->isReadOnlyText()) on.clear = false;
        const std::pair<const char*, bool> items[] = {
            {"mnuECut", on.cut},      {"mnuECopy", on.copy},       {"mnuEPaste", on.paste},
            {"mnuEDelete", on.del},   {"mnuEClear", on.clear},     {"mnuEFind(0)", on.find},
            {"mnuEFind(1)", on.find},
        };
        for (const auto& [name, enabled] : items) menuItem(QString::fromLatin1(name))->setEnabled(enabled);
        EnableSelectAll(on.selectAll);
        const std::pair<const char*, const char*> buttons[] = {
            {"cut", "mnuECut"}, {"copy", "mnuECopy"}, {"paste", "mnuEPaste"}, {"find", "mnuEFind(0)"}};
        for (const auto& [key, item] : buttons)
            if (QAction* button = toolbarButton(0, QString::fromLatin1(key)))
                button->setEnabled(menuItem(QString::fromLatin1(item))->isEnabled());
    });
}

void QuillmarMainForm::EnableSelectAll(bool SelectAllEnabled) {
    for (const char* name : {"mnuPSelectAll", "mnuESelectAll"})
        menuItem(QString::fromLatin1(name))->setEnabled(SelectAllEnabled);
}

}  // namespace qm
