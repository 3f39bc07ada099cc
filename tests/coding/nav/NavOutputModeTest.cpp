// The GT's screen mode explained, and Code Output Mode / Code Defaults writing the default language coding and
// the screen mode through the coding job: order, retries, the one long reply time-out and the read-backs.
#include "NavWindowFixture.h"
#include "frame/core/ByteText.h"

#include "bus/Frame.h"
#include "coding/CodingJob.h"
#include "coding/nav/NavLanguageCoding.h"
#include "coding/nav/NavOutputMode.h"
#include "frame/core/Language.h"
#include "frame/core/Settings.h"
#include "support/Frames.h"

#include <QPlainTextEdit>

using namespace qm;
using namespace qm::nav;
using qmtest::hexBytes;

namespace {

using qm::kCrLf;
// One frame serves as the answer to both identity requests of the job. Byte two, 22, counts the
// bytes after itself: 34 here, 36 in the whole frame.
const char* kIdentity = "7F 22 3F A0 36 39 32 30 31 38 32 31 30 30 38 30 36 31 34 33 31 30 33 30 31 30 38 37 38 38 "
                        "2E 31 30 30 30 AA";
// An acknowledgement without data: the length 03 covers 3F, A0 and the checksum, and the checksum
// A7 is the XOR of the four bytes before it.
const char* kOutputAck = "3B 03 3F A0 A7";
// What the GT holds once the defaults are in. It is not an echo of the written 01 FF FF FF FF 00,
// so the job's check has to look at the language bytes, FF FF FF after 00 01, and not compare the
// two messages byte for byte.
const char* kNoLanguagesRead = "3B 0C 3F A0 00 01 FF FF FF 00 04 01 FF AC";
const QString kComTimeout = QStringLiteral("ComTimeout");

// Part 1 of a text is the label in front of the equals sign; the higher parts are its possible
// values, and screenModeItems returns those part numbers.
QString item(int id, int part) { return LoadResString(id, part); }

// The 00 after 3B holds the place of the length, which is filled in together with the checksum.
// BMWC01S gives 4 header bytes, 7 letters, 2 zeros and a checksum: 14 bytes, so the length becomes
// 0C.
QByteArray screenModeReply(const char* text) {
    return qmtest::withLengthAndChecksum(hexBytes("3B 00 3F A0") + QByteArray(text) + QByteArray(2, '\0'));
}
}  // namespace

