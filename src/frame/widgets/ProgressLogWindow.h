#pragma once
// A window with a growing text of progress lines, shown while a coding job runs. The job appends lines to
// `Text` and closes the window with Cmd_Close_Click when done.
#include "frame/widgets/OneInstanceWindow.h"

#include <QDialog>

class QPlainTextEdit;

namespace qm {

class ProgressLogWindow : public OneInstanceWindow<ProgressLogWindow, QDialog> {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "ProgressLog";
    static constexpr bool kKeepsBounds = false;

    QPlainTextEdit* Text = nullptr;

    void Cmd_Close_Click();

private:
    friend class OneInstanceWindow<ProgressLogWindow, QDialog>;
    explicit ProgressLogWindow(QWidget* owner);
};

// Loads the progress log when it is not loaded (with an empty text), sets its caption to `caption` without
// "&" and "…", gives it the main window's icon and shows it modeless.
ProgressLogWindow* ShowProgressLog(const QString& caption);

}  // namespace qm
