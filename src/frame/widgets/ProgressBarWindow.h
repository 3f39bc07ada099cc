#pragma once
// The progress window every long job shows, through the job progress it backs (WindowProgress below): a bar,
// two lines of text and Cancel. Closing it is how the user stops a job: the job asks whether its progress was
// cancelled between its steps and stops once the window has gone. A job that finishes closes it itself, before
// the box that tells its result; a box or dialog opened while the window is up stays above it. The window belongs
// to the window that runs the job, so it stays above that window whatever the user clicks; Cancel, Esc and the
// close box are one way to stop the job, and none of them acts while the job cannot be stopped (a coding being
// written).
#include "frame/core/JobProgress.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QIcon;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qm {

class ProgressBarWindow : public OneInstanceWindow<ProgressBarWindow, QDialog> {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "ProgressBar";
    static constexpr bool kKeepsBounds = false;

    // True while the window is loaded and visible.
    static bool isShown();
    // Loads the window for a new job and shows it above `jobWindow`, the window that runs the job (none: the main
    // window, for the jobs of the main window and of the windows inside it): caption, first line, empty second
    // line, gauge at 0, Cancel usable.
    static ProgressBarWindow* showFor(const QString& caption, const QString& firstLabel, const QIcon& icon,
                                      QWidget* jobWindow = nullptr);

    QProgressBar* ProgressBar1 = nullptr;  // 0 to 100
    std::array<QLabel*, 2> label{};
    QPushButton* Cmd_Cancel = nullptr;

    // The gauge at `percent` (JobProgress::kGaugeAsIs: where it is) and the first line, which tells the same
    // figure: one value, shown by both at once.
    void advance(int percent, const QString& firstLine);

    // Cancel, Esc, the close box, and the end of a job: hides and closes the window for good.
    void Cmd_Cancel_Click();
    // The end of a job: the window, when loaded, closes as by Cancel.
    static void closeIfLoaded();
    bool keepShown() const { return keepShown_; }
    // Whether the window goes back to the front when another window is activated: while its job runs, except
    // while a box or dialog is open, which stays above it.
    bool comesToFront() const;

    // Whether the user may stop the job: while not, Cancel is disabled and Esc and the close box do nothing.
    void setCancellable(bool cancellable);
    bool cancellable() const { return cancellable_; }

    void reject() override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void unloading() override;

private:
    friend class OneInstanceWindow<ProgressBarWindow, QDialog>;
    explicit ProgressBarWindow(QWidget* owner);
    bool keepShown_ = true;
    bool cancellable_ = true;
};

// A job's progress in the progress window, shown above `jobWindow` (none: the main window) with `icon`.
class WindowProgress final : public JobProgress {
public:
    explicit WindowProgress(QWidget* jobWindow = nullptr, const QIcon& icon = QIcon());
    void start(const QString& caption, const QString& firstLine, Cancel cancel = Cancel::Stops) override;
    void advance(int percent, const QString& firstLine) override;
    bool cancelled() const override;
    void close() override;

private:
    QPointer<QWidget> jobWindow_;
    QIcon icon_;
};

// The progress a job shows for `jobWindow`: the progress window's, or what a test put in its place.
std::unique_ptr<JobProgress> newJobProgress(QWidget* jobWindow, const QIcon& icon);
using JobProgressMaker = std::function<std::unique_ptr<JobProgress>(QWidget* jobWindow, const QIcon& icon)>;
// Every progress made from now on comes from `maker` (none: the progress window again); returns the one before.
JobProgressMaker setJobProgressMaker(JobProgressMaker maker);

}  // namespace qm
