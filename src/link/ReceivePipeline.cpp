// The receive path: the port's event, the receive buffer, frame cutting, showing each frame, and what the
// bus-status view is told on the way.
#include "link/LinkEngine.h"

#include "bus/Decoder.h"
#include "bus/Frame.h"
#include "link/LinkState.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/LogSink.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QScopedValueRollback>

#include <algorithm>
#include <optional>

namespace qm {

namespace {

// How long the exit goes on reading what waits in the port.
constexpr int kExitReadMs = 300;
// How long the exit waits for bytes on their way into the system's queue (an adapter passes on what it holds every
// few milliseconds) once the queue is empty.
constexpr int kExitSettleMs = 20;

// The I/K form for the listeners shown a frame; bytes that have none (a developer's test injection) get none
// here, and the dispatch reports them.
QByteArray ikFormOrNothing(const QByteArray& frame) {
    try {
        return convertFrameForm(frame, FormIK);
    } catch (const QmError&) {
        return {};
    }
}

}  // namespace

void LinkEngine::MSComm1_OnComm(int eventCode) {
    try {
        std::optional<QByteArray> simulated;
        if (app::SimulationMode) {
            eventCode = comev::Receive;
            // An entry is taken only when it can be handled now; otherwise it waits for the next event.
            if (!IsProcessingComReceiveEvent && !TestRxBuffer.empty()) {
                simulated = TestRxBuffer.front();
                TestRxBuffer.pop_front();
            }
        }
        switch (eventCode) {
        case comev::Receive:
            verboseTrace(QStringLiteral("!"));
            verboseTrace(QStringLiteral("! MSComm: Receive event"));
            if (IsProcessingComReceiveEvent) {
                verboseTrace(QStringLiteral("! MSComm: Still processing last Receive Event, ignoring this event..."));
                verboseTrace(QStringLiteral("!"));
            } else if (simulated) {
                receiveSimulatedEntry(*simulated);
            } else {
                dataBufferUpdater();
            }
            break;
        case comev::CtsChange: verboseTrace(QStringLiteral("! MSComm: CTS event - change in the CTS line")); break;
        case comev::DsrChange:
            verboseTrace(QStringLiteral("! MSComm: DSR event - change in the DSR line. DSR changed from 1 to 0"));
            break;
        case comev::CdChange: verboseTrace(QStringLiteral("! MSComm: CD event - change in the CD line")); break;
        case comev::Ring: verboseTrace(QStringLiteral("! MSComm: Ring event - change in the Ring Indicator")); break;
        default: break;
        }
    } catch (const QmError& e) {
        ShowErrorMsgOnce(shell_.shellWidget(), e, QString(), u"MSComm1_OnComm");
    }
    restartCheckForWaitingBytes();
}

void LinkEngine::dataBufferUpdater(const QString& TestDataBuffer) {
    if (IsProcessingComReceiveEvent) return;
    try {
        {
            const QScopedValueRollback processing(IsProcessingComReceiveEvent, true);
            verboseTrace(QStringLiteral("! dataBufferUpdater running..."));
            // In simulation these are the developer's samples, made up like the canned replies.
            receiveBytes(comGetRxDataFmComPort(TestDataBuffer), !app::SimulationMode);
        }
    } catch (const QmError& e) {
        parseLeftoverLater();
        if (!app::SimulationMode) throw e.passedOnBy(u"dataBufferUpdater");
        showSimulatedReceiveError(e);
    }
}

// In simulation the receive path shows its own errors; a port that failed meanwhile has the list scanned anew.
void LinkEngine::showSimulatedReceiveError(const QmError& e) {
    ShowErrorMsgOnce(shell_.shellWidget(), e, QString(), u"dataBufferUpdater");
    if (e.number() == err::errComRead) scanComPorts();
}

void LinkEngine::dataBufferUpdaterFromFile(const QByteArray& fileBytes) {
    if (IsProcessingComReceiveEvent) return;
    chain(u"dataBufferUpdater", [&] {
        const QScopedValueRollback processing(IsProcessingComReceiveEvent, true);
        verboseTrace(QStringLiteral("! dataBufferUpdater running..."));
        receiveBytes(fileBytes, true);
    });
}

void LinkEngine::afterReceiveHandling(std::function<void()> job) {
    if (!IsProcessingComReceiveEvent) {
        job();
        return;
    }
    afterReceive_.push_back(std::move(job));
    if (!afterReceiveTimer_) {
        // Looked at between event turns: the handling that holds the guard is further down the stack.
        afterReceiveTimer_ = new QTimer(this);
        afterReceiveTimer_->setInterval(10);
        connect(afterReceiveTimer_, &QTimer::timeout, this, [this] {
            if (IsProcessingComReceiveEvent) return;
            afterReceiveTimer_->stop();
            const std::vector<std::function<void()>> jobs = std::exchange(afterReceive_, {});
            for (const auto& job : jobs) job();
        });
    }
    afterReceiveTimer_->start();
}

// What the program makes up in simulation (an echo, a canned reply) arrives whole and is cut on its own: bytes of
// the line or of a replay that wait in the buffer for the rest of their frame step aside meanwhile, so a made-up
// frame never lands inside a real one. It never finds the protocol either: it says nothing about the bus.
void LinkEngine::receiveSimulatedEntry(const QByteArray& entry) {
    std::optional<QmError> failed;
    FrameCutter waiting;
    std::swap(waiting, cutter_);
    try {
        const QScopedValueRollback processing(IsProcessingComReceiveEvent, true);
        const LogLineBatch oneWrite;
        verboseTrace(QStringLiteral("! dataBufferUpdater running..."));
        cutter_.append(comGetRxDataFmComPort(BytesToHex(entry)));
        verboseTrace([&] { return QStringLiteral("! DataBuffer updated, now %1 bytes").arg(cutter_.size()); });
        dataBufferParser(HeldFrames::GiveUp, false);
    } catch (const QmError& e) {
        failed = e;
    }
    // An error ends the handling of one frame; the rest of the entry is the next to be delivered.
    const QByteArray rest = cutter_.bytes();
    std::swap(waiting, cutter_);
    if (!rest.isEmpty()) {
        TestRxBuffer.push_front(rest);
        Tmr(TmrSimEcho).setEnabled(true);
    }
    if (failed) showSimulatedReceiveError(*failed);
}

// An error ends the handling of one piece of data; frames behind the failed one are cut in a later turn
// rather than waiting for the next bytes to arrive.
void LinkEngine::parseLeftoverLater() {
    if (leftoverParsePending_ || cutter_.size() == 0) return;
    leftoverParsePending_ = true;
    QMetaObject::invokeMethod(
        this, [this] {
            leftoverParsePending_ = false;
            if (IsProcessingComReceiveEvent || cutter_.size() == 0) return;
            try {
                const QScopedValueRollback processing(IsProcessingComReceiveEvent, true);
                const LogLineBatch oneWrite;
                dataBufferParser(HeldFrames::Wait, !app::SimulationMode);
            } catch (const QmError& e) {
                parseLeftoverLater();
                ShowErrorMsgOnce(shell_.shellWidget(), e.passedOnBy(u"dataBufferUpdater"), QString(),
                                 u"MSComm1_OnComm");
            }
        },
        Qt::QueuedConnection);
}

// Bytes that came while the handling ran (the port raises no event meanwhile), or that one turn's bounded read
// left in the port, get their own event. One check waits at a time: every event ignored during a long handling
// would otherwise queue its own, each queueing itself again at every event run, so the cost of a frame would
// grow with the backlog.
void LinkEngine::restartCheckForWaitingBytes() {
    if (app::SimulationMode || waitingBytesCheckPending_ || port_->bytesAvailable() <= 0) return;
    waitingBytesCheckPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] {
            waitingBytesCheckPending_ = false;
            if (port_->bytesAvailable() > 0) MSComm1_OnComm(comev::Receive);
        },
        Qt::QueuedConnection);
}

