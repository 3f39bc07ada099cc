// The progress window, the progress log and the comment window, driven as a job and a user would.
#include "frame/widgets/AddCommentWindow.h"
#include "frame/core/Language.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/widgets/ProgressLogWindow.h"
#include "frame/core/Settings.h"
#include "frame/widgets/Twips.h"
#include "frame/widgets/WindowQueries.h"

#include "support/EventWait.h"
#include "support/RecordingProgress.h"
#include "support/RecordingLogSink.h"
#include "support/SettingsSandbox.h"
#include "support/TempProgramDir.h"
#include "TempLanguageFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>
#include <QDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

#include <functional>
#include <utility>

using namespace qm;

namespace {
const QStringList kTexts{QString::fromUtf8("184;Add &Comment…"), "801;Stop it", "807;Shut", "1201;&Keep"};

using qmtest::processDeletes;

void sendKey(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

void deactivate(QWidget* w) {
    QEvent e(QEvent::WindowDeactivate);
    QApplication::sendEvent(w, &e);
}

class FrameWindows : public ::testing::Test {
protected:
    ~FrameWindows() override {
        for (QWidget* w : {static_cast<QWidget*>(ProgressBarWindow::loaded()),
                           static_cast<QWidget*>(ProgressLogWindow::loaded()),
                           static_cast<QWidget*>(AddCommentWindow::loaded())})
            delete w;
    }
    qmtest::TempLanguageFile language_{kTexts};
};
}  // namespace

TEST_F(FrameWindows, ProgressWindowLoadsEmptyWithItsCancelCaption) {
    ProgressBarWindow* w = ProgressBarWindow::instance();
    EXPECT_EQ(ProgressBarWindow::instance(), w);
    EXPECT_EQ(w->Cmd_Cancel->text(), "Stop it");
    EXPECT_EQ(w->ProgressBar1->value(), 0);
    EXPECT_EQ(w->ProgressBar1->maximum(), 100);
    EXPECT_EQ(w->label[0]->text(), "");
    EXPECT_EQ(w->label[1]->text(), "");
    EXPECT_TRUE(w->keepShown());
    EXPECT_TRUE(IsFormLoaded("progressbar"));
}

TEST_F(FrameWindows, EscapeCancelsTheJob) {
    ProgressBarWindow::instance()->show();
    EXPECT_TRUE(ProgressBarWindow::isShown());
    sendKey(ProgressBarWindow::loaded(), Qt::Key_Escape);
    EXPECT_FALSE(ProgressBarWindow::isShown());
    processDeletes();
    EXPECT_EQ(ProgressBarWindow::loaded(), nullptr);
    EXPECT_FALSE(IsFormLoaded("ProgressBar"));
}

TEST_F(FrameWindows, ProgressWindowComesBackUntilCancelled) {
    QPointer<ProgressBarWindow> w = ProgressBarWindow::instance();
    w->show();
    w->hide();  // another window took the front
    deactivate(w);
    EXPECT_TRUE(w->isVisible());

    w->Cmd_Cancel->click();  // the user cancels; a finished job calls Cmd_Cancel_Click the same way
    EXPECT_FALSE(w->keepShown());
    EXPECT_FALSE(w->isVisible());
    deactivate(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(ProgressBarWindow::isShown());
    processDeletes();
    EXPECT_TRUE(w.isNull());
}

// A box or dialog opened while a job's progress window is up stays above it: the window, deactivated by the box,
// stays shown for its job but does not come back to the front over the box.
TEST_F(FrameWindows, ProgressWindowNeverComesInFrontOfABox) {
    QPointer<ProgressBarWindow> w = ProgressBarWindow::instance();
    w->show();
    EXPECT_TRUE(w->comesToFront());
    {
        QDialog box;
        box.setModal(true);
        box.show();
        QCoreApplication::processEvents();
        deactivate(w);
        EXPECT_TRUE(w->isVisible()) << "still up for its job";
        EXPECT_FALSE(w->comesToFront());
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->comesToFront()) << "the box has gone";
    w->Cmd_Cancel_Click();
    EXPECT_FALSE(w->comesToFront());
    processDeletes();
}

// The progress window belongs to the window that runs the job: the window system keeps it above that window
// whatever the user clicks there. Cancel, Esc and the close box stop the job alike; while the job cannot be
// stopped (a coding being written) none of them does anything, and the job's own end still closes the window.
TEST_F(FrameWindows, TheProgressWindowStaysAboveItsJobsWindowAndStopsItAsCancelDoes) {
    QWidget jobWindow;
    jobWindow.setWindowTitle(QStringLiteral("Job"));
    jobWindow.show();
    const std::pair<const char*, std::function<void(ProgressBarWindow*)>> ways[] = {
        {"Cancel", [](ProgressBarWindow* w) { w->Cmd_Cancel->click(); }},
        {"Esc", [](ProgressBarWindow* w) { sendKey(w, Qt::Key_Escape); }},
        {"close box", [](ProgressBarWindow* w) { w->close(); }},
    };
    for (const bool cancellable : {true, false}) {
        for (const auto& [way, stop] : ways) {
            SCOPED_TRACE(std::string(way) + (cancellable ? ", cancellable" : ", a coding being written"));
            QPointer<ProgressBarWindow> w =
                ProgressBarWindow::showFor(QStringLiteral("Code"), QStringLiteral("Step 1"), QIcon(), &jobWindow);
            w->setCancellable(cancellable);
            ASSERT_NE(w->windowHandle(), nullptr);
            EXPECT_EQ(w->parentWidget(), &jobWindow);
            EXPECT_EQ(w->windowHandle()->transientParent(), jobWindow.windowHandle());
            // A click into the job's window: the progress window stays up and comes back to the front.
            jobWindow.activateWindow();
            deactivate(w);
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(w->comesToFront());

            EXPECT_EQ(w->Cmd_Cancel->isEnabled(), cancellable);
            stop(w);
            EXPECT_EQ(ProgressBarWindow::isShown(), !cancellable);
            ProgressBarWindow::closeIfLoaded();  // the job's end
            EXPECT_FALSE(ProgressBarWindow::isShown());
            processDeletes();
            EXPECT_TRUE(w.isNull());
            EXPECT_TRUE(jobWindow.isVisible());
        }
    }
}

// A job's progress in the progress window: its start shows the caption and first line above the job's window,
// each advance moves the gauge and the line together (or the line alone), Cancel is seen as cancelled, and a
// progress whose Cancel does nothing keeps the window up. A test puts its recording in the window's place.
TEST_F(FrameWindows, AJobsProgressShowsInTheProgressWindow) {
    QWidget jobWindow;
    jobWindow.show();
    for (const JobProgress::Cancel rule : {JobProgress::Cancel::Stops, JobProgress::Cancel::Ignored}) {
        const bool stops = rule == JobProgress::Cancel::Stops;
        SCOPED_TRACE(stops ? "Cancel stops" : "Cancel does nothing");
        const std::unique_ptr<JobProgress> progress = newJobProgress(&jobWindow, QIcon());
        progress->start(QStringLiteral("Scan"), QStringLiteral("Reading"), rule);
        QPointer<ProgressBarWindow> w = ProgressBarWindow::loaded();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), &jobWindow);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Scan"));
        EXPECT_EQ(w->label[0]->text(), QStringLiteral("Reading"));
        EXPECT_EQ(w->ProgressBar1->value(), 0);
        progress->advance(40, QStringLiteral("40%"));
        progress->advance(JobProgress::kGaugeAsIs, QStringLiteral("Saving"));
        EXPECT_EQ(w->ProgressBar1->value(), 40);
        EXPECT_EQ(w->label[0]->text(), QStringLiteral("Saving"));
        EXPECT_FALSE(progress->cancelled());
        sendKey(w, Qt::Key_Escape);
        EXPECT_EQ(progress->cancelled(), stops);
        progress->close();
        EXPECT_TRUE(progress->cancelled());
        progress->advance(90, QStringLiteral("after the end"));  // nothing there to show it
        processDeletes();
        EXPECT_TRUE(w.isNull());
    }
    qmtest::RecordingProgress recording;
    {
        const qmtest::ProgressRecording recorded(recording);
        newJobProgress(&jobWindow, QIcon())->start(QStringLiteral("Scan"), QStringLiteral("Reading"));
    }
    EXPECT_EQ(recording.captions, QStringList{QStringLiteral("Scan")});
    EXPECT_FALSE(ProgressBarWindow::isShown());
    EXPECT_NE(dynamic_cast<WindowProgress*>(newJobProgress(nullptr, QIcon()).get()), nullptr) << "the window again";
}

