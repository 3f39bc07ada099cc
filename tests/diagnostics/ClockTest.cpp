// The cluster clock: its frames, the GPS time carried forward, the offset text, and a sync that waits for the
// full minute of an injected clock, sends only what the link took, sends nothing once the window is closed, and
// sends its frames as a bus job of its own.
#include "DeviceToolsFixture.h"

#include "bus/BusJob.h"
#include "bus/Frame.h"
#include "bus/NumberFormat.h"
#include "diagnostics/ClockFrames.h"
#include "diagnostics/ClockWindow.h"
#include "frame/core/Language.h"
#include "link/LinkState.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace qm;
using namespace qm::clock;
using qmtest::hexBytes;

namespace {
// Tests the clock window on a time that the test sets by hand. The window reads the PC time and
// the zone offset through replaceable functions, which the fixture points at its own members, so
// moving a member forward stands for waiting. A sync notes its start, is checked until the next
// full minute is reached, and then sends the time frame followed by the date frame. The tests call
// the timer and the minute check directly and look at what the link recorded.
QDateTime at(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }
}  // namespace

TEST(ClockFrames, FramesOffsetsAndGpsTime) {
    const QDateTime t = at(2026, 12, 13, 14, 30, 0);
    // After 40 01 come hour and minute as plain binary: 14 is 0E and 30 is 1E. The date frame has
    // 40 02, then day 0D, month 0C and the year within its century, 1A for 2026.
    EXPECT_EQ(buildSerialPacket(0x3B, 0x80, timeFrameData(t), 1), hexBytes("3B 06 80 40 01 0E 1E EC"));
    EXPECT_EQ(buildSerialPacket(0x3B, 0x80, dateFrameData(t), 1), hexBytes("3B 07 80 40 02 0D 0C 1A E5"));
    // The year byte of 2001 is 01, so the century is taken off.
    EXPECT_EQ(quint8(dateFrameData(at(2001, 1, 1, 0, 0, 0)).at(4)), 0x01);

    struct Case {
        int minutes;
        const char* text;
    };
    // Hours and minutes are split from the amount without its sign: 210 is 3 hours and 30 minutes,
    // which gives -03:30 and not -04:30.
    for (const Case& c : {Case{-210, "-03:30"}, Case{330, "+05:30"}, Case{0, "+00:00"}, Case{60, "+01:00"},
                          Case{-300, "-05:00"}})
        EXPECT_EQ(offsetText(c.minutes), QString::fromLatin1(c.text)) << c.minutes;

    // A GPS time of 12:00:00 UTC received 90 s ago, offset +60.
    const QDateTime received = at(2026, 12, 13, 9, 0, 0);
    // The GPS time and the PC time of its receipt are three hours apart on purpose. Just the 90
    // seconds that passed on the PC clock are added, so a PC clock set wrong does no harm:
    // 12:01:30 UTC, and 13:01:30 with the offset of 60 minutes.
    const QDateTime gps = at(2026, 12, 13, 12, 0, 0);
    const QDateTime now = received.addSecs(90);
    EXPECT_EQ(gpsUtcNow(gps, received, now).time(), QTime(12, 1, 30));
    EXPECT_EQ(gpsLocalNow(gps, received, now, 60).time(), QTime(13, 1, 30));
    // An invalid date and time stands for no GPS time received yet.
    EXPECT_FALSE(gpsSeen(QDateTime()));

    EXPECT_EQ(secondsToFullMinute(at(2026, 1, 1, 14, 29, 40)), 20);
    EXPECT_EQ(msToFullMinute(at(2026, 1, 1, 14, 29, 40)), 20000);
    EXPECT_TRUE(minuteReached(at(2026, 1, 1, 14, 29, 40), at(2026, 1, 1, 14, 30, 0)));
    EXPECT_TRUE(minuteReached(at(2026, 1, 1, 14, 29, 40), at(2026, 1, 1, 14, 30, 3))) << "a stall skips no minute";
    EXPECT_FALSE(minuteReached(at(2026, 1, 1, 14, 29, 40), at(2026, 1, 1, 14, 29, 59)));
    // A start at second 0 counts as reached at once, so such a sync does not wait a whole minute.
    EXPECT_TRUE(minuteReached(at(2026, 1, 1, 14, 30, 0), at(2026, 1, 1, 14, 30, 0)));
}

