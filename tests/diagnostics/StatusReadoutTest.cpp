// The status readouts: the text of each turn, the pause between turns, the Scan window closed or taken over
// while a readout waits, turns skipped while another job holds the bus, errors, and the VIN in the status bar.
#include "ScanWindowFixture.h"

#include "bus/DeviceNames.h"
#include "bus/Frame.h"
#include "bus/NumberFormat.h"
#include "diagnostics/ScanWindow.h"
#include "diagnostics/StatusDecoders.h"
#include "diagnostics/StatusReadout.h"
#include "frame/core/ByteText.h"
#include "frame/core/Settings.h"
#include "link/LinkState.h"
#include "frame/widgets/WindowJob.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

using namespace qm;
using namespace qmtest;

namespace {

using qm::kCrLf;
const QString kNoStatus = QStringLiteral("Error - no status data for this device");

int statusRequests(const RecordingRequester& link) {
    int n = 0;
    for (const BusRequest& r : link.requests) n += r.data == QByteArray(1, '\x0B') ? 1 : 0;
    return n;
}

// A view that stays owned for a given number of written turns.
class FakeView : public ReadoutView {
public:
    void open(const QString& title) override { titles.append(title); }
    bool stillOwned() const override { return !titles.isEmpty() && texts.size() < turns; }
    void write(const QString& text) override { texts.append(text); }

    int turns = 2;
    QStringList titles;
    QStringList texts;
};

// Lets events run while a request waits and during a pause, as the real link does.
class PumpingRequester : public RecordingRequester {
public:
    QByteArray request(const BusRequest& r) override {
        QCoreApplication::processEvents();
        return RecordingRequester::request(r);
    }
    bool Wait(int milliseconds, const std::function<bool()>& goOn = {}) override {
        RecordingRequester::Wait(milliseconds);
        QCoreApplication::processEvents();
        return pauseGoesOn(goOn);
    }
};

class StatusReadout : public ScanWindowBench {
protected:
    StatusReadout() {
        dialogs.questionsAnswerNo = true;
        SaveSetting(QStringLiteral("AppStatusPollingIntervalms"), QStringLiteral("0"));
        app::BusProtocol = app::ProtocolDBus;  // the simulated engine control answers there only
    }
    void TearDown() override {
        link.onRequest = {};
        link.onWait = {};
    }
    static QString shownText() { return ScanWindow::loaded()->Text1->toPlainText(); }

    FakeView view;
};

}  // namespace

TEST_F(StatusReadout, EachTurnShowsTheWholeReadout) {
    showDeviceIOstatus(link, view, 0x7F, QStringLiteral("&Navigation"));
    ASSERT_EQ(view.titles, QStringList{QStringLiteral("&Navigation")});
    ASSERT_EQ(view.texts.size(), 2);
    const DeviceIdentity identity = DecodeIdentity(HexToBytes(cannedReadoutIdentity(0x7F)));
    const QString expected = QStringLiteral("Quillmar v1.2.3") + kCrLf + T(3200) + QLatin1Char(' ') +
                             generalDateTime(scanNow()) + kCrLf + kCrLf + T(3201) + QLatin1Char(' ') +
                             readoutIdentityText(identity, 0x7F) + kCrLf + kCrLf + T(3206) +
                             QLatin1Char(' ') + decodeNavStatus(HexToBytes(cannedReadoutStatus(0x7F, 2)));
    EXPECT_EQ(view.texts[0], expected);
    EXPECT_TRUE(view.texts[0].contains(QStringLiteral("13.473 V")));
    EXPECT_EQ(view.texts[1], expected);
    // The identity once, then per turn a busy reply and the status.
    EXPECT_EQ(link.requests.size(), 1u + 4u);
    EXPECT_EQ(statusRequests(link), 4);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(link.busJobRunning());
}

