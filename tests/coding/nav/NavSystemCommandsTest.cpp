// Read System Parameters, Query VIN, Reset Adaptive Values against a recorded link: what is asked, what is shown,
// and what a cancel, a short answer or no answer leaves as it was.
#include "NavWindowFixture.h"
#include "frame/core/ByteText.h"

#include "frame/core/Language.h"
#include "support/FakeWindowHost.h"
#include "support/Frames.h"

#include <QProgressBar>

using namespace qm;
using qmtest::hexBytes;

namespace {

using qm::kCrLf;

// A reply of the navigation computer to 40 n carrying `text` after its first data byte.
QByteArray parameterReply(const QByteArray& text) {
    // The second byte stands as 00 until the text is in place and its length is known.
    QByteArray frame = hexBytes("7F 00 3F A0 11") + text;
    // Set before the checksum is appended, so size() - 1 already counts it: for "a" the frame has
    // 6 bytes here and 5 is written, which are the 5 bytes that follow the length byte once the
    // checksum makes it 7.
    frame[1] = char(frame.size() - 1);
    frame.append('\0');  // the checksum is not judged here
    return frame;
}

// Notes the progress window's label whenever a request goes out, and can press its Cancel.
class ProgressWatchingRequester : public qmtest::RecordingRequester {
public:
    // The label and bar are noted before the base class records the request, so they show what the
    // user sees while the answer is awaited, and requests.size() is still the zero-based index of
    // this request.
    QByteArray request(const BusRequest& r) override {
        ProgressBarWindow* p = ProgressBarWindow::isShown() ? ProgressBarWindow::loaded() : nullptr;
        // An empty text or -1 is noted when no progress window shows, which keeps both lists at
        // one entry per request.
        labels.append(p ? p->label[0]->text() : QString());
        values.append(p ? p->ProgressBar1->value() : -1);
        // With cancelAt 2 the button is pressed as the third request goes out. That request is
        // still passed on and answered, so a cancelled run counts it too.
        if (cancelAt == int(requests.size()) && p) p->Cmd_Cancel_Click();
        return RecordingRequester::request(r);
    }
    QStringList labels;
    QList<int> values;
    // -1 equals no request count, so nothing is cancelled unless a row sets it.
    int cancelAt = -1;
};

class NavSystemCommands : public qmtest::NavWindowTest {
protected:
    NavSystemCommands() {
        setWindowRequester(&nav);
        dialogs.questionsAnswerNo = true;
    }
    // Checked after each way a job can end, since a path that leaves the buttons disabled would
    // lock the user out.
    bool usable() { return window().Cmd_ReadSysParam->isEnabled() && window().Cmd_QueryVIN->isEnabled(); }
    ProgressWatchingRequester nav;
    qmtest::FakeWindowHost host;
};
}  // namespace

