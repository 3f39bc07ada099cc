// Sending a frame when the bus is idle, one request with its reply, and the pause that keeps events running.
#include "link/LinkEngine.h"

#include "bus/Frame.h"
#include "link/LinkState.h"
#include "frame/ByteText.h"
#include "frame/LogSink.h"
#include "frame/ProgramState.h"
#include "frame/Settings.h"
#include "frame/SettingsKeys.h"

#include <QDeadlineTimer>
#include <QScopedValueRollback>

namespace qm {

namespace {
constexpr int kIdleChecks = 10;
constexpr int kIdleCheckPause = 100;
constexpr int kLongestPause = 65535;
}  // namespace

int LinkEngine::idleTimeBeforeSend() {
    const qint64 idle = GetSettingInt(QStringLiteral("ComIdleTimeBeforeSendms"), 20);
    return idle == 0 ? 20 : int(std::clamp<qint64>(idle, INT_MIN, INT_MAX));
}

bool LinkEngine::comSendTxMsg(const QByteArray& TxMsg, bool SentByScript) {
    if (TxMsg.isEmpty()) return false;
    return chainWithMessage(u"comSendTxMsg", TxMsg, [&] {
        status_->showActivity(BusStatusListener::Activity::Sending);
        const int idle = idleTimeBeforeSend();
        bool sent = false;
        for (int check = 0; check < kIdleChecks && !sent; ++check) {
            if (BusIdleTime >= idle) {
                verboseTrace([&] {
                    return QStringLiteral("! Sending msg out COM%1 port: [%2]")
                        .arg(port_->commPort())
                        .arg(BytesToHex(TxMsg));
                });
                if (SentByScript) {
                    ScriptFramesAwaitingEcho.push_back(TxMsg);
                    if (ScriptFramesAwaitingEcho.size() > MaxScriptFramesAwaitingEcho) ScriptFramesAwaitingEcho.pop_front();
                }
                if (!app::SimulationMode) port_->write(TxMsg);
                sent = true;
            } else {
                Wait(kIdleCheckPause);
            }
        }
        // Callers expect no error for a busy bus, but the drop must not pass unnoticed.
        if (!sent) WriteLogFile(QStringLiteral("! WARNING: bus busy, frame dropped: [") + BytesToHex(TxMsg) + u']');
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
    return comSendTxGetRx(r.sender, r.receiver, r.data, r.replyTo.has_value(), r.replyTo.value_or(0),
                          r.replyCommand.has_value(), r.replyCommand.value_or(0), r.simulatedReply,
                          r.replyTimeoutMs);
}

QByteArray LinkEngine::comSendTxGetRx(quint8 TxAdr, quint8 RxAdr, const QByteArray& Data, bool RxFilter,
                                      quint8 RxFilterAdr, bool CmdFilter, int CmdFilterByte,
                                      const QString& testRxMsg, int replyTimeoutMs) {
    return chain(u"comSendTxGetRx", [&] {
        if (app::BusProtocol == app::ProtocolAuto) detectBusProtocol(false, {});
        const qint64 retries = keys::ComRetries.read();
        QString canned;
        if (app::SimulationMode && !testRxMsg.trimmed().isEmpty())
            canned = BytesToHex(convertFrameForm(HexToBytes(testRxMsg.trimmed()), app::BusProtocol));
        verboseTrace([&] {
            return QStringLiteral("! Entered comSendTxGetRx with msg to send: [") +
                   BytesToHex(buildSerialPacket(TxAdr, RxAdr, Data, app::BusProtocol)) + u']';
        });

        QByteArray reply;
        bool accepted = false;
        {
            // Received frames are collected for as long as any request runs: a nested request's end leaves the
            // collection on for the one it interrupted.
            const QScopedValueRollback collecting(collectingDepth_, collectingDepth_ + 1);
            for (qint64 n = 0;;) {
                verboseTrace([&] {
                    return n == 0 ? QStringLiteral("! comSendTxGetRx Attempt #0") + QChar(0x2026)
                                  : QStringLiteral("! comSendTxGetRx Retry #%1").arg(n) + QChar(0x2026);
                });
                verboseTrace(QStringLiteral("! Enabling ReceiveMsgStack..."));
                comSendTxMsg(buildSerialPacket(TxAdr, RxAdr, Data, app::BusProtocol), false);
                reply = comGetRxData(true, RxAdr, RxFilter, RxFilterAdr, canned, replyTimeoutMs);
                canned.clear();  // the canned reply comes once per request, never for its retries
                if (!reply.isEmpty()) {
                    const int commandPos = app::BusProtocol == app::ProtocolDBus ? 3 : 4;
                    accepted =
                        !CmdFilter || (reply.size() >= commandPos && quint8(reply[commandPos - 1]) == CmdFilterByte);
                }
                ++n;
                if (accepted || n > retries) break;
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

QByteArray LinkEngine::comGetRxData(bool FilterBySender, quint8 SenderAdr, bool FilterByReceiver,
                                    quint8 ReceiverAdr, QString testRxMsg, int replyTimeoutMs) {
    return chain(u"comGetRxData", [&] {
        verboseTrace(QStringLiteral("! Entered comGetRxData, enabling ComTimeout timer"));
        const qint64 timeout = keys::ComTimeout.read();
        if (timeout >= 0 && timeout <= kLongestPause) Tmr(TmrReplyTimeout).setInterval(int(timeout));
        if (Tmr(TmrReplyTimeout).interval() == 0) Tmr(TmrReplyTimeout).setInterval(int(keys::ComTimeout.defaultValue));
        // Each wait keeps its own deadline, so a request nested inside another cannot end the other's wait.
        const int waitMs = replyTimeoutMs > 0 ? replyTimeoutMs : Tmr(TmrReplyTimeout).interval();
        const QDeadlineTimer deadline(waitMs, Qt::PreciseTimer);
        verboseTrace(QStringLiteral("! Waiting for wanted msg..."));
        for (;;) {
            status_->showActivity(BusStatusListener::Activity::WaitingForReply);
            pumpTurn();
            if (app::SimulationMode && !testRxMsg.trimmed().isEmpty()) {
                putTestMsginTestRxBuffer(HexToBytes(testRxMsg.trimmed()));
                testRxMsg.clear();
                if (!TestRxBuffer.empty()) Tmr(TmrSimReply).setEnabled(true);
            }
            if (!ReceiveMsgStack.isEmpty()) {
                const QByteArray head = ReceiveMsgStack.front();
                const QString hex = BytesToHex(head);
                verboseTrace([&] {
                    return QStringLiteral("! %1 msgs in ReceiveMsgStack, evaluating msg 1: [%2]")
                        .arg(ReceiveMsgStack.size())
                        .arg(hex);
                });
                ArrayRemoveItem(ReceiveMsgStack, 0);
                if (comIsWantedMsg(head, FilterBySender, SenderAdr, FilterByReceiver, ReceiverAdr)) {
                    verboseTrace([&] {
                        return QStringLiteral("! Wanted msg found, exiting comGetRxData with: [") + hex + u']';
                    });
                    return head;
                }
                verboseTrace([&] {
                    return QStringLiteral("! Not a wanted msg; ignoring and removing from ReceiveMsgStack: [") + hex +
                           u']';
                });
            }
            if (deadline.hasExpired()) {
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

void LinkEngine::Wait(int milliseconds) {
    if (milliseconds <= 0) return;
    if (milliseconds > kLongestPause) raiseError(err::InvalidPropertyValue);
    // A deadline of its own: a pause nested in another (a tick that waits) cannot cut the outer one short.
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    while (!deadline.hasExpired()) pumpTurn();
}

}  // namespace qm
