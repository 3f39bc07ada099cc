/*
 * Exercises the message boxes, notices and error box from the call to the recorded outcome. Most
 * tests use the Boxes fixture, where a recording presenter and shell write into one shared event
 * list, so the order of box, report and status reset can be compared directly, while log lines are
 * kept apart. Errors get there by a direct ShowErrorMsg call or through runHandler and chain,
 * which build up the dotted source before the box is reached. Two tests use the real Qt presenter
 * instead and drive it with timers, clicks and posted deletions, since modality and object
 * lifetime show only there.
 */
#include "frame/core/Language.h"
#include "frame/core/ByteText.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"

#include "support/ErrorMatchers.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingShellHooks.h"
#include "support/TempProgramDir.h"

#include <gtest/gtest.h>

#include "frame/widgets/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <memory>

using namespace qm;

namespace {

// The boxes with a recording presenter, log and shell: `events` holds what happened, in order.
class Boxes : public ::testing::Test {
protected:
    // Runs after the members are built, so state already exists when these globals are changed.
    // Both debug flags start off because DebugMode changes the text of the error box.
    void SetUp() override {
        app::CurrentLanguage = QStringLiteral("EN");
        app::AppTitle = QStringLiteral("Quillmar");
        app::DebugMode = false;
        app::VerboseDebugMode = false;
        // Puts each box into the same list as the shell calls, which makes sequences such as
        // "box", "status ready" testable. A test that sets its own onMessage loses this entry
        // unless it appends "box" itself.
        dialogs.onMessage = [this](const qmtest::RecordingDialogs::Message&) { events.append(QStringLiteral("box")); };
    }

    // Expected titles and questions come from the same resource lookup as the real ones, so a
    // reworded language file does not break the tests.
    static QString text(int id, int part = 1) { return LoadResString(QStringLiteral("EN"), id, part); }

    // Declared first and therefore destroyed last, after the recorders below it.
    qmtest::ProgramStateGuard state;
    qmtest::RecordingShellHooks hooks;
    qmtest::RecordingDialogs dialogs;
    qmtest::RecordingLogSink log;
    // These three are aliases into hooks and must stay declared after it, as members are
    // initialised in the order of their declaration.
    QStringList& events = hooks.events;
    QList<QByteArray>& stack = hooks.stack;
    const QList<ErrorReportRequest>& reports = hooks.reports;
};
}  // namespace

TEST_F(Boxes, InformationBox) {
    ShowInfoMsg(nullptr, QStringLiteral("Line one\r\nLine two"), QStringLiteral("Scan"));
    ShowInfoMsg(nullptr, QStringLiteral("Done"));
    // The log joins the two lines with one space, while the box keeps its line break. Without a
    // title the log leaves the place empty, hence the two spaces in "!  - Done"; only the box
    // falls back to app::AppTitle.
    EXPECT_EQ(log.lines, (QStringList{"! Scan - Line one Line two", "!  - Done"}));
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Line one\r\nLine two"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Scan - ") + text(51));
    EXPECT_EQ(dialogs.messages[0].style, box::Information | box::OkOnly);
    EXPECT_EQ(dialogs.messages[1].title, QStringLiteral("Quillmar - ") + text(51));
    // The status is reset after each box has closed, not once before or after both.
    EXPECT_EQ(events, (QStringList{"box", "status ready", "box", "status ready"}));
}

TEST_F(Boxes, InformationBoxIsSilentWhileTheUserCancelIsHandled) {
    {
        // While this object lives, the user's cancel counts as the error being handled.
        // ShowInfoMsg then does nothing at all: no log line, no box and no status reset. The
        // braces end that state before the checks.
        const HandlingError cancel(QmError(err::UserInterrupt, QString(), QString()));
        ShowInfoMsg(nullptr, QStringLiteral("Done"), QStringLiteral("Scan"));
        ShowWarningMsg(nullptr, QStringLiteral("Careful"), QStringLiteral("Scan"));  // the warning box does not look
    }
    EXPECT_EQ(log.lines, QStringList{"! WARNING: Scan - Careful"});
    EXPECT_EQ(events, QStringList{"box"});
}

