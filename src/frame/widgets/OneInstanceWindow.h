#pragma once
// The windows the program has one of (progress, progress log, comment, item details, and every device, coding,
// status, tool and emulator window). One template gives each: the accessor that creates the window on first use
// as a top-level window owned by the main window (no task-bar entry, always above it), registration under the
// window's name, bounds restored on load (kept on the screen) and saved on close, the first show centred over the
// main window's client area unless the window has a position, the main window's icon, the language texts loaded,
// handlers ending in the common error box, the bus requester handed to the constructor of a window that takes
// one, Close, Esc and the title bar's close alike, and the window's bus jobs (runJob).
//
// A window W derives from OneInstanceWindow<W, QDialog or QWidget>, befriends it, and defines
//     static constexpr const char* kWindowName = "...";   // registry and bounds name
//     static constexpr bool kKeepsBounds = ...;            // restore on load, save on close
// and, when it runs bus jobs,
//     static constexpr CloseDuringJob kCloseDuringJob = ...;  // what closing it does during a job (default Refuse)
//     QList<QWidget*> jobControls() override;                  // what a job locks (bus buttons, fields, Close)
//     void jobEnded() override;                                // optional: its enabled-state rules again
//     void closedDuringJob() override;                         // optional: closed while its job runs on
// Its constructor takes the owner, then BusRequester& when it talks to the bus, then the accessor's arguments.
#include "bus/BusRequester.h"
#include "frame/core/ByteText.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/widgets/WindowJob.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace qm {

// The requester the windows get; the main window installs the link's. Asking while none is installed raises 5.
void setWindowRequester(BusRequester* requester);
BusRequester& windowRequester();

// A window's caption from its menu item's caption: without "&" and "…".
inline QString captionFromMenu(const QString& menuCaption) { return RemoveMenuControlChars(menuCaption); }

namespace detail {
// The steps every one-instance window shares, kept out of the template.
void loadOneInstance(QWidget* window, const QString& name, bool keepsBounds);
void unloadOneInstance(QWidget* window, const QString& name, bool keepsBounds);

// The Qt base of a one-instance window. A dialog's reject() (Esc, a Cancel button) closes it through its close
// event, so the rules of the close (a running job, the unload) hold for every way of closing it.
template <class QtBase>
class OneInstanceBase : public QtBase {
protected:
    using QtBase::QtBase;
};

template <>
class OneInstanceBase<QDialog> : public QDialog {
protected:
    using QDialog::QDialog;
    void reject() override { close(); }
};

// Raises the refusal of a second job (the same box as a second job on the bus).
[[noreturn]] void refuseSecondJob();
}  // namespace detail

template <class W, class QtBase>
class OneInstanceWindow;

// The running job of a window, as its body sees it.
class WindowJob {
public:
    // Ends the job's hold on the bus and unlocks its controls before the body's end (before its closing box).
    void finish() {
        bus_.release();
        lock_.release();
        if (afterUnlock_) std::exchange(afterUnlock_, nullptr)();
    }
    // True once the user has closed a window whose job stops then closes: no further request should be sent.
    bool stopRequested() const { return stopRequested_ && *stopRequested_; }
    // Takes the bus for the rest of the job (a job that asks before it holds the bus, as a coding job does).
    BusJob& bus() { return bus_; }

private:
    template <class, class>
    friend class OneInstanceWindow;
    WindowJob(JobControlLock& lock, const bool* stopRequested, std::function<void()> afterUnlock)
        : lock_(lock), stopRequested_(stopRequested), afterUnlock_(std::move(afterUnlock)) {}

    JobControlLock& lock_;
    const bool* stopRequested_;
    std::function<void()> afterUnlock_;
    BusJob bus_;
};

// Whether a window's job holds the bus for its whole length (a read) or takes it itself (the coding job, which
// asks for the user's confirmation first).
enum class JobBus { Hold, Own };

template <class W, class QtBase = QWidget>
class OneInstanceWindow : public detail::OneInstanceBase<QtBase> {
    using Base = detail::OneInstanceBase<QtBase>;

public:
    static QString windowName() { return QString::fromLatin1(W::kWindowName); }