TEST_F(NavSystemCommands, ReadSystemParametersAsksAfterAWarningAndShowsTheTexts) {
    NavCodingWindow& w = window();
    const QString caption = w.Cmd_ReadSysParam->text();
    // No (or Cancel, the default) leaves everything as it was.
    for (BoxResult answer : {ResultNo, ResultCancel}) {
        // The answer must be queued before the click, because the handler shows its box and takes
        // the answer before it returns.
        dialogs.answers.enqueue(answer);
        w.Cmd_ReadSysParam_Click();
    }
    EXPECT_TRUE(nav.requests.empty());
    EXPECT_FALSE(host.logChecked);
    EXPECT_TRUE(host.shown.isEmpty());
    // Stronger than not shown: after a refusal the progress window has not even been created.
    EXPECT_EQ(ProgressBarWindow::loaded(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 2);
    const auto& warning = dialogs.messages[0];
    EXPECT_EQ(warning.title, caption + QStringLiteral(" - ") + LoadResString(1463));
    EXPECT_EQ(warning.style, box::YesNoCancel | box::Exclamation | box::DefaultButton3);
    EXPECT_EQ(warning.owner, nullptr);
    // Only the start and the end of the warning are pinned; the text between them is not checked.
    EXPECT_TRUE(warning.text.startsWith(LoadResString(1463) + u':' + kCrLf + kCrLf + LoadResString(1464)));
    EXPECT_TRUE(warning.text.endsWith(LoadResString(1467) + kCrLf + kCrLf + LoadResString(1468)));
    EXPECT_TRUE(usable());

    // Yes: the log mark alone, then fifteen requests of the canned text.
    dialogs.messages.clear();
    dialogs.answers.enqueue(ResultYes);
    w.Cmd_ReadSysParam_Click();
    ASSERT_EQ(nav.requests.size(), 15u);
    for (int n = 1; n <= 15; ++n) {
        EXPECT_EQ(nav.requests[n - 1].data, hexBytes("40") + QByteArray(1, char(n)));
        EXPECT_EQ(nav.requests[n - 1].receiver, 0x7F);
    }
    EXPECT_TRUE(host.logChecked);
    EXPECT_TRUE(host.loggingSwitches.isEmpty()) << "no log file is opened by the mark";
    // n of 15, rounded to the nearest percent.
    const QList<int> percents{7, 13, 20, 27, 33, 40, 47, 53, 60, 67, 73, 80, 87, 93, 100};
    // One value per request, taken as it goes out: the bar moves before request n is sent, so 1 of
    // 15 (6.67) shows 7 at the first, and 100 is reached while the last is still being asked.
    EXPECT_EQ(nav.values, percents);
    EXPECT_EQ(nav.labels.first(), LoadResString(16) + QChar(0x2026) + QStringLiteral("7%"));
    EXPECT_EQ(nav.labels.last(), LoadResString(16) + QChar(0x2026) + QStringLiteral("100%"));
    ASSERT_EQ(host.shown.size(), 1);
    EXPECT_EQ(host.shown[0].title, caption);
    const QString one = QStringLiteral("Distance per pulse [1E-6 m] = ");
    // No replies are queued, so each request gets the canned text, and the fifteen texts are
    // joined with nothing between them.
    EXPECT_EQ(host.shown[0].text, one.repeated(15));
    EXPECT_FALSE(ProgressBarWindow::isShown());
    EXPECT_TRUE(dialogs.messages.size() == 1) << "no box after the warning";
    EXPECT_TRUE(usable());
}

TEST_F(NavSystemCommands, ReadSystemParametersStopsAtAnEmptyOrNulLeadingTextOrACancel) {
    struct Case {
        const char* what;
        QList<QByteArray> replies;
        int cancelAt;
        size_t requests;
        QString shown;  // empty: nothing shown
    };
    // In the second row the texts "a", "b CR c" and "d" are joined and the lone CR becomes CR LF.
    // The fourth text is still added, zero byte included, and then ends the reading after 4
    // requests. Its QByteArray is given the length 2 because a plain literal would end at the
    // zero. A cancel at index 2 discards what was read, while one at index 14 meets the last
    // request, with nothing left to stop, and the whole text is shown.
    const Case cases[] = {
        {"parameter 1 silent", {QByteArray()}, -1, 1, LoadResString(20)},
        {"parameter 4 begins with a zero byte",
         {parameterReply("a"), parameterReply("b\rc"), parameterReply("d"), parameterReply(QByteArray("\0e", 2))},
         -1, 4, QStringLiteral("ab\r\ncd") + QChar(0) + u'e'},
        {"cancel while parameter 3 is asked", {parameterReply("a"), parameterReply("b"), parameterReply("c")}, 2, 3,
         {}},
        {"cancel while parameter 15 is asked", {}, 14, 15, QStringLiteral("Distance per pulse [1E-6 m] = ").repeated(15)},
    };
    for (const Case& c : cases) {
        // The same window serves every row, and cancelAt is compared with the size of this list,
        // so it must start from zero each time.
        nav.requests.clear();
        host.shown.clear();
        nav.replies = c.replies;
        nav.cancelAt = c.cancelAt;
        dialogs.answers.enqueue(ResultYes);
        window().Cmd_ReadSysParam_Click();
        EXPECT_EQ(nav.requests.size(), c.requests) << c.what;
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(host.shown.isEmpty()) << c.what;
        } else {
            ASSERT_EQ(host.shown.size(), 1) << c.what;
            EXPECT_EQ(host.shown[0].text, c.shown) << c.what;
        }
        EXPECT_FALSE(ProgressBarWindow::isShown()) << c.what;
        EXPECT_TRUE(usable()) << c.what;
    }
}