TEST_F(StatusReadout, EngineControlAndRadioReadouts) {
    showDeviceIOstatus(link, view, 0x12, QStringLiteral("&DME"));
    ASSERT_EQ(view.texts.size(), 2);
    EXPECT_TRUE(view.texts[0].contains(
        QStringLiteral("14.0 V") + kCrLf + kCrLf + QStringLiteral("Engine Speed:   1590 RPM")));
    EXPECT_TRUE(view.texts[0].contains(T(1241) + QLatin1Char(' '))) << view.texts[0].toStdString();

    FakeView radio;
    showDeviceIOstatus(link, radio, 0x68, QStringLiteral("Radio"));
    ASSERT_EQ(radio.texts.size(), 2);
    EXPECT_TRUE(radio.texts[0].contains(T(3205) + QLatin1Char(' '))) << radio.texts[0].toStdString();
    EXPECT_FALSE(radio.texts[0].contains(T(3205) + QLatin1Char(' ') + T(20))) << "the simulated serial number";
    EXPECT_TRUE(radio.texts[0].endsWith(decodeRadioStatus(HexToBytes(cannedReadoutStatus(0x68)))));
}

TEST_F(StatusReadout, ADeviceWithoutStatusShowsItsIdentityOnly) {
    view.turns = 3;
    showDeviceIOstatus(link, view, 0x3B, QStringLiteral("GT"));
    ASSERT_EQ(view.texts.size(), 3);
    for (const QString& text : view.texts) EXPECT_TRUE(text.endsWith(T(3206) + QLatin1Char(' ') + kNoStatus));
    EXPECT_EQ(link.requests.size(), 1u) << "the identity once, no status request";
    EXPECT_TRUE(view.texts[0].contains(T(3201) + QLatin1Char(' ') + T(20))) << "no canned identity for the GT";
}

TEST_F(StatusReadout, AnUnansweredIdentityStillPollsTheStatus) {
    link.simulating = false;
    link.answerWithSimulatedReply = false;
    showDeviceIOstatus(link, view, 0x12, QStringLiteral("DME"));
    ASSERT_EQ(view.texts.size(), 2);
    EXPECT_TRUE(view.texts[1].contains(T(3201) + QLatin1Char(' ') + T(20)));
    EXPECT_TRUE(view.texts[1].endsWith(T(3206) + QLatin1Char(' ') + T(20) + kCrLf));
    EXPECT_EQ(statusRequests(link), 2);
}

TEST_F(StatusReadout, ThePauseIsReadAfreshEveryTurn) {
    // The engine control is asked every turn; the GT, without status, sends nothing and pauses briefly even when
    // no pause is set.
    struct Case {
        const char* setting;
        QList<int> engine, gt;
    };
    const Case cases[] = {
        {"0", {}, {50, 50}},
        {"250", {250, 250}, {250, 250}},
        {"64000", {64000, 64000}, {64000, 64000}},
        // No number reads as 0, and below 0 is no pause too; above 64000 is 64000.
        {"", {}, {50, 50}},
        {"abc", {}, {50, 50}},
        {"-5", {}, {50, 50}},
        {"100000", {64000, 64000}, {64000, 64000}},
        // A number no whole number holds: the default, 2000.
        {"1e30", {2000, 2000}, {2000, 2000}},
    };
    for (const Case& c : cases) {
        SaveSetting(QStringLiteral("AppStatusPollingIntervalms"), QString::fromLatin1(c.setting));
        for (const auto& [device, pauses] : {std::pair{quint8(0x12), &c.engine}, std::pair{quint8(0x3B), &c.gt}}) {
            link.waits = {};  // not clear(): an emptied list that keeps its storage trips Qt's compare of two empties
            FakeView v;
            showDeviceIOstatus(link, v, device, QStringLiteral("Readout"));
            EXPECT_EQ(link.waits, *pauses) << c.setting << " device " << int(device);
        }
    }
    SaveSetting(QStringLiteral("AppStatusPollingIntervalms"), QStringLiteral("300"));
    link.waits.clear();
    link.onWait = [](int) { SaveSetting(QStringLiteral("AppStatusPollingIntervalms"), QStringLiteral("40")); };
    FakeView v;
    v.turns = 3;
    showDeviceIOstatus(link, v, 0x3B, QStringLiteral("GT"));
    EXPECT_EQ(link.waits, (QList<int>{300, 40, 40}));
}

