// The message editor window on a recording link: lists decoded or transmitted entry by entry, warnings that let
// the list go on, the function buttons and their programming, keys, start and stop strings, settings, errors.
#include "MsgEditorFixture.h"

#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/Settings.h"
#include "frame/widgets/Twips.h"
#include "scripting/MessagePrep.h"

#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <utility>

using namespace qm;
using namespace qmtest;

namespace {

// Four entries, split at the commas with their blanks kept: a frame to fill in, a frame whose last
// byte is wrong, a pause, and a second frame to fill in. The XOR of 80 04 BF 11 01 is 2B, so the
// typed 2C is refused with text 10002. Both the refusal and the pause stand before the last frame,
// so its arrival proves that neither ended the list.
const QString kEditorList = QStringLiteral("80 LL BF 11 01 CK, 80 04 BF 11 01 2C ,W500, 80 LL BF 11 00 CK");
// What remains of the list once LL and CK are filled in. LL becomes 04 because on this bus it
// counts the bytes after itself (BF 11 01 2B). With 00 in place of 01 the XOR drops from 2B to 2A.
const QStringList kListFrames{"80 04 BF 11 01 2B", "80 04 BF 11 00 2A"};

TEST_F(MsgEditorTest, TransmitSendsEachFrameAndABadEntryOnlyWarns) {
    editor().Txt_IbusMsg->setText(kEditorList);
    editor().Cmd_TransmitMsg_Click();

    EXPECT_EQ(hexList(link.sent), kListFrames);
    // One flag per sent frame, the second argument of comSendTxMsg: the editor's frames must not
    // pass as a script's.
    EXPECT_EQ(link.sentByScriptFlags, (QList<bool>{false, false}));
    EXPECT_EQ(link.waits, QList<int>{500});
    EXPECT_TRUE(shown.isEmpty());
    // The list is already in the settings while the window is still open, exactly as typed, with
    // its placeholders and the refused entry.
    EXPECT_EQ(GetSetting(QStringLiteral("AppIbusTestMsg"), {}), kEditorList);
    ASSERT_EQ(dialogs.messages.size(), 1);
    const auto& box = dialogs.messages[0];
    // The blanks around the entry belong to the expected text: the list is cut at the commas and
    // nothing is trimmed before the warning shows it.
    EXPECT_EQ(box.text, entryWarningText(10002, QStringLiteral(" 80 04 BF 11 01 2C ")));
    EXPECT_EQ(box.style, box::OkOnly | box::Exclamation);
    EXPECT_EQ(box.title, QStringLiteral("Message Editor"));
    EXPECT_EQ(box.owner, &editor());
    EXPECT_TRUE(log.lines.isEmpty()) << "a warning writes no log line";
}

TEST_F(MsgEditorTest, DecodeShowsWithoutSendingAndStillWaits) {
    editor().Txt_IbusMsg->setText(kEditorList);
    editor().Cmd_DecodeMsg_Click();

    EXPECT_EQ(hexList(shown), kListFrames);
    EXPECT_TRUE(link.sent.isEmpty());
    // Decode runs through the same entries as Transmit, so the pause is made although no frame
    // goes out, and the bad entry warns here too.
    EXPECT_EQ(link.waits, QList<int>{500});
    EXPECT_EQ(dialogs.messages.size(), 1);
}

// A pause that the window's close or the program's cuts short ends the list as a cancel does: nothing after it is
// sent, and nothing is said.
TEST_F(MsgEditorTest, AListEndsWhereItsPauseIsCutShort) {
    // Each cut runs from inside the wait, while sendMsgs is still on the stack. After the first
    // one the window is closed, so the next call of editor() makes a new one and the second pass
    // starts afresh.
    const std::pair<const char*, std::function<void()>> cuts[] = {
        {"the window closed", [this] { editor().close(); }},
        {"the program closing", [this] { link.jobs.stopJobs(); }},
    };
    for (const auto& [name, cut] : cuts) {
        SCOPED_TRACE(name);
        link.sent.clear();
        link.waits = {};
        // The hook keeps a reference into the local table of cuts, so it has to be taken off the
        // link again before the test returns, since the link belongs to the fixture and lives
        // longer.
        link.onWait = [&cut](int) { cut(); };
        editor().Txt_IbusMsg->setText(QStringLiteral("80 LL BF 11 01 CK, W30000, 80 LL BF 11 02 CK"));
        editor().Cmd_TransmitMsg_Click();
        EXPECT_EQ(hexList(link.sent), QStringList{"80 04 BF 11 01 2B"});
        EXPECT_EQ(link.waits, QList<int>{30000});
        EXPECT_TRUE(dialogs.messages.isEmpty());
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(u'\n').toStdString();
    }
    link.onWait = {};
}

TEST_F(MsgEditorTest, VerboseDebugModeTracesTheListAndEachPreparedFrame) {
    app::VerboseDebugMode = true;
    // The comma at the end leaves an empty second entry. It adds neither a trace line nor a
    // warning, so exactly two lines are expected: the list as given, and the frame in upper case
    // with length and checksum filled in.
    editor().sendMsgs(QStringLiteral("80 ll bf 11 01 ck,"), false);
    EXPECT_EQ(log.lines, (QStringList{"! sendMsgs entered with data to send: [80 ll bf 11 01 ck,]",
                                      "! prepareMsg corrected msg to: [80 04 BF 11 01 2B]"}));
}

TEST_F(MsgEditorTest, DecodeAndTransmitAreEnabledExactlyWhileThereIsText) {
    MsgEditorWindow& e = editor();
    e.Txt_IbusMsg->clear();
    EXPECT_FALSE(e.Cmd_DecodeMsg->isEnabled());
    EXPECT_FALSE(e.Cmd_TransmitMsg->isEnabled());
    // A single blank is enough to enable both buttons: they go by whether the box is empty, not by
    // whether its text makes a valid entry.
    e.Txt_IbusMsg->setText(QStringLiteral(" "));
    EXPECT_TRUE(e.Cmd_DecodeMsg->isEnabled());
    EXPECT_TRUE(e.Cmd_TransmitMsg->isEnabled());
    EXPECT_GT(host.editingControlUpdates, 0) << "the main window's Edit menu follows the box";

    e.Cmd_Clear_Click();
    EXPECT_TRUE(e.Txt_IbusMsg->text().isEmpty());
    EXPECT_FALSE(e.Cmd_TransmitMsg->isEnabled());

    // The line break and the blank after it must end up as one blank, and the outer white space
    // must go. Two blanks between bytes would make the entry unreadable and have it refused with
    // text 10012.
    QGuiApplication::clipboard()->setText(QStringLiteral("\t 80 LL BF 11\r\n 01 CK \n"));
    e.Cmd_Paste_Click();
    EXPECT_EQ(e.Txt_IbusMsg->text(), QStringLiteral("80 LL BF 11 01 CK"));
}

TEST_F(MsgEditorTest, LoadTakesTheSettingsAndUnloadWritesThemBack) {
    // Settings are stored before the first call of editor(), because that call creates the window
    // and the window takes them up as it loads.
    SaveSetting(QStringLiteral("AppIbusTestMsg"), QStringLiteral("3F 03 68 00 CK"));
    SaveSetting(QStringLiteral("appFunctionButtonF2Name"), QStringLiteral("Lights"));
    SaveSetting(QStringLiteral("appFunctionButtonF2IbusMsg"), QStringLiteral("3F LL D0 0C CK"));
    // The order is top, left, height, width and window state, in twips. So 1500,3000,6000,14000
    // puts the window at x 3000, y 1500 with width 14000 and height 6000, and the final 2 must not
    // maximize it.
    SaveSetting(QStringLiteral("AppWindowBoundsMsgEditer"), QStringLiteral("1500,3000,6000,14000,2"));
    MsgEditorWindow& e = editor();

    EXPECT_EQ(e.Txt_IbusMsg->text(), QStringLiteral("3F 03 68 00 CK"));
    EXPECT_EQ(e.Txt_IbusMsg->selectedText(), e.Txt_IbusMsg->text());
    // A button without a stored name falls back to the name of its key; only F2 has one here.
    const QStringList captions{"F1", "Lights", "F3", "F4", "F5"};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(e.CmdFn[i]->text(), captions[i - 1]);
        EXPECT_EQ(e.CmdFn[i]->toolTip(), QStringLiteral(" F%1 ").arg(i)) << "the tool-tip names the key";
    }
    EXPECT_EQ(e.functionButtonList(2), QStringLiteral("3F LL D0 0C CK"));
    EXPECT_EQ(e.functionButtonList(1), QString());
    EXPECT_FALSE(e.isMaximized()) << "the stored window state is not restored";
    EXPECT_EQ(e.pos(), QPoint(twipsToPixelsX(3000), twipsToPixelsY(1500)));
    EXPECT_EQ(e.size(), QSize(twipsToPixelsX(14000), twipsToPixelsY(6000)));
    EXPECT_FALSE(e.Cmd_Start->isVisibleTo(&e));
    EXPECT_FALSE(e.Cmd_Stop->isVisibleTo(&e));

