#pragma once
// The communication engine of the main window: the serial port, the COM list, the receive buffer and frame
// cutting, showing and dispatching frames, sending, request and reply, the bus protocol, the thirteen timers and
// simulation mode. The main window owns one engine and hands it its MainShell; every window sends through it.
//
// The main window's load, in order: construct the engine once its controls exist; setBusStatus;
// loadLinkSettings; the language texts (then Tmr_Timer(6) after every language change); setBusProtocol with
// "ComBusProtocol";
// scanComPorts while IsLoading is on; show itself; startMousePoll; setIntialComPort; startDeviceWatcher;
// startBusTimers. The windows that take received frames register through its frame source while they are open.
// The unload calls shutdown.
// User actions: the COM list's activation calls Cbo_COM_Click, the protocol list's change Cbo_BusProtocol_Change,
// Enter in the settings box Txt_ComSettings_Enter, Tools > Simulation Mode menuToolsSimulationMode_Click, the
// developer's test button Command1_Click.
#include "bus/BusOptions.h"
#include "bus/BusRequester.h"
#include "frame/core/ClassicTimer.h"
#include "frame/core/QmError.h"
#include "link/FrameCutter.h"
#include "link/FrameListeners.h"
#include "link/ReplyPairing.h"
#include "link/Seams.h"
#include "link/SerialPortIo.h"
#include "link/SimulatedCar.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QHash>
#include <QString>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

class DeviceWatcher;

// One frame queued by the script engine's SEND command; SentBy is 1 for the script engine.
struct ScriptTxItem {
    QByteArray TxMsg;
    qint16 SentBy = 0;
};

// Removes one element, moving the rest down; an index outside the list raises 9.
template <class T>
void ArrayRemoveItem(QList<T>& ItemArray, qsizetype ItemElement) {
    if (ItemElement < 0 || ItemElement >= ItemArray.size()) raiseError(err::SubscriptOutOfRange);
    ItemArray.removeAt(ItemElement);
}

class LinkEngine : public QObject, public BusRequester, public FrameSource {
    Q_OBJECT
public:
    // Timer indexes of `Tmr`.
    enum TimerIndex : int {
        TmrIdleAndScript = 0, TmrRxLamp = 1, TmrGaugeHold = 2, TmrGaugeShrink = 3, TmrReplyTimeout = 5,
        TmrBusState = 6, TmrKeepAlive = 7, TmrWait = 8, TmrBattery = 9, TmrMousePoll = 10, TmrSimEcho = 11,
        TmrSimReply = 12, TimerCount = 13
    };

    // The real serial port.
    explicit LinkEngine(MainShell& shell, QObject* parent = nullptr);
    // Any port (tests).
    LinkEngine(MainShell& shell, std::unique_ptr<SerialPortIo> port, QObject* parent = nullptr);
    ~LinkEngine() override;

    // ---- Wiring and the main window's load and unload ----
    // The takers of received frames: the live view, the emulators, the PDC test and the script engine.
    FrameListeners& frameListeners() { return listeners_; }
    FrameSource& frameSource() override { return *this; }
    FrameRegistration addFrameListener(FrameSlot slot, FrameRoute route,
                                       std::function<void(const ReceivedFrame&)> take) override {
        return listeners_.add(slot, std::move(route), std::move(take));
    }
    FrameRegistration addFrameListener(FrameSlot slot, FrameRoute route, FrameListener& listener) override {
        return listeners_.add(slot, std::move(route), listener);
    }
    void showFrame(const QByteArray& frame) override { showMsg(frame); }
    void whenProtocolSet(QObject* context, std::function<void()> onSet) override;
    // The decoding and frame options of the moment: the program's, and whether the K1200 emulator takes frames.
    BusOptions busOptions() const;
    // Reads "ComTimeout" (0 becomes 300 and is saved), "ComBufferDisplayHoldTime",
    // "ComBufferDisplayDelayBeforeSizeReduction" into timers 5, 2 and 3, and "AppTestMode" into SimulationMode.
    void loadLinkSettings();
    // The main window's bus-status view; until one is set, nothing is drawn.
    void setBusStatus(BusStatusListener* view);
    // Status panel 1 shows the ready text (unless it already does).
    void StatusReady();
    // End of the load: timers 0 and 6 run for the life of the window.
    void startBusTimers();
    // After the window is first shown: the mouse poll, timer 10.
    void startMousePoll();
    // Watches the system for serial devices plugged in or removed.
    void startDeviceWatcher();
    // The other starts of this program that are closing; until set, a device one of them holds is named as any
    // other program's.
    void setClosingInstances(ClosingInstances* instances) { closingInstances_ = instances; }
    // The unload: timer 5 off, what still waits in the port logged, and the port closed.
    void shutdown();

