// Read Nav then Code Nav against a GT that answers every request from a table, in the ways of a device on a real
// bus: late, past the reply wait, sending every reply again right after the echo of the next request; slow, with
// the program's default settings; or leaving one request unanswered once. Its SMS number and hotline are both
// blank: two questions with the same true answer. Each number shows as the GT holds it and Code writes back
// exactly what the GT holds, or a box says how the GT answered; never "No response", and nothing else is written.
#include "NavGtModel.h"

#include "coding/nav/NavCodingWindow.h"
#include "frame/core/Language.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/widgets/ProgressLogWindow.h"
#include "support/LateRepeatingDevice.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

using namespace qm;
using qmtest::Exchange;
using qmtest::hexBytes;

namespace {

const QByteArray kGtSmsc("+491721234567\0", 14);
const QByteArray kGtBlank(14, ' ');
using qmtest::kSmscRead;
using qmtest::kSmsNumberRead;

// A GT of nav type 2 and coding index 8 (it holds the numbers): navigation block, SMSC, blank SMS number and
// hotline.
qmtest::NavGtModel gtWithBlankNumbers() {
    qmtest::NavGtModel gt;
    gt.identity = qmtest::withFreshChecksum(hexBytes("3B 22 3F A0 36 39 34 32 39 30 38 31 30 30 38 30 36 31 34 31 38 "
                                                     "30 34 30 31 34 35 30 36 37 2E 31 30 30 30 00"));
    gt.memory.replace(0, 0x20, QByteArray(0x20, char(0x5A)));
    const QByteArray block = hexBytes("03 FF FF FF 57 42 41 31 32 33 34 23 FF 03");
    gt.memory.replace(0, int(block.size()), block);
    gt.memory.replace(0x10, 14, kGtSmsc);
    gt.memory.replace(0x30, 14, kGtBlank);
    gt.memory.replace(0x50, 14, kGtBlank);
    return gt;
}

class NavGtOnTheLine : public qmtest::DeviceOnTheLineTest {
protected:
    ~NavGtOnTheLine() override {
        delete NavCodingWindow::loaded();
        delete ProgressBarWindow::loaded();
        delete ProgressLogWindow::loaded();
    }

    // What Read Nav and Code Nav ask, answered as `gt` answers: the reads, the writes of what it holds (the
    // 14 bytes of a block of coding index 8, each number), and the navigation computer's restart.
    static std::vector<Exchange> tableOf(qmtest::NavGtModel gt) {
        const QByteArray memory = gt.memory;
        std::vector<std::pair<quint8, QByteArray>> asked{{0x3B, hexBytes("00")}, {0x3B, hexBytes("11")},
                                                         {0x3B, hexBytes("08 00 00 20")},
                                                         {0x3B, hexBytes("08 00 00 0F")},
                                                         {0x3B, hexBytes("09 00 00") + memory.left(14)},
                                                         {0x7F, hexBytes("9F 0C")}};
        for (int offset : {0x10, 0x30, 0x50}) {
            asked.emplace_back(0x3B, hexBytes("08 00") + char(offset) + char(0x0E));
            asked.emplace_back(0x3B, hexBytes("09 00") + char(offset) + memory.mid(offset, 14));
        }
        std::vector<Exchange> table;
        for (const auto& [receiver, data] : asked) table.push_back({toDevice(receiver, data), *gt.reply(receiver, data)});
        EXPECT_EQ(gt.memory, memory);
        return table;
    }

    static QStringList numbers(const NavCodingWindow& w) {
        return {w.Txt_Default_SMSC_Address->text(), w.Txt_Def_Destination_Address->text(), w.Txt_Hotline->text()};
    }
};

// Read Nav and Code Nav in the order a row says.
class NavGtJobs : public NavGtOnTheLine {
protected:
    JobEnd run(qmtest::Job job) override {
        NavCodingWindow& w = *NavCodingWindow::instance();
        const qsizetype before = dialogs.messages.size();
        const qsizetype from = bus().written().size();
        if (job == qmtest::Job::Read) {
            w.Cmd_ReadNav_Click();
        } else {
            dialogs.answers.enqueue(ResultOk);  // the warning before the coding
            w.Cmd_CodeNav_Click();
        }
        const QString box = dialogs.messages.size() > before ? dialogs.messages.last().text : QString();
        const bool done = job == qmtest::Job::Read ? box.startsWith(LoadResString(1447)) : box == LoadResString(1461);
        if (job == qmtest::Job::Read) readDone_ = done;
        // "Written and verified" only where the block and every number went out.
        if (job == qmtest::Job::Code && done) {
            const QByteArray wrote = bus().written().mid(from);
            for (const char* area : {"09 00 00", "09 00 10", "09 00 30", "09 00 50"}) {
                EXPECT_TRUE(wrote.contains(QByteArray(1, char(0x3B)) + hexBytes(area)))
                    << "Code Nav said it wrote and verified, and wrote no " << area << ": " << framesWritten();
            }
        }
        const QPushButton& step = job == qmtest::Job::Read ? *w.Cmd_ReadNav : *w.Cmd_CodeNav;
        return {box, done, box == LoadResString(1533), lastBoxTitledWith(before, step)};
    }