    // The answers are queued before the click, in the order the boxes ask: button number, name,
    // list. Button 0 is the one that programs the others.
    for (const char* a : {"4", "Doors", "3F LL 00 0C 03 CK"}) dialogs.inputAnswers.enqueue(QString::fromLatin1(a));
    e.CmdFn_Click(0);
    EXPECT_EQ(GetSetting(QStringLiteral("appFunctionButtonF4Name"), {}), QString()) << "taken at unload only";
    // Closing is what writes the buttons back. A new name lives only in the window until then,
    // which is why F4's setting was still empty a moment ago.
    e.close();
    EXPECT_EQ(MsgEditorWindow::loaded(), nullptr);
    EXPECT_EQ(GetSetting(QStringLiteral("appFunctionButtonF4Name"), {}), QStringLiteral("Doors"));
    EXPECT_EQ(GetSetting(QStringLiteral("appFunctionButtonF4IbusMsg"), {}), QStringLiteral("3F LL 00 0C 03 CK"));
    EXPECT_EQ(GetSetting(QStringLiteral("appFunctionButtonF2Name"), {}), QStringLiteral("Lights"));
    // The default caption is written as well, so a button that never had a name has "F1" stored
    // after the first unload.
    EXPECT_EQ(GetSetting(QStringLiteral("appFunctionButtonF1Name"), {}), QStringLiteral("F1"));
    EXPECT_TRUE(GetSetting(QStringLiteral("AppWindowBoundsMsgEditer"), {}).startsWith(QStringLiteral("1500,3000,")));
}