void LinkEngine::receiveBytes(const QByteArray& bytes, bool findProtocol) {
    const LogLineBatch oneWrite;  // the log lines of every frame cut from these bytes
    cutter_.append(bytes);
    noteRead();
    verboseTrace([&] { return QStringLiteral("! DataBuffer updated, now %1 bytes").arg(cutter_.size()); });
    try {
        dataBufferParser(HeldFrames::Wait, findProtocol);
    } catch (...) {
        restartLineIdleTimer();
        throw;
    }
    restartLineIdleTimer();
}

// Counted from the end of handling the last bytes, so a long handling never passes for a quiet line.
void LinkEngine::restartLineIdleTimer() {
    if (!lineIdleTimer_) {
        lineIdleTimer_ = new QTimer(this);
        lineIdleTimer_->setSingleShot(true);
        lineIdleTimer_->setInterval(kLineIdleResolveMs);
        connect(lineIdleTimer_, &QTimer::timeout, this, [this] { onLineIdle(); });
    }
    if (cutter_.size() > 0) {
        lineIdleTimer_->start();
    } else {
        lineIdleTimer_->stop();
    }
}

void LinkEngine::onLineIdle() {
    if (cutter_.size() == 0) return;
    // Still handling, or bytes wait in the port: the line is not quiet yet.
    if (IsProcessingComReceiveEvent || replayReading_ || (!app::SimulationMode && port_->bytesAvailable() > 0)) {
        lineIdleTimer_->start();
        return;
    }
    try {
        resolveDataBufferNow();
    } catch (const QmError& e) {
        ShowErrorMsgOnce(shell_.shellWidget(), e.passedOnBy(u"dataBufferUpdater"), QString(), u"MSComm1_OnComm");
    }
}