    bool readDone_ = false;  // the last Read Nav ended in its information box
};

using qmtest::Ends;
using qmtest::Job;

// A GT that answers at once, and one answering every send far past the reply wait, once: the first Read may meet
// its lateness only after the wait and say so; then it is waited for, and the GT holds what it held. The blank SMS
// number and hotline answer alike: the hotline's read is confirmed in Read, and in Code each of their reads and
// read-backs. A GT 1.1 s late with retries answers a request's first send while a retry waits: the retries'
// answers come in the next request's wait, and are never taken for its own.
// A GT later than the program waits for any device is not read: the answer to the identity's first send comes
// while its last retry is still owed; Read says the GT answered too late, shows nothing, and Code refuses. With no
// retry, nothing has come from it when the first Read's wait ends: the box may say there was no response, and the
// Read after it, once its answer has come, that it answered too late. That Read's wait is the longest the program
// gives: a GT only just later than that (2.6 s) may be read by a loaded program whose wait ends late, so the row takes
// one that answers well after it.
std::vector<qmtest::DeviceRow> gtJobRows() {
    std::vector<qmtest::DeviceRow> rows{
        {.name = "Answers5ms", .steps = {{Job::Read, Ends::Succeeds, 7}, {Job::Code, Ends::Succeeds, 18}}},
        {.name = "Late1100ms_ComRetries2",
         .delayMs = 1100,
         .steps = {{Job::Read, Ends::SucceedsOrSaysLate}, {Job::Read}, {Job::Code}}}};
    // One misbehaviour in the first Read: once it is behind it, the GT is waited for as a prompt one, and asked as
    // one whose blank hotline may cost a confirming send (the prompt GT's is told apart by its place).
    for (const auto& [name, once] : {std::pair{"SkipsTheSmscReadOnce", qmtest::Once{qmtest::Once::Does::Skips, "08 00 10 0E"}},
                                     std::pair{"AnswersTheSmscRead450msLateOnce",
                                               qmtest::Once{qmtest::Once::Does::AnswersLate, "08 00 10 0E", 450}},
                                     std::pair{"CopiesItsIdentityOnce", qmtest::Once{qmtest::Once::Does::AnswersTwice, "00"}}})
        rows.push_back({.name = name,
                        .once = once,
                        .steps = {{Job::Read},
                                  {.job = Job::Code, .sends = 18, .atItsPace = true},
                                  {.job = Job::Read, .sends = 8, .sendsAtMost = true}}});
    for (int delay : {300, 450, 700})
        rows.push_back({.name = "Late" + std::to_string(delay) + "ms_ComRetries2",
                        .delayMs = delay,
                        .steps = {{Job::Read, Ends::SucceedsOrSaysLate},
                                  {Job::Read, Ends::Succeeds, 8},
                                  {.job = Job::Code, .sends = 18, .atItsPace = true}}});
    // Every request answered a second after its echo, the SMSC's and the SMS number's reads 2.4 s after it, all
    // within the longest wait: after two Reads, Code with no change writes all four areas and says so, and the Read
    // after it reads.
    for (int retries : {1, 2})
        rows.push_back({.name = "Late1000ms_NumbersAt2400ms_ComRetries" + std::to_string(retries),
                        .retries = retries,
                        .delayMs = 1000,
                        .later = {{"08 00 10 0E", 2400}, {"08 00 30 0E", 2400}},
                        .steps = {{Job::Read, Ends::SucceedsOrSaysLate},
                                  {Job::Read, Ends::SucceedsOrSaysLate},
                                  {Job::Code},
                                  {Job::Read}}});
    for (int delay : {1600, 2200})
        for (int retries : {0, 2})
            rows.push_back({.name = "Late" + std::to_string(delay) + "ms_ComRetries" + std::to_string(retries),
                            .retries = retries,
                            .delayMs = delay,
                            .steps = {{Job::Read, Ends::SucceedsOrSaysLate}, {Job::Read}, {Job::Code}}});
    for (int delay : {2600, 3000})
        rows.push_back({.name = "TooLate" + std::to_string(delay) + "ms_ComRetries2",
                        .delayMs = delay,
                        .steps = {{Job::Read, Ends::SaysItWasLate, 3}, {Job::Code, Ends::Refuses}}});
    // The hotline's write acknowledged too late: the box names the three areas written before it.
    rows.push_back(
        qmtest::writeAcknowledgedTooLateRow("09 00 50", 7, {"hotline", "coding block, SMSC centre, SMS number"}));
    rows.push_back({.name = "TooLate3000ms_ComRetries0",
                    .retries = 0,
                    .delayMs = 3000,
                    .steps = {{Job::Read, Ends::NothingCameInTime, 1},
                              {Job::Read, Ends::SaysTooLate, 1},
                              {Job::Code, Ends::Refuses}}});
    return rows;
}

}  // namespace