// A notice is logged and titled as the information box, and stays up, beneath the program, until closed.
TEST_F(Boxes, InformationNotice) {
    // The key "no-device" identifies the notice for a later CloseNotice and is recorded in the
    // message's notice field.
    ShowInfoNotice(nullptr, QStringLiteral("no-device"), QStringLiteral("No device\r\nhere"), QStringLiteral("Scan"));
    EXPECT_EQ(log.lines, QStringList{"! Scan - No device here"});
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].notice, QStringLiteral("no-device"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Scan - ") + text(51));
    EXPECT_EQ(dialogs.messages[0].style, box::Information | box::OkOnly);
    // The status is reset although the notice is still up, because a notice does not wait for an
    // answer.
    EXPECT_EQ(events, (QStringList{"box", "status ready"}));
    EXPECT_TRUE(dialogs.noticeUp(QStringLiteral("no-device")));
    CloseNotice(QStringLiteral("no-device"));
    EXPECT_FALSE(dialogs.noticeUp(QStringLiteral("no-device")));
}

// The real notice leaves the program running beneath it: shown without a modal loop, replaced by one of the same
// key, taken down by the program, and closing one the user already closed does nothing.
TEST(QtNotices, AreModelessReplacedByTheirKeyAndTakenDownByTheProgram) {
    qmtest::ProgramStateGuard state;
    qmtest::RecordingLogSink log;
    installQtDialogs();  // no recorder: the base presenter shows
    QWidget owner;
    owner.show();
    // Lists the boxes now on screen. Deferred deletions are sent by hand because no event loop
    // runs between the steps of this test; without that, closed boxes would linger as children of
    // owner.
    const auto up = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QMessageBox*> shown;
        for (QMessageBox* mb : owner.findChildren<QMessageBox*>())
            if (mb->isVisible()) shown << mb;
        return shown;
    };
    ShowInfoNotice(&owner, QStringLiteral("k"), QStringLiteral("first"), QStringLiteral("T"));
    ASSERT_EQ(up().size(), 1);
    EXPECT_EQ(up()[0]->text(), QStringLiteral("first"));
    EXPECT_FALSE(up()[0]->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The second notice with key "k" takes the place of "first", while "other" is a different key
    // and stands beside it. Two boxes remain, and findChildren gives them in the order they were
    // created.
    ShowInfoNotice(&owner, QStringLiteral("k"), QStringLiteral("second"), QStringLiteral("T"));
    ShowInfoNotice(&owner, QStringLiteral("other"), QStringLiteral("third"), QStringLiteral("T"));
    QStringList texts;
    for (QMessageBox* mb : up()) texts << mb->text();
    EXPECT_EQ(texts, (QStringList{"second", "third"}));

    // A QPointer turns null when its object is destroyed, so it can tell a deleted box from one
    // that is merely hidden.
    const QPointer<QMessageBox> second = up()[0];
    CloseNotice(QStringLiteral("k"));
    // Has to come before the isNull check: up() also runs the pending deletions, without which
    // second could still be waiting for its own.
    EXPECT_EQ(up().size(), 1);
    EXPECT_TRUE(second.isNull()) << "gone, not only hidden";

    // Clicks the real button, so the notice closes by itself while the program still knows the key
    // "other".
    up()[0]->button(QMessageBox::Ok)->click();  // the user closes it first
    EXPECT_TRUE(up().isEmpty());
    CloseNotice(QStringLiteral("other"));
    // Looks at hidden children too, unlike up(), so a box left behind invisibly would be found.
    EXPECT_TRUE(owner.findChildren<QMessageBox*>().isEmpty());
}