void LinkEngine::resolveDataBuffer() {
    // While a piece is being handled the idle timer resolves the buffer once the handling ends.
    if (IsProcessingComReceiveEvent || cutter_.size() == 0) return;
    chain(u"dataBufferUpdater", [&] { resolveDataBufferNow(); });
}

// An error ends the handling of one frame; what is left is resolved once the line has been quiet again.
void LinkEngine::resolveDataBufferNow() {
    if (lineIdleTimer_) lineIdleTimer_->stop();
    try {
        const QScopedValueRollback processing(IsProcessingComReceiveEvent, true);
        dataBufferParser(HeldFrames::GiveUp, !app::SimulationMode);
    } catch (...) {
        restartLineIdleTimer();
        throw;
    }
}

void LinkEngine::noteRead() {
    if (app::SimulationMode) return;
    readTimes_.push_back({cutter_.position() + cutter_.size(), pairing_.now()});
    // Pieces whose bytes have all been cut say nothing more.
    while (readTimes_.size() > 1 && readTimes_.front().first <= cutter_.position()) readTimes_.pop_front();
}

qint64 LinkEngine::readTimeOf(qint64 endPosition) {
    while (!readTimes_.empty() && readTimes_.front().first < endPosition) readTimes_.pop_front();
    // Made-up bytes (simulation) were read just now.
    return readTimes_.empty() ? pairing_.now() : readTimes_.front().second;
}

void LinkEngine::takeWhatArrived() {
    constexpr int kTurnsAtMost = 20;  // a line that never pauses must not hold the caller
    pumpEvents();
    cutWhatArrived();
    for (int turn = 0; turn < kTurnsAtMost && bytesWaiting() && !IsProcessingComReceiveEvent; ++turn) {
        // What the system holds reaches the port through the port's own event.
        pumpEvents();
        cutWhatArrived();
    }
}

