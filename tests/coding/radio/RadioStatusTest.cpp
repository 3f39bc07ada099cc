// The radio status: the decoded reply, the poll interval, and the window's polls (first contact, a lost contact,
// a turn skipped for a coding job, a poll that leaves the bus to a waiting job, errors, and a close while a
// request waits).
#include "RadioFixture.h"

#include "coding/radio/LedWidget.h"
#include "coding/radio/RadioStatusDecode.h"
#include "coding/radio/RadioStatusWindow.h"
#include "coding/radio/RadWindow.h"
#include "frame/core/ClassicTimer.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "support/Frames.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <utility>

using namespace qm;
using namespace qmtest;

namespace {

// After the status A0 come 21 00 56, then text digits: three for the speed (blank, so 0), two for
// the field strength (blank, so 0) and two for the RDS quality (31 35, so 15).
const QByteArray kCanned = hexBytes("68 0D 3F A0 21 00 56 20 20 20 20 20 31 35 A9");

QByteArray withData(const char* data) { return qmtest::replyToTester(0x68, 0xA0, hexBytes(data)); }

// The radio status window deletes itself after a close, so the fixture closes it and then carries
// out the put-off deletion. A test that also opens the radio window has to delete that one itself.
class RadioStatus : public RadioWindowTest {
protected:
    ~RadioStatus() override {
        if (RadioStatusWindow* w = RadioStatusWindow::loaded()) {
            w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    RadioStatusWindow& w() { return *RadioStatusWindow::instance(); }
};

}  // namespace

TEST(RadioStatusDecode, RepliesToValues) {
    const RadioStatusValues canned = decodeRadioStatusReply(kCanned);
    EXPECT_FALSE(canned.clear);
    EXPECT_TRUE(canned.power);
    EXPECT_FALSE(canned.telMute);
    EXPECT_EQ(canned.speed, 0);
    // GAL comes from bits 3 to 5 of the first byte plus one: 0x21 shifted right by three is 4, so
    // GAL 5.
    EXPECT_EQ(canned.gal, 5);
    EXPECT_EQ(canned.fieldStrength, 0);
    EXPECT_EQ(canned.rdsQuality, 15);
    EXPECT_TRUE(canned.rdsAvailable);
    EXPECT_EQ(canned.raw, QStringLiteral("Byte 1 = 0x21\r\nByte 2 = 0x00"));

    struct Case {
        const char* data;
        int gal;
        std::optional<int> speed, field, rds;
        bool rdsAvailable;
    };
    // The first row reads 31 32 30 as speed 120, 30 37 as 7 and 31 30 as 10. Its bits give 7,
    // which is held at GAL 6. In the third row 2D 35 is the text -5, which is held at 0. The last
    // row has only five data bytes, so the three numbers stay unset, which is not the same as 0.
    const Case cases[] = {
        {"38 00 56 31 32 30 30 37 31 30", 6, 120, 7, 10, true},          // bits 3 to 5 set: GAL 6
        {"40 00 56 20 20 39 39 39 00 00", 1, 9, 15, 0, false},           // NUL RDS; 99 kept within the bar
        {"08 00 56 20 20 20 2D 35 41 42", 2, 0, 0, 0, true},             // no digits read as 0, no sign below 0
        {"21 00 56 20 20", 5, std::nullopt, std::nullopt, std::nullopt, true},  // too short for the bars
    };
    for (const Case& c : cases) {
        const RadioStatusValues v = decodeRadioStatusReply(withData(c.data));
        EXPECT_EQ(v.gal, c.gal) << c.data;
        EXPECT_EQ(v.speed, c.speed) << c.data;
        EXPECT_EQ(v.fieldStrength, c.field) << c.data;
        EXPECT_EQ(v.rdsQuality, c.rds) << c.data;
        EXPECT_EQ(v.rdsAvailable, c.rdsAvailable) << c.data;
    }
    EXPECT_EQ(decodeRadioStatusReply(withData("21")).raw, QStringLiteral("Byte 1 = 0x21")) << "one data byte";
    // An acknowledgement without data asks for the display to be cleared. It must not be read as a
    // radio with all its values at 0.
    EXPECT_TRUE(decodeRadioStatusReply(hexBytes("68 03 3F A0 F4")).clear);
}

// Two kinds of bad value are kept apart. What reads as 0 is replaced in the settings by 200. A
// number out of range, such as 65536 or -7, also gives 200 but stays stored, so the user's own
// entry is not lost.
TEST(RadioStatusDecode, ThePollIntervalIsAnyIntervalATimerTakes) {
    const SettingsSandbox sandbox;
    // 0 and a text with no number are "not set": 200, which is stored over them. Every interval a timer takes is
    // kept as stored; one no timer takes gives 200 and leaves the stored text alone.
    const struct {
        const char* setting;
        int interval;
        const char* storedAfter;
    } cases[] = {{"0", 200, "200"},       {"abc", 200, "200"},   {"20", 20, "20"},       {"1", 1, "1"},
                 {"30", 30, "30"},        {"50", 50, "50"},      {"65535", 65535, "65535"}, {"-7", 200, "-7"},
                 {"65536", 200, "65536"}, {"100000", 200, "100000"}};
    for (const auto& c : cases) {
        SaveSetting(QStringLiteral("RadioPollInterval"), QString::fromLatin1(c.setting));
        EXPECT_EQ(radioPollInterval(), c.interval) << c.setting;
        EXPECT_EQ(GetSetting(QStringLiteral("RadioPollInterval"), {}), QString::fromLatin1(c.storedAfter)) << c.setting;
    }
    // A missing key gives the same 200 as one that reads as 0.
    DeleteSetting(QStringLiteral("RadioPollInterval"));
    EXPECT_EQ(radioPollInterval(), 200) << "absent";
}

// The timer method is called directly, so the test doesn't wait out the 750 ms. With no contact
// yet, one poll asks for identity, serial number and status. Later polls ask for the status alone
// until the contact is lost.
TEST_F(RadioStatus, TheFirstPollInSimulation) {
    link.simulating = true;
    app::VerboseDebugMode = true;
    // The setting must be there before the first w(), which creates the window and starts its
    // timer.
    SaveSetting(QStringLiteral("RadioPollInterval"), QStringLiteral("750"));
    EXPECT_TRUE(w().Tmr_Radio_Poll->enabled());
    w().Tmr_Radio_Poll_Timer();
    EXPECT_EQ(w().txt_RADtype->text(), QStringLiteral("Old Gen Radio C23 BM OCEANIA"));
    EXPECT_FALSE(w().txt_SN->text().isEmpty());
    EXPECT_TRUE(w().shp_LED[0]->isOn());
    EXPECT_FALSE(w().shp_LED[1]->isOn());
    EXPECT_EQ(w().shp_LED[0]->fillColor(), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(w().txt_Spd->text(), QStringLiteral("0"));
    EXPECT_EQ(w().pbar_sig[0]->value(), 5);
    EXPECT_EQ(w().lbl_SigMax[0]->text(), QStringLiteral("5/6"));
    EXPECT_EQ(w().lbl_SigMax[1]->text(), QStringLiteral("0/15"));
    EXPECT_EQ(w().lbl_SigMax[2]->text(), QStringLiteral("15/15"));
    // The decoder puts CR and LF between the lines, but the text box gives back plain LF.
    EXPECT_EQ(w().Text1->toPlainText(), QStringLiteral("Byte 1 = 0x21\nByte 2 = 0x00"));
    EXPECT_EQ(w().pbar_sig[2]->toolTip(), QStringLiteral(" RDS quality:  15 "));
    EXPECT_TRUE(w().radioContact());
    EXPECT_TRUE(w().Tmr_Radio_Poll->enabled());
    EXPECT_EQ(w().Tmr_Radio_Poll->interval(), 750);
    const QStringList traces = {
        "! Tmr_Radio_Poll fired", "! Disabling Tmr_Radio_Poll timer while we process data", "! No contact with Radio",
        "! Getting Radio ID and SN...", "! Getting Radio IO status...", "! ACK received, decoding radio status data...",
        "! Reenabling timer", "! Exiting Tmr_Radio_Poll_Timer sub"};
    QStringList seen;
    // Only the listed lines are kept, in the order they were logged. Other log lines don't matter,
    // but a listed one that is missing, doubled or out of order fails the comparison.
    for (const QString& line : log.lines)
        if (traces.contains(line)) seen.append(line);
    EXPECT_EQ(seen, traces);

    // From now on only the status is asked.
    link.requests.clear();
    w().Tmr_Radio_Poll_Timer();
    // The contact is made, so a single request with command 0B is left.
    ASSERT_EQ(link.requests.size(), 1u);
    EXPECT_EQ(link.requests[0].data, hexBytes("0B"));
}

// The window reads the setting when it loads and again at each poll. With abc the load stores 200,
// so the polls find a good value. 70000 stays stored and is met again at each poll, and even so
// the log may name it only once.
TEST_F(RadioStatus, TheLoadStoresTheIntervalItUsesAndNamesAnUnusableValueOnceInTheBusLog) {
    // Read long after start-up, whose log has ended: the bus log is where the user sees it.
    link.simulating = true;
    const struct {
        const char* stored;  // nullptr: no key
        int interval;
        const char* storedAfter;
        const char* why;  // nullptr: nothing to say
    } cases[] = {
        {nullptr, 200, "200", nullptr},
        {"abc", 200, "200", "reads as 0"},
        {"0", 200, "200", "reads as 0"},
        {"70000", 200, "70000", "is not a whole number from 1 to 65535"},
        {"35", 35, "35", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no key");
        // Which values have been named is remembered beyond a single window. Without this reset a
        // row could stay silent because of an earlier one.
        keys::forgetReportedSettings();
        log.lines.clear();
        if (c.stored) SaveSetting(QStringLiteral("RadioPollInterval"), QString::fromLatin1(c.stored));
        else DeleteSetting(QStringLiteral("RadioPollInterval"));
        // This first w() of the pass creates the window, so the setting has to be stored by now.
        EXPECT_EQ(w().Tmr_Radio_Poll->interval(), c.interval);
        EXPECT_EQ(GetSettingText(QStringLiteral("RadioPollInterval")), QString::fromLatin1(c.storedAfter));
        // Each poll reads it afresh: the value is named once.
        for (int turn = 0; turn < 2; ++turn) w().Tmr_Radio_Poll_Timer();
        EXPECT_EQ(w().Tmr_Radio_Poll->interval(), c.interval);
        const QStringList named = log.lines.filter(QStringLiteral("RadioPollInterval"));
        if (!c.why) {
            EXPECT_TRUE(named.isEmpty()) << named.join(u'\n').toStdString();
        } else {
            const QString line =
                QStringLiteral("! Setting \"RadioPollInterval\" ignored: \"%1\" %2; 200 is used instead.")
                    .arg(QLatin1String(c.stored), QLatin1String(c.why));
            // The whole list is compared, so a second line about the same value fails as well.
            EXPECT_EQ(named, QStringList{line});
        }
        // The next row needs a window that loads the setting anew. The close only puts the
        // deletion off, so it is carried out at once and loaded() must then be null.
        w().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(RadioStatusWindow::loaded(), nullptr);
    }
}

TEST_F(RadioStatus, AShortIntervalPollsAtThatInterval) {
    // 20 ms once read as 200: the timer starts and restarts at the stored interval.
    link.simulating = true;
    SaveSetting(QStringLiteral("RadioPollInterval"), QStringLiteral("20"));
    EXPECT_EQ(w().Tmr_Radio_Poll->interval(), 20);
    EXPECT_TRUE(w().Tmr_Radio_Poll->enabled());
    // Two polls, because they take different paths: the first asks for the identity too, the
    // second only for the status. Both stop the timer while they work and must start it again at
    // 20 ms.
    for (int turn = 0; turn < 2; ++turn) {
        w().Tmr_Radio_Poll_Timer();
        EXPECT_EQ(w().Tmr_Radio_Poll->interval(), 20) << turn;
        EXPECT_TRUE(w().Tmr_Radio_Poll->enabled()) << turn;
    }
}

// A status left unanswered after a contact is no error: the display is cleared, no longer counts
// as in contact, and the timer goes on. The next poll therefore starts again with the identity, as
// for a radio just plugged in.
TEST_F(RadioStatus, ALostContactClearsTheDisplayAndTheNextPollAsksTheIdentity) {
    link.simulating = true;
    w().Tmr_Radio_Poll_Timer();
    link.answerWithSimulatedReply = false;
    w().Tmr_Radio_Poll_Timer();  // the status goes unanswered
    EXPECT_FALSE(w().radioContact());
    EXPECT_TRUE(w().txt_RADtype->text().isEmpty());
    EXPECT_FALSE(w().shp_LED[0]->isOn());
    EXPECT_TRUE(w().Tmr_Radio_Poll->enabled());
    // Bars out of range and RDS characters NUL in the next reply.
    link.answerWithSimulatedReply = true;
    // The replies follow the order of a first poll: identity, serial number, status. In the status
    // 39 39 reads as 99 and is held at 15, the top of the bar, and the two NUL characters mean
    // that there is no RDS quality.
    link.replies = {hexBytes("68 11 3F A0 86 92 79 10 03 02 32 12 05 04 20 88 30 31 12"),
                    hexBytes("68 08 3F A0 58 00 00 00 01 A6"), withData("21 00 56 20 20 20 39 39 00 00")};
    link.requests.clear();
    w().Tmr_Radio_Poll_Timer();
    EXPECT_EQ(link.requests.front().data, hexBytes("00")) << "the identity first";
    EXPECT_EQ(w().pbar_sig[1]->value(), 15);
    EXPECT_FALSE(w().pbar_sig[2]->isEnabled());
    EXPECT_FALSE(w().lbl_pbar[2]->isEnabled());
    // Without RDS the label shows only the bar's maximum. With it, the text would have the value
    // in front, as in 15/15.
    EXPECT_EQ(w().lbl_SigMax[2]->text(), QStringLiteral("15"));
}

TEST_F(RadioStatus, APollSkipsItsTurnWhileACodingJobHoldsTheBus) {
    link.simulating = true;
    {
        // The job holds the bus until the end of this block. The poll must send nothing, but it
        // must leave its timer running, or the display would stand still after the coding.
        const BusJob job = link.beginBusJob();
        w().Tmr_Radio_Poll_Timer();
        EXPECT_TRUE(link.requests.empty());
        EXPECT_TRUE(w().Tmr_Radio_Poll->enabled()) << "the next poll comes as usual";
    }
    w().Tmr_Radio_Poll_Timer();
    EXPECT_FALSE(link.requests.empty());
}

// Here the identity itself goes unanswered, so no contact was ever made. Unlike a lost contact
// this shows a message and stops the timer, which would otherwise bring up the same box at each
// poll.
TEST_F(RadioStatus, AnErrorStopsPollingAndTheWindowStays) {
    link.answerWithSimulatedReply = false;  // no radio on the bus
    // The title of the message starts with the title of the window, so it is set to a known text.
    w().setWindowTitle(QStringLiteral("Radio"));
    w().Tmr_Radio_Poll_Timer();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].title.startsWith(QStringLiteral("Radio")));
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(T(10001)));
    EXPECT_FALSE(w().Tmr_Radio_Poll->enabled());
    EXPECT_NE(RadioStatusWindow::loaded(), nullptr);
}

TEST_F(RadioStatus, ClosingDuringARequestLeavesTheWindowAloneAndDeletesItAfterwards) {
    link.simulating = true;
    QPointer<RadioStatusWindow> window(&w());
    link.onRequest = [&](const BusRequest&) {
        // The pointer is checked first, and the window is closed only while visible, so a further
        // request wouldn't close it twice. This is also why the test shows the window before it
        // polls.
        if (window && window->isVisible()) window->close();
    };
    w().show();
    w().Tmr_Radio_Poll_Timer();
    EXPECT_EQ(link.requests.size(), 1u) << "nothing asked after the close";
    // The poll's code is still running inside the window when the close comes, so the deletion has
    // to wait until the poll has returned. After the close the poll may ask nothing more, show
    // nothing and leave the timer off.
    ASSERT_FALSE(window.isNull()) << "deleted only after the poll returned";
    EXPECT_TRUE(window->txt_RADtype->text().isEmpty()) << "the identity was not shown";
    EXPECT_FALSE(window->Tmr_Radio_Poll->enabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(RadioStatusWindow::loaded(), nullptr);
}

// The click comes during the identity request of the poll. The poll finishes that one request,
// sees that a job is waiting and gives up the serial number and the status. The job then runs from
// the event loop. In the last row the status window is closed as well, and the job must still run.
TEST_F(RadioStatus, ReadOrCodeAskedForDuringAPollWaitsForItsTurnAndThePollYieldsTheRest) {
    // The poll once held the bus for all its requests, and a Read or Code in the radio window was refused.
    link.simulating = true;
    RadWindow* rad = RadWindow::instance();
    // Code needs a radio that has been read, so this is done once before the rows. Its message is
    // cleared at the start of each row.
    rad->Cmd_Read_Click();
    struct Row {
        const char* name;
        bool code;
        bool closeStatus;  // the status window is closed while its request waits
    };
    for (const Row row : {Row{"Read", false, false}, Row{"Code", true, false}, Row{"Read, status closed", false, true}}) {
        SCOPED_TRACE(row.name);
        QPointer<RadioStatusWindow> status(&w());
        status->show();
        dialogs.messages.clear();
        link.requests.clear();
        bool asked = false;
        link.onRequest = [&](const BusRequest&) {
            // Only the first request of the poll brings the click. The flag is set first, so later
            // requests pass through untouched.
            if (std::exchange(asked, true)) return;
            ASSERT_TRUE(link.busTurnRunning()) << "the poll's turn";
            row.code ? rad->Cmd_Code_Click() : rad->Cmd_Read_Click();
            if (row.closeStatus) status->close();
        };
        status->Tmr_Radio_Poll_Timer();
        link.onRequest = {};
        // This count is taken before the event loop runs, so it shows that the waiting job has not
        // yet sent anything.
        ASSERT_EQ(link.requests.size(), 1u) << "the poll asked its identity, then left the bus to the waiting job";
        EXPECT_TRUE(dialogs.messages.isEmpty());
        // Starts the waiting job. Its first request must be an identity of its own, since it can't
        // rely on the one the poll has just read.
        QCoreApplication::processEvents();
        ASSERT_GT(link.requests.size(), 1u);
        EXPECT_EQ(link.requests[1].data, hexBytes("00")) << "the job's identity";
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_FALSE(dialogs.messages[0].text.startsWith(T(10019))) << "never refused";
        EXPECT_TRUE(dialogs.messages[0].title.startsWith(row.code ? QStringLiteral("Code") : QStringLiteral("RAD: Read")))
            << dialogs.messages[0].title.toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (row.closeStatus) {
            EXPECT_TRUE(status.isNull());
        } else {
            ASSERT_FALSE(status.isNull());
            EXPECT_TRUE(status->Tmr_Radio_Poll->enabled()) << "the next poll comes as usual";
            // The poll stopped before the status, so no contact was made. The next row's poll
            // therefore begins with the identity again, which its count of one request relies on.
            EXPECT_FALSE(status->radioContact()) << "no status was asked";
        }
    }
    // The fixture takes care of the status window only, so the radio window is deleted here.
    delete rad;
}