// A job of the main window may name none: its progress window stays above the main window, never above the window
// the user happened to click last, which is not the one whose job runs.
TEST_F(FrameWindows, AJobThatNamesNoWindowHasItsProgressAboveTheMainWindowNotTheActiveOne) {
    QWidget main;
    main.show();
    setMainWindow(&main);
    const auto unregister = qScopeGuard([] { setMainWindow(nullptr); });
    QWidget clickedLast;
    clickedLast.show();
    clickedLast.activateWindow();
    ASSERT_TRUE(qmtest::waitUntil([&] { return QApplication::activeWindow() == &clickedLast; }));

    QPointer<ProgressBarWindow> w = ProgressBarWindow::showFor(QStringLiteral("Read"), QString(), QIcon());
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->parentWidget(), &main);
    EXPECT_EQ(w->windowHandle()->transientParent(), main.windowHandle());
    w->Cmd_Cancel_Click();
    processDeletes();
}

TEST_F(FrameWindows, JobStopsAtItsNextLookOnceCancelledAndClosesTheWindowWhenDone) {
    // A long job: its steps, pending events between them, and a look whether the window is still shown.
    auto runJob = [](int steps, int userCancelsAt) {
        ProgressBarWindow* w = ProgressBarWindow::instance();
        w->show();
        int done = 0;
        for (int step = 1; step <= steps; ++step) {
            if (step == userCancelsAt)
                QMetaObject::invokeMethod(w->Cmd_Cancel, &QPushButton::click, Qt::QueuedConnection);
            w->ProgressBar1->setValue(step * 100 / steps);
            QCoreApplication::processEvents();
            if (!ProgressBarWindow::isShown()) break;
            ++done;
        }
        if (ProgressBarWindow::isShown()) ProgressBarWindow::loaded()->Cmd_Cancel_Click();
        return done;
    };
    EXPECT_EQ(runJob(5, 3), 2);
    EXPECT_FALSE(IsFormLoaded("ProgressBar"));
    EXPECT_EQ(runJob(5, 0), 5);
    EXPECT_FALSE(IsFormLoaded("ProgressBar"));
    EXPECT_FALSE(ProgressBarWindow::isShown());
    processDeletes();
}