TEST_F(NavSystemCommands, QueryVinFillsTheBoxOnlyWithSevenCharacters) {
    struct Case {
        QByteArray reply;
        QString box;
        int error;  // text id of the box, 0 for none
    };
    // In the first reply 4A 4E are the letters JN and 03 85 00 are read as hex digits, of which
    // the first five, 03850, complete the seven characters.
    const Case cases[] = {
        {hexBytes("D0 09 3F A0 02 4A 4E 03 85 00 C6"), QStringLiteral("JN03850"), 0},
        {QByteArray(), QStringLiteral("AA12345"), 10001},
        {hexBytes("D0 07 3F A0 02 4A 4E 03 C6"), QStringLiteral("AA12345"), 10004},  // five characters
    };
    for (const Case& c : cases) {
        // A known number is put in first, so a failed query can be seen to leave it alone.
        window().Txt_ChassisNbr->setText(QStringLiteral("AA12345"));
        dialogs.messages.clear();
        nav.requests.clear();
        nav.replies = {c.reply};
        // A request beyond the one queued reply would then meet silence, not a canned answer.
        nav.answerWithSimulatedReply = false;
        window().Cmd_QueryVIN_Click();
        ASSERT_EQ(nav.requests.size(), 1u);
        EXPECT_EQ(nav.requests[0].receiver, 0xD0);
        EXPECT_EQ(nav.requests[0].data, hexBytes("02 02"));
        EXPECT_EQ(window().Txt_ChassisNbr->text(), c.box) << c.error;
        if (c.error == 0) {
            EXPECT_TRUE(dialogs.messages.isEmpty());
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(c.error)));
            EXPECT_TRUE(dialogs.messages[0].title.startsWith(window().Cmd_QueryVIN->text()));
        }
        EXPECT_TRUE(usable());
    }
}

TEST_F(NavSystemCommands, ResetAdaptiveValuesReportsOnlyAnAcknowledgedReset) {
    NavCodingWindow& w = window();
    nav.simulating = true;
    w.Cmd_ResetAdaptiveValues_Click();
    ASSERT_EQ(nav.requests.size(), 1u);
    // This refers into the recorded list, so its checks stand before the second click, which can
    // add to that list.
    const BusRequest& r = nav.requests[0];
    EXPECT_EQ(r.receiver, 0x7F);
    EXPECT_EQ(r.data, hexBytes("43"));
    EXPECT_EQ(r.replyTo, std::optional<quint8>(0x3F));
    EXPECT_EQ(r.replyCommand, std::optional<quint8>(0xA0));
    // A bare acknowledgement: length 03 counts 3F, A0 and the checksum, and E3 is the XOR of the
    // four bytes before it.
    EXPECT_EQ(r.simulatedReply, QStringLiteral("7F 03 3F A0 E3"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Adaptive values deleted"));
    EXPECT_TRUE(dialogs.messages[0].title.startsWith(app::AppTitle));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ") + QStringLiteral(" - Adaptive values deleted")));

    dialogs.messages.clear();
    // The canned acknowledgement is withheld now. The single box that follows must be the error,
    // which proves that success is not reported without a reply.
    nav.answerWithSimulatedReply = false;
    w.Cmd_ResetAdaptiveValues_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(10001)));
    EXPECT_TRUE(usable());
}
