// The TV module coding window: Read and Code, the exclusive options on user clicks only, the driving warning,
// replies that are not exactly two coding bytes, the read-back, Esc and Close during a job.
#include "../radio/RadioFixture.h"

#include "bus/DeviceNames.h"
#include "bus/Identity.h"
#include "coding/tv/TvCoding.h"
#include "coding/tv/TvWindow.h"
#include "frame/core/MessageBoxes.h"
#include "link/FrameListeners.h"
#include "support/CloseWays.h"
#include "support/SimulatedLink.h"
#include "support/Frames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <optional>

using namespace qm;
using namespace qmtest;

namespace {

// Drives the TV coding window against a recording link and checks the frames it sends, the boxes
// it raises and the state of its controls. Read asks the module for its identity, then for two
// coding bytes that set five check boxes and the camera list. Code asks for the identity again,
// compares it with the one from Read, fetches the coding afresh, writes two bytes and reads them
// back. Link, dialogs and log are shared by the steps of a test, so they are cleared in between to
// see one job alone. The last tests use a simulated link that remembers writes.
const QByteArray kIdentity = hexBytes("ED 0F 3F A0 86 92 32 68 06 02 02 13 47 02 09 16 7C");

// Each test builds this fixture anew, but the window is a single shared instance that outlives a
// test unless it is deleted. The destructor therefore removes it, so that no boxes, bytes read or
// identity carry over into the next test.
class Tv : public RadioWindowTest {
protected:
    ~Tv() override {
        delete TvWindow::loaded();
        // A window that was closed may still be waiting for its deferred deletion. No event loop
        // runs between tests, so those deletions are carried out here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The instance is asked for on each call and not kept in a member, because the tests that
    // close the window would leave a kept reference dangling.
    TvWindow& w() { return *TvWindow::instance(); }
    // Gives the coding bytes of the first write among the recorded requests, or an empty array if
    // nothing was written. A later write is not seen, so link.requests has to be cleared before
    // the job under test.
    QByteArray written() const {
        // The write command is six bytes long and the coding follows it: in 07 03 00 00 00 02 9C
        // 80, mid(6) leaves 9C 80.
        for (const BusRequest& r : link.requests)
            if (r.data.startsWith(tvWriteCommand())) return r.data.mid(6);
        return {};
    }
    // A module that keeps what is written to it in `held` and gives it back.
    void keepWhatIsWritten(QByteArray& held) {
        // With simulated replies on, the link would answer from the request's own simulated reply;
        // the test needs the answers of the callback below.
        link.answerWithSimulatedReply = false;
        // The callback keeps a pointer to the caller's array, not a copy. A test can thus put new
        // bytes into the module between two jobs and see there what was written, but the array
        // must live as long as the callback is used.
        link.answer = [held = &held](const BusRequest& r) -> std::optional<QByteArray> {
            if (r.data == hexBytes("00")) return kIdentity;
            if (r.data == tvReadCommand()) return replyToTester(0xED, 0xA0, *held);
            // The order matters to the reader only: identity and read requests are compared whole,
            // while a write is known by its beginning, since its last two bytes vary.
            if (!r.data.startsWith(tvWriteCommand())) return std::nullopt;
            *held = r.data.mid(6);
            // The write is acknowledged with the bytes just stored, and the read-back that follows
            // gets the same ones, so the window finds no difference.
            return replyToTester(0xED, 0xA0, *held);
        };
    }
    // Brings the window to the state after a Read of the given coding reply, then wipes what that
    // Read left in the requests, messages and log. Whatever a test finds there afterwards comes
    // from its own steps, and written() cannot pick up anything older.
    void readReal(const QByteArray& codingReply) {
        link.answerWithSimulatedReply = false;
        // Replies are handed out in the order of the requests, so the identity has to stand before
        // the coding.
        link.replies = {kIdentity, codingReply};
        w().Cmd_Read_Click();
        link.requests.clear();
        dialogs.messages.clear();
        log.lines.clear();
    }
};

}  // namespace

TEST_F(Tv, ReadAndCodeInSimulation) {
    link.simulating = true;
    w().Cmd_Read_Click();
    // The frame is sender 3F, length 08, receiver ED, the six-byte read command and the XOR
    // checksum DD. The length counts the bytes after itself, here eight.
    EXPECT_TRUE(sentFrames().contains(QStringLiteral("3F 08 ED 06 03 00 00 00 02 DD")));
    // The simulated module holds 1C 80. The driving bits 01 and 02 and the clock bit 80 are clear
    // in 1C, and the handbrake bit 10 and the USA bit 20 are clear in 80.
    for (QCheckBox* c : {w().Chk_EnableWhenMoving, w().Chk_EnableTeletextWhenMoving, w().Chk_HideWithHandbrake,
                         w().Chk_CountryVersionUSA, w().Chk_TVclock})
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    // The camera is bit 08 of the second byte; it is clear in 80, which stands for NTSC.
    EXPECT_EQ(w().Cbo_BackupCam->currentText(), QStringLiteral("NTSC (60Hz)"));
    EXPECT_FALSE(w().Txt_ID->text().isEmpty());
    EXPECT_TRUE(w().Cmd_Code->isEnabled());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, T(1561) + QStringLiteral("\r\n\r\n") + T(1562));
    EXPECT_EQ(dialogs.messages[0].title, T(1559) + QStringLiteral(" - ") + T(51));