    // The window, created on first use.
    template <class... Args>
    static W* instance(Args&&... args) {
        if (!slot()) {
            W* window = nullptr;
            // Checked here, where the window's private constructor is visible.
            if constexpr (requires(QWidget* owner, BusRequester& link) { new W(owner, link, std::declval<Args>()...); })
                window = new W(ownerWindow(), windowRequester(), std::forward<Args>(args)...);
            else
                window = new W(ownerWindow(), std::forward<Args>(args)...);
            slot() = window;
            detail::loadOneInstance(window, windowName(), W::kKeepsBounds);
        }
        return slot();
    }
    // The window while it is loaded, else nullptr.
    static W* loaded() { return slot(); }

    // Closes and forgets the loaded window at once, so the next instance() builds a new one. A window whose job
    // runs is forgotten now and goes once the job has ended.
    static void unload() {
        if (W* window = slot()) {
            window->close();
            if (slot() == window) {  // the close was refused: drop it anyway
                detail::unloadOneInstance(window, windowName(), W::kKeepsBounds);
                slot() = nullptr;
                window->hide();
                if (window->busy()) window->job_.deleteAfterJob = true;
                else window->deleteLater();
            }
        }
    }

    // True while a job of the window runs, or waits for a poll's turn to end before it starts.
    bool jobRunning() const { return job_.running || job_.waitingForBus; }

protected:
    using Base::Base;

    // What a job of the window locks: its bus buttons, the fields the job reads or writes, and Close unless the
    // window may be closed during a job.
    virtual QList<QWidget*> jobControls() { return {}; }
    // Runs when a job has ended, once its controls are back: the window's rules for enabled states apply again.
    virtual void jobEnded() {}

    // The state a control the running job locks gets when the job ends; at once when no job locks it.
    void setEnabledAfterJob(QWidget* control, bool enabled) { lock_.setEnabledAfterJob(control, enabled); }

    // The owner of a box: the window while it is shown, the main window once the user has closed it.
    QWidget* boxParent() { return this->isVisible() ? static_cast<QWidget*>(this) : mainWindow(); }

    // Runs `body` as the window's bus job. While it runs, `jobControls()` are locked (nothing enables them), the
    // bus is held (JobBus::Hold) or the body takes it (JobBus::Own), a second job of the window is refused with a
    // box without touching the first one's lock, and closing follows kCloseDuringJob; the window is never
    // deleted under the job. An error ends in the common error box titled as `title` says. While a poll's turn
    // holds the bus, the job waits for it: `again` (the handler itself) runs once the turn has ended. The body
    // takes a WindowJob& or nothing.
    template <class Body>
    void runJob(void (W::*again)(), QStringView handlerName, const ErrorTitle& title, Body&& body,
                JobBus bus = JobBus::Hold) {
        if (jobRunning()) {
            runHandler(boxParent(), handlerName, title, [] { detail::refuseSecondJob(); });
            return;
        }
        BusRequester& link = windowRequester();
        if (link.busTurnRunning()) {
            waitForBus(link, again);
            return;
        }
        job_.running = true;
        job_.stopRequested = false;
        {
            const detail::RunningWindowJob counted;
            const auto ended = qScopeGuard([this] { job_.running = false; });
            lock_.lock(static_cast<W*>(this)->jobControls());
            WindowJob job(lock_, &job_.stopRequested, [this] { static_cast<W*>(this)->jobEnded(); });
            runHandler(boxParent(), handlerName, title, [&] {
                if (bus == JobBus::Hold) job.bus_ = link.beginBusJob();
                if constexpr (std::is_invocable_v<Body, WindowJob&>) std::forward<Body>(body)(job);
                else std::forward<Body>(body)();
            });
            job.finish();
        }
        afterJob();
    }

