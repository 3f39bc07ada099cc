// The radio coding window: its lists, Read and Code in simulation, what Code refuses, how it judges the radio's
// answer, and the fields it keeps as read.
#include "RadioFixture.h"

#include "coding/radio/RadBlock.h"
#include "coding/radio/RadWindow.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/QmError.h"
#include "frame/widgets/WindowJob.h"
#include "support/CloseWays.h"
#include "support/Frames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <utility>

using namespace qm;
using namespace qmtest;

namespace {

// The second byte counts what follows it: 0x11 is 17, and with the two bytes up to there the frame
// has 19. The data starts at index 4 with 86 92 79 10, which holds the digits of the part number.
// The last byte is the XOR of those before it, so a test that changes a byte must work that one
// out again.
const QByteArray kIdentity = hexBytes("68 11 3F A0 86 92 79 10 03 02 32 12 05 04 20 88 30 31 12");  // 6927910, CI 02
const QByteArray kSerialReply = hexBytes("68 08 3F A0 58 00 00 00 01 A6");
// Status A0 with no data at all: 68 ^ 03 ^ 3F ^ A0 gives the closing F4.
const QByteArray kAck = hexBytes("68 03 3F A0 F4");

// Wraps the given data bytes as a reply of device 0x68 with status A0, so the tests spell out only
// the coding block itself.
QByteArray block(const char* bytes) { return qmtest::replyToTester(0x68, 0xA0, hexBytes(bytes)); }
// The identity with another coding index (its 10th data byte).
QByteArray identityReplyWithCi(quint8 ci) {
    // The index counts from the start of the frame: 68 11 3F A0 come first, then the five data
    // bytes 86 92 79 10 03, and index 9 is the 02 that gets replaced.
    QByteArray id = kIdentity;
    id[4 + 5] = char(ci);
    // The sum covers the frame without its last byte. For index 00 the closing 12 turns into 10,
    // because 12 ^ 02 ^ 00 is 10.
    id[id.size() - 1] = char(calcXorChecksum(id.left(id.size() - 1)));
    return id;
}

// The tests click the window's own handlers and let the link hand out prepared replies. What the
// window sent is then found in link.requests and what it told the user in dialogs.messages. Both
// lists keep growing until a test clears them, so a check on their size depends on the last clear.
class Rad : public RadioWindowTest {
protected:
    ~Rad() override {
        // The base class's link and dialogs still exist while this body runs, so the window goes
        // first. loaded() gives null when no window is open, and deleting null does nothing,
        // whereas instance() would open a window just to delete it.
        delete RadWindow::loaded();
        // No event loop runs between tests, so deletions that were put off with deleteLater are
        // carried out here and can't reach into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    RadWindow& w() { return *RadWindow::instance(); }
    QString shown(RadField f) { return w().list(f)->currentText(); }
    // A Read on a real bus of the radio above with the given block.
    void readReal(const QByteArray& blockReply, const QByteArray& identity = kIdentity) {
        // With the simulated answers off, the prepared replies are handed out in the order that
        // Read asks: identity, serial number, block. One missing or in the wrong place would be
        // taken as the answer to another question.
        link.answerWithSimulatedReply = false;
        link.replies = {identity, kSerialReply, blockReply};
        w().Cmd_Read_Click();
        // What Read itself sent and said is dropped, so that the checks which follow a call count
        // only the next job.
        link.requests.clear();
        dialogs.messages.clear();
    }
    // The data of the write request, if one was sent.
    QByteArray written() const {
        // A write is known by its first data byte 09, with the block behind it. An empty result
        // means that no such request went out, which is how the refusal tests prove that the radio
        // was left alone. The test for empty data must come before the look at byte 0.
        for (const BusRequest& r : link.requests)
            if (!r.data.isEmpty() && r.data[0] == '\x09') return r.data;
        return {};
    }
};

}  // namespace

TEST_F(Rad, ListsAndTheirItemValues) {
    QComboBox* area = w().list(RadField::Area);
    QStringList texts;
    QList<int> values;
    for (int i = 0; i < area->count(); ++i) {
        texts.append(area->itemText(i));
        values.append(area->itemData(i).toInt());
    }
    EXPECT_EQ(texts, (QStringList{"Europe ECE", "USA", "Japan", "Oceania", "Canada", "No Area"}));
    // The values jump from 4 to 7, so an item's index can't stand for its value. A block holding 5
    // matches no item.
    EXPECT_EQ(values, (QList<int>{0, 1, 2, 3, 4, 7}));
    QComboBox* tp = w().list(RadField::TPvol);
    // The 19 items run from -9 to +9 with 0 at index 9. The item value keeps the size in the low
    // four bits and adds 0x10 for a plus: -9 is 9, 0 is 0, +1 is 17 (0x11) and +9 is 25 (0x19).
    // The block byte 14 used below is therefore +4.
    ASSERT_EQ(tp->count(), 19);
    EXPECT_EQ(tp->itemText(0), QStringLiteral("-9"));
    EXPECT_EQ(tp->itemData(0).toInt(), 9);
    EXPECT_EQ(tp->itemData(9).toInt(), 0);
    EXPECT_EQ(tp->itemData(10).toInt(), 17);
    EXPECT_EQ(tp->itemData(18).toInt(), 25);
    EXPECT_EQ(w().list(RadField::REG)->itemText(4), QStringLiteral("Value 04"));
    // The value sits in the upper half of its byte: item 4 carries 0x40, the upper part of the
    // block byte 42.
    EXPECT_EQ(w().list(RadField::REG)->itemData(4).toInt(), 0x40);
    EXPECT_EQ(w().list(RadField::RDS_AF)->itemText(3), QStringLiteral("RDS OFF"));
    for (const RadFieldRow& row : radFieldRows()) {
        // A field is either a list or a check box. list() gives null for a check box, which the
        // condition leaves out.
        if (QComboBox* list = w().list(row.field)) {
            // Nothing is selected before the first Read, so the window doesn't show a coding that
            // no radio has reported.
            EXPECT_EQ(list->currentIndex(), -1) << row.control;
        }
    }
    EXPECT_FALSE(w().Cmd_Code->isEnabled());
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Radio"));

}

// The filter is called directly, so neither focus nor a visible window is needed. A result of true
// means that the list never gets the key. Digits and signs must get through because they pick an
// item, and Tab, Enter, Esc and the arrows because the user moves about with them.
TEST_F(Rad, TheTpVolumeListPicksByDigitsAndSignsAndLetsTheOtherKeysWork) {
    // Tab, Enter, Esc and Backspace were once swallowed with the letters.
    struct Key {
        Qt::Key key;
        const char* text;
        bool swallowed;
    };
    const Key keys[] = {
        {Qt::Key_A, "a", true},          {Qt::Key_Space, " ", true},      {Qt::Key_4, "4", false},
        {Qt::Key_Minus, "-", false},     {Qt::Key_Plus, "+", false},      {Qt::Key_Tab, "\t", false},
        {Qt::Key_Return, "\r", false},   {Qt::Key_Enter, "\r", false},    {Qt::Key_Escape, "\x1b", false},
        {Qt::Key_Backspace, "\b", false}, {Qt::Key_Down, "", false},
    };
    QComboBox* tp = w().list(RadField::TPvol);
    tp->setEnabled(true);
    for (const Key& k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, QString::fromLatin1(k.text));
        EXPECT_EQ(w().eventFilter(tp, &press), k.swallowed) << int(k.key);
    }
}