    dialogs.messages.clear();
    link.requests.clear();
    log.lines.clear();
    // The clock is bit 80 of the first byte, so 1C becomes 9C and the second byte stays 80.
    // Neither driving bit is set by it, so Code goes ahead without a question.
    w().Chk_TVclock->setChecked(true);
    w().Cmd_Code_Click();
    EXPECT_TRUE(dialogs.messages.size() == 1) << "no warning without a driving option";
    EXPECT_TRUE(sentFrames().contains(QStringLiteral("3F 0A ED 07 03 00 00 00 02 9C 80 C2")))
        << sentFrames().join(QLatin1Char('|')).toStdString();
    // Stays false if the write is the last request, because the last request is compared with the
    // read command only when it is not a write itself.
    bool readBack = false;
    for (const BusRequest& r : link.requests)
        if (r.data.startsWith(tvWriteCommand())) {
            // The simulated reply of the write has to echo the new bytes with a matching checksum,
            // otherwise the window could not tell a good write from a bad one in simulation.
            EXPECT_EQ(r.simulatedReply, QStringLiteral("ED 05 3F A0 9C 80 6B"));
        }
        else if (&r == &link.requests.back()) readBack = r.data == tvReadCommand();
    EXPECT_TRUE(readBack) << "the written bytes are read back, in simulation too";
    EXPECT_TRUE(w().Chk_TVclock->isChecked());
    EXPECT_EQ(log.lines.value(0), QStringLiteral("! ") + T(1560));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ") + T(1570)));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, T(1570) + QStringLiteral("\r\n\r\n") + T(1571));
    EXPECT_TRUE(w().Cmd_Read->isEnabled() && w().Cmd_Code->isEnabled());
}

TEST_F(Tv, TheExclusiveRulesRunOnClicksOnly) {
    // A module with TV while driving and TV off with the handbrake both set shows what it holds.
    readReal(hexBytes("ED 05 3F A0 03 10 64"));
    EXPECT_TRUE(w().Chk_EnableWhenMoving->isChecked());
    EXPECT_TRUE(w().Chk_EnableTeletextWhenMoving->isChecked());
    EXPECT_TRUE(w().Chk_HideWithHandbrake->isChecked());

    w().Chk_HideWithHandbrake->click();  // off: no rule
    w().Chk_HideWithHandbrake->click();  // on: clears both driving boxes
    EXPECT_FALSE(w().Chk_EnableWhenMoving->isChecked());
    EXPECT_FALSE(w().Chk_EnableTeletextWhenMoving->isChecked());
    // Teletext is switched on while the handbrake box is still on from the step above. The
    // handbrake box clears teletext, but teletext does not clear the handbrake box.
    w().Chk_EnableTeletextWhenMoving->click();
    EXPECT_TRUE(w().Chk_HideWithHandbrake->isChecked()) << "teletext has no rule";
    w().Chk_EnableWhenMoving->click();
    EXPECT_FALSE(w().Chk_HideWithHandbrake->isChecked());
}