// Closed for the exit (a stop signal), the real presenter leaves nothing waiting for a user: the box up then goes
// as Escape takes it down, and so do its notices and any modal dialog that opens later; a later box is answered the
// same at once, unseen, and logged. For every style, the answer is the one the box's own Escape gives.
TEST(QtDialogsClosedForExit, AnswerAsEscapeAndWaitForNoOne) {
    qmtest::ProgramStateGuard state;
    qmtest::RecordingLogSink log;
    QWidget owner;
    owner.show();
    struct Case {
        int style;
        BoxResult escape;
    };
    // With a Cancel button, Escape means Cancel. Without one it falls to Ok for a lone OK button,
    // to Abort for AbortRetryIgnore and to No for YesNo. The added icon and default-button flags
    // must not change the answer: YesNoCancel with DefaultButton2 still gives Cancel.
    const Case cases[] = {
        {box::OkOnly, ResultOk},         {box::OkCancel | box::Question, ResultCancel},
        {box::AbortRetryIgnore, ResultAbort}, {box::YesNoCancel | box::DefaultButton2, ResultCancel},
        {box::YesNo | box::Question, ResultNo}, {box::RetryCancel, ResultCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Checks the mapping by itself first, so a failure here is told apart from one in the real
        // box below.
        EXPECT_EQ(escapeAnswer(c.style), c.escape);
        // closeForExit affects every later box of a presenter, so each case needs a fresh one.
        const std::unique_ptr<DialogPresenter> qt = newQtDialogs();
        DialogPresenter* const previous = setDialogPresenter(qt.get());
        // Declared after qt and so run before qt is destroyed, which keeps the installed presenter
        // from dangling. It also runs when an ASSERT leaves the test early.
        const auto restore = qScopeGuard([&] { setDialogPresenter(previous); });
        // Ends a test that waits for someone after all.
        bool stuck = false;
        // The modal loop of a box still delivers timers, so this one can close a box that nobody
        // answers, and the case fails on stuck instead of hanging. It is local to the pass and
        // cannot fire into the next case.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            stuck = true;
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        guard.start(60'000);

        // Puts a notice up before the box, so that closing for the exit has both kinds to take
        // down.
        ShowInfoNotice(&owner, QStringLiteral("k"), QStringLiteral("up"), QStringLiteral("T"));
        QPointer<QMessageBox> notice;
        for (QMessageBox* mb : owner.findChildren<QMessageBox*>())
            if (mb->isVisible()) notice = mb;
        ASSERT_TRUE(notice);
        bool boxUp = false;
        // A zero timer fires only once an event loop runs, which here is the modal loop inside the
        // message call below. boxUp records that a modal box was really open at that moment;
        // otherwise the answer might have come without one.
        QTimer::singleShot(0, &owner, [&] {
            boxUp = QApplication::activeModalWidget() != nullptr;
            dialogs().closeForExit();  // the signal comes while the box waits for its answer
        });
        // Blocks until the timer above calls closeForExit, and then returns the Escape answer of
        // its style.
        EXPECT_EQ(dialogs().message(&owner, QStringLiteral("Use it now?"), c.style, QStringLiteral("New")), c.escape);
        EXPECT_TRUE(boxUp);
        // The notice may already be deleted or only hidden; either way the user no longer sees it.
        EXPECT_TRUE(!notice || !notice->isVisible());
        // No timer is set to end this second box, so the call can return promptly only if it is
        // answered without being shown.
        EXPECT_EQ(dialogs().message(&owner, QStringLiteral("Later\r\nbox"), c.style, QStringLiteral("After")),
                  c.escape);
        // A plain QDialog that does not go through the presenter's own calls; it has to be
        // rejected as well, or it would hold up the exit.
        QDialog later(&owner);
        EXPECT_EQ(later.exec(), QDialog::Rejected);
        // The prompts return empty results, as if cancelled: inputText does not hand back its
        // preset "x".
        EXPECT_TRUE(dialogs().openFileName(&owner, {}).path.isEmpty());
        EXPECT_TRUE(dialogs().inputText(&owner, QStringLiteral("Name"), {}, QStringLiteral("x")).isEmpty());
        EXPECT_FALSE(stuck);
    }
    // The unseen box leaves its title and text in the log, with the line break written as "; ", so
    // "Later\r\nbox" becomes "Later; box".
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! Not shown, the program is closing: After - Later; box")));
}

TEST_F(Boxes, WarningBox) {
    // An empty title becomes app::AppTitle both in the log and on the box, while the information
    // box logs it empty. The line break is logged as "; " here, not as a space.
    ShowWarningMsg(nullptr, QStringLiteral("Low\r\nvoltage"), QString());
    EXPECT_EQ(log.lines, QStringList{"! WARNING: Quillmar - Low; voltage"});
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The title stands alone, without the resource text that the information box and the error box
    // append to it.
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Quillmar"));
    EXPECT_EQ(dialogs.messages[0].style, box::Exclamation | box::OkOnly);
    EXPECT_EQ(events, QStringList{"box"});  // no status reset
}

TEST_F(Boxes, ErrorEighteenDoesNothingAtAll) {
    bool expected = false;
    // The user's cancel returns before anything is logged, copied or shown, and leaves the
    // caller's flag as it was.
    ShowErrorMsg(nullptr, err::UserInterrupt, QStringLiteral("cancelled"), QStringLiteral("Read"), QStringLiteral("x."),
                 expected);
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(expected);
}

TEST_F(Boxes, NumberZeroIsAPlainNotice) {
    bool expected = false;
    // Number 0 takes the title as given, without the error word of resource 50, and offers no
    // report. The flag comes back true, the same result as for an expected error.
    ShowErrorMsg(nullptr, 0, QStringLiteral("Nothing to do"), QStringLiteral("Read"), QStringLiteral("Cmd_Read."), expected);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Read"));
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Nothing to do"));
    EXPECT_EQ(dialogs.messages[0].style, box::Exclamation | box::OkOnly);
    EXPECT_TRUE(expected);
}

TEST_F(Boxes, ErrorLogLinesAndBoxText) {
    struct Case {
        const char* what;
        QString description;
        bool debug;
        QStringList logTail;  // the lines after the source line
        QString boxText;
    };
    const QString title = QStringLiteral("Read - ") + text(50);
    // The source passed below ends in the program's name, "Cmd_Read.getIdentity.Quillmar". The
    // name is moved to the front for the log and the debug text.
    const QString tidy = QStringLiteral("Quillmar.Cmd_Read.getIdentity");
    // The first TAB splits the description into the text for the user and the bus message. In the
    // first case "3F 03 68" is logged and the second message, "68 03 3F", is dropped. In the debug
    // case " 3F 03\r\n68 " loses its outer blanks and its line break and becomes "3F 0368". The
    // box shows source and message only in debug mode; without a TAB it shows no message block.
    const QList<Case> cases{
        {"two messages: the first is logged", QStringLiteral("No reply\t3F 03 68\t68 03 3F"), false,
         {QStringLiteral("! ERROR: ") + title + QStringLiteral(" - No reply"), "! ERROR: ibus Msg = 3F 03 68"},
         QStringLiteral("No reply")},
        {"no TAB: two lines", QStringLiteral("Line\r\nbreak"), false,
         {QStringLiteral("! ERROR: ") + title + QStringLiteral(" - Line; break")}, QStringLiteral("Line\r\nbreak")},
        {"debug adds the source and the message", QStringLiteral("No reply\t 3F 03\r\n68 "), true,
         {QStringLiteral("! ERROR: ") + title + QStringLiteral(" - No reply"), "! ERROR: ibus Msg = 3F 0368"},
         QStringLiteral("No reply\r\n\r\n[") + tidy + QStringLiteral("]\r\n\r\n3F 0368")},
        {"debug without TAB has no message block", QStringLiteral("No reply"), true,
         {QStringLiteral("! ERROR: ") + title + QStringLiteral(" - No reply")},
         QStringLiteral("No reply\r\n\r\n[") + tidy + QStringLiteral("]")},
        {"empty description", QString(), false, {QStringLiteral("! ERROR: ") + title + QStringLiteral(" - ")}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.lines.clear();
        dialogs.messages.clear();
        app::DebugMode = c.debug;
        bool expected = false;
        // errNoResponse counts as an expected error, so the box text holds no report question.
        ShowErrorMsg(nullptr, err::errNoResponse, c.description, QStringLiteral("Read"),
                     QStringLiteral("Cmd_Read.getIdentity.Quillmar"), expected);
        // Compares the whole log, so the source line has to come first and no further line may
        // follow the tail.
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("! ERROR: ") + tidy} + c.logTail);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text, c.boxText);
        EXPECT_EQ(dialogs.messages[0].title, title);
    }
}

