#pragma once
// The cluster clock: shows the PC time and the GPS time once a second, and sets the instrument cluster's time
// and date to either at the next full minute. One top-level window.
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace qm {

class BusRequester;
class ClassicTimer;

class ClockWindow : public OneInstanceWindow<ClockWindow, QWidget>, public LanguageAware {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "Clock";
    static constexpr bool kKeepsBounds = true;
    // Closing while the frames are sent hides the window; both frames go out, then the window goes. Closing while
    // a sync waits for its minute cancels it: nothing is sent.
    static constexpr CloseDuringJob kCloseDuringJob = CloseDuringJob::FinishThenClose;
    enum Source { Gps = 1, Pc = 2 };

    QPushButton* Cmd_SyncPC = nullptr;
    QPushButton* Cmd_SyncGPS = nullptr;
    QPushButton* Cmd_Close = nullptr;
    QLabel* Lbl_PCtime = nullptr;
    QLabel* Lbl_GPStime = nullptr;
    QLabel* Lbl_Info = nullptr;
    QLabel* Lbl_Status = nullptr;
    ClassicTimer* Tmr_ClockSync = nullptr;

    // The PC's clock and its time-zone offset (local time minus UTC, minutes); tests put their own in.
    static std::function<QDateTime()>& pcClock();
    static std::function<int(const QDateTime&)>& timeZoneOffset();

    void loadLngResource(const QString& languageCode) override;
    void Form_Resize() override;
    // Local time minus UTC in minutes, now.
    qint32 GetCurrentTimeBias() const;

    // The once-a-second refresh.
    void Tmr_ClockSync_Timer();
    // Waits for the next full minute of the chosen clock, then sends the time and date frames.
    void SyncClockNow(int source);
    void Cmd_SyncPC_Click() { syncClicked(Cmd_SyncPC, u"Cmd_SyncPC", Pc); }
    void Cmd_SyncGPS_Click() { syncClicked(Cmd_SyncGPS, u"Cmd_SyncGPS", Gps); }
    void Cmd_Close_Click();

    bool waitingForMinute() const { return waitingForMinute_; }
    // Looks whether the chosen clock has reached the full minute and sends then; the minute timer calls it.
    void checkFullMinute();

protected:
    void resizeEvent(QResizeEvent* e) override;
    // Sending locks both sync buttons; afterwards they follow their rules again.
    QList<QWidget*> jobControls() override;
    void jobEnded() override;
    void unloading() override;

private:
    friend class OneInstanceWindow<ClockWindow, QWidget>;
    ClockWindow(QWidget* owner, BusRequester& link);
    void syncClicked(QPushButton* button, QStringView handler, int source);
    // The time of the chosen clock now.
    QDateTime chosenNow() const;
    void armMinuteTimer();
    // Sends the time and date frames of the minute reached, as the sync's bus job.
    void sendMinute();
    void send(const QDateTime& t);

    BusRequester& link_;
    bool waitingForMinute_ = false;
    int source_ = Pc;
    QDateTime syncStart_;
    QDateTime minute_;  // the full minute to send
    QDateTime gps_, gpsReceived_;  // taken once when a sync starts
    QString handler_, title_;
    QTimer* minuteTimer_ = nullptr;
};

}  // namespace qm
