/*
 * Shows the PC and GPS time once a second and sets the cluster's clock from either. A click on a
 * sync button freezes the chosen source and starts a wait; a single-shot timer then checks for the
 * full minute and re-arms itself until it is reached. Only then does a bus job send the time
 * frame, followed by the date frame. The flag waitingForMinute_ ties this together: it turns the
 * countdown on, keeps the refresh from enabling the GPS button, and stops a late timer from
 * sending once it is cleared.
 */
#include "diagnostics/ClockWindow.h"

#include "bus/BusRequester.h"
#include "bus/DeviceAddresses.h"
#include "bus/Frame.h"
#include "bus/Reply.h"
#include "diagnostics/ClockFrames.h"
#include "frame/core/ByteText.h"
#include "frame/core/ClassicTimer.h"
#include "frame/widgets/ControlBuilding.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/widgets/Twips.h"
#include "link/LinkState.h"


#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>

namespace qm {

namespace {
constexpr int kRefreshMs = 1000;
}  // namespace

// Returns a reference to one shared function object, so replacing it changes the clock for the
// whole class. Code here that needs the PC time must go through it, or the labels and the wait
// would follow different clocks.
std::function<QDateTime()>& ClockWindow::pcClock() {
    static std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    return clock;
}

std::function<int(const QDateTime&)>& ClockWindow::timeZoneOffset() {
    static std::function<int(const QDateTime&)> offset = [](const QDateTime& now) {
        // Qt gives seconds, the class works in minutes: 3600 becomes 60. Daylight saving is
        // included because the offset is asked for at the given moment.
        return QTimeZone::systemTimeZone().offsetFromUtc(now) / 60;
    };
    return offset;
}

ClockWindow::ClockWindow(QWidget* owner, BusRequester& link)
    : OneInstanceWindow(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                   Qt::WindowMinMaxButtonsHint),
      link_(link) {
    const auto label = [this](const char* name) {
        auto* l = makeNamed<QLabel>(this, name);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        return l;
    };
    const auto button = [this](const char* name, const char* caption) {
        auto* b = makeNamed<QPushButton>(this, name);
        b->setText(QString::fromLatin1(caption));
        return b;
    };
    Cmd_SyncPC = button("Cmd_SyncPC", "Sync car to PC time");
    Cmd_SyncGPS = button("Cmd_SyncGPS", "Sync car to GPS time");
    Cmd_Close = button("Cmd_Close", "Close");
    Lbl_PCtime = label("Lbl_PCtime");
    Lbl_GPStime = label("Lbl_GPStime");
    Lbl_PCtime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lbl_GPStime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lbl_Info = label("Lbl_Info");
    Lbl_Status = label("Lbl_Status");
    resize(twipsToPixels(6600, 5400));
    connect(Cmd_SyncPC, &QPushButton::clicked, this, [this] { Cmd_SyncPC_Click(); });
    connect(Cmd_SyncGPS, &QPushButton::clicked, this, [this] { Cmd_SyncGPS_Click(); });
    connect(Cmd_Close, &QPushButton::clicked, this, [this] { Cmd_Close_Click(); });

    minuteTimer_ = new QTimer(this);
    // Fires once per arming; checkFullMinute arms it again when the minute has not been reached.
    minuteTimer_->setSingleShot(true);
    connect(minuteTimer_, &QTimer::timeout, this, [this] { checkFullMinute(); });

    ApplyAppFont(this);
    // Fills the labels at once; the first tick comes only a second later.
    Tmr_ClockSync_Timer();
    Tmr_ClockSync = new ClassicTimer(this);
    connect(Tmr_ClockSync, &ClassicTimer::tick, this, [this] { Tmr_ClockSync_Timer(); });
    Tmr_ClockSync->setInterval(kRefreshMs);
    Tmr_ClockSync->setEnabled(true);
    Lbl_Status->clear();
    // Qt holds back the resize event of a hidden window until it is shown, so the first layout is
    // done by hand.
    Form_Resize();
}

// The first pair of parentheses fetches the function, the second calls it.
qint32 ClockWindow::GetCurrentTimeBias() const { return timeZoneOffset()(pcClock()()); }

void ClockWindow::loadLngResource(const QString& lng) {
    Cmd_Close->setText(LoadResString(lng, 807, 1));
    setWindowTitle(captionFromMenu(LoadResString(lng, 154, 1)));
    Cmd_SyncPC->setText(LoadResString(lng, 1700, 1));
    Cmd_SyncPC->setToolTip(LoadResString(lng, 1700, 2));
    Cmd_SyncGPS->setText(LoadResString(lng, 1701, 1));
    Cmd_SyncGPS->setToolTip(LoadResString(lng, 1701, 2));
    Tmr_ClockSync_Timer();
    const QString blankLine = kCrLf + kCrLf;
    // The help text quotes the button captions and the current offset, so the captions above must
    // be set first.
    Lbl_Info->setText(LoadResString(lng, 1702, 1).replace(QStringLiteral("%%"), Cmd_SyncPC->text()) + blankLine +
                      LoadResString(lng, 1703, 1).replace(QStringLiteral("%%"), Cmd_SyncGPS->text()) + blankLine +
                      LoadResString(lng, 1704, 1).replace(QStringLiteral("%%"), clock::offsetText(GetCurrentTimeBias())) +
                      blankLine + LoadResString(lng, 1705, 1));
    // The three buttons share the width: the window is never so narrow that a caption is cut.
    int widest = 0;
    for (const QPushButton* b : {Cmd_SyncPC, Cmd_SyncGPS, Cmd_Close}) widest = std::max(widest, b->sizeHint().width());
    // Three buttons plus four gaps of 120 twips, one at either edge and two between the buttons.
    // This is the sum Form_Resize divides up, so a changed margin must be changed in both places.
    setMinimumWidth(3 * widest + 4 * twipsToPixelsX(120));
    PadToolTips(this);
}

// Places the time labels from the top down and the status and buttons from the bottom up; Lbl_Info
// gets the height left between them.
void ClockWindow::Form_Resize() {
    const int margin = twipsToPixelsX(120);
    const int w = width() - 2 * margin;
    const int buttonHeight = twipsToPixelsY(420);
    int y = margin;
    Lbl_PCtime->setGeometry(margin, y, w, twipsToPixelsY(300));
    y += twipsToPixelsY(360);
    Lbl_GPStime->setGeometry(margin, y, w, twipsToPixelsY(560));
    y += twipsToPixelsY(640);
    // In a very low window the remainder would turn negative, hence the floor of 0.
    Lbl_Info->setGeometry(margin, y, w, qMax(0, height() - y - 2 * buttonHeight - twipsToPixelsY(900)));
    y = height() - 2 * buttonHeight - twipsToPixelsY(800);
    Lbl_Status->setGeometry(margin, y, w, twipsToPixelsY(560));
    // With a width of 600 and a margin of 8, w is 584 and each button gets (584 - 16) / 3 = 189
    // pixels.
    const int buttonWidth = (w - 2 * margin) / 3;
    const int buttonTop = height() - margin - buttonHeight;
    Cmd_SyncPC->setGeometry(margin, buttonTop, buttonWidth, buttonHeight);
    Cmd_SyncGPS->setGeometry(2 * margin + buttonWidth, buttonTop, buttonWidth, buttonHeight);
    Cmd_Close->setGeometry(3 * margin + 2 * buttonWidth, buttonTop, buttonWidth, buttonHeight);
}

void ClockWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void ClockWindow::Tmr_ClockSync_Timer() {
    // Read once, so that the PC and GPS labels describe the same instant.
    const QDateTime now = pcClock()();
    Lbl_PCtime->setText(LoadResString(1706).replace(QStringLiteral("%%"), clock::displayDateTime(now)));
    const bool seen = clock::gpsSeen(app::GpsDateTime);
    QString gps = LoadResString(1707);
    gps += seen ? clock::displayDateTime(clock::gpsUtcNow(app::GpsDateTime, app::GpsDateTimeReceived, now))
                : LoadResString(1709);
    gps += kCrLf + LoadResString(1708);
    gps += seen ? clock::displayDateTime(clock::gpsLocalNow(app::GpsDateTime, app::GpsDateTimeReceived, now,
                                                            GetCurrentTimeBias()))
                : LoadResString(1709);
    Lbl_GPStime->setText(gps);
    // During a wait the button stays disabled as SyncClockNow left it; otherwise it follows
    // whether a GPS time has arrived.
    if (!waitingForMinute_) Cmd_SyncGPS->setEnabled(seen);
    if (waitingForMinute_)
        Lbl_Status->setText(LoadResString(1710).replace(QStringLiteral("%%"),
                                                        QString::number(clock::secondsToFullMinute(chosenNow()))) +
                            QChar(0x2026));
}

// Uses the GPS time stored when the sync began, not the live one on the labels, so the target
// cannot jump during the wait.
QDateTime ClockWindow::chosenNow() const {
    const QDateTime now = pcClock()();
    if (source_ == Pc) return now;
    return clock::gpsLocalNow(gps_, gpsReceived_, now, GetCurrentTimeBias());
}

void ClockWindow::syncClicked(QPushButton* button, QStringView handler, int source) {
    // Kept in members because the sending starts later from the timer, when this click handler may
    // long have returned.
    handler_ = handler.toString();
    title_ = button->text();
    runHandler(this, handler, title_, [&] { chain(u"SyncClockNow", [&] { SyncClockNow(source); }); });
}

// Order matters: chosenNow needs source_ and the GPS copies, and both the refresh and
// checkFullMinute look at waitingForMinute_. Started on second 0, the sync sends at once.
void ClockWindow::SyncClockNow(int source) {
    Cmd_SyncPC->setEnabled(false);
    Cmd_SyncGPS->setEnabled(false);
    source_ = source;
    // A GPS time that arrives during the wait is not used.
    gps_ = app::GpsDateTime;
    gpsReceived_ = app::GpsDateTimeReceived;
    syncStart_ = chosenNow();
    waitingForMinute_ = true;
    Tmr_ClockSync_Timer();
    // A timer to the minute, not a loop: closing the window cancels the wait, and nothing is sent then.
    checkFullMinute();
}

void ClockWindow::armMinuteTimer() {
    // The clock may reach the minute between the check and this second reading, which would give
    // 0; the lower bound makes that 1 ms. A timer that fires slightly early does no harm: at
    // 59.998 seconds it is simply armed for 2 ms more.
    minuteTimer_->start(int(qBound(qint64(1), clock::msToFullMinute(chosenNow()), qint64(60000))));
}

void ClockWindow::checkFullMinute() {
    // A timeout that arrives after the wait was cancelled ends here.
    if (!waitingForMinute_) return;
    const QDateTime t = chosenNow();
    // The minute changed (or the sync began on its second 0): a stalled event loop never skips a minute.
    if (!clock::minuteReached(syncStart_, t)) {
        armMinuteTimer();
        return;
    }
    // Cleared before sending, so the next refresh does not write the countdown over the sending
    // status.
    waitingForMinute_ = false;
    minute_ = t;
    // A late check still yields a whole minute: reached at 10:16:02, it sends 10:16.
    minute_.setTime(QTime(t.time().hour(), t.time().minute()));
    sendMinute();
}

// Takes no argument because runJob is given a pointer to it; the time travels in minute_.
void ClockWindow::sendMinute() {
    runJob(&ClockWindow::sendMinute, handler_, title_, [this] { chain(u"SyncClockNow", [&] { send(minute_); }); });
}

void ClockWindow::send(const QDateTime& t) {
    const QString word = LoadResString(1711, source_ == Pc ? 1 : 2);
    const auto sendFrame = [&](int textId, const QByteArray& data) {
        Lbl_Status->setText(LoadResString(textId).replace(QStringLiteral("%%"), word));
        // Done only when the link took the frame; a frame dropped on a busy bus is no success.
        if (!link_.comSendTxMsg(buildSerialPacket(dev::kGt, dev::kCluster, data, app::BusProtocol)))
            CheckResponse(QByteArray());
        Lbl_Status->setText(Lbl_Status->text() + LoadResString(17) + kCrLf);
    };
    // Both frames come from the same t, so a sync at midnight sends 00:00 together with the new
    // day's date.
    sendFrame(1712, clock::timeFrameData(t));
    sendFrame(1713, clock::dateFrameData(t));
    Lbl_Status->setText(LoadResString(1714)
                            .replace(QStringLiteral("\u00A7\u00A7"), word)
                            .replace(QStringLiteral("%%"), clock::displayDateTime(t)));
}

QList<QWidget*> ClockWindow::jobControls() { return {Cmd_SyncPC, Cmd_SyncGPS}; }

// Undoes the disabling done by SyncClockNow. The GPS button looks at the live GPS time, not at the
// copy used for the sync.
void ClockWindow::jobEnded() {
    Cmd_SyncPC->setEnabled(true);
    Cmd_SyncGPS->setEnabled(clock::gpsSeen(app::GpsDateTime));
}

void ClockWindow::Cmd_Close_Click() {
    // Cleared before close(), so the wait is already cancelled while the window is closing.
    waitingForMinute_ = false;
    close();
}

void ClockWindow::unloading() {
    // A sync still waiting for its minute sends nothing.
    waitingForMinute_ = false;
    // Stops the pending timeout as well, for closings that do not come through the Close button.
    minuteTimer_->stop();
}

}  // namespace qm
