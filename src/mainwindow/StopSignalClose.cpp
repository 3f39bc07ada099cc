#include "mainwindow/StopSignalClose.h"

#include "mainwindow/MainWindow.h"

#include "platform/StopSignals.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace qm {

namespace {

// Lives with the main window; asks for its close once nothing modal stands in the way.
class StopSignalCloser : public QObject {
public:
    explicit StopSignalCloser(QuillmarMainForm& form) : QObject(&form), form_(form) {}

    void stopRequested() {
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
        asked_ = false;
        form_.close();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == modal_ && event->type() == QEvent::Hide) gone();
        return QObject::eventFilter(watched, event);
    }

private:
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

    // From the event loop: the dialog's own handling of its end comes first.
    void retryLater() { QTimer::singleShot(0, this, &StopSignalCloser::closeWhenFree); }

    QuillmarMainForm& form_;
    QWidget* modal_ = nullptr;  // watched until it hides or goes
    QMetaObject::Connection destroyed_;
    bool asked_ = false;
};

}  // namespace

void closeOnStopSignals(StopSignals& stops, QuillmarMainForm& form) {
    auto* closer = new StopSignalCloser(form);
    QObject::connect(&stops, &StopSignals::stopRequested, closer, &StopSignalCloser::stopRequested);
    if (stops.taken() != 0) QTimer::singleShot(0, closer, &StopSignalCloser::stopRequested);
}

}  // namespace qm