TEST_F(Boxes, OnlyUnexpectedErrorsOfferTheReport) {
    struct Case { qint32 number; bool callerExpects; bool offers; };
    // The cases up to errScriptSendLoop are expected errors and get a plain OK box; those from
    // errResponseTooShort on offer the report. InvalidCall appears twice to show that a caller
    // passing true suppresses the offer for a number that would otherwise make it.
    for (const Case& c : {Case{err::errNoResponse, false, false}, Case{err::errChecksum, false, false},
                          Case{err::errLength, false, false}, Case{err::errLLPosition, false, false},
                          Case{err::errCSPosition, false, false}, Case{err::errComRead, false, false},
                          Case{err::errNoComPort, false, false}, Case{err::errScriptWaitRange, false, false},
                          Case{err::errScriptSendLoop, false, false}, Case{err::errResponseTooShort, false, true},
                          Case{err::errVerifyFailed, false, true}, Case{err::errQuote, false, true},
                          Case{err::errCodingIndexUnsupported, false, true}, Case{err::errScriptFileNotFound, false, true},
                          Case{err::InvalidCall, false, true}, Case{err::InvalidCall, true, false}}) {
        dialogs.messages.clear();
        dialogs.answers.enqueue(ResultNo);
        // The flag goes both ways: it carries in whether the caller expects the error and comes
        // back true when no report was offered.
        bool expected = c.callerExpects;
        ShowErrorMsg(nullptr, c.number, QStringLiteral("Oops"), QStringLiteral("Read"), QStringLiteral("Cmd_Read."), expected);
        ASSERT_EQ(dialogs.messages.size(), 1) << c.number;
        const auto& box = dialogs.messages[0];
        if (c.offers) {
            EXPECT_EQ(box.style, box::Exclamation | box::YesNoCancel) << c.number;
            // The question, resource 9900, follows the error text after a blank line.
            EXPECT_EQ(box.text, QStringLiteral("Oops\r\n\r\n") + text(9900)) << c.number;
            EXPECT_FALSE(expected);
        } else {
            EXPECT_EQ(box.style, box::Exclamation | box::OkOnly) << c.number;
            EXPECT_EQ(box.text, QStringLiteral("Oops")) << c.number;
            EXPECT_TRUE(expected);
        }
        // Drops an answer that a plain box may have left queued, so each case starts with just its
        // own.
        dialogs.answers.clear();
    }
    // Each offer was answered with No, so no report may have been sent in the whole loop.
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(Boxes, YesSendsTheReportWithTheStackOfTheMomentAndThanks) {
    // stack is the shell's own list, the one the error box copies its frames from.
    stack = {QByteArray::fromHex("3F0368"), QByteArray::fromHex("6803A0")};
    // Frames that arrive while the box is open do not reach the report.
    dialogs.onMessage = [this](const qmtest::RecordingDialogs::Message&) {
        events.append(QStringLiteral("box"));
        stack.append(QByteArray::fromHex("FFFFFF"));
    };
    dialogs.answers.enqueue(ResultYes);
    bool expected = false;
    ShowErrorMsg(nullptr, err::errResponseTooShort, QStringLiteral("Too short\tC8 04"), QStringLiteral("Read"),
                 QStringLiteral("Cmd_Read.CheckResponse."), expected);
    // The copy precedes the first box. The report goes out only after the Yes, the second box is
    // the thanks, and the status is reset once at the very end.
    EXPECT_EQ(events, (QStringList{"stack copied", "box", "report", "box", "status ready"}));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].title, QStringLiteral("Read - ") + text(50));
    // Only the part before the TAB goes into the report's text, and the source loses its trailing
    // dot.
    EXPECT_EQ(reports[0].text, QStringLiteral("Too short"));
    EXPECT_EQ(reports[0].source, QStringLiteral("Cmd_Read.CheckResponse"));
    EXPECT_EQ(reports[0].frames, (QList<QByteArray>{QByteArray::fromHex("3F0368"), QByteArray::fromHex("6803A0")}));
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].style, box::Information | box::OkOnly);
    EXPECT_EQ(dialogs.messages[1].title, reports[0].title);
    EXPECT_TRUE(dialogs.messages[1].text.endsWith(kEllipsis));
}