TEST_F(Rad, ReadAndCodeInSimulation) {
    link.simulating = true;
    app::VerboseDebugMode = true;
    w().Cmd_Read_Click();
    EXPECT_EQ(w().txt_RADtype->text(), QStringLiteral("New Gen Radio"));
    EXPECT_EQ(shown(RadField::Area), QStringLiteral("Oceania"));
    EXPECT_EQ(shown(RadField::TPvol), QStringLiteral("4"));
    EXPECT_EQ(shown(RadField::GAL), QStringLiteral("4"));
    EXPECT_EQ(shown(RadField::REG), QStringLiteral("Value 04"));
    EXPECT_EQ(shown(RadField::PTY), QStringLiteral("Europe ECE"));
    EXPECT_EQ(shown(RadField::RDS_AF), QStringLiteral("RDS ON, AF AUTO"));
    EXPECT_FALSE(w().check(RadField::KeyMemory)->isChecked());
    EXPECT_FALSE(w().check(RadField::CDC_digitalLine)->isEnabled()) << "coding index 2";
    // Code is unlocked by a Read that succeeded, since it needs to know which radio and which
    // block it is changing.
    EXPECT_TRUE(w().Cmd_Code->isEnabled());
    EXPECT_FALSE(w().txt_SN->text().isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("RAD: Read - ") + T(51));
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Coding successfully read.\r\nQuillmar has been updated with the "
                                                       "current settings."));
    EXPECT_EQ(logged(QStringLiteral("! User clicked Read button")).value(0),
              QStringLiteral("! User clicked Read button (Sub RAD.Cmd_Read_Click started)"));

    dialogs.messages.clear();
    // Cleared so that sentFrames() below holds the frames of Code alone.
    link.requests.clear();
    w().Cmd_Code_Click();
    EXPECT_EQ(w().txt_RADtype->text(), QStringLiteral("New Gen Radio BM53"));
    const QStringList frames = sentFrames();
    // The write repeats the block just as it was read, since no field was changed. Length 0B is
    // 11: the receiver 68, the command 09, eight block bytes and the checksum. The XOR of the
    // twelve bytes before it gives the closing 04.
    EXPECT_TRUE(frames.contains(QStringLiteral("3F 0B 68 09 03 00 14 04 42 00 00 00 04"))) << frames.join(QLatin1Char('|')).toStdString();
    // Success is reported only after the block has been asked for again, so command 08 has to be
    // the last frame on the bus.
    EXPECT_EQ(frames.back(), QStringLiteral("3F 03 68 08 5C")) << "the block read back last";
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, T(60) + QStringLiteral("\r\n\r\n") + T(64));
    EXPECT_TRUE(w().Cmd_Code->isEnabled());
    EXPECT_TRUE(w().Cmd_Read->isEnabled());
    EXPECT_EQ(logged(QStringLiteral("! User clicked Code button")).value(0),
              QStringLiteral("! User clicked Code button (Sub RAD.Cmd_Code_Click started)"));
    EXPECT_EQ(logged(QStringLiteral("! Code finished")).value(0),
              QStringLiteral("! Code finished (End of sub RAD.Cmd_Code_Click)"));
    EXPECT_FALSE(link.busJobRunning());
    EXPECT_EQ(host.loggingSwitches, QList<bool>{true}) << "the coding is logged";

    // A log that is on keeps its file.
    w().Cmd_Code_Click();
    // The list still has its single entry, since the second Code found the log already on and
    // switched nothing.
    EXPECT_EQ(host.loggingSwitches, QList<bool>{true});
}