TEST_F(StatusReadout, ADeviceSimulatedOnTheDBusOnlySaysSoOnTheIkBusAndAsksNothing) {
    app::BusProtocol = app::ProtocolIK;
    showDeviceIOstatus(link, view, 0x12, QStringLiteral("DME"));
    ASSERT_EQ(view.texts.size(), 2);
    EXPECT_TRUE(view.texts[0].endsWith(T(3206) + QLatin1Char(' ') + T(10031))) << view.texts[0].toStdString();
    EXPECT_TRUE(link.requests.empty());
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Outside simulation the engine control is asked on whatever bus is chosen.
    link.simulating = false;
    FakeView real;
    showDeviceIOstatus(link, real, 0x12, QStringLiteral("DME"));
    EXPECT_FALSE(link.requests.empty());
}

TEST_F(StatusReadout, ATurnIsSkippedWhileAnotherJobHoldsTheBus) {
    std::optional<BusJob> otherJob;
    int pauses = 0;
    link.onWait = [&](int) {
        ++pauses;
        if (pauses == 1) otherJob.emplace(link.beginBusJob());  // a job starts during the first pause
        if (pauses == 3) otherJob.reset();
    };
    SaveSetting(QStringLiteral("AppStatusPollingIntervalms"), QStringLiteral("10"));
    showDeviceIOstatus(link, view, 0x12, QStringLiteral("DME"));
    EXPECT_EQ(view.texts.size(), 2);
    EXPECT_EQ(statusRequests(link), 2) << "no request while the other job held the bus";
    // Two turns written, two skipped (during the second and third pause), each followed by its pause.
    EXPECT_EQ(link.waits, (QList<int>{10, 10, 10, 10})) << "a skipped turn still pauses";
}

TEST_F(StatusReadout, EveryTurnLetsEventsRunSoCloseWorksWithoutAPause) {
    // The link lets events run while a request waits and during a pause, as the real one does. A close posted
    // when the window opens must end the readout within its first turn, whatever the device, with no pause set.
    // Owned until an event closes it; a readout that never lets events run stops at the cap instead of hanging.
    class ClosableView : public FakeView {
    public:
        void open(const QString& title) override {
            FakeView::open(title);
            if (onOpen) onOpen();
        }
        bool stillOwned() const override { return !titles.isEmpty() && !closed && texts.size() < 1000; }
        std::function<void()> onOpen;
        bool closed = false;
    };
    struct Case {
        const char* name;
        quint8 device;
        bool busTaken;  // another job holds the bus from the first turn on: every turn is skipped
    };
    for (const Case& c : {Case{"no status", 0x3B, false}, Case{"engine", 0x12, false},
                          Case{"navigation", 0x7F, false}, Case{"skipped turns", 0x12, true}}) {
        for (const char* setting : {"0", "-5"}) {
            SCOPED_TRACE(std::string(c.name) + ", pause " + setting);
            SaveSetting(QStringLiteral("AppStatusPollingIntervalms"), QString::fromLatin1(setting));
            PumpingRequester pumping;
            pumping.simulating = true;
            std::optional<BusJob> otherJob;
            const QObject context;
            ClosableView v;
            // Close is pressed once the window is open (the identity's request has let events run before).
            v.onOpen = [&] {
                QTimer::singleShot(0, &context, [&v] { v.closed = true; });
                if (c.busTaken) otherJob.emplace(pumping.beginBusJob());
            };
            showDeviceIOstatus(pumping, v, c.device, QStringLiteral("Readout"));
            EXPECT_TRUE(v.closed);
            EXPECT_LE(v.texts.size(), 1);
            if (c.busTaken) {
                EXPECT_EQ(statusRequests(pumping), 0) << "every turn was skipped";
            }
        }
    }
}