TEST_F(MsgEditorTest, ProgrammingAFunctionButtonAsksThreeTimesAndAnyNoEndsIt) {
    struct Case {
        QStringList answers;  // "" answers as Cancel
        bool changes;
    };
    // The number is rounded with halves going to the even neighbour, then checked against 1 to 5:
    // 2.5 gives 2, and 0.5 gives 0, which is refused. In the last row the name has been entered
    // but the list is cancelled, and the caption must stay F3, so a name takes effect only
    // together with its list.
    const Case cases[] = {
        {{"3", "Radio on", "68 LL 3B 01 CK"}, true},
        {{"2.5", "Radio on", "68 LL 3B 01 CK"}, false},  // 2.5 is button 2: button 3 stays
        {{""}, false},
        {{"0"}, false},
        {{"6"}, false},
        {{"-1"}, false},
        {{"x"}, false},
        {{"0.5"}, false},
        {{"3", ""}, false},
        {{"3", "Radio on", ""}, false},  // a list cannot be emptied
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.join(QLatin1Char('|')).toStdString());
        // Every pass starts from empty settings, with W10 as the list of button 3, so that a
        // change from an earlier row cannot show up in a later one.
        SettingsSandbox::clear();
        SaveSetting(QStringLiteral("appFunctionButtonF3IbusMsg"), QStringLiteral("W10"));
        dialogs.inputs.clear();
        dialogs.inputAnswers.clear();
        for (const QString& a : c.answers) dialogs.inputAnswers.enqueue(a);
        MsgEditorWindow& e = editor();
        e.clickFunctionButton(0);
        EXPECT_EQ(e.CmdFn[3]->text(), c.changes ? QStringLiteral("Radio on") : QStringLiteral("F3"));
        EXPECT_EQ(e.functionButtonList(3), c.changes ? QStringLiteral("68 LL 3B 01 CK") : QStringLiteral("W10"));
        EXPECT_TRUE(dialogs.messages.isEmpty());
        // Without this, the next pass would get the same window back, with the captions and lists
        // of this one, instead of loading its own settings.
        delete MsgEditorWindow::loaded();
    }
}