TEST_F(Rad, CodingIndexZeroClearsEverythingAndCodesNothing) {
    // A good Read comes first, so that there are selected fields and an unlocked Code button for
    // the second Read to clear.
    readReal(block("03 00 14 04 42 00 00 00"));
    ASSERT_TRUE(w().Cmd_Code->isEnabled());
    link.replies = {identityReplyWithCi(0x00), kSerialReply};
    w().Cmd_Read_Click();
    // Index 00 is judged after the identity and serial number have been read. An unsupported index
    // such as 03 already ends the Read after the identity.
    EXPECT_EQ(link.requests.size(), 2u) << "no block is read";
    for (const RadFieldRow& row : radFieldRows()) {
        if (QComboBox* list = w().list(row.field)) {
            EXPECT_EQ(list->currentIndex(), -1) << row.control;
            EXPECT_FALSE(list->isEnabled()) << row.control;
        } else {
            EXPECT_FALSE(w().check(row.field)->isChecked());
            EXPECT_FALSE(w().check(row.field)->isEnabled());
        }
    }
    EXPECT_FALSE(w().Cmd_Code->isEnabled());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("No coding possible with this device (Coding Index 00)"));
}

// Before it writes, Code asks for identity, serial number and block again and compares them with
// what Read found. A radio swapped in the meantime, or a block too short to hold the fields, must
// end the job with nothing written.
TEST_F(Rad, CodeRefusesWithoutWriting) {
    struct Case {
        const char* name;
        QList<QByteArray> replies;  // identity, serial, block on Code
        QString message;
    };
    const QString notKnown = QStringLiteral("Coding for this radio type (CD_43?) is not known");
    QByteArray otherRadio = kIdentity;
    // Index 6 is the third byte of the part number: 86 92 79 10 becomes 86 92 93 10. The coding
    // index stays 02, so the part number alone must cause the refusal.
    otherRadio[6] = char(0x93);  // another part number
    otherRadio[otherRadio.size() - 1] = char(calcXorChecksum(otherRadio.left(otherRadio.size() - 1)));
    // The first case has a block of six bytes. The other two prepare no block: if Code went on to
    // ask for one, the request would go unanswered and the message would differ from the expected
    // one.
    const Case cases[] = {
        {"a block under 7 bytes", {kIdentity, kSerialReply, block("03 00 14 04 42 00")}, notKnown},
        {"another radio", {otherRadio, kSerialReply}, T(68)},
        {"another coding index", {identityReplyWithCi(0x01), kSerialReply}, T(68)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own Read, because the refusal before it left Code locked.
        readReal(block("03 00 14 04 42 00 00 00"));
        link.replies = c.replies;
        w().Cmd_Code_Click();
        EXPECT_TRUE(written().isEmpty());
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_FALSE(w().Cmd_Code->isEnabled()) << "a new Read comes first";
        EXPECT_TRUE(w().Cmd_Read->isEnabled());
    }
}

// After a write the status byte decides. A1 has the write repeated until three have gone out,
// while FF and B0 end the job at the first answer, each with its own text. B0 stands for a status
// without a text of its own, so its number is put into the message.
TEST_F(Rad, TheRadiosAnswerToTheWriteIsJudged) {
    struct Case {
        quint8 status;
        size_t writes;  // a busy radio is asked again
        QString text;
    };
    const Case cases[] = {
        {0xA1, 3, T(61) + QStringLiteral("\r\n\r\n") + T(67)},
        {0xFF, 1, T(62) + QStringLiteral("\r\n\r\n") + T(67)},
        {0xB0, 1, T(63).replace(QStringLiteral("%%"), QStringLiteral("0xB0")) + QStringLiteral("\r\n") + T(67)},
    };
    for (const Case& c : cases) {
        readReal(block("03 00 14 04 42 00 00 00"));
        link.replies = {kIdentity, kSerialReply, block("03 00 14 04 42 00 00 00")};
        // One reply for each expected write. With A1 the window must use up all three before it
        // gives up.
        for (size_t i = 0; i < c.writes; ++i) link.replies.append(qmtest::replyToTester(0x68, c.status));
        w().Cmd_Code_Click();
        ASSERT_FALSE(written().isEmpty());
        // A request tied to status A0 would treat FF or B0 as no answer at all, and the user would
        // be told of a silent radio instead of the radio's refusal.
        EXPECT_FALSE(link.requests.back().replyCommand.has_value()) << "the write takes any status";
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(c.text)) << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(dialogs.messages[0].title.startsWith(QStringLiteral("Code"))) << dialogs.messages[0].title.toStdString();
        // Three requests come before the write, so a busy radio makes 3 + 3 = 6 in total and the
        // other two statuses 3 + 1 = 4.
        EXPECT_EQ(link.requests.size(), 3u + c.writes) << "nothing read back after a refusal";
        EXPECT_FALSE(w().Cmd_Code->isEnabled());
    }
}