void LinkEngine::logUnreadAtExit() {
    if (app::SimulationMode || IsProcessingComReceiveEvent || !port_->isOpen()) return;
    const QScopedValueRollback processing(IsProcessingComReceiveEvent, true);
    const QScopedValueRollback closing(closing_, true);
    // A bus that keeps talking does not hold up the exit.
    const QDeadlineTimer deadline(kExitReadMs);
    chain(u"dataBufferUpdater", [&] {
        for (;;) {
            QByteArray bytes;
            try {
                bytes = port_->readAll();
                // Then what the system still holds for the port: no event of the port will come for it.
                if (bytes.isEmpty() && !deadline.hasExpired() &&
                    port_->takeInHeld(int(std::min<qint64>(kExitSettleMs, deadline.remainingTime()))))
                    bytes = port_->readAll();
            } catch (const QmError&) {
                break;  // the device went away: nothing more to read
            }
            if (bytes.isEmpty()) break;
            const LogLineBatch oneWrite;
            cutter_.append(bytes);
            noteRead();
            dataBufferParser(HeldFrames::Wait, false);
            if (deadline.hasExpired()) break;
        }
        const LogLineBatch oneWrite;
        dataBufferParser(HeldFrames::GiveUp, false);
        if (const qint64 left = port_->bytesAvailable(); left > 0)
            WriteLogFile(QStringLiteral("! WARNING: %1 bytes left unread in COM%2 at the exit")
                             .arg(left)
                             .arg(port_->commPort()));
    });
}

void LinkEngine::cutWhatArrived() {
    if (IsProcessingComReceiveEvent || app::SimulationMode || !port_->isOpen()) return;
    // Everything the port holds now, read in bounded pieces; bytes arriving meanwhile wait.
    for (qint64 waiting = port_->bytesAvailable(); waiting > 0 && !IsProcessingComReceiveEvent;) {
        const qint64 before = cutter_.position() + cutter_.size();
        dataBufferUpdater();
        const qint64 read = cutter_.position() + cutter_.size() - before;
        if (read <= 0) break;
        waiting -= read;
    }
    if (cutter_.size() == 0 || IsProcessingComReceiveEvent) return;
    chain(u"dataBufferUpdater", [&] {
        const QScopedValueRollback processing(IsProcessingComReceiveEvent, true);
        const LogLineBatch oneWrite;
        dataBufferParser(HeldFrames::PassOver, false);
    });
    restartLineIdleTimer();
}

QByteArray LinkEngine::comGetRxDataFmComPort(QString testRxMsg) {
    try {
        comDataDetected();
        status_->showActivity(BusStatusListener::Activity::Receiving);
        QByteArray bytes = port_->readAll();
        if (app::SimulationMode) {
            bytes = HexToBytes(testRxMsg.trimmed());
            testRxMsg.clear();
        }
        verboseTrace([&] {
            return QStringLiteral("! Data in COM%1 port, %2 bytes retrieved: [%3]")
                .arg(port_->commPort())
                .arg(bytes.size())
                .arg(BytesToHex(bytes));
        });
        return bytes;
    } catch (const QmError& e) {
        if (e.number() != comerr::ReadFailed) throw e.passedOnBy(u"comGetRxDataFmComPort");
        const QString gone = notePortLost();
        if (gone.isEmpty()) return {};  // reported already
        throw QmError(err::errComRead, LoadResString(10014) + QLatin1Char(' ') + gone, app::AppTitle);
    }
}

void LinkEngine::comDataDetected() {
    BusIdleTime = 0;
    BusIdleDisplayTime = 0;
    status_->showBusBusy();
    Tmr(TmrRxLamp).setEnabled(true);
    Tmr(TmrKeepAlive).setEnabled(false);
    Tmr(TmrKeepAlive).setEnabled(true);
}