TEST_F(MsgEditorTest, TheProgrammingBoxesNameTheButtonAndOfferWhatItHolds) {
    SaveSetting(QStringLiteral("appFunctionButtonF3IbusMsg"), QStringLiteral("W10"));
    for (const char* a : {"3", "Radio on", "68 LL 3B 01 CK"}) dialogs.inputAnswers.enqueue(QString::fromLatin1(a));
    editor().clickFunctionButton(0);
    ASSERT_EQ(dialogs.inputs.size(), 3);
    EXPECT_EQ(dialogs.inputs[0].title, LoadResString(1913));
    EXPECT_EQ(dialogs.inputs[0].prompt, LoadResString(1914));
    EXPECT_EQ(dialogs.inputs[0].defaultText, QStringLiteral("1"));
    EXPECT_EQ(dialogs.inputs[1].title, LoadResString(1915));
    EXPECT_EQ(dialogs.inputs[1].prompt, LoadResString(1916).replace(QStringLiteral("%%Fn"), QStringLiteral("F3")));
    EXPECT_EQ(dialogs.inputs[1].defaultText, QStringLiteral("F3"));
    // The title of the third box still carries the old caption, in quotes, while its prompt
    // already shows the name just entered. The default text is the list the button holds, so it
    // can be edited rather than retyped.
    EXPECT_EQ(dialogs.inputs[2].title, LoadResString(1917).replace(QStringLiteral("%%Fn"), QStringLiteral("\"F3\"")));
    EXPECT_EQ(dialogs.inputs[2].prompt,
              LoadResString(1918).replace(QStringLiteral("%%Fn"), QStringLiteral("F3 \"Radio on\"")));
    EXPECT_EQ(dialogs.inputs[2].defaultText, QStringLiteral("W10"));
}

TEST_F(MsgEditorTest, FunctionKeysWithoutModifiersRunTheButtonsF11ClearsTheViewer) {
    for (int i = 1; i <= 5; ++i)
        SaveSetting(QStringLiteral("appFunctionButtonF%1IbusMsg").arg(i), QStringLiteral("80 LL BF 11 0%1 CK").arg(i));
    // F5 is pressed with the others but has nothing to send, so five keys give four frames.
    SaveSetting(QStringLiteral("appFunctionButtonF5IbusMsg"), QString());  // an empty list sends nothing
    MsgEditorWindow& e = editor();
    e.show();
    for (int key = Qt::Key_F1; key <= Qt::Key_F5; ++key) press(e.Txt_IbusMsg, key);
    EXPECT_EQ(hexList(link.sent),
              (QStringList{"80 04 BF 11 01 2B", "80 04 BF 11 02 28", "80 04 BF 11 03 29", "80 04 BF 11 04 2E"}));

    link.sent.clear();
    // With a modifier held, F2 must not run its button, which does hold a list here; otherwise a
    // frame would turn up in link.sent.
    for (auto modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) press(e.Cmd_Clear, Qt::Key_F2, modifier);
    EXPECT_TRUE(link.sent.isEmpty());

    // The focus is on a button this time, not in the text box: the window handles the key
    // whichever control has the focus.
    press(e.Cmd_Paste, Qt::Key_F11);
    EXPECT_EQ(host.viewerClears, 1);
    EXPECT_TRUE(shown.isEmpty() && dialogs.messages.isEmpty());
}