TEST_P(NavGtOnTheLine, ReadThenCodeShowAndWriteEachNumberAsTheGtHoldsItOrSayHowItAnswered) {
    deviceAnswers(tableOf(gtWithBlankNumbers()));
    NavCodingWindow& w = *NavCodingWindow::instance();
    const nav::NavCodingFields before = w.codingFields();

    w.Cmd_ReadNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString read = dialogs.messages[0].text;
    const bool readDone = read.startsWith(LoadResString(1447));
    EXPECT_TRUE(endsAsTheRowAllows("Read Nav", read, readDone));
    if (!readDone) {
        // Nothing shown; Code refuses, asking nothing, until a Read has ended.
        EXPECT_EQ(w.codingFields(), before);
        userPause();
        const qsizetype sent = bus().written().size();
        w.Cmd_CodeNav_Click();
        ASSERT_EQ(dialogs.messages.size(), 2);
        EXPECT_EQ(dialogs.messages[1].text, LoadResString(1533)) << dialogs.messages[1].text.toStdString();
        EXPECT_EQ(bus().written().size(), sent);
        EXPECT_TRUE(framesNotInTheTable().empty());
        return;
    }
    EXPECT_EQ(numbers(w), (QStringList{QString::fromLatin1(kGtSmsc), QString(), QString()}))
        << numbers(w).join(u'|').toStdString();
    EXPECT_EQ(w.Txt_ChassisNbr->text(), QStringLiteral("WBA1234"));
    EXPECT_TRUE(w.Txt_ID->text().endsWith(QStringLiteral(",  BMWC01S"))) << w.Txt_ID->text().toStdString();

    userPause();
    dialogs.messages.clear();
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_CodeNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    const QString code = dialogs.messages[1].text;
    EXPECT_TRUE(endsAsTheRowAllows("Code Nav", code, code == LoadResString(1461)));
    // Every write carried what the GT holds.
    EXPECT_EQ(framesNotInTheTable(), std::vector<std::string>{}) << "Code said: " << code.toStdString();
}

