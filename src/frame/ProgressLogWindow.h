#pragma once
// A window with a growing text of progress lines, shown while a coding job runs. The job appends lines to
// `Text` and closes the window with Cmd_Close_Click when done.
#include <QDialog>

class QPlainTextEdit;

namespace qm {

class ProgressLogWindow : public QDialog {
    Q_OBJECT
public:
    // The window while it is loaded, else nullptr.
    static ProgressLogWindow* loaded();

    QPlainTextEdit* Text = nullptr;

    void Cmd_Close_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    friend ProgressLogWindow* ShowProgressLog(const QString& caption);
    explicit ProgressLogWindow(QWidget* owner);
};

// Loads the progress log when it is not loaded (with an empty text), sets its caption to `caption` without
// "&" and "…", gives it the main window's icon and shows it modeless.
ProgressLogWindow* ShowProgressLog(const QString& caption);

}  // namespace qm
