#pragma once
// The controls the Edit, Go To, Find and Font commands act on: what kind a control is, and a text box of any of
// Qt's kinds seen through one set of operations (positions count characters of Qt's text, a line break is one).
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace qm {

enum class ControlKind { None, TextBox, RichTextBox, Grid, ComboBox, Other };

// A viewer's script listing ("RichTextBox1") and any QTextEdit are rich text boxes; line edits and other plain
// text edits are text boxes; a table is a grid.
ControlKind controlKind(const QWidget* control);

class TextControl {
public:
    // Null for a control that is no text box of either kind.
    static TextControl of(QWidget* control);
    explicit operator bool() const { return widget_ != nullptr; }
    QWidget* widget() const { return widget_; }

    QString text() const;
    int length() const { return int(text().size()); }
    int selStart() const;
    int selLength() const;
    QString selectedText() const;
    // Read-only: the user cannot change its text.
    bool locked() const;
    void setSelection(int start, int length);
    // Replaces the selection (or inserts at the caret) with `text`, as typing would.
    void replaceSelection(const QString& text);

private:
    QWidget* widget_ = nullptr;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* plain_ = nullptr;
    QTextEdit* rich_ = nullptr;
};

}  // namespace qm