TEST_F(Rad, AWriteUnansweredOrReadBackDifferentIsAnErrorThatSaysTheRadioMayHaveChanged) {
    struct Case {
        const char* name;
        QList<QByteArray> afterTheWrite;  // the replies to the write and the read-back
        int text;
    };
    // In the first case the radio accepts the write but then reports 43 where 42 was sent. In the
    // second the replies run out at the write itself.
    const Case cases[] = {
        {"the read-back differs", {kAck, block("03 00 14 04 43 00 00 00")}, 10005},
        {"no answer to the write", {}, 10001},
    };
    // The text has a %% placeholder that is filled from a second text. Both cases must carry it,
    // since the write had gone out before anything failed and the radio's state is no longer
    // known.
    const QString mayHaveChanged = T(1683).replace(QStringLiteral("%%"), T(1689));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        readReal(block("03 00 14 04 42 00 00 00"));
        link.replies = QList<QByteArray>{kIdentity, kSerialReply, block("03 00 14 04 42 00 00 00")} + c.afterTheWrite;
        w().Cmd_Code_Click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(T(c.text))) << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(dialogs.messages[0].text.contains(mayHaveChanged)) << dialogs.messages[0].text.toStdString();
        EXPECT_FALSE(w().Cmd_Code->isEnabled());
    }
}