TEST_F(Boxes, ThanksTextEndsInOneEllipsis) {
    struct Case { QString stored; QString shown; };
    // The stored text is trimmed and gets an ellipsis unless it already ends in that character.
    // Three single dots are not the same character, so "Thank you..." still gets one added.
    for (const Case& c : {Case{QStringLiteral("Thank you"), QStringLiteral("Thank you") + kEllipsis},
                          Case{QStringLiteral("  Thank you") + kEllipsis + QStringLiteral("  "),
                               QStringLiteral("Thank you") + kEllipsis},
                          Case{QStringLiteral("Thank you..."), QStringLiteral("Thank you...") + kEllipsis}}) {
        qmtest::TempProgramDir program;
        // Writes the texts this path reads: 50 for the title, 9900 for the question and 9901 for
        // the thanks under test.
        program.writeLngFile(QStringLiteral("QuillmarEN.lng"),
                             {QStringLiteral("0;Quillmar"), QStringLiteral("50;Error"), QStringLiteral("9900;Report?"),
                              QStringLiteral("9901;") + c.stored});
        dialogs.messages.clear();
        dialogs.answers.clear();
        dialogs.answers.enqueue(ResultYes);
        bool expected = false;
        // errQuote is one of the errors that offer a report, so the queued Yes leads on to the
        // thanks in the second box.
        ShowErrorMsg(nullptr, err::errQuote, QStringLiteral("x"), QString(), QStringLiteral("A."), expected);
        ASSERT_EQ(dialogs.messages.size(), 2);
        EXPECT_EQ(dialogs.messages[1].text, c.shown);
    }
}