// Guards the bits that no control shows: coding a module with nothing changed must not alter them.
// Each row goes through a full Read and Code, and both the bytes sent and the bytes the module
// ends up with are compared with the row.
TEST_F(Tv, ReadThenCodeWithoutAChangeWritesBackTheBytesRead) {
    QByteArray held;
    keepWhatIsWritten(held);
    struct Row {
        const char* name;
        const char* bytes;
    };
    const Row rows[] = {
        {"the simulated module", "1C 80"},
        {"nothing set", "00 00"},
        {"everything set, TV while driving and off with the handbrake too", "FF FF"},
        {"TV while driving and off with the handbrake, nothing else", "03 10"},
        {"teletext while driving, camera PAL, USA", "5E A8"},
        {"only bits no control names", "7C C7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        held = hexBytes(row.bytes);
        dialogs.messages.clear();
        link.requests.clear();
        // The window is reused for all rows, so each Read must also undo what the row before left
        // in the controls; a box left ticked would show up as a wrong bit in the write.
        w().Cmd_Read_Click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        ASSERT_EQ(dialogs.messages[0].text, T(1561) + QStringLiteral("\r\n\r\n") + T(1562));
        // The warning comes when either driving bit is set, whether or not the user changed it. 5E
        // has bit 02 and is warned about, 7C has neither bit and is not.
        const bool warned = (held[0] & 0x03) != 0;
        // An answer is queued only for rows that raise the question, so that none is left over for
        // the next row.
        if (warned) dialogs.answers.enqueue(ResultYes);
        w().Cmd_Code_Click();
        EXPECT_EQ(written(), hexBytes(row.bytes));
        EXPECT_EQ(held, hexBytes(row.bytes));
        // The messages are not cleared after Read, so the count holds its box, the warning if
        // there is one, and the closing message of Code.
        ASSERT_EQ(dialogs.messages.size(), warned ? 3 : 2);
        EXPECT_EQ(dialogs.messages.back().text, T(1570) + QStringLiteral("\r\n\r\n") + T(1571));
    }
}

// Ties each control to its byte and mask. A control that moved a neighbouring bit, or dropped one
// that no control names, would fail here.
TEST_F(Tv, AChangeToOneSettingChangesExactlyItsBit) {
    QByteArray held;
    keepWhatIsWritten(held);
    // Each control set on a module holding none of them, and cleared on one holding every bit; the exclusive
    // rules then have nothing to clear.
    struct Change {
        const char* name;
        // Works on the controls the way a user does, so that the click rules run. The camera list
        // has two entries, and 1 minus the index picks the other one from either start.
        std::function<void(TvWindow&)> change;
        int byte;
        quint8 mask;
    };
    const Change changes[] = {
        {"TV while driving", [](TvWindow& w) { w.Chk_EnableWhenMoving->click(); }, 0, 0x01},
        {"teletext while driving", [](TvWindow& w) { w.Chk_EnableTeletextWhenMoving->click(); }, 0, 0x02},
        {"TV clock", [](TvWindow& w) { w.Chk_TVclock->click(); }, 0, 0x80},
        {"camera", [](TvWindow& w) { w.Cbo_BackupCam->setCurrentIndex(1 - w.Cbo_BackupCam->currentIndex()); }, 1, 0x08},
        {"off with the handbrake", [](TvWindow& w) { w.Chk_HideWithHandbrake->click(); }, 1, 0x10},
        {"USA", [](TvWindow& w) { w.Chk_CountryVersionUSA->click(); }, 1, 0x20},
    };
    // 7C C7 has the bits of all six controls clear and the other ten set, so a change sets its
    // bit; FF FF makes the same change clear it.
    for (const char* base : {"7C C7", "FF FF"}) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(base) + ", " + c.name);
            held = hexBytes(base);
            w().Cmd_Read_Click();
            c.change(w());
            QByteArray expected = hexBytes(base);
            // The exclusive-or flips just the bit of the control. For the camera, 7C C7 becomes 7C
            // CF and FF FF becomes FF F7.
            expected[c.byte] = char(quint8(expected[c.byte]) ^ c.mask);
            // The Yes queued in the round before is still there if no warning came, for instance
            // after the clock was changed on 7C C7, so the queue is emptied first.
            dialogs.answers.clear();
            dialogs.answers.enqueue(ResultYes);  // the driving warning, where one comes
            link.requests.clear();
            w().Cmd_Code_Click();
            EXPECT_EQ(written(), expected);
            EXPECT_EQ(held, expected);
        }
    }
}

