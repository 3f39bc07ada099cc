/*
 * Sorts a control into a kind by its Qt class, and gives line edits, plain text edits and rich
 * text edits one set of text operations. TextControl::of fills in the one pointer that fits the
 * control, and the other methods branch on it. The reading methods give empty or zero results on a
 * null TextControl, but setSelection and replaceSelection need one that tests true.
 */
#include "mainwindow/EditTargets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>

namespace qm {

namespace {
// A selection of a text document holds paragraph separators where the text has line breaks.
QString plainSelection(const QTextCursor& cursor) {
    return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}
}  // namespace

ControlKind controlKind(const QWidget* control) {
    if (!control) return ControlKind::None;
    if (qobject_cast<const QTableWidget*>(control)) return ControlKind::Grid;
    if (qobject_cast<const QTextEdit*>(control)) return ControlKind::RichTextBox;
    if (qobject_cast<const QPlainTextEdit*>(control))
        return control->objectName() == QLatin1String("RichTextBox1") ? ControlKind::RichTextBox
                                                                        : ControlKind::TextBox;
    if (qobject_cast<const QLineEdit*>(control)) return ControlKind::TextBox;
    if (qobject_cast<const QComboBox*>(control)) return ControlKind::ComboBox;
    return ControlKind::Other;
}

// The three Qt classes do not derive from one another, so at most one cast succeeds; a null
// control passes through the casts as null.
TextControl TextControl::of(QWidget* control) {
    TextControl t;
    t.line_ = qobject_cast<QLineEdit*>(control);
    t.plain_ = qobject_cast<QPlainTextEdit*>(control);
    t.rich_ = qobject_cast<QTextEdit*>(control);
    if (t.line_ || t.plain_ || t.rich_) t.widget_ = control;
    return t;
}

QString TextControl::text() const {
    if (line_) return line_->text();
    if (plain_) return plain_->toPlainText();
    return rich_ ? rich_->toPlainText() : QString();
}

int TextControl::selStart() const {
    // QLineEdit reports -1 as the selection's start when nothing is selected, so the caret
    // position stands in for it.
    if (line_) return line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
    if (plain_) return plain_->textCursor().selectionStart();
    return rich_ ? rich_->textCursor().selectionStart() : 0;
}

int TextControl::selLength() const {
    if (line_) return line_->hasSelectedText() ? int(line_->selectedText().size()) : 0;
    // A null cursor has equal start and end, which makes the length 0.
    const QTextCursor c = plain_ ? plain_->textCursor() : rich_ ? rich_->textCursor() : QTextCursor();
    return c.selectionEnd() - c.selectionStart();
}

QString TextControl::selectedText() const {
    if (line_) return line_->selectedText();
    if (plain_) return plainSelection(plain_->textCursor());
    return rich_ ? plainSelection(rich_->textCursor()) : QString();
}

bool TextControl::locked() const {
    if (line_) return line_->isReadOnly();
    if (plain_) return plain_->isReadOnly();
    return rich_ && rich_->isReadOnly();
}

void TextControl::setSelection(int start, int length) {
    // Both ends are clamped to the text: in 10 characters, start 8 with length 5 selects 8 to 10.
    // A negative length gives an empty selection at start.
    start = qBound(0, start, this->length());
    const int end = qBound(start, start + length, this->length());
    if (line_) {
        if (end > start) line_->setSelection(start, end - start);
        else line_->setCursorPosition(start);
        return;
    }
    QTextCursor c = plain_ ? plain_->textCursor() : rich_->textCursor();
    c.setPosition(start);
    // The first setPosition moves anchor and caret together; keeping the anchor here is what spans
    // the selection.
    c.setPosition(end, QTextCursor::KeepAnchor);
    // textCursor() returned a copy, so the widget shows the new selection only once it is set
    // back.
    if (plain_) plain_->setTextCursor(c);
    else rich_->setTextCursor(c);
}

// Inserting replaces what is selected, so an empty text just deletes the selection. Read-only is
// not tested here: callers ask locked() first.
void TextControl::replaceSelection(const QString& text) {
    if (line_) {
        line_->insert(text);
        return;
    }
    QTextCursor c = plain_ ? plain_->textCursor() : rich_->textCursor();
    c.insertText(text);
    if (plain_) plain_->setTextCursor(c);
    else rich_->setTextCursor(c);
}

}  // namespace qm