    // ---- Serial port and COM list ----
    SerialPortIo& MSComm1() { return *port_; }
    // The device of the open port; empty when none is open.
    QString openDevice() const;
    // The COM list's choice: a port opens, the scan entry scans. `byUser`: the user chose it, and a scan that finds
    // nothing says so.
    void Cbo_COM_Click(bool byUser = false);
    // Tells the user that no serial device is there, in a notice that goes once a port opens.
    void tellNoSerialDevice(const QString& text, const QString& title);
    // Lists the ports whose device is there: those that open, and those that cannot be opened now (held by
    // another program, not allowed to this user), so that choosing one tries again and names the reason.
    void scanComPorts();
    void setComPort(int ComPortNumber);
    void addComPort(int portNumber);
    void removeComPort(int ComPortNumber);
    void setIntialComPort();
    // Enter in `Txt_ComSettings`: the typed settings are applied to the selected port and kept once it opens.
    void Txt_ComSettings_Enter();
    // The system's device events (device type 3 is a port).
    void onDeviceArrival(int deviceType, const QString& deviceName);
    void onDeviceRemoval(int deviceType, const QString& deviceName);
    // Selecting an entry in code acts unless this is set.
    bool PreventCbo_COM_ClickEvent = false;

    // ---- Receive pipeline ----
    void MSComm1_OnComm(int eventCode = comev::Receive);
    // Simulated data (hex text) or, with the mode off, the port's waiting bytes.
    void dataBufferUpdater(const QString& TestDataBuffer = {});
    // Raw bytes of a replayed capture file (ReadingBinaryFile).
    void dataBufferUpdaterFromFile(const QByteArray& fileBytes);
    void showMsg(const QByteArray& msg, bool DoNotLog = false, const QString& Timestamp = {},
                 bool DiscardedData = false);
    void dataBufferDisplayUpdater(int bufferSizeInBytes);
    // The line went quiet or a replay ended: frames still waiting are given up, the complete ones behind them cut
    // and the rest discarded. Does nothing while a piece of data is being handled.
    void resolveDataBuffer();
    // While a replay reads its file, bytes waiting in the buffer wait for its next chunk however long its pauses
    // between chunks take (event turns, the live view's refresh): a replay is no quiet line. Its end resolves them.
    void setReplayReading(bool reading) { replayReading_ = reading; }
    QByteArray DataBuffer() const { return cutter_.bytes(); }
    // Runs `job` once no received piece is being handled: at once when none is, otherwise right after the handling
    // in progress has ended (a window may let events run while a frame is dispatched to it).
    void afterReceiveHandling(std::function<void()> job);
    // Frames cut from the receive buffer since the engine was made (a replay's rate counts them).
    qint64 framesCut() const { return framesCut_; }

    // ---- Dispatch ----
    void parseMsg(const QByteArray& DatagramMsg);
    void clearDevicesSeen();

    // ---- Sending, request and reply ----
    // False when the frame was not sent (empty, or dropped because the bus stayed busy).
    bool comSendTxMsg(const QByteArray& TxMsg, bool SentByScript = false) override;
    // Sends the request and waits for its reply, with retries. The request goes out once the asked device owes
    // nothing; only a frame after its echo can answer it, and a late reply to an earlier request never does (see
    // ReplyPairing).
    QByteArray request(const BusRequest& request) override;
    bool deviceSeen(quint8 address) const override;
    bool simulationMode() const override;
    static bool comIsWantedMsg(const QByteArray& RxMsg, bool TxFilter, quint8 TxFilterAdr, bool RxFilter,
                               quint8 RxFilterAdr);
    // Tests: how long an echo may take before a quiet line counts as one whose interface does not echo
    // (ReplyPairing::kEchoBoundMs): longer for a fake interface whose echo a loaded machine may hold up. Set before
    // the first request.
    void setEchoBoundMs(int ms);
    // Tests: called right after each frame is written to the port, as other work of the program would run then.
    void setAfterWrite(std::function<void(const QByteArray& frame)> afterWrite) { afterWrite_ = std::move(afterWrite); }
    // A pause while events keep running: at least `milliseconds`, ending within about 55 ms after. It ends at once,
    // false, once the program is closing (`stopBusJobs`, `shutdown`), unless a job that runs to its end pauses, or
    // when `goOn` turns false. 0 or less returns at once; above 65535 raises 380.
    bool Wait(int milliseconds, const std::function<bool()>& goOn = {}) override;
    // The reply a request under way waits for: the device asked, and the end of its attempt's wait (the request is
    // sent no more once the program is closing). `awaitedReplyChanged` says when the wait begins and ends.
    struct AwaitedReply {
        quint8 device = 0;
        QDeadlineTimer until;
    };
    std::optional<AwaitedReply> awaitedReply() const { return awaitedReply_; }
    // Frames cut while a request waits, with their places on the line; the oldest first.
    QList<StackedFrame> ReceiveMsgStack;
    QList<QByteArray> receiveMsgStackFrames() const;
    bool ReceiveMsgStackEnabled() const { return collectingDepth_ > 0; }