TEST_F(Tv, CodeBeforeASuccessfulReadAsksForTheReadFirst) {
    // The first Read got no reply: Code is enabled, but there is nothing to code from.
    link.answerWithSimulatedReply = false;
    w().Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(T(10001))) << dialogs.messages[0].text.toStdString();
    ASSERT_TRUE(w().Cmd_Code->isEnabled());
    dialogs.messages.clear();
    link.requests.clear();
    w().Cmd_Code_Click();
    // The refusal comes before any bus traffic, so not even the identity is asked for.
    EXPECT_TRUE(link.requests.empty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, T(1572));
    EXPECT_TRUE(w().Cmd_Code->isEnabled() && w().Cmd_Read->isEnabled());
}

TEST_F(Tv, TheDrivingWarningAndItsAnswers) {
    link.simulating = true;
    w().Cmd_Read_Click();
    // Set without a click, which leaves the exclusive rules out. The box stays ticked through both
    // refusals and is still in force when Yes is given below.
    w().Chk_EnableWhenMoving->setChecked(true);
    for (const BoxResult answer : {ResultNo, ResultCancel}) {
        dialogs.messages.clear();
        log.lines.clear();
        link.requests.clear();
        dialogs.answers.enqueue(answer);
        w().Cmd_Code_Click();
        // The question is put before the first request, so No and Cancel leave the module
        // untouched and unasked.
        EXPECT_TRUE(link.requests.empty());
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("! ") + T(1560)});
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].title, T(1565));
        // The third of Yes, No and Cancel is the default, so pressing Enter without reading does
        // not start the coding.
        EXPECT_EQ(dialogs.messages[0].style, box::YesNoCancel | box::Exclamation | box::DefaultButton3);
        EXPECT_EQ(dialogs.messages[0].text, T(1566) + QStringLiteral("\r\n\r\n") + T(1567) + QStringLiteral("\r\n\r\n") +
                                                T(1568) + QStringLiteral("\r\n\r\n") + T(1569));
        EXPECT_TRUE(w().Cmd_Code->isEnabled());
    }
    dialogs.answers.enqueue(ResultYes);
    w().Cmd_Code_Click();
    // The first byte 1C gains bit 01 and becomes 1D. The loop ended with an empty request list, so
    // the write found is the one that followed Yes.
    EXPECT_EQ(written(), hexBytes("1D 80"));
}

TEST_F(Tv, RepliesThatAreNotTwoCodingBytesAreRefused) {
    // One coding byte and three coding bytes. Both frames have a right length and checksum, so it
    // is the number of bytes that gets them refused.
    for (const char* reply : {"ED 04 3F A0 1C 6A", "ED 06 3F A0 1C 80 00 E8"}) {
        SCOPED_TRACE(reply);
        link.answerWithSimulatedReply = false;
        link.replies = {kIdentity, hexBytes(reply)};
        dialogs.messages.clear();
        // The first byte 1C in these replies has the clock bit clear. Had any of the reply been
        // taken over, the box would be cleared, so its tick shows that nothing was.
        w().Chk_TVclock->setChecked(true);
        w().Cmd_Read_Click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(T(1564))) << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(w().Chk_TVclock->isChecked()) << "the boxes keep their values";
    }
    // Code's fresh read is checked the same way: nothing is written.
    readReal(hexBytes("ED 05 3F A0 1C 80 EB"));
    // The identity matches the one from the good Read above, so Code gets past that check and
    // meets the short reply at its own read of the coding.
    link.replies = {kIdentity, hexBytes("ED 04 3F A0 1C 6A")};
    w().Cmd_Code_Click();
    EXPECT_TRUE(written().isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
}