TEST_P(NavGtJobs, EachJobEndsAndIsSentAsTheRowSays) {
    deviceAnswers(tableOf(gtWithBlankNumbers()));
    NavCodingWindow& w = *NavCodingWindow::instance();
    const nav::NavCodingFields before = w.codingFields();
    runSteps();
    // The numbers as the GT holds them once a Read has ended; nothing shown while none has.
    if (readDone_) {
        EXPECT_EQ(numbers(w), (QStringList{QString::fromLatin1(kGtSmsc), QString(), QString()}))
            << numbers(w).join(u'|').toStdString();
    } else {
        EXPECT_EQ(w.codingFields(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, NavGtJobs, ::testing::ValuesIn(gtJobRows()), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(SlowUnit, NavGtJobs,
                         ::testing::ValuesIn(qmtest::slowUnitRows({.read = 8, .code = 18}, false)), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(TalkingUnit, NavGtJobs, ::testing::ValuesIn(qmtest::talkingUnitRows({.read = 8, .code = 18})),
                         qmtest::rowName);

// Whether the line can tell a copy of the SMS number's blank from the hotline's own depends on more than the line
// shows: no late row must read.
INSTANTIATE_TEST_SUITE_P(LateRepeating, NavGtOnTheLine, ::testing::ValuesIn(qmtest::lateRows()), qmtest::rowName);
// In time, 50 to 250 ms after each request, and every reply once more right after the echo of the program's next
// request. The copy that follows a number's echo is the answer to the read before, which that read's send takes;
// the SMSC and the block are read and written as the GT holds them. The blank SMS number and hotline are not always:
// a blank read that equals the other's answer is asked again, and every send of it is followed by two blanks, the
// copy of the blank before and its own, one frame more than the GT was sent, each of which it gave before as
// another question's answer. Which of them is the number's own the line cannot tell, so Read or Code may end in the
// box that says so, nothing taken.
INSTANTIATE_TEST_SUITE_P(
    InTimeRepeating, NavGtOnTheLine,
    ::testing::Values(qmtest::DeviceRow{.name = "InTime50to250ms_ComRetries0", .retries = 0, .delayMs = 50,
                                        .spreadMs = 200, .repeat = qmtest::PtyBus::RepeatWhen::AfterNextEcho},
                      qmtest::DeviceRow{.name = "InTime50to250ms_ComRetries2", .retries = 2, .delayMs = 50,
                                        .spreadMs = 200, .repeat = qmtest::PtyBus::RepeatWhen::AfterNextEcho}),
    qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(Slow, NavGtOnTheLine, ::testing::ValuesIn(qmtest::slowRows()), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(SkipsOnce, NavGtOnTheLine,
                         ::testing::ValuesIn(qmtest::skipsOnceRows({{"TheIdentity", "00"},
                                                                    {"TheBlock", "08 00 00 20"},
                                                                    {"TheSmsc", "08 00 10 0E"},
                                                                    {"TheSmsNumber", "08 00 30 0E"}})),
                         qmtest::rowName);

namespace {

// A GT answering every request a second late and the reads of its SMSC and SMS number 2.4 s late, within the
// longest the program waits, with the program's default settings: each read's first send is answered while its
// retries are still owed, and their answers come in the next read's wait. The unit changes the SMSC between the
// read's first send and its retry, so that the SMSC's retries are answered with a number of their own. From Code on
// the GT answers at once.
class NavGtLateWhileItsSmscChanges : public NavGtOnTheLine {};

const QByteArray kChangedSmsc("+491721294567\0", 14);

}  // namespace

TEST_P(NavGtLateWhileItsSmscChanges, TheBlankSmsNumberIsNeverShownOrWrittenAsTheSmscs) {
    qmtest::PtyGt gt(bus(), gtWithBlankNumbers(),
                     qmtest::GtHabits{.delayMs = 1000,
                                      .delayMsFor = {{kSmscRead, 2400}, {kSmsNumberRead, 2400}},
                                      .change = qmtest::GtChange{kSmscRead, 0x10, kChangedSmsc}});
    NavCodingWindow& w = *NavCodingWindow::instance();
    const nav::NavCodingFields before = w.codingFields();

    w.Cmd_ReadNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString read = dialogs.messages[0].text;
    const bool readDone = read.startsWith(LoadResString(1447));
    EXPECT_TRUE(endsAsTheRowAllows("Read Nav", read, readDone));
    const QStringList shown = numbers(w);
    if (readDone) {
        // The SMSC as the GT held it at one of its answers; the blanks as blanks.
        EXPECT_TRUE(shown[0] == QString::fromLatin1(kGtSmsc) || shown[0] == QString::fromLatin1(kChangedSmsc))
            << shown.join(u'|').toStdString();
        EXPECT_EQ(shown.mid(1), (QStringList{QString(), QString()})) << shown.join(u'|').toStdString();
    } else {
        EXPECT_EQ(w.codingFields(), before);
    }

    gt.behaveFromNowOn({});
    userPause();
    dialogs.messages.clear();
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_CodeNav_Click();
    const QString code = dialogs.messages.empty() ? QString() : dialogs.messages.last().text;
    if (!readDone) {
        EXPECT_EQ(code, LoadResString(1533)) << code.toStdString();
    } else {
        EXPECT_TRUE(endsAsTheRowAllows("Code Nav", code, code == LoadResString(1461)));
    }
    // Each number written as Read showed it: the SMS number and the hotline blank, never the SMSC's digits.
    const qmtest::NavGtModel after = gt.model();
    for (const QByteArray& write : after.writes) {
        if (write.startsWith(hexBytes("09 00 30")) || write.startsWith(hexBytes("09 00 50"))) {
            EXPECT_EQ(write.mid(3), kGtBlank) << BytesToHex(write).toStdString() << "\nCode said: " << code.toStdString();
        } else if (write.startsWith(hexBytes("09 00 10"))) {
            EXPECT_EQ(QString::fromLatin1(write.mid(3)), shown[0]) << BytesToHex(write).toStdString();
        }
    }
    EXPECT_EQ(after.memory.mid(0x30, 14), kGtBlank);
    EXPECT_EQ(after.memory.mid(0x50, 14), kGtBlank);
}

INSTANTIATE_TEST_SUITE_P(Rows, NavGtLateWhileItsSmscChanges,
                         ::testing::Values(qmtest::DeviceRow{.name = "Late1000ms_NumbersAt2400ms_ComRetries2"}),
                         qmtest::rowName);

namespace {

// The same GT, its SMSC changed after its first ask, through two Reads; then it answers every request at once,
// changing nothing itself: each Code and Read from then on is sent what a prompt GT's is and ends in its success
// box, Code writing back what the slow Reads showed.
class NavGtPromptOnceItsSmscChanged : public NavGtJobs {};

// Code and the Reads after it sent what a GT prompt from the first request is sent, whatever ComRetries: Code 18
// requests (17 to the GT and the navigation computer's restart), a Read 8 at most (a confirming send for the blank
// hotline, which answers as the SMS number does).
qmtest::DeviceRow promptOnceItsSmscChanged(int retries) {
    constexpr int readSends = 8;
    constexpr int codeSends = 18;
    return {.name = "Late1000ms_NumbersAt2400ms_ThenPrompt_ComRetries" + std::to_string(retries),
            .retries = retries,
            .steps = {{Job::Read, Ends::SucceedsOrSaysLate},
                      {Job::Read},
                      {Job::Code, Ends::Succeeds, codeSends},
                      {.job = Job::Read, .sends = readSends, .sendsAtMost = true},
                      {Job::Code, Ends::Succeeds, codeSends},
                      {.job = Job::Read, .sends = readSends, .sendsAtMost = true}}};
}

}  // namespace

TEST_P(NavGtPromptOnceItsSmscChanged, CodeAndTheReadsAfterItAreSentWhatAPromptGtIs) {
    qmtest::PtyGt gt(bus(), gtWithBlankNumbers(),
                     qmtest::GtHabits{.delayMs = 1000,
                                      .delayMsFor = {{kSmscRead, 2400}, {kSmsNumberRead, 2400}},
                                      .change = qmtest::GtChange{kSmscRead, 0x10, kChangedSmsc}});
    NavCodingWindow& w = *NavCodingWindow::instance();
    const std::vector<qmtest::Step>& steps = row().steps;
    QString shownSmsc;  // by the last slow Read
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const qmtest::Step& step = steps[i];
        if (i == 2) {
            gt.behaveFromNowOn({});
            shownSmsc = w.Txt_Default_SMSC_Address->text();
        }
        if (i > 0) userPause();
        const std::size_t from = dataWritten().size();
        QElapsedTimer took;
        took.start();
        const JobEnd end = run(step.job);
        const std::size_t sends = dataWritten().size() - from;
        const std::string what = "\nstep " + std::to_string(i + 1) + ", " + std::to_string(sends) + " requests, " +
                                 std::to_string(took.elapsed()) + " ms, said: " + end.box.toStdString() +
                                 "\nThe program wrote: " + framesWritten();
        if (qEnvironmentVariableIsSet("QM_ROW_FIGURES"))
            std::printf("step %d: %d sends, %lld ms: %s\n", int(i + 1), int(sends), qint64(took.elapsed()),
                        end.box.left(90).toUtf8().constData());
        EXPECT_FALSE(isNoResponse(end.box)) << what;
        if (step.ends == Ends::Succeeds) {
            EXPECT_TRUE(end.succeeded) << what;
        } else {
            EXPECT_TRUE(end.succeeded || saysLate(end.box)) << what;
        }
        if (step.sendsAtMost) {
            EXPECT_LE(int(sends), step.sends) << what;
        } else if (step.sends > 0) {
            EXPECT_EQ(int(sends), step.sends) << what;
        }
    }
    // The slow Reads showed the SMSC as the GT held it at one of its answers; Code wrote back what they showed,
    // and nothing else the GT did not hold, and the Reads after it show what the GT holds.
    EXPECT_TRUE(shownSmsc == QString::fromLatin1(kGtSmsc) || shownSmsc == QString::fromLatin1(kChangedSmsc))
        << shownSmsc.toStdString();
    qmtest::NavGtModel held = gtWithBlankNumbers();
    held.memory.replace(0x10, 14, shownSmsc.toLatin1());
    const qmtest::NavGtModel after = gt.model();
    EXPECT_EQ(BytesToHex(after.memory).toStdString(), BytesToHex(held.memory).toStdString());
    EXPECT_EQ(numbers(w), (QStringList{shownSmsc, QString(), QString()})) << numbers(w).join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, NavGtPromptOnceItsSmscChanged,
                         ::testing::Values(promptOnceItsSmscChanged(1), promptOnceItsSmscChanged(2)),
                         qmtest::rowName);