TEST_F(Rad, FieldsTheUserCannotSeeKeepTheirBits) {
    // Area 5 has no item and stays unselected; a CI-2 radio's CD changer bit is not the window's to change.
    readReal(block("05 00 14 04 42 01 01 7E"));
    EXPECT_EQ(w().list(RadField::Area)->currentIndex(), -1);
    EXPECT_TRUE(w().check(RadField::KeyMemory)->isChecked());
    EXPECT_FALSE(w().check(RadField::CDC_digitalLine)->isChecked());
    // GAL starts at 1, so index 5 is GAL 6 and the fourth block byte goes from 04 to 06.
    w().list(RadField::GAL)->setCurrentIndex(5);  // the user picks GAL 6
    // The read-back has to show the 06 as well, otherwise the job would end with the error for a
    // block that differs.
    link.replies = {kIdentity, kSerialReply, block("05 00 14 04 42 01 01 7E"), kAck, block("05 00 14 06 42 01 01 7E")};
    w().Cmd_Code_Click();
    // Apart from the 06 the block goes back as read: the 05 that no Area item stands for is still
    // there, and so are 01 01 7E at the end. A block built only from what the window shows would
    // lose them.
    EXPECT_EQ(written(), hexBytes("09 05 00 14 06 42 01 01 7E"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, T(60) + QStringLiteral("\r\n\r\n") + T(64));
}

// Each action is done from inside the job's first request, when the job's code is still on the
// call stack. The window must stay alive, visible and locked through it, and the job must end
// normally. This is tried for Read and for Code.
TEST_F(Rad, WhileAJobRunsNothingUnlocksItsControlsAndTheWindowStays) {
    const auto esc = [](RadWindow& w) { qmtest::pressEsc(&w); };
    const auto titleBar = [](RadWindow& w) { qmtest::closeByTitleBar(&w); };
    struct Action {
        const char* name;
        std::function<void(RadWindow&)> act;
        bool refused;  // the "another job" box
    };
    const Action actions[] = {
        {"a second Read", [](RadWindow& w) { w.Cmd_Read_Click(); }, true},
        {"a second Code", [](RadWindow& w) { w.Cmd_Code_Click(); }, true},
        {"Close", [](RadWindow& w) { w.Cmd_Close->click(); w.close(); }, false},
        {"Esc", esc, false},
        {"the title bar", titleBar, false},
        {"a coding-index rule", [](RadWindow& w) { w.DisplayRADdata(1, hexBytes("03 00 14 04 42 00 00 00")); }, false},
        // A refused second job once gave the first job's controls back: Close then freed the window under it.
        {"a second Code, then Close", [](RadWindow& w) { w.Cmd_Code_Click(); w.Cmd_Close->click(); w.close(); }, true},
    };
    const auto locked = [](RadWindow& w) {
        bool all = !w.Cmd_Read->isEnabled() && !w.Cmd_Code->isEnabled() && !w.Cmd_Close->isEnabled();
        // The bool covers the three buttons and each field, whether list or check box, so a single
        // control unlocked too early makes it false.
        for (const RadFieldRow& row : radFieldRows())
            all = all && !(w.list(row.field) ? static_cast<QWidget*>(w.list(row.field)) : w.check(row.field))->isEnabled();
        return all;
    };
    link.simulating = true;
    for (const bool code : {false, true}) {
        for (const Action& a : actions) {
            SCOPED_TRACE(std::string(code ? "Code, " : "Read, ") + a.name);
            RadWindow* window = &w();
            window->show();
            QPointer<RadWindow> guard(window);
            // Code needs a radio that has been read. This Read runs before the hook is set, so the
            // action hits only the job under test.
            if (code) window->Cmd_Read_Click();
            dialogs.messages.clear();
            bool acted = false;
            bool lockedAfter = false;
            link.onRequest = [&](const BusRequest&) {
                // The hook runs for each request of the job, but the action is done only at the
                // first. The flag is set before the action starts, so requests that the action
                // might cause don't start it again.
                if (std::exchange(acted, true)) return;
                a.act(*window);
                // A close that had put off the window's deletion would take effect here, in the
                // middle of the job, where the guard notices it.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                // A failed assertion leaves only this lambda. lockedAfter then stays false, and
                // the guard is checked again after the job.
                ASSERT_FALSE(guard.isNull());
                lockedAfter = locked(*window) && window->isVisible() && RadWindow::loaded() == window;
            };
            code ? window->Cmd_Code_Click() : window->Cmd_Read_Click();
            // The hook refers to variables of this pass, so it has to be gone before they are.
            link.onRequest = {};
            EXPECT_TRUE(lockedAfter);
            ASSERT_FALSE(guard.isNull());
            ASSERT_FALSE(dialogs.messages.isEmpty());
            // A refusal appears while the job is still running, so its box comes before the job's
            // own result. Without a refusal the first box is already the result.
            EXPECT_EQ(dialogs.messages[0].text.startsWith(T(10019)), a.refused) << dialogs.messages[0].text.toStdString();
            EXPECT_EQ(dialogs.messages.last().text, code ? T(60) + QStringLiteral("\r\n\r\n") + T(64)
                                                         : QStringLiteral("Coding successfully read.\r\nQuillmar has "
                                                                          "been updated with the current settings."))
                << "the job ran to its end";
            EXPECT_EQ(dialogs.messages.last().owner, window);
            EXPECT_TRUE(window->Cmd_Read->isEnabled() && window->Cmd_Code->isEnabled() && window->Cmd_Close->isEnabled());
            EXPECT_TRUE(window->list(RadField::Area)->isEnabled());
            // The next pass starts with a new window that has nothing read or selected.
            delete window;
        }
    }
}

TEST_F(Rad, ReadAndCodeDuringAPollsTurnRunOnceTheTurnHasEnded) {
    link.simulating = true;
    for (const bool code : {false, true}) {
        SCOPED_TRACE(code ? "Code" : "Read");
        if (code) w().Cmd_Read_Click();
        dialogs.messages.clear();
        link.requests.clear();
        {
            // The test takes the bus the way a status poll does, as a turn. A click during a turn
            // is kept and the controls are locked at once, while a bus held by a job leads to a
            // refusal.
            const BusJob turn = link.tryBusTurn();
            ASSERT_TRUE(bool(turn));
            code ? w().Cmd_Code_Click() : w().Cmd_Read_Click();
            EXPECT_TRUE(link.requests.empty());
            EXPECT_TRUE(dialogs.messages.isEmpty()) << "never refused";
            EXPECT_FALSE(w().Cmd_Read->isEnabled() || w().Cmd_Code->isEnabled() || w().Cmd_Close->isEnabled());
            EXPECT_TRUE(windowJobsPending());
        }
        // The turn ended with the block above, and the waiting job starts from the event loop.
        // Without this call nothing would have been sent yet.
        QCoreApplication::processEvents();
        EXPECT_FALSE(windowJobsPending());
        EXPECT_FALSE(link.requests.empty());
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_FALSE(dialogs.messages[0].text.startsWith(T(10019)));
        EXPECT_TRUE(w().Cmd_Read->isEnabled() && w().Cmd_Code->isEnabled());
    }
}

TEST_F(Rad, CodeWhileAnotherJobHoldsTheBusSendsNothing) {
    link.simulating = true;
    w().Cmd_Read_Click();
    dialogs.messages.clear();
    link.requests.clear();
    // Held as a job and not as a turn, so Code doesn't wait: it shows the refusal and sends
    // nothing. The hold lasts to the end of the test.
    const BusJob other = link.beginBusJob();
    w().Cmd_Code_Click();
    EXPECT_TRUE(link.requests.empty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(T(10019)));
}

TEST_F(Rad, AnUnsupportedCodingIndexShowsTheErrorAndQuestionMarks) {
    link.answerWithSimulatedReply = false;
    // One reply is enough, because index 03 must stop the Read before the serial number is asked
    // for.
    link.replies = {identityReplyWithCi(0x03)};
    w().Cmd_Read_Click();
    EXPECT_EQ(w().txt_RADtype->text(), QStringLiteral("???"));
    EXPECT_FALSE(w().Txt_ID->toPlainText().isEmpty()) << "the identity stays shown";
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(T(10018)));
    EXPECT_EQ(link.requests.size(), 1u) << "no serial number asked";
    EXPECT_FALSE(w().Cmd_Code->isEnabled());
}