TEST(NavScreenMode, FieldsReadAsTheirItems) {
    struct Case {
        const char* text;
        int maker, model, mode;
    };
    // The text splits into three letters of maker, three characters of model and one of mode. C01
    // and C02 give different models, 3 and 4, so the digits count too. The lower-case row falls to
    // the last item of each field, 5, 5 and 4, because the comparison heeds case.
    for (const Case& c : {Case{"BMWC01S", 2, 3, 2}, Case{"LROM01O", 3, 2, 3}, Case{"ROVC02S", 4, 4, 2},
                          Case{"bmwc01s", 5, 5, 4}}) {
        const ScreenModeItems items = screenModeItems(QString::fromLatin1(c.text));
        EXPECT_EQ(items.maker, c.maker) << c.text;
        EXPECT_EQ(items.model, c.model) << c.text;
        EXPECT_EQ(items.mode, c.mode) << c.text;
    }
    EXPECT_EQ(explainScreenMode(QStringLiteral("BMWC01S")),
              item(1528, 1) + QStringLiteral(" = BMWC01S") + kCrLf + kCrLf +  //
                  item(1529, 1) + QStringLiteral(" = ") + item(1529, 2) + kCrLf +
                  item(1530, 1) + QStringLiteral(" = ") + item(1530, 3) + kCrLf +
                  item(1531, 1) + QStringLiteral(" = ") + item(1531, 2) + kCrLf);
    // A value that is not listed takes the field's last item, followed by the raw characters in
    // angle brackets, so the user still sees what the GT sent.
    EXPECT_TRUE(explainScreenMode(QStringLiteral("XYZM01S"))
                    .contains(item(1529, 1) + QStringLiteral(" = ") + item(1529, 5) + QStringLiteral(" <XYZ>") + kCrLf));
    // Five characters leave two for the model and none for the mode. Both must be explained as
    // unknown, the mode with empty brackets, without reading past the end of the text.
    const QString five = explainScreenMode(QStringLiteral("BMWM0"));
    EXPECT_TRUE(five.contains(item(1530, 1) + QStringLiteral(" = ") + item(1530, 5) + QStringLiteral(" <M0>") + kCrLf));
    EXPECT_TRUE(five.contains(item(1531, 1) + QStringLiteral(" = ") + item(1531, 4) + QStringLiteral(" <>") + kCrLf));

    // Here the letter may be of either case: m yields BMWM01S. The command is 10 00, then nine
    // bytes, the seven letters and two zeros.
    EXPECT_EQ(screenModeWriteCommand() + screenModeText(u'm'), hexBytes("10 00 42 4D 57 4D 30 31 53 00 00"));
    EXPECT_EQ(screenModeText(u'C'), hexBytes("42 4D 57 43 30 31 53 00 00"));
    // The data of the reply must equal the nine written bytes. The last of these three replies
    // lacks the final S, and a mode cut short must not count as written.
    EXPECT_TRUE(screenModeReadBackMatches(screenModeReply("BMWM01S"), screenModeText(u'M')));
    EXPECT_FALSE(screenModeReadBackMatches(screenModeReply("BMWC01S"), screenModeText(u'M')));
    EXPECT_FALSE(screenModeReadBackMatches(screenModeReply("BMWM01"), screenModeText(u'M')));
}

namespace {
// Runs the window's output-mode jobs against a simulated bus. It notes what the progress log and
// the time-out setting hold at each message box, since the log window is gone by the time a click
// handler returns.
class NavOutputWindow : public qmtest::NavWindowTest {
protected:
    NavOutputWindow() {
        dialogs.questionsAnswerNo = true;
        link.simulating = true;
        // Runs while a box is open. A box shown with no log loaded leaves progressText as it was,
        // so a test that runs several jobs has to clear it in between. The word "missing" tells an
        // absent setting from a stored value.
        dialogs.onMessage = [this](const qmtest::RecordingDialogs::Message&) {
            if (ProgressLogWindow* p = ProgressLogWindow::loaded()) progressText = p->Text->toPlainText();
            comTimeoutSeen.append(GetSetting(kComTimeout, QStringLiteral("missing")));
        };
    }
    // Gives the data alone, without addresses: the identity requests to the navigation computer
    // and to the GT both appear as 00, and the receivers need a check of their own.
    std::vector<QByteArray> asked() const {
        std::vector<QByteArray> data;
        for (const BusRequest& r : link.requests) data.push_back(r.data);
        return data;
    }
    // Looks at the controls a user needs for the next job. The tests call it after successes,
    // failures and a Cancel alike, because every way out must leave them enabled.
    bool usable() {
        NavCodingWindow& w = window();
        return w.Cmd_CodeOutputMode->isEnabled() && w.Cmd_Reset->isEnabled() && w.Opt_Output[0]->isEnabled() &&
               w.Cmd_ReadNav->isEnabled();
    }
    // The nav type comes first because type 0 keeps the output controls disabled. The answer to
    // the warning has to be queued before the click, which returns when the whole job is over.
    // Option 0 writes BMWM01S and option 1 writes BMWC01S.
    void codeOutputMode(bool mono) {
        window().setNavType(2);
        window().Opt_Output[mono ? 0 : 1]->setChecked(true);
        dialogs.answers.enqueue(ResultOk);
        window().Cmd_CodeOutputMode_Click();
    }
    // The log line of a finished step. It ends in a bare line feed because QPlainTextEdit hands
    // its text back that way, while the message boxes use kCrLf.
    static QString step(int id) { return LoadResString(id) + QChar(0x2026) + LoadResString(17) + u'\n'; }
    QString progressText;
    QStringList comTimeoutSeen;
};
}  // namespace