TEST_F(FrameWindows, ProgressLogShowsTheCaptionWithoutMenuMarks) {
    QWidget main;
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    main.setWindowIcon(QIcon(icon));
    setMainWindow(&main);
    ProgressLogWindow* w = ShowProgressLog(QString::fromUtf8("&Coding…"));
    EXPECT_EQ(w->windowTitle(), "Coding");
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->parentWidget(), &main);
    EXPECT_FALSE(w->windowIcon().isNull());
    EXPECT_EQ(w->Text->toPlainText(), "");

    w->Text->appendPlainText("Step 1");
    EXPECT_EQ(ShowProgressLog("Again"), w);  // already loaded: the text stays
    EXPECT_EQ(w->Text->toPlainText(), "Step 1");

    w->Cmd_Close_Click();
    processDeletes();
    EXPECT_EQ(ProgressLogWindow::loaded(), nullptr);
    setMainWindow(nullptr);
}

TEST_F(FrameWindows, CommentWindowTextsComeFromTheLanguageFile) {
    AddCommentWindow* w = AddCommentWindow::instance();
    EXPECT_EQ(w->windowTitle(), "Add Comment");
    EXPECT_EQ(w->Cmd_Close->text(), "Shut");
    EXPECT_EQ(w->Cmd_Save->text(), "&Keep");
    EXPECT_EQ(w->Cmd_Close->toolTip(), "");
    EXPECT_EQ(w->Cmd_Save->toolTip(), "");
    EXPECT_EQ(w->Text1->toPlainText(), "");
    EXPECT_TRUE(IsFormLoaded("addcomment"));
}