// A Read clicked while a turn's request waits asks for the bus once the turn ends; the readout takes no further
// turn before the Read has run, whatever its pause.
TEST_F(StatusReadout, AReadStartedDuringATurnRunsBeforeTheNextTurn) {
    for (const char* setting : {"0", "10"}) {
        SCOPED_TRACE(std::string("pause ") + setting);
        SaveSetting(QStringLiteral("AppStatusPollingIntervalms"), QString::fromLatin1(setting));
        PumpingRequester pumping;
        pumping.simulating = true;
        FakeView v;
        v.turns = 50;
        const QObject context;
        int askedAtStart = -1, askedWhenRun = -1;
        bool refused = false;
        pumping.onRequest = [&](const BusRequest& r) {
            if (r.data != QByteArray(1, '\x0B') || askedAtStart >= 0) return;
            askedAtStart = statusRequests(pumping);
            // The window's job waits for the turn to end, then runs from the event loop.
            auto waiting = std::make_shared<detail::WaitingWindowJob>();
            pumping.whenBusFree([&, waiting] {
                QTimer::singleShot(0, &context, [&, waiting]() mutable {
                    waiting.reset();
                    try {
                        const BusJob read = pumping.beginBusJob();
                        askedWhenRun = statusRequests(pumping);
                    } catch (const QmError&) {
                        refused = true;
                    }
                    v.turns = 0;  // the readout ends
                });
            });
        };
        showDeviceIOstatus(pumping, v, 0x12, QStringLiteral("DME"));
        EXPECT_FALSE(refused);
        EXPECT_EQ(askedWhenRun, askedAtStart);
    }
}

TEST_F(StatusReadout, ClosingTheWindowDuringARequestEndsTheReadout) {
    int statusAsked = 0;
    link.onRequest = [&](const BusRequest& r) {
        if (r.data == QByteArray(1, '\x0B') && ++statusAsked == 2) ScanWindow::loaded()->close();
    };
    showDeviceIOstatus(link, scanReadoutView(), 0x12, QStringLiteral("&DME") + QChar(0x2026));
    EXPECT_EQ(statusAsked, 2) << "no request after the window was closed";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ScanWindow::loaded(), nullptr) << "the window does not reappear";
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(StatusReadout, TheNavigationComputerStopsBeingAskedOnceTheWindowIsClosed) {
    link.onWait = [&](int ms) {
        if (ms == 100) ScanWindow::loaded()->close();  // during the pause after the busy reply
    };
    showDeviceIOstatus(link, scanReadoutView(), 0x7F, QStringLiteral("Navigation"));
    EXPECT_EQ(statusRequests(link), 1);
    EXPECT_EQ(ScanWindow::loaded(), nullptr);
}

