#include "frame/widgets/ProgressBarWindow.h"

#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/widgets/Twips.h"
#include "frame/widgets/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace qm {

namespace {
// The inner area of a window of about 5775 x 2190 twips.
constexpr int kInnerWidthTwips = 5655;
constexpr int kInnerHeightTwips = 1770;
}  // namespace

bool ProgressBarWindow::isShown() { return loaded() && loaded()->isVisible(); }

void ProgressBarWindow::closeIfLoaded() {
    if (ProgressBarWindow* window = loaded()) window->Cmd_Cancel_Click();
}

namespace {
// The top-level window the progress window stays above. Never the active window: that is whichever window the
// user clicked last, not the one whose job runs.
QWidget* ownerForJob(QWidget* jobWindow) { return jobWindow ? jobWindow->window() : mainWindow(); }
}  // namespace

ProgressBarWindow* ProgressBarWindow::showFor(const QString& caption, const QString& firstLabel, const QIcon& icon,
                                              QWidget* jobWindow) {
    ProgressBarWindow* window = instance();
    // Transient for the job's window: the window manager keeps it above that window, not only above the main one.
    QWidget* owner = ownerForJob(jobWindow);
    if (owner && owner != window->parentWidget()) window->setParent(owner, window->windowFlags());
    window->setCancellable(true);
    window->setWindowTitle(caption);
    window->label[0]->setText(firstLabel);
    window->label[1]->clear();
    window->ProgressBar1->setRange(0, 100);
    window->ProgressBar1->setValue(0);
    window->setWindowIcon(icon);
    window->show();
    return window;
}

ProgressBarWindow::ProgressBarWindow(QWidget* owner)
    : OneInstanceWindow(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                   Qt::WindowCloseButtonHint) {
    setModal(false);
    setFixedSize(twipsToPixels(kInnerWidthTwips, kInnerHeightTwips));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setFixedWidth(width() - twipsToPixelsX(480));
    for (std::size_t i = 0; i < label.size(); ++i) {
        label[i] = new QLabel(this);
        label[i]->setObjectName(QStringLiteral("label_%1").arg(i));
        label[i]->setTextFormat(Qt::PlainText);
        label[i]->setAlignment(Qt::AlignCenter);
        // A long line (a large file's byte counts) wraps instead of being cut.
        label[i]->setWordWrap(true);
    }
    Cmd_Cancel = new QPushButton(LoadResString(801), this);
    Cmd_Cancel->setObjectName(QStringLiteral("Cmd_Cancel"));
    connect(Cmd_Cancel, &QPushButton::clicked, this, &ProgressBarWindow::Cmd_Cancel_Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1, 0, Qt::AlignHCenter);
    layout->addWidget(label[0]);
    layout->addWidget(label[1]);
    layout->addWidget(Cmd_Cancel, 0, Qt::AlignHCenter);

    ApplyAppFont(this);
    // Room for two lines of the first text and one of the second, so the window keeps its size as they change.
    label[0]->setMinimumHeight(2 * label[0]->fontMetrics().lineSpacing());
    label[1]->setMinimumHeight(label[1]->fontMetrics().lineSpacing());
    setFixedHeight(qMax(height(), layout->minimumSize().height()));
}

void ProgressBarWindow::advance(int percent, const QString& firstLine) {
    // The line first: a gauge that moves repaints at once, and with it whatever else has changed, so the gauge is
    // never seen ahead of its line.
    label[0]->setText(firstLine);
    if (percent != JobProgress::kGaugeAsIs) ProgressBar1->setValue(std::clamp(percent, 0, 100));
}

void ProgressBarWindow::Cmd_Cancel_Click() {
    keepShown_ = false;  // first, so the deactivation that hiding causes does not bring it back
    hide();
    close();
}

void ProgressBarWindow::setCancellable(bool cancellable) {
    cancellable_ = cancellable;
    Cmd_Cancel->setEnabled(cancellable);
}

// Esc: as Cancel, when the job can be stopped.
void ProgressBarWindow::reject() {
    if (cancellable_) Cmd_Cancel_Click();
}

// The close box: as Cancel, when the job can be stopped. The job's own end (keep-shown cleared) always closes it.
void ProgressBarWindow::closeEvent(QCloseEvent* e) {
    if (keepShown_ && !cancellable_) {
        e->ignore();
        return;
    }
    keepShown_ = false;
    OneInstanceWindow::closeEvent(e);
}

// Unloaded: a job that asks for the window from now on gets a new one.
void ProgressBarWindow::unloading() { keepShown_ = false; }

bool ProgressBarWindow::event(QEvent* e) {
    const bool handled = QDialog::event(e);
    // While a job runs the window comes back whenever another window is activated, to the front unless a box or
    // dialog took it: a question or a result must never open under the progress window.
    if (e->type() == QEvent::WindowDeactivate && keepShown_) {
        show();
        if (comesToFront()) raise();
    }
    return handled;
}

bool ProgressBarWindow::comesToFront() const {
    const QWidget* modal = QApplication::activeModalWidget();
    return keepShown_ && (modal == nullptr || modal == this);
}

WindowProgress::WindowProgress(QWidget* jobWindow, const QIcon& icon) : jobWindow_(jobWindow), icon_(icon) {}

void WindowProgress::start(const QString& caption, const QString& firstLine, Cancel cancel) {
    ProgressBarWindow* window = ProgressBarWindow::showFor(caption, firstLine, icon_, jobWindow_);
    if (cancel == Cancel::Ignored) window->setCancellable(false);
}

void WindowProgress::advance(int percent, const QString& firstLine) {
    if (ProgressBarWindow* window = ProgressBarWindow::loaded()) window->advance(percent, firstLine);
}

bool WindowProgress::cancelled() const { return !ProgressBarWindow::isShown(); }

void WindowProgress::close() { ProgressBarWindow::closeIfLoaded(); }

namespace {
JobProgressMaker& progressMaker() {
    static JobProgressMaker maker;
    return maker;
}
}  // namespace

std::unique_ptr<JobProgress> newJobProgress(QWidget* jobWindow, const QIcon& icon) {
    if (progressMaker()) return progressMaker()(jobWindow, icon);
    return std::make_unique<WindowProgress>(jobWindow, icon);
}

JobProgressMaker setJobProgressMaker(JobProgressMaker maker) { return std::exchange(progressMaker(), std::move(maker)); }

}  // namespace qm