TEST_F(Tv, AWriteUnansweredOrReadBackDifferentIsAnErrorThatSaysTheModuleMayHaveChanged) {
    // Both cases fail after the write has gone out, when the module may already hold new coding.
    // The error must say so, unlike the failures before the write.
    struct Case {
        const char* name;
        QList<QByteArray> afterTheWrite;  // the replies to the write and the read-back
        int text;
    };
    const Case cases[] = {
        {"the read-back differs", {hexBytes("ED 05 3F A0 9C 80 6B"), hexBytes("ED 05 3F A0 1C 80 EB")}, 10005},
        {"no answer to the write", {}, 10001},
    };
    const QString mayHaveChanged = T(1683).replace(QStringLiteral("%%"), T(1689));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        readReal(hexBytes("ED 05 3F A0 1C 80 EB"));
        w().Chk_TVclock->setChecked(true);
        // The first two replies serve Code's identity check and its fresh read. In the first case
        // the write is then acknowledged with 9C 80 but the read-back still gives 1C 80; in the
        // second the queue is empty and the write stays unanswered.
        link.replies = QList<QByteArray>{kIdentity, hexBytes("ED 05 3F A0 1C 80 EB")} + c.afterTheWrite;
        w().Cmd_Code_Click();
        EXPECT_EQ(written(), hexBytes("9C 80"));
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(T(c.text))) << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(dialogs.messages[0].text.contains(mayHaveChanged)) << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(dialogs.messages[0].title.startsWith(T(1560)));
        // The success line must be missing from the log too, as the write was not confirmed.
        EXPECT_FALSE(log.lines.contains(QStringLiteral("! ") + T(1570)));
    }
}

TEST_F(Tv, ARefusedWriteIsReportedByItsStatusAndNeverSentAgainBlindly) {
    struct Case {
        quint8 status;
        int writes;  // a busy module is asked again after a pause
    };
    // Only A1 is worth repeating, as the module may be free after a pause: three attempts in all,
    // then the job ends with that status. A2 and FF are final after one.
    for (const Case c : {Case{0xA1, 3}, Case{0xA2, 1}, Case{0xFF, 1}}) {
        SCOPED_TRACE(int(c.status));
        readReal(hexBytes("ED 05 3F A0 1C 80 EB"));
        link.replies = {kIdentity, hexBytes("ED 05 3F A0 1C 80 EB")};
        // One refusal is queued for each expected attempt, so that a repeated write meets the same
        // status again and not silence.
        for (int i = 0; i < c.writes; ++i) link.replies.append(replyToTester(0xED, c.status));
        w().Cmd_Code_Click();
        int writes = 0;
        for (const BusRequest& r : link.requests) {
            if (!r.data.startsWith(tvWriteCommand())) continue;
            ++writes;
            // With no status demanded, a refusal reaches the window as an ordinary reply. That is
            // how it can name the status and decide whether to ask again.
            EXPECT_FALSE(r.replyCommand.has_value()) << "the write takes any status";
        }
        EXPECT_EQ(writes, c.writes);
        // Identity and fresh read make two requests, so A1 gives 5 and A2 and FF give 3. A
        // read-back would add one more.
        EXPECT_EQ(link.requests.size(), size_t(2 + c.writes)) << "nothing read back";
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(getDiagCommandName(c.status)))
            << dialogs.messages[0].text.toStdString();
    }
}

