// Commands of the navigation window that leave the GT's coding alone: the navigation computer's system parameters
// into the text viewer, the VIN from the light module into the VIN box, the hidden reset of the adaptive values,
// and the wait for a command text before an answer frame.
#include "bus/DeviceAddresses.h"
#include "frame/core/ByteText.h"
#include "bus/DiagRequests.h"
#include "bus/Reply.h"
#include "coding/nav/NavCodingWindow.h"
#include "frame/core/Cp1252.h"
#include "frame/core/Rounding.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/widgets/WindowHost.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

namespace qm {

namespace {
constexpr int kParameterCount = 15;
constexpr int kVinMinimumLength = 7;  // a shorter VIN would be padded into the GT by Code Nav
constexpr int kAnswerTurnMs = 20;

// The command text AnswerCommand waits for. Nothing in the program sets it, so it stays empty.
const QString kAwaitedCommand;
}  // namespace

void NavCodingWindow::Cmd_ReadSysParam_Click() {
    const QString caption = Cmd_ReadSysParam->text();
    runJob(
        &NavCodingWindow::Cmd_ReadSysParam_Click, u"Cmd_ReadSysParam", caption,
        [this, caption](WindowJob& job) {
            const QString heading = LoadResString(1463);
            QString warning = heading + u':' + kCrLf + kCrLf;
            for (int id : {1464, 1465, 1466, 1467}) warning += LoadResString(id) + kCrLf + kCrLf;
            warning += LoadResString(1468);
            const BoxResult answer =
                MsgBoxApi(nullptr, warning, box::YesNoCancel | box::Exclamation | box::DefaultButton3,
                          caption + QStringLiteral(" - ") + heading);
            if (answer != ResultYes) return;

            // The mark alone: no log file is opened by it.
            windowHost().setLogMenuChecked(true);
            const std::unique_ptr<JobProgress> progress = newJobProgress(this, windowIcon());
            const auto closing = qScopeGuard([&progress] { progress->close(); });
            progress->start(caption, QString());
            job.bus() = link_.beginBusJob();
            QString collected;
            for (int n = 1;; ++n) {
                // The user's Cancel closed the progress; it is seen before the next request.
                if (progress->cancelled()) return;
                const int percent = int(roundHalfEven(n * 100.0 / kParameterCount));
                progress->advance(percent, LoadResString(16) + QChar(0x2026) + QString::number(percent) + u'%');
                const QString text = getSystemParameters(link_, quint16(n));
                collected += text;
                if (text.isEmpty() || CutAtNul(text).isEmpty() || n >= kParameterCount) break;
            }
            collected.replace(u'\r', kCrLf);
            if (collected.isEmpty()) collected = LoadResString(20);
            progress->close();
            job.finish();
            windowHost().ViewAsciiText(caption, collected);
        },
        JobBus::Own);
}

void NavCodingWindow::Cmd_QueryVIN_Click() {
    const QString caption = Cmd_QueryVIN->text();
    runJob(&NavCodingWindow::Cmd_QueryVIN_Click, u"Cmd_QueryVIN", caption, [this](WindowJob& job) {
        const QString vin = getVINfmDevice(link_, dev::kLightModule);
        job.finish();
        CheckResponse(toCp1252(vin), kVinMinimumLength);
        Txt_ChassisNbr->setText(vin);
    });
}

void NavCodingWindow::Cmd_ResetAdaptiveValues_Click() {
    const QString caption = Cmd_ResetAdaptiveValues->text();
    runJob(&NavCodingWindow::Cmd_ResetAdaptiveValues_Click, u"Cmd_ResetAdaptiveValues", caption,
           [this](WindowJob& job) {
               BusRequest reset =
                   acknowledgedRequest(dev::kNavComputer, QByteArray(1, '\x43'), nav::kNavComputerAcknowledged);
               reset.replyLength = nav::kAcknowledgementLength;
               const QByteArray reply = link_.request(reset);
               job.finish();
               // Only an acknowledged reset is reported as done.
               CheckResponse(reply);
               ShowInfoMsg(boxParent(), QStringLiteral("Adaptive values deleted"), QString());
           });
}

qint16 NavCodingWindow::AnswerCommand(const QString& cmd, const QByteArray& answer, qint16 waitTime) {
    BusRequester& link = link_;  // the window may close while events run
    const qint64 start = QDateTime::currentSecsSinceEpoch();
    while (cmd != kAwaitedCommand) {
        if (QDateTime::currentSecsSinceEpoch() >= start + waitTime) return 1;
        if (!link.Wait(kAnswerTurnMs)) return 1;  // the program is closing
    }
    if (!answer.isEmpty()) link.comSendTxMsg(answer, false);
    return 0;
}

}  // namespace qm