    // ---- One bus job at a time ----
    BusJob beginBusJob() override { return jobs_.begin(); }
    BusJob tryBusTurn() override { return jobs_.tryTurn(); }
    bool busJobRunning() const override { return jobs_.held(); }
    bool busTurnRunning() const override { return jobs_.turnHeld(); }
    bool portOpen() const override { return port_->isOpen(); }
    void whenBusFree(std::function<void()> callback) override { jobs_.whenFree(std::move(callback)); }
    // The program is closing: the bus job under way ends at its next request, unless it runs to its end, and
    // none starts (BusJobGuard::stopJobs). The script's frames not yet sent stay off the port.
    void stopBusJobs();
    // The job that runs to its end (a coding whose writes have begun), while one holds the bus: how far it has come.
    std::optional<JobStep> jobRunningToEnd() const { return jobs_.runningToEnd(); }
    // `watch` runs whenever that job says how far it has come, and when it ends.
    void watchJobRunningToEnd(std::function<void()> watch) { jobs_.watchRunningToEnd(std::move(watch)); }

    // ---- Bus protocol ----
    void setBusProtocol(int newProtocolSetting);
    void Cbo_BusProtocol_Change(int index);
    void detectBusProtocol(bool fromData, const QByteArray& data);

    // ---- Timers ----
    ClassicTimer& Tmr(int index) { return *timers_.at(index); }
    // One tick; errors go to the caller with "Tmr(<index>)." in front of the source (outside DeveloperMode).
    void Tmr_Timer(int index);

    // ---- Script transmit queue ----
    // The SEND command: one frame, sent by tick 0 at most one per tick, in order. From a stop or the unload on, a
    // script frame stays off the port (also one queued before), and the log says so for each.
    void queueScriptMsg(const QByteArray& frame);
    std::deque<ScriptTxItem> ScriptTxQueue;

    // ---- Simulation ----
    // Tools > Simulation Mode (F9): switches the mode and keeps the choice for the next start.
    void menuToolsSimulationMode_Click();
    // Switches the mode: the check mark, the menu item and the title follow; `store` keeps it as "AppTestMode".
    void setSimulationMode(bool on, bool store);
    // Simulation for the span of a capture replay: switched on when it was off, without storing it, and off again
    // at the end (also when the replay fails).
    class SimulationForReplay {
    public:
        explicit SimulationForReplay(LinkEngine& link);
        ~SimulationForReplay();
        SimulationForReplay(const SimulationForReplay&) = delete;
        SimulationForReplay& operator=(const SimulationForReplay&) = delete;

    private:
        LinkEngine& link_;
        bool switchedOn_;
    };
    void displaySimulationMode();
    // What the simulated car left goes with it: its VIN (unless a detection has shown another since) and its
    // battery voltage in the status bar, and its devices from those heard.
    void forgetSimulatedCar();
    // What answers `request` in simulation mode, as hex text in the form of the line it is sent on: the simulated
    // car's answer, or the request's canned reply where the car has nothing. Empty when nothing answers (also for
    // a reply that has no frame on this line). Being asked, the car is the vehicle: status panel 4 shows its VIN.
    QString simulatedReply(const BusRequest& request);
    void putTestMsginTestRxBuffer(const QByteArray& TestMsg);
    QByteArray EmulateReceive(const QString& EmulatedRxMsg);
    void Command1_Click();
    std::deque<QByteArray> TestRxBuffer;

signals:
    // The bus protocol was set; the message editor, while loaded, reloads its protocol-dependent texts.
    void busProtocolSet(int protocol);
    // A request began or ended waiting for its reply (awaitedReply).
    void awaitedReplyChanged();

public:
    // ---- State of the bus (milliseconds since bytes last arrived, saturating) ----
    qint32 BusIdleTime = 0;
    qint32 BusIdleDisplayTime = 0;
    qint16 BusStatus = 0;  // 1 idle, 2 sleep
    qint32 battVoltMinuteTimer = 0;
    // Frames the script sent whose echoes have not been shown yet, oldest first. An echo is known by its bytes,
    // so the link's own requests in between (protocol detection) neither take nor clear the mark.
    std::deque<QByteArray> ScriptFramesAwaitingEcho;
    static constexpr std::size_t MaxScriptFramesAwaitingEcho = 64;
    // True when `msg` is the echo of a frame the script sent; that frame and any older ones leave the list.
    bool takeScriptEcho(const QByteArray& msg);
    bool IsProcessingComReceiveEvent = false;