TEST_F(Tv, AnotherModuleThanTheOneReadIsNotCoded) {
    readReal(hexBytes("ED 05 3F A0 1C 80 EB"));
    QByteArray other = kIdentity;
    // Changes one identity byte, from 32 to 93, so that the reply comes from a different module of
    // the same kind of frame.
    other[5 + 1] = char(0x93);
    // The checksum is worked out again, from 7C to DD, so that the frame stays well formed and the
    // identity is the sole reason for the refusal.
    other[other.size() - 1] = char(calcXorChecksum(other.left(other.size() - 1)));
    link.replies = {other};
    w().Cmd_Code_Click();
    EXPECT_TRUE(written().isEmpty());
    // The job ends at the identity request: the other module's coding is not even read.
    EXPECT_EQ(link.requests.size(), 1u);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, T(1563));
}

TEST_F(Tv, AModuleTheLastReadGotNoIdentityOfIsNotCodedAndTheRefusalSaysWhy) {
    // The module gave no identity: its coding is read all the same, but the module answering Code may be another.
    link.answerWithSimulatedReply = false;
    // The empty first reply stands for an identity request that got no answer; the second still
    // delivers the coding.
    link.replies = {QByteArray(), hexBytes("ED 05 3F A0 1C 80 EB")};
    w().Cmd_Read_Click();
    EXPECT_EQ(w().Txt_ID->text(), QStringLiteral("--"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, T(1561) + QStringLiteral("\r\n\r\n") + T(1562));
    dialogs.messages.clear();
    link.requests.clear();

    link.replies = {kIdentity};
    w().Cmd_Code_Click();
    EXPECT_TRUE(written().isEmpty());
    // The identity now arrives, but there is none from the Read to compare it with, so Code stops
    // after this one request.
    EXPECT_EQ(link.requests.size(), 1u);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, T(1573).replace(QStringLiteral("%%"), DecodeIdentity(kIdentity).PartNumber));
}

TEST_F(Tv, CloseEscAndTheTitleBarCloseTheWindowAndDuringAJobItGoesOnceTheJobHasEnded) {
    // The window once rejected its own close: Close, Esc and the title bar all failed on a shown window.
    const std::pair<const char*, std::function<void(TvWindow*)>> ways[] = {
        {"Close", [](TvWindow* w) { w->Cmd_Close->click(); }},
        {"Esc", [](TvWindow* w) { pressEsc(w); }},
        {"title bar", [](TvWindow* w) { closeByTitleBar(w); }},
    };
    link.simulating = true;
    for (const auto& [name, closeIt] : ways) {
        SCOPED_TRACE(name);
        TvWindow* idle = TvWindow::instance();
        idle->show();
        closeIt(idle);
        // Closing puts off the deletion to the event loop, which does not run here, so it is
        // carried out by hand before looking for the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(TvWindow::loaded(), nullptr);

        TvWindow* busy = TvWindow::instance();
        busy->show();
        // Becomes null when the window is destroyed, so it can be asked about the window where the
        // plain pointer could not.
        QPointer<TvWindow> guard(busy);
        bool lockedDuring = false;
        // Runs inside the window's own Read, at the moment a request goes out, which is how the
        // test closes the window in the middle of a job.
        link.onRequest = [&](const BusRequest&) {
            // The first request hides the window through the close. At the second one the callback
            // returns here, so the close is tried once and the lock is judged before it.
            if (!busy->isVisible()) return;
            lockedDuring = !busy->Cmd_Code->isEnabled() && !busy->Chk_TVclock->isEnabled();
            closeIt(busy);
            // Tries to free the window right away. If the close had already asked for the
            // deletion, the window would go now, with its Read still on the call stack.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(guard.isNull()) << "never freed under its job";
        };
        link.requests.clear();
        busy->Cmd_Read_Click();
        // The callback refers to variables of this loop round, so it is taken off the link before
        // they end.
        link.onRequest = {};
        EXPECT_TRUE(lockedDuring);
        // The identity and the coding were both asked for, so closing did not break the Read off
        // halfway.
        EXPECT_EQ(link.requests.size(), 2u) << "the read ran to its end";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
        EXPECT_EQ(TvWindow::loaded(), nullptr);
    }
    EXPECT_TRUE(std::none_of(link.requests.begin(), link.requests.end(),
                             [](const BusRequest& r) { return r.data.startsWith(tvWriteCommand()); }))
        << "Esc never codes";
}