    // Esc closes a window as its Close button does (a dialog through its reject(), which may cancel first).
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            if constexpr (std::is_base_of_v<QDialog, QtBase>) this->reject();
            else this->close();
            return;
        }
        Base::keyPressEvent(e);
    }

    // Runs an event handler's body; an error ends in the common error box.
    template <class Body>
    void handle(QStringView handlerName, Body&& body) {
        runHandler(this, handlerName, app::AppTitle, std::forward<Body>(body));
    }

    // Runs one turn of the window's poll. A poll is no job: it locks nothing, takes the bus a request at a time
    // itself, and File > Exit does not wait for it; but the window is never deleted under the turn: closed
    // meanwhile, it hides (closedDuringJob() runs) and goes once the turn has returned. A turn never nests.
    template <class Body>
    void runPollTurn(Body&& body) {
        if (job_.polling) return;
        job_.polling = true;
        {
            const auto ended = qScopeGuard([this] { job_.polling = false; });
            std::forward<Body>(body)();
        }
        if (!jobRunning()) afterJob();
    }

    // Called once the window has accepted its close, before its bounds are saved.
    virtual void unloading() {}
    // Called when the user closes the window during its job and the window hides until the job has ended
    // (FinishThenClose, StopThenClose): what belongs to the window and shows meanwhile (a progress window) goes now.
    virtual void closedDuringJob() {}

    void closeEvent(QCloseEvent* e) override {
        // During a job the window's rule applies; a poll's turn alone never refuses the close.
        if (busy()) {
            e->ignore();
            if (jobRunning()) {
                const CloseDuringJob rule = closeDuringJob();
                if (rule == CloseDuringJob::Refuse) return;
                if (rule == CloseDuringJob::StopThenClose) job_.stopRequested = true;
            }
            job_.closeAfterJob = true;
            this->hide();
            closedDuringJob();
            return;
        }
        // A dialog's own close event would reject() it, which closes it again.
        QWidget::closeEvent(e);
        if (!e->isAccepted()) return;
        unloading();
        detail::unloadOneInstance(this, windowName(), W::kKeepsBounds);
        if (slot() == this) slot() = nullptr;
    }

private:
    // A job or a poll's turn is under way: the window is not deleted until it has returned.
    bool busy() const { return jobRunning() || job_.polling; }

    static constexpr CloseDuringJob closeDuringJob() {
        if constexpr (requires { W::kCloseDuringJob; }) return W::kCloseDuringJob;
        else return CloseDuringJob::Refuse;
    }

    // A job asked for during a poll's turn: the controls stay locked until the turn has ended, then the handler
    // runs again from the event loop.
    void waitForBus(BusRequester& link, void (W::*again)()) {
        job_.waitingForBus = true;
        lock_.lock(static_cast<W*>(this)->jobControls());
        QPointer<W> self(static_cast<W*>(this));
        // Counted until the handler runs again (or the window has gone), so no poll starts a turn meanwhile.
        auto waiting = std::make_shared<detail::WaitingWindowJob>();
        link.whenBusFree([self, again, waiting] {
            QTimer::singleShot(0, self.data(), [self, again, waiting]() mutable {
                waiting.reset();
                if (!self) return;
                self->job_.waitingForBus = false;
                self->lock_.release();
                if (self->job_.closeAfterJob || self->job_.deleteAfterJob) {
                    self->afterJob();
                    return;
                }
                (self.data()->*again)();
            });
        });
    }

    // The job has returned: a close asked for meanwhile happens now.
    void afterJob() {
        if (job_.deleteAfterJob) {
            this->deleteLater();
            return;
        }
        if (std::exchange(job_.closeAfterJob, false)) this->close();
    }

    struct JobState {
        bool running = false;
        bool waitingForBus = false;
        bool stopRequested = false;
        bool closeAfterJob = false;
        bool deleteAfterJob = false;
        bool polling = false;
    };
    JobState job_;
    JobControlLock lock_;

    static QWidget* ownerWindow();
    static QPointer<W>& slot() {
        static QPointer<W> window;
        return window;
    }
};

QWidget* oneInstanceOwner();

template <class W, class QtBase>
QWidget* OneInstanceWindow<W, QtBase>::ownerWindow() {
    return oneInstanceOwner();
}

}  // namespace qm