namespace {
// Swaps the window's clock and zone functions for ones that read the members now and offset. Both
// functions are shared by the whole program, so the originals are kept and put back.
class ClockWindowTest : public qmtest::DeviceToolsTest {
protected:
    // The originals are copied in the initialiser list, before the body overwrites them. The GPS
    // time is shared as well and is emptied, so that a test starts without one.
    ClockWindowTest() : clock_(ClockWindow::pcClock()), zone_(ClockWindow::timeZoneOffset()) {
        dialogs.questionsAnswerNo = true;
        ClockWindow::pcClock() = [this] { return now; };
        ClockWindow::timeZoneOffset() = [this](const QDateTime&) { return offset; };
        app::GpsDateTime = QDateTime();
        app::GpsDateTimeReceived = QDateTime();
    }
    ~ClockWindowTest() override {
        // The window goes first, while the functions it reads still refer to a living fixture;
        // then the originals return.
        closeAndDelete(ClockWindow::loaded());
        ClockWindow::pcClock() = clock_;
        ClockWindow::timeZoneOffset() = zone_;
        app::GpsDateTime = QDateTime();
        app::GpsDateTimeReceived = QDateTime();
    }
    ClockWindow& window() { return *ClockWindow::instance(); }
    const std::function<QDateTime()> clock_;
    const std::function<int(const QDateTime&)> zone_;
    QDateTime now = at(2026, 12, 13, 14, 29, 40);
    int offset = 60;
};
}  // namespace

TEST_F(ClockWindowTest, PcSyncCountsDownAndSendsTimeThenDateAtTheFullMinute) {
    ClockWindow& w = window();
    // Without a GPS time the line ends in a substitute text, and a GPS sync cannot be started.
    EXPECT_TRUE(w.Lbl_GPStime->text().endsWith(LoadResString(1709)));
    EXPECT_FALSE(w.Cmd_SyncGPS->isEnabled());
    EXPECT_TRUE(w.Lbl_Info->text().contains(QStringLiteral("+01:00")));

    w.Cmd_SyncPC_Click();
    EXPECT_TRUE(link.sent.isEmpty());
    EXPECT_TRUE(w.waitingForMinute());
    EXPECT_FALSE(w.Cmd_SyncPC->isEnabled());
    // The start is 14:29:40, so 20 seconds are left to count down.
    EXPECT_EQ(w.Lbl_Status->text(), LoadResString(1710).replace(QStringLiteral("%%"), QStringLiteral("20")) + QChar(0x2026));
    now = at(2026, 12, 13, 14, 29, 59);
    // The tick only refreshes the count; at second 59 one second is left.
    w.Tmr_ClockSync_Timer();
    EXPECT_TRUE(w.Lbl_Status->text().contains(QStringLiteral(" 1")));
    w.checkFullMinute();
    EXPECT_TRUE(link.sent.isEmpty()) << "not before the minute";

    now = at(2026, 12, 13, 14, 30, 0);
    w.checkFullMinute();
    // The order is fixed, time before date, and the time sent is the minute just reached, 14:30.
    EXPECT_EQ(link.sent, (QList<QByteArray>{hexBytes("3B 06 80 40 01 0E 1E EC"), hexBytes("3B 07 80 40 02 0D 0C 1A E5")}));
    EXPECT_TRUE(w.Lbl_Status->text().startsWith(LoadResString(1714).left(10)));
    EXPECT_TRUE(w.Cmd_SyncPC->isEnabled());
    EXPECT_FALSE(w.waitingForMinute());

    // At second 0 a sync sends at once.
    link.sent.clear();
    w.Cmd_SyncPC_Click();
    EXPECT_EQ(link.sent.size(), 2);
}

