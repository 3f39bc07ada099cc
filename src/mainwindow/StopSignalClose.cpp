#include "mainwindow/StopSignalClose.h"

#include "mainwindow/MainWindow.h"

#include "frame/core/DialogPresenter.h"
#include "frame/core/LogSink.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "link/LinkEngine.h"
#include "platform/StopSignals.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace qm {

namespace {

// Lives with the main window: stops what would hold the close up, then asks for the close once nothing modal and no
// bus job stands in the way.
class StopSignalCloser : public QObject {
public:
    explicit StopSignalCloser(QuillmarMainForm& form) : QObject(&form), form_(form) {}

    void stopRequested(int signalNumber) {
        if (!stopped_) {
            stopped_ = true;
            WriteLogFile(QStringLiteral("! Stop signal %1 received, closing").arg(StopSignals::name(signalNumber)));
            form_.link().stopBusJobs();
            // A coding being written holds the close: the status bar follows it to its end.
            form_.link().watchJobRunningToEnd([this] { form_.showClosing(); });
            // So does a request under way until its reply or the end of its wait: the status bar says which device
            // it waits for and how long at most, counting down.
            countdown_.setInterval(kCountdownMs);
            connect(&countdown_, &QTimer::timeout, this, &StopSignalCloser::followAwaitedReply);
            connect(&form_.link(), &LinkEngine::awaitedReplyChanged, this, &StopSignalCloser::followAwaitedReply);
            followAwaitedReply();
            // A job that shows its progress stops as its Cancel stops it, where it can be stopped.
            if (ProgressBarWindow* progress = ProgressBarWindow::loaded()) progress->reject();
        }
        asked_ = true;
        closeWhenFree();
    }

    void closeWhenFree() {
        if (!asked_) return;
        // A modal dialog's caller waits inside it: the close comes once the dialog has gone, never under its
        // caller's feet (as the window system holds back the title bar's close meanwhile).
        if (QWidget* modal = QApplication::activeModalWidget()) {
            waitForGoing(modal);
            return;
        }
        // Nor under a bus job's: its requests wait inside the event loop.
        if (form_.link().busJobRunning()) {
            form_.link().whenBusFree([self = QPointer(this)] {
                if (self) self->retryLater();
            });
            return;
        }
        asked_ = false;
        form_.close();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == modal_ && event->type() == QEvent::Hide) gone();
        return QObject::eventFilter(watched, event);
    }

private:
    // Often enough that the seconds shown never lag behind by much.
    static constexpr int kCountdownMs = 250;

    void followAwaitedReply() {
        form_.showClosing();
        if (!form_.link().awaitedReply()) countdown_.stop();
        else if (!countdown_.isActive()) countdown_.start();
    }

    void waitForGoing(QWidget* modal) {
        if (modal_ == modal) return;
        forget();
        modal_ = modal;
        modal->installEventFilter(this);
        destroyed_ = connect(modal, &QObject::destroyed, this, [this] {
            modal_ = nullptr;
            retryLater();
        });
    }

    void gone() {
        forget();
        retryLater();
    }

    void forget() {
        if (QWidget* modal = std::exchange(modal_, nullptr)) {
            modal->removeEventFilter(this);
            disconnect(destroyed_);
        }
    }

    // From the event loop: the dialog's or the job's own handling of its end comes first.
    void retryLater() { QTimer::singleShot(0, this, &StopSignalCloser::closeWhenFree); }

    QuillmarMainForm& form_;
    QTimer countdown_;          // while a request under way holds the close
    QWidget* modal_ = nullptr;  // watched until it hides or goes
    QMetaObject::Connection destroyed_;
    bool stopped_ = false;  // the stop's own steps have run
    bool asked_ = false;    // a close is to come
};

}  // namespace

void dismissDialogsOnStopSignals(StopSignals& stops) {
    QObject::connect(&stops, &StopSignals::stopRequested, &stops, [] { dialogs().closeForExit(); });
}

void closeOnStopSignals(StopSignals& stops, QuillmarMainForm& form) {
    auto* closer = new StopSignalCloser(form);
    QObject::connect(&stops, &StopSignals::stopRequested, closer, &StopSignalCloser::stopRequested);
    if (const int taken = stops.taken(); taken != 0)
        QTimer::singleShot(0, closer, [closer, taken] { closer->stopRequested(taken); });
}

}  // namespace qm