void LinkEngine::dataBufferParser(HeldFrames held, bool findProtocol) {
    const bool lineIdle = held == HeldFrames::GiveUp;
    // The step for an error's description; texts are made only when an error needs them.
    const char16_t* state = u"";
    qsizetype lastLength = 0;
    const auto withState = [&] {
        return QStringLiteral("\r\n State=") +
               (state ? QString::fromUtf16(state) : QStringLiteral("Looping, datagram length=%1").arg(lastLength));
    };
    // The frames of one piece of data are dispatched as one batch.
    const FrameListeners::Batch batch(listeners_);
    chain(u"dataBufferParser", withState, [&] {
        if (findProtocol && app::BusProtocol == app::ProtocolAuto) detectBusProtocol(true, cutter_.bytes());
        for (;;) {
            state = u"calling dataBufferDisplayUpdater";
            dataBufferDisplayUpdater(cutter_.size());
            state = u"calling comGetNextMsgFrmBuffer";
            const QByteArray frame = comGetNextMsgFrmBuffer(false, held);
            if (frame.isEmpty()) {
                if (lineIdle) dataBufferDisplayUpdater(cutter_.size());  // the rest went as discarded
                state = u"no valid msg, will exit loop";
                verboseTrace([&] {
                    return QStringLiteral("! Current DataBuffer content: [") + BytesToHex(cutter_.bytes()) +
                           QLatin1Char(']');
                });
                verboseTrace(
                    QStringLiteral("! DataBuffer contains no more valid msgs, exiting dataBufferParser loop..."));
                break;
            }
            ++framesCut_;
            state = u"some valid msg, calling showMsg";
            showMsg(frame);
            state = u"calling parseMsg";
            parseMsg(frame);
            verboseTrace([&] {  // the whole buffer as hex text, per frame: only when it is logged
                return QStringLiteral("! DataBuffer now holds %1 bytes: [%2]")
                    .arg(cutter_.size())
                    .arg(BytesToHex(cutter_.bytes()));
            });
            state = nullptr;  // "Looping" with the frame's length
            lastLength = frame.size();
        }
    });
}

QByteArray LinkEngine::comGetNextMsgFrmBuffer(bool DoNotRemoveFromBuffer, HeldFrames held) {
    const bool lineIdle = held == HeldFrames::GiveUp;
    const int protocol = app::BusProtocol;
    const bool dbus = protocol == app::ProtocolDBus;
    const char16_t* state = u"start of loop, i=1";  // the step for an error's description
    const auto stateAndBuffer = [&] {
        const QByteArray buffer = cutter_.bytes();
        return QStringLiteral("\r\n state=%1 bufferLen=%2").arg(QString::fromUtf16(state)).arg(buffer.size()) +
               HexMsgSuffix(buffer);
    };
    return chain(u"comGetNextMsgFrmBuffer", stateAndBuffer, [&]() -> QByteArray {
        verboseTrace(QStringLiteral("! Looking for next valid datagram frame in DataBuffer..."));
        const int shortest = dbus ? 4 : 5;
        if (cutter_.size() < shortest && !lineIdle) {  // a quiet line discards even a few bytes
            verboseTrace([&] {
                return QStringLiteral(
                           "! Not enough data in DataBuffer (%1 bytes needed; only %2 bytes in buffer), "
                           "exiting...")
                    .arg(shortest)
                    .arg(cutter_.size());
            });
            return {};
        }
        if (DoNotRemoveFromBuffer) return peekFrame(cutter_.bytes(), protocol, app::DeveloperMode);

        // A quiet line gives up the frames still waiting; what no frame follows is discarded.
        FrameCutter::Cut cut = held == HeldFrames::GiveUp     ? cutter_.resolveNext(protocol, app::DeveloperMode)
                               : held == HeldFrames::PassOver ? cutter_.nextPassingHeld(protocol, app::DeveloperMode)
                                                              : cutter_.next(protocol, app::DeveloperMode);
        if (cut.frame.isEmpty()) {
            // Bytes that can no longer start a frame go once the buffer grows past its bound.
            state = u"discarding bytes";
            const QByteArray dropped = lineIdle ? cut.skipped : cutter_.trimDeadPrefix(protocol, app::DeveloperMode);
            if (!dropped.isEmpty()) {
                verboseTrace([&] {
                    return QStringLiteral("! WARNING: Discarding %1 bytes: [%2]")
                        .arg(dropped.size())
                        .arg(BytesToHex(dropped));
                });
                showMsg(dropped, false, {}, true);
            }
            verboseTrace(QStringLiteral("! No valid msg found."));
            return {};
        }
        verboseTrace(
            [&] { return QStringLiteral("! Possible msg found: [") + BytesToHex(cut.frame) + QLatin1Char(']'); });
        if (!cut.skipped.isEmpty()) {
            state = u"discarding bytes";
            verboseTrace([&] {
                return QStringLiteral("! WARNING: Discarding %1 bytes: [%2]")
                    .arg(cut.skipped.size())
                    .arg(BytesToHex(cut.skipped));
            });
            showMsg(cut.skipped, false, {}, true);
        }
        state = u"valid msg found";
        verboseTrace([&] { return QStringLiteral("! Valid msg found: [") + BytesToHex(cut.frame) + QLatin1Char(']'); });
        // Its place on the line: an echo, or the reply a device owed, is known as it is cut.
        const bool pairing = !pairing_.idle();
        const bool follows = pairing_.follows(quint8(cut.frame[0]));
        StackedFrame placed = pairing_.heard(cut.frame, follows ? ikFormOrNothing(cut.frame) : QByteArray(),
                                             cutter_.position(), pairing && nothingUnread(),
                                             readTimeOf(cutter_.position()));
        if (ReceiveMsgStackEnabled()) {
            state = u"popping into ReceiveMsgStack";
            verboseTrace([&] {
                return QStringLiteral("! Popping valid msg into ReceiveMsgStack: [") + BytesToHex(cut.frame) +
                       QLatin1Char(']');
            });
            ReceiveMsgStack.append(std::move(placed));
        }
        state = u"returning msg";
        return std::move(cut.frame);
    });
}