TEST_F(NavOutputWindow, ReadOutputModeExplainsTheGtsText) {
    NavCodingWindow& w = window();
    w.show();
    w.Cmd_CheckScreenCoding_Click();
    ASSERT_EQ(link.requests.size(), 1u);
    EXPECT_EQ(link.requests[0].data, hexBytes("11"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, explainScreenMode(QStringLiteral("BMWC01S")));
    EXPECT_EQ(dialogs.messages[0].style, box::Information);
    EXPECT_EQ(dialogs.messages[0].title, w.Cmd_CheckScreenCoding->text());
    EXPECT_EQ(dialogs.messages[0].owner, &w);
    EXPECT_TRUE(log.lines.isEmpty());

    // No reply, one too short, and one that is the GT's identity (the reply to another request).
    const QByteArray identity = hexBytes(kIdentity);
    for (const QByteArray& reply : {QByteArray(), screenModeReply("BMW"), identity}) {
        dialogs.messages.clear();
        link.replies = {reply};
        // With the canned answers off, the scripted reply decides the outcome; an empty one stands
        // for silence.
        link.answerWithSimulatedReply = false;
        w.Cmd_CheckScreenCoding_Click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        // Only the short screen mode is reported as too short (10004). The identity frame is
        // treated like silence (10001): a frame that answers something else is no reply to this
        // request.
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(reply == screenModeReply("BMW") ? 10004 : 10001)))
            << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(usable());
    }
}

TEST_F(NavOutputWindow, CodeOutputModeWritesDefaultsThenTheScreenModeEachReadBack) {
    // A value other than the 300 used when nothing is set, so the checks below can tell the user's
    // own time-out from that default.
    SaveSetting(kComTimeout, 250);
    NavCodingWindow& w = window();
    codeOutputMode(true);

    // Both devices must identify themselves before anything is written. Then 07 writes the
    // defaults and 06 reads them back, and 10 writes the screen mode and 11 reads it back; the
    // second write waits for the first check.
    const std::vector<QByteArray> expected = {hexBytes("00"), hexBytes("00"), hexBytes("07 01 FF FF FF FF 00"), hexBytes("06"),
                                              hexBytes("10 00 42 4D 57 4D 30 31 53 00 00"), hexBytes("11")};
    ASSERT_EQ(asked(), expected);
    EXPECT_EQ(link.requests[0].receiver, 0x7F);
    for (size_t i = 1; i < expected.size(); ++i) EXPECT_EQ(link.requests[i].receiver, 0x3B) << i;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(link.requests[i].replyTo, std::optional<quint8>(0x3F));
        const bool write = i == 2 || i == 4;  // a write takes any status; the job judges it
        EXPECT_EQ(link.requests[i].replyCommand, write ? std::nullopt : std::optional<quint8>(0xA0)) << i;
    }
    // The long time-out travels with the screen mode's write alone. The other requests carry 0, no
    // time-out of their own, so a job that stops midway has no changed setting to put back.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(link.requests[i].replyTimeoutMs, i == 4 ? 10000 : 0) << i;
    // The simulated answer to the read-back is built from the mode just written. The usual canned
    // BMWC01S would fail the comparison with BMWM01S, and the simulation could not reach its end.
    EXPECT_EQ(link.requests[5].simulatedReply, builtReadBackReply(0x3B, 0x3F, screenModeText(u'M')));

    const QString title = w.Cmd_CodeOutputMode->text() + QStringLiteral(" (") + w.Opt_Output[0]->text() + u')';
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0].title, title + QStringLiteral(" -> BMWM01S"));
    EXPECT_TRUE(dialogs.messages[1].title.startsWith(title));
    EXPECT_EQ(dialogs.messages[1].text, LoadResString(1526) + kCrLf + kCrLf + LoadResString(1513) + kCrLf + kCrLf +
                                            LoadResString(1527));
    EXPECT_EQ(progressText, step(1510) + step(1520) + step(1511) +
                                LoadResString(1521).replace(QStringLiteral("%%"), QStringLiteral("10")) + QChar(0x2026) +
                                LoadResString(17) + u'\n' + step(1522) +
                                LoadResString(1523).replace(QStringLiteral("%%"), QStringLiteral("250")) +
                                QChar(0x2026) + LoadResString(17) + u'\n' + LoadResString(1524) + u'\n' +
                                LoadResString(1525) + u'\n');
    // One entry for each of the two boxes, the warning and the closing message.
    EXPECT_EQ(comTimeoutSeen, (QStringList{QStringLiteral("250"), QStringLiteral("250")})) << "never written";
    EXPECT_EQ(GetSetting(kComTimeout, {}), QStringLiteral("250"));
    EXPECT_EQ(ProgressLogWindow::loaded(), nullptr);
    EXPECT_TRUE(usable());
}

