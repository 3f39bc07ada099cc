// Closing the diagnostic windows while their bus job runs, through each window's real job: by Close, Esc or the
// title bar the window stays, or hides and goes once the job has ended, or hides and its job stops after the
// request under way. The window is never freed under its job (the sanitizer build sees a use after its end).
#include "DeviceToolsFixture.h"
#include "support/EventWait.h"

#include "diagnostics/ClockWindow.h"
#include "diagnostics/EepromToBin.h"
#include "diagnostics/PdcWindow.h"
#include "diagnostics/ScanWindow.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "support/CloseWays.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

using namespace qm;
using qmtest::hexBytes;

namespace {

using qmtest::processDeletes;

// Calls `onAction` at every request and every frame sent, before the link answers or takes it.
class ActingRequester : public qmtest::RecordingRequester {
public:
    QByteArray request(const BusRequest& r) override {
        act();
        return RecordingRequester::request(r);
    }
    bool comSendTxMsg(const QByteArray& frame, bool sentByScript) override {
        act();
        return RecordingRequester::comSendTxMsg(frame, sentByScript);
    }
    int actions() const { return int(requests.size()) + int(sent.size()); }
    std::function<void()> onAction;

private:
    void act() {
        if (onAction) onAction();
    }
};

using qmtest::CloseBy;
using qmtest::closeBy;

enum class Outcome {
    Stays,          // the window stays open and the job runs to its end
    GoesAfterJob,   // hidden at once, the job runs to its end, then the window goes
    StoppedThenGoes // hidden at once, nothing is asked or sent after the request under way, then the window goes
};

// One window and its bus job.
struct JobWindow {
    const char* name;
    std::function<QWidget*()> open;             // the window, shown, ready for its job
    std::function<void(QWidget*)> runJob;       // starts the job; returns once the job's handler has returned
    std::function<QPushButton*(QWidget*)> closeButton;
    std::function<QList<QWidget*>(QWidget*)> locked;  // what the job locks
    std::function<QWidget*()> loaded;
    int closeAt;    // the bus action (request or frame, from 1) during which the user closes the window
    int fullJob;    // the bus actions of the whole job
};

class ClosingDuringJobs : public qmtest::DeviceToolsTest {
protected:
    ClosingDuringJobs() {
        dialogs.questionsAnswerNo = true;
        setWindowRequester(&acting);
        ClockWindow::pcClock() = [] { return QDateTime(QDate(2026, 12, 13), QTime(14, 30, 0)); };
        acting.answer = [](const BusRequest& r) -> std::optional<QByteArray> {
            if (r.receiver == 0x60) return hexBytes("60 10 3F A0 86 91 64 07 01 00 01 01 30 01 11 15 90");
            return std::nullopt;  // the others answer as in simulation
        };
        path = dir.filePath(QStringLiteral("dump.bin"));
    }
    ~ClosingDuringJobs() override {
        acting.onAction = nullptr;
        for (QWidget* w : {static_cast<QWidget*>(ScanWindow::loaded()), static_cast<QWidget*>(ClockWindow::loaded()),
                           static_cast<QWidget*>(EepromToBin::loaded()), static_cast<QWidget*>(PdcWindow::loaded())})
            closeAndDelete(w);
        ProgressBarWindow::unload();
        processDeletes();
        ClockWindow::pcClock() = clock_;
        setWindowRequester(&link);
    }

    std::vector<JobWindow> windows() {
        return {
            {"Scan", [] {
                 ScanWindow* w = ScanWindow::forNewView();
                 w->Tag = QStringLiteral("0,208");  // the light module alone: identity, fault memory, fault codes
                 w->show();
                 return w;
             },
             [](QWidget* w) { static_cast<ScanWindow*>(w)->Cmd_ReScan_Click(); },
             [](QWidget* w) { return static_cast<ScanWindow*>(w)->Cmd_Close; },
             [](QWidget* w) {
                 auto* s = static_cast<ScanWindow*>(w);
                 return QList<QWidget*>{s->Cmd_Save, s->Cmd_ReScan, s->Cmd_Close};
             },
             [] { return ScanWindow::loaded(); }, 1, 3},
            {"Clock", [] {
                 ClockWindow* w = ClockWindow::instance();
                 w->show();
                 return w;
             },
             // At second 0 the sync sends its time and date frames at once.
             [](QWidget* w) { static_cast<ClockWindow*>(w)->Cmd_SyncPC_Click(); },
             [](QWidget* w) { return static_cast<ClockWindow*>(w)->Cmd_Close; },
             [](QWidget* w) {
                 auto* c = static_cast<ClockWindow*>(w);
                 return QList<QWidget*>{c->Cmd_SyncPC, c->Cmd_SyncGPS};
             },
             [] { return ClockWindow::loaded(); }, 1, 2},
            {"Memory dump", [this] {
                 EepromToBin* w = EepromToBin::instance();
                 w->Cbo_Device->setCurrentIndex(w->Cbo_Device->findText(QStringLiteral("TEL 0xC8")));
                 w->Txt_OutputFile->setText(path);
                 w->show();
                 return w;
             },
             [](QWidget* w) { static_cast<EepromToBin*>(w)->Cmd_Read_Click(); },
             [](QWidget* w) { return static_cast<EepromToBin*>(w)->Cmd_Close; },
             [](QWidget* w) { return QList<QWidget*>{static_cast<EepromToBin*>(w)->Cmd_Read}; },
             [] { return EepromToBin::loaded(); }, 2, 8},
            {"PDC", [] {
                 PdcWindow* w = PdcWindow::instance();
                 w->show();
                 return w;
             },
             [](QWidget* w) { static_cast<PdcWindow*>(w)->Cmd_Run_Click(); },
             nullptr,  // no Close button: Esc and the title bar
             [](QWidget* w) { return QList<QWidget*>{static_cast<PdcWindow*>(w)->Cmd_Run}; },
             [] { return PdcWindow::loaded(); }, 1, 1},
        };
    }

