// The text views: the events of the text box and the script listing, the listing itself, the editor's text as it
// goes back to its file, a new file name after Save As, the keyboard for the shown view, and the title-bar buttons
// that only the active viewer shows.
#include "viewer/FileViewer.h"

#include "frame/core/FileHelpers.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/Language.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "viewer/FlexGrid.h"

#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace qm {

namespace {
constexpr int kReadOnlyCaptionText = 1133;
constexpr int kReadOnlyNoteText = 1134;
}  // namespace

void FileViewer::textControlEvent(QPlainTextEdit* control, QStringView handlerName) {
    try {
        host_->EnableEditingControls();
        host_->EnableCtrlNavigationControls(control, false);
    } catch (const QmError& e) {
        ShowErrorMsg(this, e, app::AppTitle, handlerName);
    }
}

void FileViewer::loadScriptDetails(QPlainTextEdit* control) {
    chain(u"loadScriptDetails", [&] {
        setWindowTitle(LoadResString(app::CurrentLanguage, 3082) + QStringLiteral(" - ") + host_->ScriptFileName());
        if (!control) return;
        if (control == RichTextBox1) host_->buildScriptListingRich(control);
        else control->setPlainText(host_->buildScriptListing());
        control->setReadOnly(true);
        control->document()->setModified(false);
    });
}

void FileViewer::changeFilename(const QString& newFilename) {
    chain(u"changeFilename", [&] {
        CurrentFileName = newFilename;
        setWindowTitle(fileCaption(app::CurrentLanguage));
    });
}

void FileViewer::ControlBoxVisible(bool show) {
    chain(u"ControlBoxVisible", [&] {
        QMdiSubWindow* frame = subWindow();
        if (!frame) return;
        Qt::WindowFlags flags = frame->windowFlags();
        const Qt::WindowFlags all =
            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
        if (show) {
            if (designHasControlBox) flags |= Qt::WindowSystemMenuHint;
            if (designHasMaxButton) flags |= Qt::WindowMaximizeButtonHint;
            if (designHasMinButton) flags |= Qt::WindowMinimizeButtonHint;
        } else {
            flags &= ~all;
        }
        if (flags != frame->windowFlags()) {
            frame->setWindowFlags(flags);
            frame->update();
        }
    });
}

void FileViewer::takeEditorFileText(const QString& text) {
    fileLines_.clear();
    fileLineEnds_.clear();
    fileLineEnd_.clear();
    // Cut where the text box begins a new paragraph: at CR LF, at a CR alone and at an LF alone.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        const qsizetype endLength = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
        fileLines_.append(text.mid(start, i - start));
        fileLineEnds_.append(text.mid(i, endLength));
        if (fileLineEnd_.isEmpty()) fileLineEnd_ = fileLineEnds_.last();
        start = i + endLength;
        i = start - 1;
    }
    fileLines_.append(text.mid(start));
    fileLineEnds_.append(QString());
    if (fileLineEnd_.isEmpty()) fileLineEnd_ = QStringLiteral("\n");
}

QString FileViewer::editorText() const {
    // The document's own characters: its plain text would turn a no-break space into a blank.
    QString raw = Text1->document()->toRawText();
    raw.replace(QChar::LineSeparator, QChar::ParagraphSeparator);  // Shift+Enter breaks the line as well
    const QStringList lines = raw.split(QChar::ParagraphSeparator);
    const qsizetype count = lines.size();
    const qsizetype fileCount = fileLines_.size();
    // The lines before the first and after the last the user changed keep their line ends; so does every line
    // while none was added or removed.
    qsizetype head = 0;
    while (head < count && head < fileCount && lines[head] == fileLines_[head]) ++head;
    qsizetype tail = 0;
    while (tail < count - head && tail < fileCount - head && lines[count - 1 - tail] == fileLines_[fileCount - 1 - tail])
        ++tail;
    QString text;
    text.reserve(raw.size() + count);
    for (qsizetype i = 0; i < count; ++i) {
        text += lines[i];
        if (i == count - 1) break;
        QString end;
        if (count == fileCount || i < head) end = fileLineEnds_.value(i);
        else if (i >= count - tail) end = fileLineEnds_.value(i - count + fileCount);
        // The file's last line, now followed by another, or a line the user made.
        text += end.isEmpty() ? fileLineEnd_ : end;
    }
    return text;
}

void FileViewer::writeEditorText(const QString& path) {
    const QString text = editorText();
    WriteBinaryFile(path, text);
    takeEditorFileText(text);
    Text1->document()->setModified(false);
}

QString FileViewer::fileCaption(const QString& languageCode) const {
    const QString name = fileNamePart(CurrentFileName);
    if (!isReadOnlyText()) return name;
    return LoadResString(languageCode, kReadOnlyCaptionText).replace(QStringLiteral("%%"), name);
}

bool FileViewer::isReadOnlyText() const { return viewerMode == qmTextEditor && Text1->isReadOnly(); }

void FileViewer::textReadOnlyChanged() {
    if (viewerMode != qmTextEditor) return;
    // Read-only, the box would take no key at all: it keeps a caret that the arrow, Home/End and page keys move.
    if (Text1->isReadOnly())
        Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (!CurrentFileName.isEmpty()) setWindowTitle(fileCaption(app::CurrentLanguage));
}

void FileViewer::showReadOnlyNote() { host_->showStatusNote(LoadResString(kReadOnlyNoteText)); }

void FileViewer::focusView() {
    QWidget* view = Text1;
    if (viewerMode == qmLoadedScript) view = RichTextBox1;
    else if ((viewerMode == qmLiveData || viewerMode == qmLogFile) && DataViewStyle == 0) view = MSFlexGrid1;
    view->setFocus();
}

}  // namespace qm
