// Code: what the user changed on the tabs written into the light module through the coding job. The blocks are
// read afresh, changed only where a changed control stands, written, read back and compared.
#include "bus/DeviceAddresses.h"
#include "frame/core/ByteText.h"
#include "coding/CodingEnd.h"
#include "coding/lcm/LcmWindow.h"
#include "frame/core/Language.h"
#include "frame/core/LogSink.h"
#include "frame/widgets/WindowHost.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace qm {

namespace {

// The value controls the user may type into, each with the range it is written in.
struct TypedValue {
    lcm::LcmControl control;
    coding::ValueCodec codec;
    quint8 mask;
    int textId;
};
const TypedValue kTypedValues[] = {
    {lcm::TxtFlDimmingValue, coding::ValueCodec::Percent, 0x7F, 1322},
    {lcm::CboFmhTime, coding::ValueCodec::TimeNumber, 0xFF, 1323},
};
}  // namespace

void LcmWindow::checkCodingFields(const lcm::LcmPanel& snapshot) {
    for (const TypedValue& typed : kTypedValues) {
        const auto found = snapshot.find(lcm::key(typed.control));
        if (found == snapshot.end() || !found->second.touched) continue;
        const coding::ValueSetup setup{lcm::key(typed.control), {0, 0, typed.mask}, typed.codec, {}, {}, {}};
        if (!coding::writableValue(setup, found->second))
            refuseCoding({LoadResString(typed.textId), Cmd_Code->text()});
    }
}

void LcmWindow::checkSameModule(const DeviceIdentity& identity) const {
    // A simulated module answers Read and Code as two different modules.
    if (link_.simulationMode()) return;
    if (!lastRead_ || lastRead_->partNumber != identity.PartNumber ||
        lastRead_->codingIndex != codingIndexNumber(identity))
        throw QmError(0, LoadResString(1361), kProductName);
}

void LcmWindow::Cmd_Code_Click() {
    // The coding job takes the bus itself.
    runJob(&LcmWindow::Cmd_Code_Click, u"Cmd_Code_Click", Cmd_Code->text(),
           [this](WindowJob& job) { codeModule(job); }, JobBus::Own);
}

void LcmWindow::codeModule(WindowJob& job) {
    verboseTrace(QStringLiteral("! User clicked Code LCM button (Sub ") + windowName() +
                 QStringLiteral(".Cmd_Code_Click started)"));
    const QString caption = Cmd_Code->text();
    const lcm::LcmPanel snapshot = panel();  // the controls as they stand now; nothing later changes what is coded

    const coding::CodingDevice device = lcm::lcmDevice(canned);
    coding::DeviceCoding run(device, snapshot);
    CodingJobPlan plan = run.plan();
    plan.checkFields = [&] { checkCodingFields(snapshot); };
    plan.started = switchBusLoggingOnForCoding;
    plan.checkIdentity = [&](const DeviceIdentity& identity) { checkSameModule(identity); };

    CodingJob coding(link_, std::move(plan));
    const auto unsupported = [](const QmError& e) { return e.number() == err::errCodingIndexUnsupported; };
    CodingEnd end;
    end.owner = [this] { return boxParent(); };
    end.ended = [&](const CodingJob& job, const std::optional<QmError>& e) {
        // A value refused before anything was sent keeps Code open, so the user mends it without a new Read.
        if (!e || job.refusal()) return;
        setEnabledAfterJob(Cmd_Code, false);
        if (unsupported(*e)) txt_LCMtype->setText(QStringLiteral("???"));
    };
    end.finish = [&job] { job.finish(); };
    end.successText = LoadResString(1333) + kCrLf + kCrLf + LoadResString(1334) + kCrLf + kCrLf + LoadResString(1335);
    end.successTitle = caption;
    end.handlerName = QStringLiteral("Cmd_Code_Click");
    end.errorTitle = caption;
    // Once a block has been sent, the box names the block and says what the module holds.
    end.boxError = [&](const CodingJob& job, const QmError& e) {
        return unsupported(e) ? withCodingIndexText(e) : codingError(job, e);
    };
    if (!codeDevice(coding, end)) return;
    verboseTrace(QStringLiteral("! Code LCM finished (End of sub Cmd_Code_Click)"));
}

}  // namespace qm
