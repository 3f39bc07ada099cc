// The text views: the events of the text box and the script listing, the listing itself, a new file name
// after Save As, and the title-bar buttons that only the active viewer shows.
#include "viewer/FileViewer.h"

#include "frame/core/MessageBoxes.h"
#include "frame/core/Language.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"

#include <QMdiSubWindow>
#include <QPlainTextEdit>

namespace qm {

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
        setWindowTitle(fileNamePart(newFilename));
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

QString FileViewer::editorText() const {
    QString text = Text1->toPlainText();
    if (editorUsesCrLf_) text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

}  // namespace qm