    // The shortest settle before a send: "ComIdleTimeBeforeSendms", 0 counting as 20.
    static int idleTimeBeforeSend();

private:
    void init();
    void onTimerTick(int index);
    void tickBody(int index);
    void tickBusState();
    void tickKeepAlive();
    void tickBattery();
    bool backgroundPollSkips() const;
    void pumpTurn();
    void pumpEvents();
    // The program is closing: its pauses end, except those of a job that runs to its end.
    bool pausesEnd() const { return shutDown_ || jobs_.stopped(); }
    // The program is closing (a stop, or the unload), whatever job still runs to its end.
    bool closing() const { return shutDown_ || jobs_.stopping(); }
    // The log line of a frame the close kept from the port.
    static void logNotSentAtClose(const QByteArray& frame);
    // The script frames still queued stay off the port, each logged.
    void dropQueuedScriptFrames();
    bool sendWhenIdle(const QByteArray& TxMsg, bool SentByScript, const std::function<void()>& beforeSending);
    // Waits until `deadline` (its own, so a request nested inside another cannot end the other's wait) for the
    // answer to the request `serial`; every frame that came before the time-out is judged. Ends early, empty, when
    // an answer that could be another question's needs the request sent again.
    QByteArray waitForReply(quint64 serial, QString testRxMsg, const QDeadlineTimer& deadline);
    // Lets the line run until `device` owes no reply to an ended request (that `next`, about to be sent, could take).
    void waitWhileOwed(quint8 device, const BusRequest* next = nullptr);
    // Lets the line run until the pairing accounts for `device` again (within a bound).
    void waitUntilAccounted(quint8 device);
    // Why the last request went unanswered: a late reply still owed to it is waited for first.
    NoAnswer whyUnanswered();
    // The bytes received so far: cut, in the buffer, and waiting in the port or the system.
    qint64 bytesOnLine() const;
    // True while bytes that reached the port, or the system for it, have not been read.
    bool bytesWaiting() const;
    // True when no byte waits unread: none in the receive buffer, the port or the system.
    bool nothingUnread() const;
    // Tells the pairing when nothing waits unread: an overdue echo is then known not to come.
    void noteLineQuiet();
    // Sets the time-out timer's interval from "ComTimeout" and returns the wait of one attempt.
    int replyWait(int replyTimeoutMs);
    void selectComEntry(int index);
    // The COM list's entry of the port; -1 when it is not listed.
    int comIndexOf(int portNumber) const;
    // The first port entry that `fits` (any, when empty), with `openedOnly` one whose port opened when it was last
    // tried; -1 when none does.
    int firstComIndexWhere(const std::function<bool(int)>& fits, bool openedOnly) const;
    // The entry the program opens by itself: the first port that opened when it was last tried, else entry 0 (a
    // device that cannot be opened, named with its reason when chosen, or the scan entry).
    int comIndexToOpen() const;
    // What trying a port as a scan does (opened and closed again) shows of it.
    enum class PortProbe { Absent, Held, Opens };
    // Tries COM<number> and leaves it closed; a device that is there but cannot be opened is kept in heldPorts_
    // with the system's reason.
    PortProbe probeComPort(int number);
    // Tries every listed port but `passOver` afresh, as a scan does: one that cannot be opened now is marked as
    // held, one whose device is no longer there leaves the list. The port number is left as it was.
    void recheckListedPorts(int passOver);
    // The caption of the list's scan entry ("Scan for COM ports").
    QString scanEntryCaption() const;
    void addComPortOnce(int portNumber);
    void openComPort(int ComPortNumber, const QString& settingsText, bool keepSettings);
    void comDataDetected();
    QByteArray comGetRxDataFmComPort(QString testRxMsg);
    // What the cutter does with frames whose last byte has not arrived: they hold the bytes behind them; a reply
    // wait's deadline passes them over for complete frames behind; a quiet line gives them up, discarding the rest.
    enum class HeldFrames { Wait, PassOver, GiveUp };
    // Cuts every frame it can, treating held frames as `held` says. With `findProtocol` the protocol is found from
    // the buffer while it is Auto: only bytes from the bus or a replay say what the bus is.
    void dataBufferParser(HeldFrames held, bool findProtocol);
    QByteArray comGetNextMsgFrmBuffer(bool DoNotRemoveFromBuffer = false, HeldFrames held = HeldFrames::Wait);
    // At a reply wait's deadline and while a device owes a reply: the bytes the port has read in are received and
    // every complete frame in the buffer is cut, past frames still arriving. Not while a piece is being handled.
    void cutWhatArrived();
    // Events run until the bytes the system holds for the port have been read in, and what arrived is cut.
    void takeWhatArrived();
    void receiveBytes(const QByteArray& bytes, bool findProtocol);
    void receiveSimulatedEntry(const QByteArray& entry);
    void showSimulatedReceiveError(const QmError& e);
    void restartLineIdleTimer();
    void onLineIdle();
    void resolveDataBufferNow();
    // At the exit: the bytes still waiting in the port are read and cut and the frames still arriving given up, so
    // the log holds every frame that reached the port. The windows that take frames are closing: they get none.
    void logUnreadAtExit();
    void finishDetectionFromData(int protocol);
    void reportVin(const QString& vin, int protocol);
    void deliverSimulated(int timerIndex);
    void restartCheckForWaitingBytes();
    void parseLeftoverLater();
    // When the bytes just put in the cutter were read, and when those up to `endPosition` were: a frame's place in
    // time on the line, which a late program does not move.
    void noteRead();
    qint64 readTimeOf(qint64 endPosition);