TEST_F(Tv, ALanguageReloadKeepsTheCameraSelection) {
    w().Cbo_BackupCam->setCurrentIndex(1);
    w().loadLngResource(QStringLiteral("EN"));
    // Index 1 is not the first entry, so a reload that filled the list again and fell back to its
    // start would be noticed.
    EXPECT_EQ(w().Cbo_BackupCam->currentIndex(), 1);
    EXPECT_EQ(w().windowTitle(), QStringLiteral("TV Module"));
    // Label1 quotes the caption of Chk_EnableWhenMoving in place of %%, so the two have to agree
    // after a change of language.
    EXPECT_EQ(w().Label1->text(), T(1558).replace(QStringLiteral("%%"), w().Chk_EnableWhenMoving->text()));
}

namespace {
class TvSimulation : public Tv {
protected:
    // The window has to go here and not in the base destructor: link_ is destroyed as soon as this
    // body ends, before ~Tv runs, and the window would be left with a link that no longer exists.
    ~TvSimulation() override { delete TvWindow::loaded(); }
    SimulatedLink link_;
};
}  // namespace

TEST_F(TvSimulation, ReadThenCodeWithTheWarningAnsweredThenReadShowsTheSameModuleAndWhatWasWritten) {
    w().Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages[0].text.toStdString();
    const QString identity = w().Txt_ID->text();
    EXPECT_FALSE(identity.isEmpty());
    dialogs.messages.clear();
    // Teletext is one of the two driving options, so Code will ask first; the Yes queued next
    // answers that question.
    w().Chk_EnableTeletextWhenMoving->click();
    dialogs.answers.enqueue(ResultYes);
    w().Cmd_Code_Click();
    ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messages.value(1).text.toStdString();
    EXPECT_EQ(dialogs.messages[0].title, T(1565));
    EXPECT_EQ(dialogs.messages[1].text, T(1570) + QStringLiteral("\r\n\r\n") + T(1571));
    EXPECT_TRUE(w().Chk_EnableTeletextWhenMoving->isChecked());

    // The simulated module keeps what was written: a fresh Read shows it.
    w().Chk_EnableTeletextWhenMoving->setChecked(false);
    dialogs.messages.clear();
    w().Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(w().Txt_ID->text(), identity);
    // The box was unticked before this Read, so its tick must come from the module and not from
    // what the window still showed.
    EXPECT_TRUE(w().Chk_EnableTeletextWhenMoving->isChecked());
}

TEST_F(TvSimulation, ReadThenCodeWritesBackTheBytesReadAndAChangedBoxChangesItsBitOnly) {
    QList<QByteArray> writes;  // the write frames on the bus, each once
    // The callback fills writes by reference. As seen is declared after the list, it is destroyed
    // first.
    const FrameRegistration seen = link_.engine().frameListeners().add(FrameSlot::LiveView, {}, [&](const ReceivedFrame& f) {
        if (!f.isFrame() || !f.ik.mid(3).startsWith(tvWriteCommand())) return;
        // Offset 9 is three leading bytes plus the six of the write command, after which the two
        // coding bytes stand. A frame whose bytes equal the last ones noted is skipped, so a
        // repeated sighting does not count as a second write.
        if (writes.isEmpty() || writes.last() != f.ik.mid(9, 2)) writes.append(f.ik.mid(9, 2));
    });
    w().Cmd_Read_Click();
    w().Cmd_Code_Click();
    w().Chk_TVclock->click();
    w().Cmd_Code_Click();
    // The first Code changes nothing and sends 1C 80 as read; the clock then adds bit 80 to the
    // first byte and nothing else.
    EXPECT_EQ(writes, (QList<QByteArray>{hexBytes("1C 80"), hexBytes("9C 80")}));
    // One message from Read and one from each Code. The clock is not a driving option, so no
    // warning is among them.
    ASSERT_EQ(dialogs.messages.size(), 3);
    EXPECT_EQ(dialogs.messages[2].text, T(1570) + QStringLiteral("\r\n\r\n") + T(1571));
}
