// Sending a frame when the bus is idle, one request with its reply, and the pause that keeps events running.
#include "link/LinkEngine.h"

#include "bus/Frame.h"
#include "link/LinkState.h"
#include "frame/core/ByteText.h"
#include "frame/core/LogSink.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <algorithm>
#include <optional>
#include <utility>

namespace qm {

namespace {
constexpr int kIdleChecks = 10;
constexpr int kIdleCheckPause = 100;
constexpr int kLongestPause = 65535;
constexpr int kSimulatedDeliveryGraceMs = 2000;

// The trace line of a frame the reply wait removes, up to its hex text.
QString droppedLine(ReplyPairing::Verdict verdict) {
    using Verdict = ReplyPairing::Verdict;
    switch (verdict) {
    case Verdict::LateReply:
        return QStringLiteral("! Late reply to an earlier request; ignoring and removing from ReceiveMsgStack: [");
    case Verdict::OtherShape:
        return QStringLiteral("! Not the shape of the wanted reply; ignoring and removing from ReceiveMsgStack: [");
    case Verdict::Ambiguous:
        return QStringLiteral("! Could be the reply to another question; not taken unless confirmed: [");
    case Verdict::TooLate:
        return QStringLiteral("! Reply later than the program accepts; nothing taken from it: [");
    case Verdict::BeforeRequest:
        return QStringLiteral("! Msg from before the request's echo; removing from ReceiveMsgStack: [");
    default: return QStringLiteral("! Not a wanted msg; ignoring and removing from ReceiveMsgStack: [");
    }
}
}  // namespace

int LinkEngine::idleTimeBeforeSend() { return int(keys::ComIdleTimeBeforeSendms.read()); }

bool LinkEngine::comSendTxMsg(const QByteArray& TxMsg, bool SentByScript) {
    return sendWhenIdle(TxMsg, SentByScript, {});
}

// `beforeSending` runs once the bus is found idle, right before the frame goes out.
bool LinkEngine::sendWhenIdle(const QByteArray& TxMsg, bool SentByScript,
                              const std::function<void()>& beforeSending) {
    if (TxMsg.isEmpty()) return false;
    return chainWithMessage(u"comSendTxMsg", TxMsg, [&] {
        requireOpenPort();
        status_->showActivity(BusStatusListener::Activity::Sending);
        const int idle = idleTimeBeforeSend();
        bool idleFound = false, sent = false;
        for (int check = 0; check < kIdleChecks && !idleFound; ++check) {
            if (BusIdleTime >= idle) {
                idleFound = true;
                if (beforeSending) beforeSending();
                verboseTrace([&] {
                    return QStringLiteral("! Sending msg out COM%1 port: [%2]")
                        .arg(port_->commPort())
                        .arg(BytesToHex(TxMsg));
                });
                if (SentByScript) {
                    ScriptFramesAwaitingEcho.push_back(TxMsg);
                    if (ScriptFramesAwaitingEcho.size() > MaxScriptFramesAwaitingEcho)
                        ScriptFramesAwaitingEcho.pop_front();
                }
                sent = app::SimulationMode || writeToPort(TxMsg);
            } else if (!Wait(kIdleCheckPause)) {
                break;  // the program is closing
            }
        }
        // Callers expect no error for a busy bus, but the drop must not pass unnoticed.
        if (!idleFound && pausesEnd())
            logNotSentAtClose(TxMsg);
        else if (!idleFound)
            WriteLogFile(QStringLiteral("! WARNING: bus busy, frame dropped: [") + BytesToHex(TxMsg) + u']');
        StatusReady();
        if (app::SimulationMode) {
            putTestMsginTestRxBuffer(TxMsg);
            if (Tmr(TmrSimEcho).interval() != 20) Tmr(TmrSimEcho).setInterval(20);
            Tmr(TmrSimEcho).setEnabled(true);
        }
        return sent;
    });
}

QByteArray LinkEngine::request(const BusRequest& r) {
    return chain(u"comSendTxGetRx", [&] {
        jobs_.checkNotStopped();
        // A canned reply would answer whichever protocol is asked first: simulation finds no protocol. Without a
        // port the request itself says so.
        if (app::BusProtocol == app::ProtocolAuto && !app::SimulationMode && port_->isOpen())
            detectBusProtocol(false, {});
        const qint64 retries = keys::ComRetries.read();
        QString canned = simulatedReply(r);
        verboseTrace([&] {
            return QStringLiteral("! Entered comSendTxGetRx with msg to send: [") +
                   BytesToHex(buildSerialPacket(r.sender, r.receiver, r.data, app::BusProtocol)) + u']';
        });

        QByteArray reply;
        bool accepted = false;
        {
            // Received frames are collected for as long as any request runs: a nested request's end leaves the
            // collection on for the one it interrupted.
            const QScopedValueRollback collecting(collectingDepth_, collectingDepth_ + 1);
            quint64 serial = pairing_.begin(r, app::SimulationMode, replyWait(r.replyTimeoutMs));
            const auto ended = qScopeGuard([&] { pairing_.end(serial); });
            // A late reply the device still owes to an earlier request comes before this request's echo.
            waitWhileOwed(r.receiver, &r);
            for (qint64 n = 0;; ++n) {
                // A stop of the jobs lets the attempt under way finish, and no other.
                jobs_.checkNotStopped();
                verboseTrace([&] {
                    return n == 0 ? QStringLiteral("! comSendTxGetRx Attempt #0") + QChar(0x2026)
                                  : QStringLiteral("! comSendTxGetRx Retry #%1").arg(n) + QChar(0x2026);
                });
                verboseTrace(QStringLiteral("! Enabling ReceiveMsgStack..."));
                const QByteArray lineFrame = buildSerialPacket(r.sender, r.receiver, r.data, app::BusProtocol);
                const int waitMs = pairing_.replyWait(serial);
                qint64 linePosition = 0, writtenAt = 0;
                // The device's time to answer counts from the write, whatever the program does right after it.
                std::optional<QDeadlineTimer> deadline;
                const bool sent = sendWhenIdle(lineFrame, false, [&] {
                    linePosition = bytesOnLine();
                    writtenAt = pairing_.now();
                    deadline.emplace(waitMs, Qt::PreciseTimer);
                });
                if (sent) pairing_.attemptSent(serial, lineFrame, linePosition, writtenAt);
                if (!deadline) deadline.emplace(waitMs, Qt::PreciseTimer);
                {
                    // A request nested in this one's wait gives the wait back to it when it ends.
                    const std::optional<AwaitedReply> outer =
                        std::exchange(awaitedReply_, AwaitedReply{r.receiver, *deadline});
                    const auto restore = qScopeGuard([&] { awaitedReply_ = outer; });
                    emit awaitedReplyChanged();
                    reply = waitForReply(serial, canned, *deadline);
                }
                emit awaitedReplyChanged();
                canned.clear();  // the canned reply comes once per request, never for its retries
                if (!reply.isEmpty()) {
                    const int commandPos = app::BusProtocol == app::ProtocolDBus ? 3 : 4;
                    accepted = !r.replyCommand ||
                               (reply.size() >= commandPos && quint8(reply[commandPos - 1]) == *r.replyCommand);
                    if (accepted) {
                        pairing_.answered(serial, convertFrameForm(reply, FormIK));
                        break;
                    }
                }
                const ReplyPairing::Next next = pairing_.unanswered(serial, int(std::min<qint64>(retries, 0x7FFF)));
                if (next == ReplyPairing::Next::GiveUp) break;
                if (next == ReplyPairing::Next::WaitThenAskAgain) {
                    // The device's answers could not be told apart: once it is accounted for again, the line
                    // decides afresh.
                    pairing_.end(serial);
                    waitUntilAccounted(r.receiver);
                    serial = pairing_.begin(r, app::SimulationMode, replyWait(r.replyTimeoutMs), true);
                }
            }
            verboseTrace(QStringLiteral("! Disabling ReceiveMsgStack (timeout)..."));
        }

        QByteArray result;
        if (accepted) {
            verboseTrace([&] {
                return QStringLiteral("! Wanted msg found, exiting comSendTxGetRx with: [") + BytesToHex(reply) + u']';
            });
            result = convertFrameForm(reply, FormIK);
        } else {
            verboseTrace(QStringLiteral("! Too many retries in comSendTxGetRx!"));
            verboseTrace(QStringLiteral("! Exiting comSendTxGetRx with no data..."));
        }
        StatusReady();
        return result;
    });
}

void LinkEngine::waitWhileOwed(quint8 device, const BusRequest* next) {
    if (app::SimulationMode || !pairing_.owes(device, true, next)) return;
    for (bool first = true;; first = false) {
        // The line as it stands: a late reply that reached the port settles what is owed.
        takeWhatArrived();
        noteLineQuiet();
        if (!pairing_.owes(device, bytesWaiting(), next)) return;
        // A stop of the jobs does not wait out a late device.
        jobs_.checkNotStopped();
        if (first) {
            verboseTrace([&] {
                return QStringLiteral("! Waiting for the late reply device %1 still owes...").arg(ByteHex(device));
            });
        }
        pumpTurn();
    }
}

void LinkEngine::waitUntilAccounted(quint8 device) {
    verboseTrace([&] {
        return QStringLiteral("! Waiting until device %1 is quiet and owes nothing, to ask again...")
            .arg(ByteHex(device));
    });
    // A device that never falls quiet is asked again all the same once this passes.
    const QDeadlineTimer bound(ReplyPairing::kAccountedBoundMs);
    for (;;) {
        takeWhatArrived();
        noteLineQuiet();
        if (pairing_.accountsFor(device, bytesWaiting()) || bound.hasExpired()) return;
        jobs_.checkNotStopped();
        pumpTurn();
    }
}

NoAnswer LinkEngine::whyUnanswered() {
    const auto last = pairing_.lastUnanswered();
    if (app::SimulationMode || !last) return {};
    // A late reply still owed to it says the device answered after all.
    waitWhileOwed(last->device);
    return pairing_.lastUnanswered()->answer;
}

bool LinkEngine::bytesWaiting() const { return !app::SimulationMode && port_->isOpen() && port_->bytesAvailable() > 0; }

bool LinkEngine::nothingUnread() const { return cutter_.size() == 0 && !bytesWaiting(); }

void LinkEngine::noteLineQuiet() {
    if (!app::SimulationMode && !IsProcessingComReceiveEvent && nothingUnread()) pairing_.lineQuiet();
}

qint64 LinkEngine::bytesOnLine() const {
    const qint64 waiting = !app::SimulationMode && port_->isOpen() ? port_->bytesAvailable() : 0;
    return cutter_.position() + cutter_.size() + waiting;
}

QList<QByteArray> LinkEngine::receiveMsgStackFrames() const {
    QList<QByteArray> frames;
    frames.reserve(ReceiveMsgStack.size());
    for (const StackedFrame& f : ReceiveMsgStack) frames.append(f.frame);
    return frames;
}

void LinkEngine::setEchoBoundMs(int ms) {
    echoBoundMs_ = ms;
    pairing_ = ReplyPairing(ms);
}

int LinkEngine::replyWait(int replyTimeoutMs) {
    Tmr(TmrReplyTimeout).setInterval(int(keys::ComTimeout.read()));
    return replyTimeoutMs > 0 ? replyTimeoutMs : Tmr(TmrReplyTimeout).interval();
}

QByteArray LinkEngine::waitForReply(quint64 serial, QString testRxMsg, const QDeadlineTimer& deadline) {
    using Verdict = ReplyPairing::Verdict;
    return chain(u"comGetRxData", [&] {
        verboseTrace(QStringLiteral("! Entered comGetRxData, enabling ComTimeout timer"));
        verboseTrace(QStringLiteral("! Waiting for wanted msg..."));
        // Frames left at the front for a request this one interrupted; they are not judged again.
        qsizetype left = 0;
        // The simulated car's echo and reply come on timers: a loaded machine may run them late, but they are on
        // the line before the deadline, so the wait lasts until they have been delivered (within a bound, in case
        // this wait runs inside the handling that would take them).
        const QDeadlineTimer simulatedDeliveryBound(pairing_.replyWait(serial) + kSimulatedDeliveryGraceMs);
        // A frame whose place is not known at the deadline is known once its echo is cut or the line is quiet;
        // this bounds that wait in case the line never is, and the wait for an echo not read by the deadline.
        std::optional<QDeadlineTimer> placeBound;
        // The device's time counts from the write, and lasts as long from when the attempt's echo was read: a
        // program or an interface that passes the bytes on late gives the device no less time.
        const auto echoCameLate = [&] {
            if (app::SimulationMode) return false;
            if (const std::optional<qint64> delay = pairing_.echoDelay(serial)) return !(deadline + *delay).hasExpired();
            if (!placeBound) placeBound.emplace(echoBoundMs_ + kLineIdleResolveMs);
            return !placeBound->hasExpired();
        };
        // The answer from a device seen late or copying, if no other frame comes in this attempt's wait.
        QByteArray tentative;
        const auto found = [](const QByteArray& answer) {
            verboseTrace([&] {
                return QStringLiteral("! Wanted msg found, exiting comGetRxData with: [") + BytesToHex(answer) + u']';
            });
            return answer;
        };
        // Ends the wait empty: the request is sent again to confirm an answer that could be another question's.
        const auto confirm = [] {
            verboseTrace(QStringLiteral("! Sending the request again to confirm its answer..."));
            return QByteArray();
        };
        for (;;) {
            if (app::SimulationMode && !testRxMsg.trimmed().isEmpty()) {
                putTestMsginTestRxBuffer(HexToBytes(testRxMsg.trimmed()));
                testRxMsg.clear();
                if (!TestRxBuffer.empty()) Tmr(TmrSimReply).setEnabled(true);
            }
            const bool simulatedPending =
                app::SimulationMode && !TestRxBuffer.empty() && !simulatedDeliveryBound.hasExpired();
            // A tentative answer is decided only once the device's own answer to its attempt could have come.
            const std::optional<qint64> decidedAt = pairing_.tentativeDecidedAt(serial);
            const bool tentativeWaits = decidedAt && pairing_.now() < *decidedAt;
            // Bytes that came before the time-out are still received and judged in the turn that notices it.
            const bool lastTurn = deadline.hasExpired() && !simulatedPending && !echoCameLate() && !tentativeWaits;
            status_->showActivity(BusStatusListener::Activity::WaitingForReply);
            if (lastTurn) {
                // Every byte that reached the port before the deadline, and a frame behind bytes that may still
                // start a longer one (a noise byte on the D-Bus), is cut now.
                takeWhatArrived();
            } else {
                pumpTurn();
            }
            noteLineQuiet();
            bool undecided = false;
            left = std::min(left, ReceiveMsgStack.size());
            while (left < ReceiveMsgStack.size()) {
                const StackedFrame frame = ReceiveMsgStack.at(left);
                verboseTrace([&] {
                    return QStringLiteral("! %1 msgs in ReceiveMsgStack, evaluating msg %2: [%3]")
                        .arg(ReceiveMsgStack.size())
                        .arg(left + 1)
                        .arg(BytesToHex(frame.frame));
                });
                const Verdict verdict = pairing_.judge(frame, convertFrameForm(frame.frame, FormIK), serial);
                if (verdict == Verdict::Undecided) {
                    // Its request's echo has not come yet: it and what follows wait for it, in their order.
                    verboseTrace([&] {
                        return QStringLiteral("! Msg before the request's echo may still come; waiting: [") +
                               BytesToHex(frame.frame) + u']';
                    });
                    undecided = true;
                    break;
                }
                if (verdict == Verdict::ForOtherRequest) {
                    verboseTrace([&] {
                        return QStringLiteral("! Msg for the request this one interrupted; leaving it in "
                                              "ReceiveMsgStack: [") + BytesToHex(frame.frame) + u']';
                    });
                    ++left;
                    continue;
                }
                ArrayRemoveItem(ReceiveMsgStack, left);
                if (verdict == Verdict::Tentative) {
                    verboseTrace([&] {
                        return QStringLiteral("! Taken at the end of the wait unless another msg comes: [") +
                               BytesToHex(frame.frame) + u']';
                    });
                    tentative = frame.frame;
                    continue;
                }
                if (verdict == Verdict::Reply) return found(frame.frame);
                verboseTrace([&] { return droppedLine(verdict) + BytesToHex(frame.frame) + u']'; });
                // Its own send's reply, later than the program accepts: nothing is taken, nothing asked again.
                if (verdict == Verdict::TooLate) return QByteArray();
            }
            // From a device seen late or copying, an answer it sent before is taken, and an ambiguous one
            // confirmed, once the attempt's wait is over: a copy and the device's own answer to the same attempt
            // then show as two frames that differ.
            const bool waitsOut = pairing_.waitsOutItsAttempts(serial);
            if (pairing_.wantsConfirmation(serial) && !waitsOut && tentative.isEmpty()) return confirm();
            if (lastTurn && undecided && !app::SimulationMode) {
                if (!placeBound) placeBound.emplace(echoBoundMs_ + kLineIdleResolveMs);
                if (!placeBound->hasExpired()) {
                    pumpTurn();
                    continue;
                }
            }
            if (lastTurn && !tentative.isEmpty() && pairing_.tentativeHolds(serial)) return found(tentative);
            if (lastTurn && pairing_.wantsConfirmation(serial)) return confirm();
            if (lastTurn) {
                verboseTrace(QStringLiteral("! TIMEOUT ComTimeout timer fired"));
                verboseTrace(QStringLiteral("! TIMEOUT, exiting comGetRxData with no data"));
                return QByteArray();
            }
        }
    });
}

bool LinkEngine::comIsWantedMsg(const QByteArray& RxMsg, bool TxFilter, quint8 TxFilterAdr, bool RxFilter,
                                quint8 RxFilterAdr) {
    if (RxMsg.isEmpty()) return false;
    if (!TxFilter && !RxFilter) return true;
    return chain(u"comIsWantedMsg", [&] {
        const QByteArray ik = convertFrameForm(RxMsg, FormIK);
        if (ik.size() < 3) return false;
        const bool senderOk = !TxFilter || quint8(ik[0]) == TxFilterAdr;
        const bool receiverOk = !RxFilter || quint8(ik[2]) == RxFilterAdr;
        return senderOk && receiverOk;
    });
}

bool LinkEngine::Wait(int milliseconds, const std::function<bool()>& goOn) {
    const auto goesOn = [&] { return !pausesEnd() && (!goOn || goOn()); };
    if (milliseconds <= 0) return goesOn();
    if (milliseconds > kLongestPause) raiseError(err::InvalidPropertyValue);
    // A deadline of its own: a pause nested in another (a tick that waits) cannot cut the outer one short.
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    // The close runs inside a turn: the pause ends right after it, not at its deadline.
    while (goesOn()) {
        if (deadline.hasExpired()) return true;
        pumpTurn();
    }
    return false;
}

}  // namespace qm