TEST_F(MsgEditorTest, ReturnDecodesAndCtrlReturnInTheBoxTransmits) {
    MsgEditorWindow& e = editor();
    e.show();
    e.Txt_IbusMsg->setText(QStringLiteral("80 LL BF 11 01 CK"));
    press(e.Txt_IbusMsg, Qt::Key_Return);
    EXPECT_EQ(hexList(shown), QStringList{"80 04 BF 11 01 2B"});
    EXPECT_TRUE(link.sent.isEmpty());
    press(e.Txt_IbusMsg, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(hexList(link.sent), QStringList{"80 04 BF 11 01 2B"});
    // Still the one frame from the plain Return: Ctrl+Return transmits without decoding as well.
    EXPECT_EQ(shown.size(), 1);
    // Escape closes the window as its Close button does.
    const QPointer<MsgEditorWindow> window(&e);
    press(e.Txt_IbusMsg, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(MsgEditorWindow::loaded(), nullptr);
    // After the close loaded() no longer returns the window, so the fixture's destructor cannot
    // delete it. The QPointer turns null if the object is already gone, and deleting null does
    // nothing.
    delete window.data();
}

TEST_F(MsgEditorTest, TabGoesThroughTheControlsInTheOrderOfTheirRows) {
    MsgEditorWindow& e = editor();
    e.Txt_IbusMsg->setText(QStringLiteral("80 LL BF 11 01 CK"));  // Decode and Transmit take part
    e.show();
    QStringList order;
    QWidget* w = e.Txt_IbusMsg;
    // The focus chain is a ring, so the walk ends when it comes back to the text box; the limit of
    // 40 bounds the list of stops.
    do {
        // Hidden and disabled controls stay in Qt's focus chain and are filtered out here. Start
        // and Stop are therefore missing from the expected order: no strings are stored for them,
        // so they are hidden.
        if (w->isVisibleTo(&e) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != e.Txt_IbusMsg && order.size() < 40);
    const QStringList rows[] = {
        {"Txt_IbusMsg"},
        {"Cmd_Clear", "Cmd_Paste", "CmdFn(0)", "CmdFn(1)", "CmdFn(2)", "CmdFn(3)", "CmdFn(4)", "CmdFn(5)"},
        {"Cmd_DecodeMsg", "Cmd_TransmitMsg"},
        {"Cmd_Close"},
    };
    QStringList expected;
    for (const QStringList& row : rows) expected << row;
    EXPECT_EQ(order, expected);
}

TEST_F(MsgEditorTest, StartAndStopSendTheirCharactersOneByteEach) {
    SaveSetting(QStringLiteral("ComStartString"), QString::fromUtf8("AT\xC3\xA9\x01"));  // é has an 8-bit code
    SaveSetting(QStringLiteral("ComStopString"), QString::fromUtf8("stop \xCE\xA9"));   // Ω has none
    MsgEditorWindow& e = editor();
    EXPECT_TRUE(e.Cmd_Start->isVisibleTo(&e));
    EXPECT_TRUE(e.Cmd_Stop->isVisibleTo(&e));

    e.Cmd_Start_Click();
    // Four characters give four bytes, 41 54 E9 01: é goes out as its single 8-bit code, not as
    // its two UTF-8 bytes, and the control character is kept.
    EXPECT_EQ(link.sent, QList<QByteArray>{QByteArray("AT\xE9\x01")});
    EXPECT_TRUE(dialogs.messages.isEmpty());

    e.Cmd_Stop_Click();
    // One character without an 8-bit code stops the whole string; the part before it, "stop ", is
    // not sent either.
    EXPECT_EQ(link.sent.size(), 1) << "never sent as a wrong byte";
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].style, box::OkOnly | box::Exclamation);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromUtf8("stop \xCE\xA9")));

    // The string is read at the click, not kept from the load: the window is still open, and once
    // the setting is empty Start sends nothing.
    SaveSetting(QStringLiteral("ComStartString"), QString());
    e.Cmd_Start_Click();
    EXPECT_EQ(link.sent.size(), 1);
}

// A link that fails where the test says.
class FailingLink : public RecordingRequester {
public:
    // The last argument names the place of the error. It forms the end of the source path the test
    // expects, with the callers' names put in front of it.
    bool comSendTxMsg(const QByteArray&, bool) override { throw QmError(err::Overflow, QStringLiteral("Overflow"), QStringLiteral("comSendTxMsg")); }
    bool Wait(int, const std::function<bool()>& = {}) override { throw QmError(err::InvalidPropertyValue, QStringLiteral("Invalid property value"), QStringLiteral("Wait")); }
};

TEST_F(MsgEditorTest, ErrorsEndInTheErrorBoxWithTheHandlersTitleAndName) {
    FailingLink failing;
    setWindowRequester(&failing);
    // Decode never reaches comSendTxMsg, so it needs a failure of its own, raised where the frame
    // is shown.
    failing.frames.onShow = [](const QByteArray&) {
        throw QmError(err::TypeMismatch, QStringLiteral("Type mismatch"), QStringLiteral("showMsg"));
    };
    SaveSetting(QStringLiteral("appFunctionButtonF2Name"), QStringLiteral("Lights"));
    SaveSetting(QStringLiteral("appFunctionButtonF2IbusMsg"), QStringLiteral("W100"));
    MsgEditorWindow& e = editor();
    e.Txt_IbusMsg->setText(QStringLiteral("80 LL BF 11 01 CK"));
    dialogs.questionsAnswerNo = true;

    struct Case {
        std::function<void()> click;
        QString title, source;
    };
    // The paths grow from the inside out, each procedure putting its name before the one that
    // failed. The pause is made inside prepareMsg, hence the longer third path. The F2 row has to
    // stay last, since the check after the loop reads the box it leaves behind.
    const Case cases[] = {
        {[&] { e.Cmd_TransmitMsg_Click(); }, "Transmit Msg", "Cmd_TransmitMsg_Click.sendMsgs.comSendTxMsg"},
        {[&] { e.Cmd_DecodeMsg_Click(); }, "Decode Msg", "Cmd_DecodeMsg_Click.sendMsgs.showMsg"},
        {[&] { press(e.Txt_IbusMsg, Qt::Key_F2); }, "F2 Lights", "CmdFn_Click.sendMsgs.prepareMsg.Wait"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        dialogs.messages.clear();
        log.lines.clear();
        c.click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].title, c.title + QStringLiteral(" - ") + LoadResString(50));
        EXPECT_EQ(box::buttonsOf(dialogs.messages[0].style), box::YesNoCancel) << "not expected: report offered";
        EXPECT_TRUE(log.lines.contains(QStringLiteral("! ERROR: ") + c.source)) << log.lines.join('\n').toStdString();
    }
    // An error of a pause names the entry and how entries are written.
    EXPECT_TRUE(dialogs.messages.last().text.startsWith(QStringLiteral("Invalid property value\n\nW100\n\n") +
                                                        LoadResString(10012, 2)));
}