// The program closing ends the readout in its pause: no turn follows, and nothing is said.
TEST_F(StatusReadout, TheProgramsCloseEndsTheReadoutInItsPause) {
    struct Case {
        quint8 device;
        const char* setting;
        int pause;
    };
    for (const Case& c : {Case{0x12, "2000", 2000}, Case{0x3B, "2000", 2000}, Case{0x3B, "0", 50}}) {
        SCOPED_TRACE(std::to_string(c.device) + ", pause " + c.setting);
        SaveSetting(QStringLiteral("AppStatusPollingIntervalms"), QString::fromLatin1(c.setting));
        RecordingRequester closing;
        closing.simulating = true;
        closing.onWait = [&closing](int) { closing.jobs.stopJobs(); };
        FakeView v;
        v.turns = 100;
        showDeviceIOstatus(closing, v, c.device, QStringLiteral("Readout"));
        EXPECT_EQ(v.texts.size(), 1);
        EXPECT_EQ(closing.waits, QList<int>{c.pause});
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

TEST_F(StatusReadout, ALaterReadoutTakesTheWindowAndTheEarlierOneEnds) {
    SaveSetting(QStringLiteral("AppStatusPollingIntervalms"), QStringLiteral("5"));
    int firstPauses = 0;
    int secondTurns = 0;
    QPointer<ScanWindow> window;
    link.onWait = [&](int) {
        if (++firstPauses != 1) {
            // The second readout's pauses: it ends by the window being closed after two turns.
            if (++secondTurns == 2) window->close();
            return;
        }
        window = ScanWindow::loaded();
        showDeviceIOstatus(link, scanReadoutView(), 0x3B, QStringLiteral("GT"));
    };
    showDeviceIOstatus(link, scanReadoutView(), 0x12, QStringLiteral("DME"));
    EXPECT_EQ(statusRequests(link), 1) << "the first readout ended without another request";
    EXPECT_EQ(ScanWindow::loaded(), nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(StatusReadout, ATextViewOrAScanTakingTheWindowEndsTheReadoutAndKeepsItsText) {
    SaveSetting(QStringLiteral("AppStatusPollingIntervalms"), QStringLiteral("5"));
    link.onWait = [&](int) { ViewAsciiText(QStringLiteral("Other"), QStringLiteral("other text")); };
    showDeviceIOstatus(link, scanReadoutView(), 0x12, QStringLiteral("DME"));
    ASSERT_NE(ScanWindow::loaded(), nullptr);
    EXPECT_EQ(shownText(), QStringLiteral("other text"));
    EXPECT_EQ(ScanWindow::loaded()->windowTitle(), QStringLiteral("Other"));
    EXPECT_EQ(statusRequests(link), 1);
}

TEST_F(StatusReadout, ErrorsEndTheReadoutInTheCommonBox) {
    // A list entry beyond its list: the readout ends, the window keeps its last text.
    QByteArray bad = HexToBytes(cannedReadoutStatus(0x7F, 2));
    bad[19 + 3] = char(9);
    bad[bad.size() - 1] = char(calcXorChecksum(bad.left(bad.size() - 1)));
    link.simulating = false;
    link.answerWithSimulatedReply = false;
    link.replies = {HexToBytes(cannedReadoutIdentity(0x7F)), HexToBytes(cannedReadoutStatus(0x7F, 2)), bad};
    showDeviceIOstatus(link, scanReadoutView(), 0x7F, QStringLiteral("Navigation"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(standardDescription(err::SubscriptOutOfRange)));
    EXPECT_TRUE(dialogs.messages[0].title.startsWith(app::AppTitle));
    EXPECT_TRUE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("showDeviceIOstatus.getNavStatus.")))
        << log.lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(ScanWindow::loaded(), nullptr);
    EXPECT_TRUE(shownText().contains(QStringLiteral("13.473 V"))) << "the last good turn stays";
    EXPECT_EQ(statusRequests(link), 2);

    // The radio's serial number unanswered: the window never opens.
    ScanWindow::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialogs.messages.clear();
    link.replies.clear();
    FakeView radio;
    showDeviceIOstatus(link, radio, 0x68, QStringLiteral("Radio"));
    ASSERT_EQ(dialogs.messages.size(), 1) << "no response is an expected error";
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(T(10001))) << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(radio.titles.isEmpty());
    EXPECT_FALSE(link.busJobRunning());
}

TEST_F(StatusReadout, VehicleVinInTheStatusBar) {
    link.simulating = false;
    link.answerWithSimulatedReply = false;
    using Ask = std::pair<quint8, quint8>;  // sender, receiver
    const Ask viaCluster{0x80, 0xD0}, viaLightModule{0x3F, 0xD0}, viaGt{0x3F, 0x3B};
    struct Case {
        std::set<quint8> seen;
        QList<QByteArray> replies;
        QList<Ask> asked;
        QString shown;
    };
    const QByteArray gtVin = HexToBytes(QStringLiteral("3B 0A 3F A0 41 42 31 32 33 34 35 00"));
    const Case cases[] = {
        {{}, {}, {}, {}},
        {{0x7F}, {gtVin}, {viaGt}, QStringLiteral("AB12345")},
        {{0xD0}, {}, {viaCluster, viaLightModule}, {}},
        {{0xD0, 0x7F}, {{}, {}, gtVin}, {viaCluster, viaLightModule, viaGt}, QStringLiteral("AB12345")},
    };
    for (const Case& c : cases) {
        link.requests.clear();
        link.seen = c.seen;
        link.replies = c.replies;
        host.panel4Texts.clear();
        showVehicleVIN(link);
        QList<Ask> asked;
        for (const BusRequest& r : link.requests) asked.append({r.sender, r.receiver});
        EXPECT_EQ(asked, c.asked);
        // Without a VIN panel 4 is left as it was.
        EXPECT_EQ(host.panel4Texts, c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
    }
}