TEST_F(Boxes, NoAndCancelEndTheBox) {
    for (BoxResult answer : {ResultNo, ResultCancel}) {
        events.clear();
        dialogs.answers.clear();
        dialogs.answers.enqueue(answer);
        bool expected = false;
        ShowErrorMsg(nullptr, err::errQuote, QStringLiteral("x"), QString(), QStringLiteral("A."), expected);
        // The stack is copied although no report follows, because the copy is made before the
        // answer is known. Neither answer brings a report or a thanks box, and both still reset
        // the status.
        EXPECT_EQ(events, (QStringList{"stack copied", "box", "status ready"}));
    }
}

TEST_F(Boxes, HandlersEndTheChainInTheErrorBox) {
    // The source grows from the inside out: the throw brings "CheckResponse.", chain puts
    // getIdentity before it and runHandler puts the handler's name before that.
    runHandler(nullptr, u"Cmd_Read_Click", QStringLiteral("&Read"), [] {
        chain(u"getIdentity", [] { throw QmError(err::errNoResponse, QStringLiteral("No response"), QStringLiteral("CheckResponse.")); });
    });
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(log.lines.value(0), QStringLiteral("! ERROR: Cmd_Read_Click.getIdentity.CheckResponse"));

    // The user's cancel ends quietly.
    dialogs.messages.clear();
    // Travels the same way as other errors and is dropped only when it reaches the error box.
    runHandler(nullptr, u"Cmd_Read_Click", QStringLiteral("Read"), [] { raiseError(err::UserInterrupt); });
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Boxes, AFailingErrorBoxStillShowsTheError) {
    qmtest::TempProgramDir program;
    // Makes the error box itself fail, since its title needs a text lookup.
    QDir(program.lngDir()).removeRecursively();  // every text lookup now raises
    runHandler(nullptr, u"Cmd_Read_Click", QStringLiteral("Read"),
               [] { throw QmError(err::errVerifyFailed, QStringLiteral("Verify failed\t3B"), QStringLiteral("A.")); });
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The fallback needs no language file. It shows the source in brackets although DebugMode is
    // off, leaves out the message after the TAB and uses the Critical icon.
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Verify failed\r\n\r\n[Cmd_Read_Click.A]"));
    EXPECT_EQ(dialogs.messages[0].style, box::Critical | box::OkOnly);
}