TEST_F(MsgEditorTest, TheHelpTextShowsTheExamplesOfTheProtocol) {
    // The order of the replacements matters: text 1902 gets the example frame first, and the
    // placeholders left after joining get the list. The other way round the list would fill 1902
    // too.
    const auto expected = [](const QString& frame, const QString& list) {
        return (QStringList{LoadResString(1902).replace(QStringLiteral("%%"), frame), LoadResString(1903),
                            LoadResString(1904), LoadResString(1905)})
            .join(QStringLiteral("\r\n"))
            .replace(QStringLiteral("%%"), list);
    };
    for (int protocol : {app::ProtocolAuto, app::ProtocolIK}) {
        app::BusProtocol = protocol;
        EXPECT_EQ(editor().helpText(),
                  expected(QStringLiteral("80 04 BF 11 01 2B"), QStringLiteral("80 04 BF 11 01 2B,   3B LL BF 02 40 CK")));
        // The protocol variable is set directly here, not through the engine, so a new window is
        // made for each protocol to build its text afresh.
        delete MsgEditorWindow::loaded();
    }
    app::BusProtocol = app::ProtocolDBus;
    // On this bus the length byte counts the whole frame, so 80 04 00 84 has four bytes, and its
    // checksum is 80 XOR 04 = 84.
    EXPECT_EQ(editor().helpText(), expected(QStringLiteral("80 04 00 84"), QStringLiteral("80 LL 00 CK,   68 LL 00 CK")));
    EXPECT_FALSE(editor().Lbl_HelpText->text().contains(QLatin1Char('\r')));
}

TEST_F(MsgEditorTest, TheWindowNeverGetsSmallerThanItsButtonsAndHelpText) {
    MsgEditorWindow& e = editor();
    const QSize minimum = e.minimumSize();
    EXPECT_EQ(e.size(), minimum) << "without stored bounds the window opens at its smallest";
    // The row of eight buttons with their gaps and the Transmit button beside it.
    EXPECT_GE(pixelsToTwipsX(minimum.width()), 12 * 154 + 8 * 1100 + pixelsToTwipsX(e.Cmd_TransmitMsg->width()) - 1);
    // Asking for 10 by 10 must leave the size at the minimum, so the layout checks that follow
    // apply to the tightest window a user can get.
    e.resize(10, 10);
    EXPECT_EQ(e.size(), minimum);
    // Nothing overlaps: Close below the frame, the help text above the button row and left of Decode.
    EXPECT_LE(e.Cmd_Close->geometry().bottom(), e.height());
    EXPECT_GT(e.Cmd_Close->y(), e.Frame1->geometry().bottom());
    EXPECT_LT(e.Lbl_HelpText->geometry().bottom(), e.Cmd_Clear->y());
    EXPECT_LT(e.Lbl_HelpText->geometry().right(), e.Cmd_DecodeMsg->x());
    EXPECT_LT(e.CmdFn[5]->geometry().right(), e.Cmd_TransmitMsg->x());
    // The two buttons have different parents, so Transmit's position is first mapped to the
    // window's coordinates. One pixel of difference is allowed for rounding.
    EXPECT_NEAR(e.Cmd_Close->x(), e.Cmd_TransmitMsg->mapTo(&e, QPoint(0, 0)).x(), 1) << "Close lines up with Transmit";
    EXPECT_TRUE(e.CmdFn[5]->isVisibleTo(&e));
}

}  // namespace