TEST_F(ClockWindowTest, GpsLinesAndAGpsSyncAtTheLocalGpsMinute) {
    // Received 90 seconds ago at 12:00:00 UTC, so the GPS time now is 12:01:30 while the PC shows
    // 14:29:40. The two have different seconds, which shows which clock the sync waits for.
    app::GpsDateTimeReceived = now.addSecs(-90);
    app::GpsDateTime = at(2026, 12, 13, 12, 0, 0);
    ClockWindow& w = window();
    w.Tmr_ClockSync_Timer();
    EXPECT_TRUE(w.Cmd_SyncGPS->isEnabled());
    // Long date, two blanks, long time; each line says its own zone, so the time names none.
    const QString day = longDate(QDate(2026, 12, 13));
    EXPECT_EQ(w.Lbl_GPStime->text(), LoadResString(1707) + day + QStringLiteral("  12:01:30\r\n") + LoadResString(1708) +
                                         day + QStringLiteral("  13:01:30"));

    w.Cmd_SyncGPS_Click();
    EXPECT_TRUE(link.sent.isEmpty());
    // The PC clock goes to 14:30:10, which is no full minute there, but the local GPS time reaches
    // 13:02:00.
    now = now.addSecs(30);  // local GPS time 13:02:00
    w.checkFullMinute();
    ASSERT_EQ(link.sent.size(), 2);
    // Hour 0D and minute 02 are 13:02, the GPS time with its offset and not the PC time.
    EXPECT_EQ(link.sent[0].mid(3, 4), hexBytes("40 01 0D 02"));
}

TEST_F(ClockWindowTest, ADroppedFrameIsAnErrorAndClosingCancelsAWaitingSync) {
    class DroppingRequester : public qmtest::RecordingRequester {
    public:
        // Records the frame as usual but reports it as not taken, so the test can count the
        // attempts.
        bool comSendTxMsg(const QByteArray& frame, bool script) override {
            RecordingRequester::comSendTxMsg(frame, script);
            return false;
        }
    } dropping;
    setWindowRequester(&dropping);
    // At second 0 the sync sends at once, so the failure shows up without any waiting.
    now = at(2026, 12, 13, 14, 30, 0);
    ClockWindow& w = window();
    w.Cmd_SyncPC_Click();
    EXPECT_EQ(dropping.sent.size(), 1) << "no date frame after a dropped time frame";
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(10001)));
    EXPECT_FALSE(w.Lbl_Status->text().contains(LoadResString(17)));
    EXPECT_TRUE(w.Cmd_SyncPC->isEnabled());
    // The window must not keep a requester that ends with this test, so the fixture's link is put
    // back.
    setWindowRequester(&link);

    // A sync waiting for its minute: closing the window cancels it, nothing is sent.
    closeAndDelete(&w);
    now = at(2026, 12, 13, 14, 30, 30);
    QPointer<ClockWindow> second = &window();
    second->Cmd_SyncPC_Click();
    closeAndDelete(second);
    EXPECT_TRUE(second.isNull());
    // The minute the closed window was waiting for has now come, and pending events are run so
    // that a leftover timer would get its chance to send.
    now = at(2026, 12, 13, 14, 31, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(link.sent.isEmpty());
}

TEST_F(ClockWindowTest, TheFramesWaitForAPollsTurnAndAreNotSentBesideAnotherJob) {
    now = at(2026, 12, 13, 14, 30, 0);
    ClockWindow& w = window();
    {
        // A turn is held for the length of this block. The sync does not fail on it but waits,
        // with its button locked so that it cannot be started twice.
        const BusJob turn = link.tryBusTurn();  // a status poll's one request
        w.Cmd_SyncPC_Click();
        EXPECT_TRUE(link.sent.isEmpty());
        EXPECT_FALSE(w.Cmd_SyncPC->isEnabled());
    }
    // The end of the block gave the bus back; running the events lets the waiting sync go on.
    QCoreApplication::processEvents();
    EXPECT_EQ(link.sent.size(), 2) << "sent once the turn has ended";
    EXPECT_TRUE(w.Cmd_SyncPC->isEnabled());
    EXPECT_TRUE(dialogs.messages.isEmpty());

    link.sent.clear();
    {
        // A full bus job, unlike a turn, may take long, so the sync is refused with a message and
        // not kept waiting.
        const BusJob other = link.beginBusJob();  // a coding window's write
        w.Cmd_SyncPC_Click();
    }
    EXPECT_TRUE(link.sent.isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("Another bus job"))) << dialogs.messages[0].text;
    EXPECT_TRUE(w.Cmd_SyncPC->isEnabled()) << "a new sync can be started";
}