TEST_F(Boxes, ARecurringErrorIsShownOnceWhileItsBoxIsOpen) {
    // Each tick raises the same error number and text; only the source differs, and that is enough
    // to make it another error.
    const auto tick = [](const QString& source) {
        runHandlerOnce(nullptr, {}, QStringLiteral("Tmr_Timer"),
                       [&] { throw QmError(err::errComRead, QStringLiteral("Read failed\t3B"), source); });
    };
    // Ticks that come while the box is open: the same error again, and one from elsewhere.
    int nested = 0;
    // Called while the recorded box counts as open, so the ticks inside it are nested. The counter
    // lets only the first box tick; otherwise the box for Tmr(4) would start further ticks of its
    // own.
    dialogs.onMessage = [&](const qmtest::RecordingDialogs::Message&) {
        if (nested++ > 0) return;
        tick(QStringLiteral("Tmr(3)."));
        tick(QStringLiteral("Tmr(4)."));
    };
    tick(QStringLiteral("Tmr(3)."));
    // One box for the outer Tmr(3) and one for the nested Tmr(4); the nested Tmr(3) was held back
    // because its own box was still open.
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(log.lines.value(0), QStringLiteral("! ERROR: Tmr(3)"));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ERROR: Tmr(4)")));

    // Once its box is closed, the error shows again.
    tick(QStringLiteral("Tmr(3)."));
    // Two boxes from before and one more: the error is held back only as long as its box is open.
    EXPECT_EQ(dialogs.messages.size(), 3);
}

TEST_F(Boxes, AHandlerAddsItsStateToTheDescriptionAndMayCountTheErrorExpected) {
    const QmError e(err::FileNotFound, QStringLiteral("File not found"), QStringLiteral("Quillmar"));
    // This overload takes the caught error, the handler's name, text to append to the description
    // and the expected flag as a plain value. The program's name stays in front of the handler,
    // giving "Quillmar.openFile".
    ShowErrorMsg(nullptr, e, QString(), u"openFile", QStringLiteral("\r\n\r\nx.log"), true);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("File not found\r\n\r\nx.log"));
    EXPECT_EQ(dialogs.messages[0].style, box::Exclamation | box::OkOnly);  // no report offered
    EXPECT_EQ(log.lines.value(0), QStringLiteral("! ERROR: Quillmar.openFile"));
}