TEST_F(FrameWindows, CommentIsOneLogLinePerSave) {
    qmtest::RecordingLogSink log;
    AddCommentWindow* w = AddCommentWindow::instance();
    w->Text1->setPlainText("first line\r\nsecond\rthird\nfourth");
    w->Cmd_Save->click();
    w->Cmd_Save->click();
    const QString line = "! " + w->Text1->toPlainText().replace('\n', "; ");
    EXPECT_EQ(log.lines, QStringList({line, line}));
    EXPECT_FALSE(line.contains('\r'));
    EXPECT_TRUE(line.startsWith("! first line; second"));
    EXPECT_TRUE(line.endsWith("; fourth"));
    EXPECT_EQ(AddCommentWindow::loaded(), w);
}

TEST_F(FrameWindows, CommentHoldsAtMost255Characters) {
    AddCommentWindow* w = AddCommentWindow::instance();
    sendKey(w->Text1, Qt::Key_B, "b");
    EXPECT_EQ(w->Text1->toPlainText(), "b");
    w->Text1->insertPlainText(QString(254, 'a'));
    EXPECT_EQ(w->Text1->toPlainText().size(), 255);
    sendKey(w->Text1, Qt::Key_B, "b");  // the 256th character cannot be typed
    EXPECT_EQ(w->Text1->toPlainText(), "b" + QString(254, 'a'));

    w->Text1->clear();
    w->Text1->insertPlainText("xy");
    w->Text1->moveCursor(QTextCursor::Start);
    w->Text1->insertPlainText(QString(300, 'p'));  // a paste keeps what fits
    EXPECT_EQ(w->Text1->toPlainText(), QString(253, 'p') + "xy");
}

TEST_F(FrameWindows, CommentWindowKeepsItsMinimumSize) {
    AddCommentWindow* w = AddCommentWindow::instance();
    w->show();
    const QSize minimum = w->minimumCommentSize();
    EXPECT_EQ(minimum.width(), w->Cmd_Save->width() + w->Cmd_Close->width() + twipsToPixelsX(600));
    EXPECT_EQ(minimum.height(), twipsToPixelsY(2000));
    w->resize(10, 10);
    EXPECT_GE(w->width(), minimum.width());
    EXPECT_GE(w->height(), minimum.height());
    // Both buttons stay inside, right-aligned, and the text box above them.
    EXPECT_LE(w->Cmd_Close->geometry().right(), w->width());
    EXPECT_LT(w->Cmd_Save->geometry().right(), w->Cmd_Close->x());
    EXPECT_LT(w->Text1->geometry().bottom(), w->Cmd_Close->y());

    w->Cmd_Close->click();
    processDeletes();
    EXPECT_EQ(AddCommentWindow::loaded(), nullptr);
}

namespace {
// The program font that every frame window takes at its load.
class ProgramFont {
public:
    ProgramFont() : saved_(app::AppFont) { app::AppFont = {false, false, QStringLiteral("Frame Test Sans"), 13}; }
    ~ProgramFont() { app::AppFont = saved_; }

private:
    FontInfo saved_;
};
}  // namespace