// Code Defaults is the first half of Code Output Mode: the same first four requests, with neither
// the screen mode nor a time-out line in the log.
TEST_F(NavOutputWindow, CodeDefaultsWritesOnlyTheDefaultCoding) {
    NavCodingWindow& w = window();
    w.setNavType(1);
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_Reset_Click();
    const std::vector<QByteArray> expected = {hexBytes("00"), hexBytes("00"), hexBytes("07 01 FF FF FF FF 00"), hexBytes("06")};
    EXPECT_EQ(asked(), expected);
    EXPECT_EQ(link.requests[3].simulatedReply, QString::fromLatin1(kNoLanguagesRead));
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0].title, w.Cmd_Reset->text());
    EXPECT_EQ(dialogs.messages[1].text.left(LoadResString(1526).size()), LoadResString(1526));
    EXPECT_EQ(progressText, step(1510) + step(1520) + step(1511) + LoadResString(1524) + u'\n' +
                                LoadResString(1525) + u'\n');
    // Besides checking that the job creates no setting, this ensures that the first round of the
    // loop below really starts without one.
    EXPECT_FALSE(SettingExists(kComTimeout));

    // The time-out in force when the setting is 0 or missing: 300 (a stored 0 is replaced by it, as everywhere).
    for (const char* stored : std::initializer_list<const char*>{nullptr, "0"}) {
        if (stored) SaveSetting(kComTimeout, QString::fromLatin1(stored));
        // Cleared because the check below takes the screen mode's write by its index, 4, counted
        // from the start of the job.
        link.requests.clear();
        codeOutputMode(false);
        EXPECT_TRUE(progressText.contains(LoadResString(1523).replace(QStringLiteral("%%"), QStringLiteral("300"))));
        EXPECT_EQ(link.requests[4].data, hexBytes("10 00 42 4D 57 43 30 31 53 00 00"));
        if (stored) {
            EXPECT_EQ(GetSetting(kComTimeout, {}), QStringLiteral("300"));
        }
    }
}