void LinkEngine::showMsg(const QByteArray& msg, bool DoNotLog, const QString& Timestamp, bool DiscardedData) {
    if (msg.isEmpty()) return;
    chainWithMessage(u"showMsg", msg, [&] {
        verboseTrace([&] {
            return (DiscardedData ? QStringLiteral("! Displaying discarded data: [")
                                  : QStringLiteral("! Displaying msg: [")) +
                   BytesToHex(msg) + QLatin1Char(']');
        });
        if (!DoNotLog) WriteFrameToLogFile(msg);
        const QString decoded =
            DiscardedData ? QStringLiteral("! WARNING: Discarded %1 bytes: [%2]").arg(msg.size()).arg(BytesToHex(msg))
                          : describeMessage(msg, busOptions());
        if (!DoNotLog) WriteLogFile(decoded);
        if (listeners_.isActive(FrameSlot::LiveView)) {
            const QString stamp = Timestamp.isEmpty() ? TimestampMs() : Timestamp;
            ReceivedFrame shown;
            shown.received = msg;
            if (!DiscardedData) shown.ik = ikFormOrNothing(msg);
            shown.time = stamp;
            shown.decoded = decoded;
            shown.kind = DiscardedData ? qmItemDiscarded : qmItemMessage;
            if (!DiscardedData && listeners_.isActive(FrameSlot::ScriptEngine) && takeScriptEcho(msg))
                shown.kind += qmItemSentByScript;
            listeners_.deliver(FrameStage::Shown, shown);
        }
        status_->frameShown();
    });
}

bool LinkEngine::takeScriptEcho(const QByteArray& msg) {
    const auto it = std::find(ScriptFramesAwaitingEcho.begin(), ScriptFramesAwaitingEcho.end(), msg);
    if (it == ScriptFramesAwaitingEcho.end()) return false;
    // Echoes come back in sending order: older frames still listed lost theirs.
    ScriptFramesAwaitingEcho.erase(ScriptFramesAwaitingEcho.begin(), std::next(it));
    return true;
}

void LinkEngine::dataBufferDisplayUpdater(int bufferSizeInBytes) {
    chain(u"dataBufferDisplayUpdater", [&] {
        if (bufferSizeInBytes <= 0) {
            Tmr(TmrGaugeHold).setEnabled(true);
            return;
        }
        if (status_->showBufferFill(bufferSizeInBytes)) Tmr(TmrGaugeShrink).setEnabled(true);
        Tmr(TmrGaugeHold).setEnabled(false);
    });
}

}  // namespace qm
