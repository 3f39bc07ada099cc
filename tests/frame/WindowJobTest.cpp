// A window's bus job through the window helper: the controls it locks stay locked whatever happens meanwhile, a
// second job is refused without touching the first one's lock, closing follows the window's rule, the window is
// never freed under its job, a job asked for during a poll's turn runs once the turn has ended, and File > Exit
// waits for the running jobs.
#include "bus/BusRequester.h"
#include "support/EventWait.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/widgets/OneInstanceWindow.h"
#include "frame/widgets/WindowJob.h"

#include "support/CloseWays.h"
#include "support/WindowBench.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

#include <functional>

using namespace qm;

namespace {

using qmtest::processDeletes;

// A window with a bus button, another control its job locks, Close, and a button the job leaves alone.
template <class QtBase, CloseDuringJob Rule>
class JobWindow : public OneInstanceWindow<JobWindow<QtBase, Rule>, QtBase> {
    using Helper = OneInstanceWindow<JobWindow<QtBase, Rule>, QtBase>;

public:
    static constexpr const char* kWindowName = "JobWindow";
    static constexpr bool kKeepsBounds = false;
    static constexpr CloseDuringJob kCloseDuringJob = Rule;

    QPushButton* Cmd_Read = new QPushButton(this);
    QPushButton* Cmd_Option = new QPushButton(this);
    QPushButton* Cmd_Close = new QPushButton(this);
    QPushButton* Cmd_Free = new QPushButton(this);

    // What the job does at its one request; the job's own view of itself.
    std::function<void()> duringRequest;
    bool stopSeen = false;
    int jobsRun = 0;
    int rulesRun = 0;
    QWidget* lastBoxParent = nullptr;

    void Cmd_Read_Click() {
        Helper::runJob(&JobWindow::Cmd_Read_Click, u"Cmd_Read_Click", QStringLiteral("Read"), [this](WindowJob& job) {
            ++jobsRun;
            link_.onRequest = [this](const BusRequest&) {
                if (duringRequest) std::exchange(duringRequest, nullptr)();
            };
            link_.request(BusRequest{.receiver = 0x3B, .data = QByteArray(1, '\0')});
            link_.onRequest = nullptr;
            stopSeen = job.stopRequested();
            job.finish();
            lastBoxParent = this->boxParent();
            ShowInfoMsg(lastBoxParent, QStringLiteral("Done"), QStringLiteral("Read"));
        });
    }
    bool ownEnabled(QWidget* w) const { return !w->testAttribute(Qt::WA_ForceDisabled); }

protected:
    QList<QWidget*> jobControls() override {
        QList<QWidget*> controls{Cmd_Read, Cmd_Option};
        if (Rule == CloseDuringJob::Refuse) controls.append(Cmd_Close);
        return controls;
    }
    void jobEnded() override { ++rulesRun; }

private:
    friend Helper;
    JobWindow(QWidget* owner, BusRequester& link) : Helper(owner, Qt::Window), link_(static_cast<qmtest::RecordingRequester&>(link)) {
        QObject::connect(Cmd_Read, &QPushButton::clicked, this, [this] { Cmd_Read_Click(); });
        QObject::connect(Cmd_Close, &QPushButton::clicked, this, [this] { this->close(); });
    }
    qmtest::RecordingRequester& link_;
};

class WindowJobTest : public qmtest::WindowBench {
protected:
    ~WindowJobTest() override { processDeletes(); }

    template <class W>
    W* open() {
        W* w = W::instance();
        w->show();
        return w;
    }
    template <class W>
    void finish() {
        processDeletes();
        delete W::loaded();
    }
};

using qmtest::CloseBy;
using qmtest::closeBy;

using RefusingWidget = JobWindow<QWidget, CloseDuringJob::Refuse>;
using RefusingDialog = JobWindow<QDialog, CloseDuringJob::Refuse>;
using FinishingWidget = JobWindow<QWidget, CloseDuringJob::FinishThenClose>;
using StoppingDialog = JobWindow<QDialog, CloseDuringJob::StopThenClose>;

}  // namespace

TEST_F(WindowJobTest, WithoutAJobCloseEscAndTheTitleBarCloseEveryKindOfWindow) {
    for (CloseBy how : {CloseBy::Button, CloseBy::Esc, CloseBy::TitleBar}) {
        RefusingWidget* widget = open<RefusingWidget>();
        closeBy(widget, widget->Cmd_Close, how);
        processDeletes();
        EXPECT_EQ(RefusingWidget::loaded(), nullptr) << int(how);

        RefusingDialog* dialog = open<RefusingDialog>();
        closeBy(dialog, dialog->Cmd_Close, how);
        processDeletes();
        EXPECT_EQ(RefusingDialog::loaded(), nullptr) << int(how);
    }
}

TEST_F(WindowJobTest, NothingEnablesALockedControlDuringTheJobAndItGetsTheStateAskedForAfterwards) {
    RefusingWidget* w = open<RefusingWidget>();
    w->Cmd_Option->setEnabled(false);
    bool optionEnabledDuring = true;
    bool closeEnabledDuring = true;
    w->duringRequest = [&] {
        w->Cmd_Option->setEnabled(true);  // a rule of the window, during the job
        w->Cmd_Close->setEnabled(true);
        optionEnabledDuring = w->Cmd_Option->isEnabled();
        closeEnabledDuring = w->Cmd_Close->isEnabled();
    };
    w->Cmd_Read->click();

    EXPECT_FALSE(optionEnabledDuring);
    EXPECT_FALSE(closeEnabledDuring);
    EXPECT_TRUE(w->Cmd_Option->isEnabled());
    EXPECT_TRUE(w->Cmd_Read->isEnabled());
    EXPECT_TRUE(w->Cmd_Free->isEnabled());
    EXPECT_EQ(w->rulesRun, 1);
    finish<RefusingWidget>();
}