TEST_F(NavOutputWindow, FailuresStopBeforeTheNextWriteAndNeverReportSuccess) {
    struct Case {
        const char* what;
        QList<QByteArray> replies;  // then the canned ones
        std::vector<QByteArray> asked;
        qint32 error;
        // The pauses in milliseconds between tries, in order; empty where a request is not
        // repeated.
        std::vector<int> waits;
    };
    const QByteArray id = hexBytes(kIdentity);
    const QByteArray none;
    // The two writes differ in how they meet silence. The defaults are sent five times, each
    // followed by a pause of 4000 ms, which makes 2 + 5 requests and five waits. The screen mode
    // is sent once, with its long time-out instead. A reply that arrives but shows other values is
    // not retried at all: it ends the job as a failed verification.
    const Case cases[] = {
        {"navigation computer silent", {none}, {hexBytes("00")}, err::errNoResponse, {}},
        {"GT silent", {id, none}, {hexBytes("00"), hexBytes("00")}, err::errNoResponse, {}},
        {"defaults never acknowledged",
         {id, id, none, none, none, none, none},
         {hexBytes("00"), hexBytes("00"), hexBytes("07 01 FF FF FF FF 00"), hexBytes("07 01 FF FF FF FF 00"), hexBytes("07 01 FF FF FF FF 00"),
          hexBytes("07 01 FF FF FF FF 00"), hexBytes("07 01 FF FF FF FF 00")},
         err::errNoResponse,
         {4000, 4000, 4000, 4000, 4000}},
        {"defaults not taken",
         {id, id, hexBytes(kOutputAck), hexBytes("3B 0C 3F A0 00 01 04 01 00 00 04 01 FF 56")},
         {hexBytes("00"), hexBytes("00"), hexBytes("07 01 FF FF FF FF 00"), hexBytes("06")},
         err::errVerifyFailed,
         {}},
        {"screen mode not acknowledged",
         {id, id, hexBytes(kOutputAck), hexBytes(kNoLanguagesRead), none},
         {hexBytes("00"), hexBytes("00"), hexBytes("07 01 FF FF FF FF 00"), hexBytes("06"), hexBytes("10 00 42 4D 57 4D 30 31 53 00 00")},
         err::errNoResponse,
         {}},
        {"screen mode not taken",
         {id, id, hexBytes(kOutputAck), hexBytes(kNoLanguagesRead), hexBytes(kOutputAck), screenModeReply("BMWC01S")},
         {hexBytes("00"), hexBytes("00"), hexBytes("07 01 FF FF FF FF 00"), hexBytes("06"), hexBytes("10 00 42 4D 57 4D 30 31 53 00 00"),
          hexBytes("11")},
         err::errVerifyFailed,
         {}},
    };
    SaveSetting(kComTimeout, 400);
    for (const Case& c : cases) {
        link.requests.clear();
        link.waits.clear();
        dialogs.messages.clear();
        // Without this, a case whose log never opened would be judged by the text of the case
        // before it.
        progressText.clear();
        link.replies = c.replies;
        link.answerWithSimulatedReply = false;
        codeOutputMode(true);
        EXPECT_EQ(asked(), c.asked) << c.what;
        EXPECT_EQ(std::vector<int>(link.waits.begin(), link.waits.end()), c.waits) << c.what;
        ASSERT_EQ(dialogs.messages.size(), 2) << c.what;
        const QString description = LoadResString(qm::errorTextId(c.error));
        EXPECT_TRUE(dialogs.messages[1].text.startsWith(description)) << c.what;
        EXPECT_TRUE(dialogs.messages[1].title.endsWith(LoadResString(50))) << c.what;
        EXPECT_TRUE(progressText.contains(LoadResString(50) + QStringLiteral(": ") + description)) << c.what;
        // Text 1524 appears in the log of each successful run above, so its absence shows that the
        // failed job did not go on to its closing lines.
        EXPECT_FALSE(progressText.contains(LoadResString(1524))) << c.what;
        EXPECT_EQ(GetSetting(kComTimeout, {}), QStringLiteral("400")) << c.what;
        EXPECT_EQ(ProgressLogWindow::loaded(), nullptr) << c.what;
        EXPECT_TRUE(usable()) << c.what;
    }

    // Cancel in the warning: nothing sent, no progress log, nothing more shown.
    link.requests.clear();
    dialogs.messages.clear();
    // No answer is queued this time, so the warning is not confirmed and the job ends there.
    window().Cmd_Reset_Click();
    EXPECT_TRUE(link.requests.empty());
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(ProgressLogWindow::loaded(), nullptr);
    EXPECT_TRUE(usable());
}