TEST_F(FrameWindows, EveryWindowTakesTheProgramFontAtItsLoad) {
    const ProgramFont font;
    QWidget* controls[] = {ProgressBarWindow::instance()->Cmd_Cancel, ProgressBarWindow::loaded()->label[0],
                           ShowProgressLog("Log")->Text, AddCommentWindow::instance()->Text1,
                           AddCommentWindow::loaded()->Cmd_Save};
    for (QWidget* control : controls) {
        EXPECT_EQ(control->font().family(), "Frame Test Sans") << control->objectName();
        EXPECT_EQ(control->font().pointSize(), 13) << control->objectName();
    }
    ProgressLogWindow::loaded()->Cmd_Close_Click();
}

TEST_F(FrameWindows, ClosedWindowsAreUnloadedAtOnce) {
    ProgressBarWindow* bar = ProgressBarWindow::instance();
    bar->Cmd_Cancel_Click();
    EXPECT_FALSE(IsFormLoaded("ProgressBar"));
    EXPECT_NE(ProgressBarWindow::instance(), bar) << "a job after Cancel gets a fresh window";
    ProgressBarWindow::loaded()->Cmd_Cancel_Click();

    ShowProgressLog("Coding")->Cmd_Close_Click();
    EXPECT_FALSE(IsFormLoaded("ProgressLog"));
    AddCommentWindow::instance()->Cmd_Close_Click();
    EXPECT_FALSE(IsFormLoaded("AddComment"));
    processDeletes();
}

TEST_F(FrameWindows, CommentWindowKeepsItsBounds) {
    const qmtest::SettingsSandbox settings;
    SaveSetting("AppWindowBoundsAddComment", "1500,3000,3000,9000,0");
    AddCommentWindow* w = AddCommentWindow::instance();
    EXPECT_EQ(w->pos(), QPoint(twipsToPixelsX(3000), twipsToPixelsY(1500)));
    EXPECT_EQ(w->size(), twipsToPixels(9000, 3000));

    w->move(twipsToPixelsX(4500), twipsToPixelsY(600));
    w->Cmd_Close_Click();
    const QStringList saved = GetSetting("AppWindowBoundsAddComment", QString()).split(',');
    ASSERT_EQ(saved.size(), 5);
    EXPECT_EQ(saved[0].toInt(), pixelsToTwipsY(twipsToPixelsY(600)));
    EXPECT_EQ(saved[1].toInt(), pixelsToTwipsX(twipsToPixelsX(4500)));
    EXPECT_EQ(saved[4], "0");
    processDeletes();
}

TEST_F(FrameWindows, LanguageSwitchReachesTheCommentWindow) {
    qmtest::TempProgramDir program;
    program.writeLngFile("QuillmarEN.lng", QStringList{"0;Quillmar", "1;English"} + kTexts);
    program.writeLngFile("QuillmarDE.lng", {"0;Quillmar", "1;Deutsch", QString::fromUtf8("184;&Kommentar…"),
                                            QString::fromUtf8("807;Schließen"), "1201;&Sichern"});
    AddCommentWindow* w = AddCommentWindow::instance();
    w->show();
    w->Text1->setPlainText("kept");
    ReloadLanguageAllForms("DE");
    EXPECT_EQ(w->windowTitle(), "Kommentar");
    EXPECT_EQ(w->Cmd_Close->text(), QString::fromUtf8("Schließen"));
    EXPECT_EQ(w->Cmd_Save->text(), "&Sichern");
    EXPECT_EQ(w->Text1->toPlainText(), "kept");
    // The wider German caption moved the Save button left, clear of Close.
    EXPECT_LT(w->Cmd_Save->geometry().right(), w->Cmd_Close->x());
    ReloadLanguageAllForms("EN");
    EXPECT_EQ(w->windowTitle(), "Add Comment");
}