TEST_F(WindowJobTest, ASecondJobIsRefusedWithoutUnlockingTheFirst) {
    RefusingWidget* w = open<RefusingWidget>();
    bool lockedAfterRefusal = false;
    w->duringRequest = [&] {
        w->Cmd_Read_Click();  // a second job of the same window, from a handler run while the first waits
        lockedAfterRefusal = !w->Cmd_Read->isEnabled() && !w->Cmd_Close->isEnabled() && w->jobRunning();
    };
    w->Cmd_Read->click();

    EXPECT_EQ(w->jobsRun, 1);
    EXPECT_TRUE(lockedAfterRefusal);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("Another bus job"))) << dialogs.messages[0].text;
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("Done"));
    EXPECT_TRUE(w->Cmd_Close->isEnabled());
    finish<RefusingWidget>();
}

TEST_F(WindowJobTest, ClosingDuringAJobFollowsTheWindowsRuleAndNeverFreesItUnderTheJob) {
    struct Case {
        const char* name;
        CloseBy how;
    };
    for (const Case c : {Case{"button", CloseBy::Button}, Case{"Esc", CloseBy::Esc}, Case{"title bar", CloseBy::TitleBar}}) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();

        // Refuse: the window stays, the job ends normally, the window stays open afterwards.
        RefusingDialog* refusing = open<RefusingDialog>();
        refusing->duringRequest = [&] {
            refusing->Cmd_Close->setEnabled(true);  // even a rule that enables Close cannot let it through
            closeBy(refusing, refusing->Cmd_Close, c.how);
            processDeletes();
        };
        refusing->Cmd_Read_Click();
        EXPECT_TRUE(refusing->isVisible());
        EXPECT_EQ(RefusingDialog::loaded(), refusing);
        EXPECT_EQ(refusing->lastBoxParent, refusing);
        finish<RefusingDialog>();

        // Finish then close: hidden at once, the job's box goes to the main window, the window goes after the job.
        FinishingWidget* finishing = open<FinishingWidget>();
        QPointer<FinishingWidget> guard(finishing);
        bool hiddenDuring = false;
        finishing->duringRequest = [&] {
            closeBy(finishing, finishing->Cmd_Close, c.how);
            processDeletes();
            hiddenDuring = !finishing->isVisible();
        };
        finishing->Cmd_Read_Click();
        EXPECT_TRUE(hiddenDuring);
        EXPECT_FALSE(finishing->stopSeen);
        EXPECT_EQ(finishing->lastBoxParent, &main_);
        processDeletes();
        EXPECT_TRUE(guard.isNull());
        EXPECT_EQ(FinishingWidget::loaded(), nullptr);

        // Stop then close: the job is told to stop, then the window goes.
        StoppingDialog* stopping = open<StoppingDialog>();
        QPointer<StoppingDialog> stoppingGuard(stopping);
        stopping->duringRequest = [&] {
            closeBy(stopping, stopping->Cmd_Close, c.how);
            processDeletes();
        };
        stopping->Cmd_Read_Click();
        EXPECT_TRUE(stopping->stopSeen);
        processDeletes();
        EXPECT_TRUE(stoppingGuard.isNull());
    }
}

TEST_F(WindowJobTest, ASecondJobRefusedThenACloseDuringTheFirstLeavesTheWindowAliveForItsBox) {
    // A refused second job once released the first job's lock: Close came back, the window was freed during the
    // write and the write's closing box was parented to freed memory.
    RefusingWidget* w = open<RefusingWidget>();
    QPointer<RefusingWidget> guard(w);
    w->duringRequest = [&] {
        w->Cmd_Option->setEnabled(true);
        w->Cmd_Read_Click();
        w->Cmd_Close->click();
        w->close();
        processDeletes();
    };
    w->Cmd_Read->click();
    ASSERT_FALSE(guard.isNull());
    EXPECT_EQ(dialogs.messages.last().owner, w);
    finish<RefusingWidget>();
}

TEST_F(WindowJobTest, AJobAskedForDuringAPollsTurnRunsOnceTheTurnHasEnded) {
    RefusingWidget* w = open<RefusingWidget>();
    {
        BusJob turn = link.tryBusTurn();
        ASSERT_TRUE(bool(turn));
        w->Cmd_Read->click();
        EXPECT_EQ(w->jobsRun, 0);
        EXPECT_FALSE(w->Cmd_Read->isEnabled());  // waiting: a second click cannot queue a second job
        w->Cmd_Read->click();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(w->jobsRun, 1);
    EXPECT_EQ(dialogs.messages.size(), 1);  // only the job's own box, no refusal
    EXPECT_TRUE(w->Cmd_Read->isEnabled());
    finish<RefusingWidget>();
}

TEST_F(WindowJobTest, WaitersForTheEndOfEveryJobRunOnceTheLastJobHasEnded) {
    RefusingWidget* w = open<RefusingWidget>();
    int exits = 0;
    int runningSeen = -1;
    w->duringRequest = [&] {
        whenWindowJobsEnd(&main_, [&] {
            ++exits;
            runningSeen = runningWindowJobs();
        });
        QCoreApplication::processEvents();
        EXPECT_EQ(exits, 0);
    };
    w->Cmd_Read->click();
    EXPECT_EQ(exits, 0);  // called from the event loop, not from the job's last frame
    QCoreApplication::processEvents();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(runningSeen, 0);

    whenWindowJobsEnd(&main_, [&] { ++exits; });  // none running: at once
    EXPECT_EQ(exits, 2);
    finish<RefusingWidget>();
}