    // ---- A device that went away ----
    // Closes the port whose device failed or vanished and opens the first other listed port that opens now in
    // its place; when none does, the loss shows in the status bar, a device another program holds is chosen in
    // the list, and the device watcher opens the port again when the same device is back. Gives what the user is
    // told of it: what went and what was done. Empty after the first time, so the loss is reported once.
    QString notePortLost();
    static QmError portGoneError(const QString& text);
    // Panel 7 shows the port gone, in place of the bus state, until a port opens.
    void showPortGone();
    // False when the write failed and the frame was not sent: the device has gone, reported once.
    bool writeToPort(const QByteArray& frame);
    // A send needs an open port outside simulation.
    void requireOpenPort() const;

    // ---- A device that a closing start of this program holds ----
    // When a closing start holds COM<number>'s device, it is watched and the port is opened once it has gone;
    // gives what the user is told of it. Nothing when none holds the device.
    std::optional<QString> awaitClosingHolder(int number);
    void closingHolderGone(int number);
    // No longer waited for: another port is opened or the list made anew. Its notice goes.
    void stopAwaitingClosingHolder();
    // The wait has ended: its notice goes, and the toolbar no longer names the port.
    void noLongerAwaitingClosingHolder();

    MainShell& shell_;
    BusStatusListener* status_;
    std::unique_ptr<SerialPortIo> port_;
    FrameListeners listeners_;
    std::array<ClassicTimer*, TimerCount> timers_{};
    DeviceWatcher* watcher_ = nullptr;
    FrameCutter cutter_;
    QTimer* lineIdleTimer_ = nullptr;
    QTimer* afterReceiveTimer_ = nullptr;
    std::vector<std::function<void()>> afterReceive_;
    bool replayReading_ = false;
    bool simulatedBatteryShown_ = false;  // status panel 5 shows the simulated car's battery
    int collectingDepth_ = 0;
    std::optional<AwaitedReply> awaitedReply_;
    std::function<void(const QByteArray&)> afterWrite_;
    int echoBoundMs_ = ReplyPairing::kEchoBoundMs;
    ReplyPairing pairing_{echoBoundMs_};
    std::deque<std::pair<qint64, qint64>> readTimes_;  // the bytes read up to a position, and when
    SimulatedCar car_;
    // A job starts with no reply of an earlier request queued.
    BusJobGuard jobs_{[this] {
        ReceiveMsgStack.clear();
        pairing_.jobStarted();
    }};
    qint64 framesCut_ = 0;
    bool sendingScriptFrame_ = false;
    bool leftoverParsePending_ = false;
    bool waitingBytesCheckPending_ = false;
    bool closing_ = false;
    bool shutDown_ = false;  // the unload has run
    int lostPort_ = 0;      // the port whose device went away, until a port opens
    QString lostDevice_;    // its device path then
    // Listed ports that did not open when last tried (another program holds the device, this user may not open
    // it), with the system's reason, until one opens.
    QHash<int, QString> heldPorts_;
    ClosingInstances* closingInstances_ = nullptr;
    std::unique_ptr<QObject> closingHolder_;  // the watch of the closing start whose device is waited for
    QString closingHolderTold_;               // what its notice says meanwhile
};

}  // namespace qm
