// Code: what the user changed on the tabs written into the light module through the coding job. The blocks are
// read afresh, changed only where a changed control stands, written, read back and compared.
#include "bus/DeviceAddresses.h"
#include "coding/CodingJob.h"
#include "coding/lcm/LcmWindow.h"
#include "frame/Language.h"
#include "frame/LogSink.h"
#include "frame/WindowHost.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace qm {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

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
        if (coding::writableValue(setup, found->second)) continue;
        MsgBoxApi(boxParent(), LoadResString(typed.textId), box::OkOnly | box::Exclamation, Cmd_Code->text());
        raiseError(err::UserInterrupt);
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
    runJob(&LcmWindow::Cmd_Code_Click, u"Cmd_Code_Click", app::AppTitle, [this](WindowJob& job) { codeModule(job); },
           JobBus::Own);
}

void LcmWindow::codeModule(WindowJob& job) {
    verboseTrace(QStringLiteral("! User clicked Code LCM button (Sub ") + windowName() +
                 QStringLiteral(".Cmd_Code_Click started)"));
    const QString caption = Cmd_Code->text();
    const lcm::LcmPanel snapshot = panel();  // the controls as they stand now; nothing later changes what is coded

    int ci = 0;
    lcm::LcmFamily family = lcm::LcmFamily::LcmGroup;
    QList<int> blockList;
    CodingBlocks fresh;

    CodingJobPlan plan;
    plan.device = dev::kLightModule;
    plan.identityReply = canned.codeIdentity;
    plan.checkFields = [&] { checkCodingFields(snapshot); };
    plan.started = switchBusLoggingOnForCoding;
    plan.readsBefore = [&](const DeviceIdentity& identity) {
        checkSameModule(identity);
        ci = codingIndexNumber(identity);
        const std::optional<lcm::LcmVariant> variant = lcm::lcmVariantFor(ci);
        if (!variant) {
            txt_LCMtype->setText(QStringLiteral("???"));
            raiseError(err::errCodingIndexUnsupported, LoadResString(10018));
        }
        family = variant->family;
        blockList = variant->blocks;
        fresh = lcm::emptyBlocksFor(blockList);
        std::vector<CodingStep> steps;
        for (int b : blockList) {
            CodingStep read;
            read.request = lcm::blockReadRequest(b, b < lcm::kCannedBlocks ? canned.codeBlocks[b] : QString());
            read.received = [&fresh, b](const QByteArray& reply) { fresh[b] = lcm::blockFromReply(reply, b); };
            read.errorSource = QStringLiteral("GetWantedBlocks.ReadLCMSettings");
            steps.push_back(read);
        }
        return steps;
    };
    plan.snapshot = [&](const DeviceIdentity&) {
        CodingBlocks working = fresh;
        coding::writeCodingMap(lcm::lcmMapTable(family), ci, working, snapshot);
        CodingSnapshot written;
        for (int b : blockList) {
            CodingArea area;
            area.writeCommand = lcm::blockWriteCommand();
            area.readBackCommand = lcm::blockReadCommand(b);
            area.readBackReplyLength = lcm::kBlockReplyLength;
            area.readBackReplyData = QByteArray(1, char(b));
            area.bytes = char(b) + working[b];
            area.writeReply = lcm::lcmAcknowledgement();
            area.name = LoadResString(1363).replace(QStringLiteral("%%"), QString::number(b));
            area.writeSource = QStringLiteral("WriteWantedBlocks.WriteLCMSettings");
            area.judgeWriteReply = lcm::judgeWriteReply;
            written.areas.push_back(area);
        }
        return written;
    };

    CodingJob coding(link_, std::move(plan));
    try {
        coding.run();
    } catch (const QmError& e) {
        // A value refused before anything was sent keeps Code open, so the user mends it without a new Read.
        if (e.number() == err::UserInterrupt) return;
        setEnabledAfterJob(Cmd_Code, false);
        job.finish();
        // Once a block has been sent, the box names the block and says what the module holds.
        const QString message = e.number() == err::errCodingIndexUnsupported ? LoadResString(10018) + kCrLf + kCrLf
                                : coding.wroteAny()                          ? codingFailureText(*coding.failure())
                                                                             : e.description();
        // A refusal of the module itself is titled with the button, like the success.
        const QString title = e.number() == 0 ? caption : app::AppTitle;
        runHandler(boxParent(), u"Cmd_Code_Click", title,
                   [&] { throw QmError(e.number(), message, e.source(), e.helpRef()); });
        return;
    }
    job.finish();
    runHandler(boxParent(), u"Cmd_Code_Click", caption, [&] {
        ShowInfoMsg(boxParent(),
                    LoadResString(1333) + kCrLf + kCrLf + LoadResString(1334) + kCrLf + kCrLf + LoadResString(1335),
                    caption);
    });
    verboseTrace(QStringLiteral("! Code LCM finished (End of sub Cmd_Code_Click)"));
}

}  // namespace qm