    ActingRequester acting;
    QTemporaryDir dir;
    QString path;
    const std::function<QDateTime()> clock_ = ClockWindow::pcClock();
};

}  // namespace

TEST_F(ClosingDuringJobs, EachWindowFollowsItsRuleForCloseEscAndTheTitleBar) {
    struct Row {
        const char* window;
        CloseBy how;
        Outcome outcome;
    };
    const Row rows[] = {
        // The scan's Close is locked for the run (its progress window's Cancel stops it); Esc and the title bar
        // end the run as cancelled.
        {"Scan", CloseBy::Button, Outcome::Stays},
        {"Scan", CloseBy::Esc, Outcome::StoppedThenGoes},
        {"Scan", CloseBy::TitleBar, Outcome::StoppedThenGoes},
        // The clock's frames both go out.
        {"Clock", CloseBy::Button, Outcome::GoesAfterJob},
        {"Clock", CloseBy::Esc, Outcome::GoesAfterJob},
        {"Clock", CloseBy::TitleBar, Outcome::GoesAfterJob},
        // The dump stops after the block under way and leaves the file as it was.
        {"Memory dump", CloseBy::Button, Outcome::StoppedThenGoes},
        {"Memory dump", CloseBy::Esc, Outcome::StoppedThenGoes},
        {"Memory dump", CloseBy::TitleBar, Outcome::StoppedThenGoes},
        // The identity read ends, then the window goes and the test never starts polling.
        {"PDC", CloseBy::Esc, Outcome::GoesAfterJob},
        {"PDC", CloseBy::TitleBar, Outcome::GoesAfterJob},
    };
    const QByteArray earlierDump("an earlier dump");
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(earlierDump);
    }
    const std::vector<JobWindow> all = windows();
    for (const Row& row : rows) {
        const JobWindow& jw = *std::find_if(all.begin(), all.end(), [&](const JobWindow& j) {
            return QLatin1String(j.name) == QLatin1String(row.window);
        });
        SCOPED_TRACE(std::string(row.window) + " by " + std::to_string(int(row.how)));
        acting.requests.clear();
        acting.sent.clear();
        dialogs.messages.clear();

        QWidget* w = jw.open();
        QPointer<QWidget> guard(w);
        bool closed = false;
        bool lockedAtClose = false;
        bool hiddenAtClose = false;
        bool progressShownAfterClose = true;
        acting.onAction = [&] {
            if (closed || acting.actions() + 1 != jw.closeAt) return;
            closed = true;
            const QList<QWidget*> locked = jw.locked(w);
            lockedAtClose = std::none_of(locked.begin(), locked.end(), [](QWidget* c) { return c->isEnabled(); });
            closeBy(w, jw.closeButton ? jw.closeButton(w) : nullptr, row.how);
            hiddenAtClose = !w->isVisible();
            progressShownAfterClose = ProgressBarWindow::isShown();
            processDeletes();
            ASSERT_FALSE(guard.isNull()) << "freed under its job";
        };
        jw.runJob(w);
        acting.onAction = nullptr;
        ASSERT_TRUE(closed);
        EXPECT_TRUE(lockedAtClose) << "no second job meanwhile";
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.value(0).text.toStdString();

        switch (row.outcome) {
        case Outcome::Stays:
            EXPECT_FALSE(hiddenAtClose);
            EXPECT_EQ(acting.actions(), jw.fullJob);
            processDeletes();
            ASSERT_FALSE(guard.isNull());
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(jw.loaded(), w);
            closeAndDelete(w);  // and with its job ended it closes
            break;
        case Outcome::GoesAfterJob:
        case Outcome::StoppedThenGoes:
            EXPECT_TRUE(hiddenAtClose);
            EXPECT_EQ(acting.actions(), row.outcome == Outcome::GoesAfterJob ? jw.fullJob : jw.closeAt)
                << "requests and frames in all";
            break;
        }
        processDeletes();
        EXPECT_TRUE(guard.isNull());
        EXPECT_EQ(jw.loaded(), nullptr);
        if (row.outcome == Outcome::StoppedThenGoes && QLatin1String(row.window) == QLatin1String("Scan")) {
            EXPECT_FALSE(progressShownAfterClose) << "the run's progress window goes with the window";
        }
    }
    EXPECT_FALSE(acting.frames.isActive(FrameSlot::PdcTest))
        << "a PDC window closed during its identity read starts no test";
    QFile dump(path);
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_EQ(dump.readAll(), earlierDump) << "a stopped dump leaves no part of the memory in place of the file";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("dump.bin")});
    EXPECT_FALSE(acting.busJobRunning());
}
